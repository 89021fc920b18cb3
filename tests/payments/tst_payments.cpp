// Payment setup: the obligation generator against a real database, and the windows that keep
// the fee table and the students' obligations, driven offscreen.
#include "clientwindows.h"
#include "common/queries.h"
#include "common/shellfixture.h"
#include "common/testdb.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "payments/fadjustments.h"
#include "payments/fpotongan.h"
#include "payments/fspembayaran.h"
#include "payments/fspembayaranpersiswa.h"
#include "payments/obligations.h"
#include "people/fdtsiswa.h"
#include "shell/fmain.h"
#include "widgets/datagrid.h"
#include "widgets/editorbuttonbar.h"
#include "widgets/lookupcombo.h"
#include "widgets/moneyedit.h"
#include "widgets/scriptedprompt.h"

#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QtTest>

#include <atomic>

using namespace lumbara;
using lumbara::test::button;
using lumbara::test::count;
using lumbara::test::rows;
using lumbara::test::ShellFixture;
using lumbara::test::TestDatabase;

namespace {

// Rows of a query as text, one "a|b|c" per row.
int rowOf(Dataset *list, const QString &field, const QVariant &value)
{
    // Scans from the top and returns the first match. An empty list or an absent value falls
    // through to -1, which updateDapurLeavesBesarLessPotongan uses to show that a type is not
    // offered.
    for (int r = 0; r < list->recordCount(); ++r)
        if (list->valueAt(r, field) == value)
            return r;
    return -1;
}

// Chooses the entry of a picker whose key is given, as the user would.
void choose(LookupCombo *box, qint64 kode)
{
    // The key is turned into a row number first, since the picker is chosen from by position.
    // Nothing here checks for -1, so callers should pass a key the list is known to hold.
    box->choose(rowOf(box->list(), "kode", kode));
}

// Types a discount into the grid's "Potongan" cell of the row with that key.
void typeDiscount(DataGrid *grid, qint64 kode, double potongan)
{
    // The row is looked up in the dataset but used as a row of the grid's model, so the two must
    // be in the same order.
    Dataset *list = grid->dataset();
    const int row = rowOf(list, "kode", kode);
    const int col = grid->datasetModel()->columnOf("potongan");
    // A failing QVERIFY returns from this helper only. The test is marked as failed, yet its own
    // next line still runs.
    QVERIFY(row >= 0 && col >= 0);
    QVERIFY(grid->model()->flags(grid->model()->index(row, col)) & Qt::ItemIsEditable);
    // Writing through the model with EditRole is the route an in-cell editor takes, so the grid's
    // own saving runs instead of an update made directly in the database.
    QVERIFY(grid->model()->setData(grid->model()->index(row, col), potongan, Qt::EditRole));
}

} // namespace

// School 1, year 1. Class group 1 (X) carries two monthly settings (SPP 300, Makan 150) and
// one installment (Gedung 1000); group 2 (XI IPA) one monthly setting (SPP 250); group 3
// (XI without major) none. Settings of another year, major and school must not be taken.
// Enrolments: 1 and 2 in group 1, 3 in group 2, 4 in group 3, 5 in school 2.
class TestPayments : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds these four slots by name: the first two run once around the whole suite, init()
    // and cleanup() around each test function and, for tests with data, around each data row.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // A slot ending in _data only fills the table of cases. QtTest then runs the slot of the same
    // name once per row, and QFETCH reads the columns by name.
    void generatesOneStudentFromHisClassSettings_data();
    void generatesOneStudentFromHisClassSettings();
    void stoppedOrFailedRunKeepsStudentsDoneAndCompletesLater();
    void twoWorkstationsNeverGenerateAStudentTwice();
    void insertPembayaranWalksEveryStudentOnce();
    void wholeSchoolRunCancelsAndCompletes();
    void discountStoresTotalInGridAndPotongan();
    void buttonsShowTheirWholeCaptions();
    void hapusDeletesTheSelectedRowAndAudits();
    void addOneTypeWritesKeysPastTheLargest_data();
    void addOneTypeWritesKeysPastTheLargest();
    void addOneTypeWithoutStudentIsRefused();
    void refreshSettingKeepsDiscounts_data();
    void refreshSettingKeepsDiscounts();
    void bulkChangeSparesPaidMonthsUnlessAsked();
    void bulkUpdatesRequireTheirPickers_data();
    void bulkUpdatesRequireTheirPickers();
    void updateDapurLeavesBesarLessPotongan();
    void classSettingsCheckPickersAndTakeFreshKeys();

private:
    // The audit table is not emptied between tests, so a test notes the highest key first and
    // later looks only at rows above it. An empty table gives 0.
    qint64 auditMark() const { return count("select coalesce(max(kode), 0) from taudit"); }

    Tfspembayaranpersiswa *openWindow()
    {
        // The cast gives null when the command opened a window of another class, which is why
        // several tests begin with QVERIFY(w).
        return qobject_cast<Tfspembayaranpersiswa *>(m_client.runCommand("AdvToolBar41"));
    }
    // Finds a student by card code as the cashier does.
    void scan(Tfspembayaranpersiswa *w, const QString &barcode)
    {
        // Setting the text alone is not the cashier's whole action; the Return key sent afterwards
        // completes it, so both lines are needed and in this order.
        w->cardBox()->edit()->setText(barcode);
        QTest::keyClick(w->cardBox()->edit(), Qt::Key_Return);
    }

    // One fixture serves the whole suite: the database and its master data last from initTestCase
    // to cleanupTestCase, while the client is started and stopped around each test.
    ShellFixture m_client;
};

void TestPayments::initTestCase()
{
    m_client.setUpSuite(TestDatabase::Schema);
    registerAllWindows();
    // The rows without a kode get theirs from the database, and later inserts refer to them as 1,
    // 2 and 3 in the order written here. Reordering these rows or putting one in between shifts
    // those references.
    execSql("insert into tmsekolah (sekolah, istampil, kota) values ('SMA Satu', true, 'Sleman'),"
            " ('SMP Dua', true, 'Bantul')");
    execSql("insert into tmthnpelajaran (thnpelajaran) values ('2026/2027'), ('2027/2028')");
    execSql("insert into tmkelas (kodesekolah, kelas) values (1, 'X'), (1, 'XI'), (2, 'VII')");
    execSql("insert into tmjurusan (kodesekolah, jurusan) values (1, 'IPA')");
    // Major 0 stands for a class without a major. Groups 2 and 3 are both level 2 (XI) and differ
    // only in that column, so a generator that ignored the major would mix them up.
    execSql("insert into tskelas (kode, kodesekolah, kodekelas, kodejurusan) values "
            "(1, 1, 1, 0), (2, 1, 2, 1), (3, 1, 2, 0), (4, 2, 3, 0)");
    // The flags give each kind of type one example: 1 and 2 monthly, 3 installment, 4 per item.
    // Type 2 is the only kitchen type, and type 5 belongs to school 2.
    execSql("insert into tmjenispembayaran (kode, jenispembayaran, isbulanan, isangsuran, "
            "isperitem, issukarela, kodesekolah, isdapur, koderoot) values "
            "(1, 'SPP', true, false, false, false, 1, false, 0),"
            "(2, 'Makan', true, false, false, false, 1, true, 0),"
            "(3, 'Gedung', false, true, false, false, 1, false, 0),"
            "(4, 'Seragam', false, false, true, false, 1, false, 0),"
            "(5, 'SPP SMP', true, false, false, false, 2, false, 0)");
    execSql("insert into tmuraianpembayaran (kode, norek, uraianpembayaran, kodesekolah) values "
            "(1, '101', 'Umum', 1), (2, '102', 'Makan Siang', 1), (3, '103', 'Baju', 1)");
    // Group 1's settings are inserted as types 1, 3, 2, while the generated rows are expected as
    // 1, 2, 3, so the expected order is not simply that of insertion. Five of the seven rows
    // belong to school 1 and year 1, the number classSettingsCheckPickersAndTakeFreshKeys counts
    // on.
    execSql("insert into tspembayaran (kodesekolah, kodethnpelajaran, kodekelas, kodejurusan, "
            "kodejenispembayaran, kodeuraianpembayaran, besar) values "
            "(1, 1, 1, 0, 1, 0, 300), (1, 1, 1, 0, 3, 1, 1000), (1, 1, 1, 0, 2, 2, 150),"
            "(1, 1, 2, 1, 1, 0, 250),"
            // another year, another major, another school
            "(1, 2, 1, 0, 1, 0, 999), (1, 1, 1, 1, 1, 0, 888), (2, 1, 3, 0, 5, 0, 777)");
    execSql("insert into tsiswa (kodesekolah, barcode, noinduk, nama) values "
            "(1, 'B1', '001', 'Ahmad'), (1, 'B2', '002', 'Budi'), (1, 'B3', '003', 'Citra'),"
            "(1, 'B4', '004', 'Dewi'), (2, 'B5', '005', 'Eko')");
    // Enrolments are inserted in the order of the students, so enrolment and student keys
    // coincide: enrolment 3 is Citra's. The tests use the one number for both.
    execSql("insert into tperiode (kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas) values "
            "(1, 1, 1, 1), (1, 1, 2, 1), (1, 1, 3, 2), (1, 1, 4, 3), (1, 2, 5, 4)");
}

void TestPayments::cleanupTestCase()
{
    m_client.tearDownSuite();
}

void TestPayments::init()
{
    // Only the obligations are emptied. Their key sequence runs on, so tests read keys back
    // instead of assuming them, and changes to the class settings have to be undone by the test
    // that makes them.
    execSql("delete from tspembayaranpersiswa", {}, m_client.db().fixture());
    m_client.startClient();
    // The session is reached through the main window, so the client has to be started first.
    m_client.main().session() = {1, 1, 0};
}

void TestPayments::cleanup()
{
    // QtTest calls this even after a failed test, so the next init() does not start a second
    // client beside a running one.
    m_client.stopClient();
}

void TestPayments::generatesOneStudentFromHisClassSettings_data()
{
    QTest::addColumn<qint64>("periode");
    QTest::addColumn<QStringList>("expected"); // type|item|month|besar, in key order

    // The lines are in the order the rows should be written: 12 for type 1, 12 for type 2 and one
    // for type 3, together 25. That is the 25 other tests expect for enrolments 1 and 2.
    QStringList x;
    for (int m = 1; m <= 12; ++m)
        x << QString("1|0|%1|300").arg(m);
    for (int m = 1; m <= 12; ++m)
        x << QString("2|2|%1|150").arg(m);
    x << "3|1|0|1000";
    QStringList xiIpa;
    // Enrolment 3 is in XI IPA, whose single monthly setting gives 12 rows of 250. Twelve is the
    // count the other tests expect for Citra.
    for (int m = 1; m <= 12; ++m)
        xiIpa << QString("1|0|%1|250").arg(m);
    QTest::newRow("two monthly and one other") << qint64(1) << x;
    QTest::newRow("major of its own") << qint64(3) << xiIpa;
    QTest::newRow("class without settings") << qint64(4) << QStringList();
}

void TestPayments::generatesOneStudentFromHisClassSettings()
{
    QFETCH(qint64, periode);
    QFETCH(QStringList, expected);
    const qint64 mark = auditMark();

    // The return value is the number of rows written, so a class without settings gives 0.
    QCOMPARE(generateObligations(1, 1, periode), int(expected.size()));
    const Params p {{"p", periode}};
    QCOMPARE(rows("select kodejenispembayaran, kodeuraianpembayaran, kodebulan, besar "
                  "from tspembayaranpersiswa where kodeperiode=:p order by kode",
                  p),
             expected);
    // A fresh obligation has no discount, so its total equals its amount. Counting the rows that
    // break this or carry another school or year checks them in one query.
    QCOMPARE(count("select count(*) from tspembayaranpersiswa where kodeperiode=:p and "
                   "(potongan<>0 or total<>besar or kodesekolah<>1 or kodethnpelajaran<>1)",
                   p),
             0);
    // Nobody else got rows.
    QCOMPARE(count("select count(*) from tspembayaranpersiswa where kodeperiode<>:p", p), 0);

    // A second time: the enrolment has its rows (or, without settings, still none).
    QCOMPARE(generateObligations(1, 1, periode), expected.isEmpty() ? 0 : -1);
    // The repeated call answers -1 for an enrolment that already has rows, as distinct from 0 for
    // one with nothing to write. The table's size shows that neither case added a row.
    QCOMPARE(count("select count(*) from tspembayaranpersiswa"), qint64(expected.size()));

    // One record of the run, with the amount owed after it.
    double owed = 0;
    // Field 3 of an expected line is its amount. For enrolment 1 that is 12 x 300 + 12 x 150 +
    // 1000 = 6400, so its audit line ends in 0|6400: nothing owed before, 6400 after.
    for (const QString &row : expected)
        owed += row.section('|', 3).toDouble();
    const QStringList audit
        = rows("select aksi, kodedata, sebelum, sesudah from taudit where kode>:m order by kode",
               {{"m", mark}});
    // A run that wrote no rows must leave no audit record either.
    if (expected.isEmpty())
        QCOMPARE(audit, QStringList());
    else
        QCOMPARE(audit, QStringList {QString("buat kewajiban|%1|0|%2").arg(periode).arg(owed)});
}

void TestPayments::stoppedOrFailedRunKeepsStudentsDoneAndCompletesLater()
{
    // Stopped after the first enrolment: it keeps its rows, the others have none.
    QList<int> seen;
    // The callback is asked before each enrolment with the number already done, and returning
    // false stops the run. It sees 0, lets enrolment 1 through, then sees 1 and stops. The total
    // of 4 leaves out enrolment 5, which belongs to school 2.
    GenerationRun run = generateAllObligations(1, 1, [&](int done, int total) {
        seen << done;
        return !(done == 1 && total == 4);
    });
    QVERIFY(run.cancelled);
    QCOMPARE(run.enrolments, 4);
    QCOMPARE(seen, (QList<int> {0, 1}));
    QCOMPARE(rows("select kodeperiode, count(*) from tspembayaranpersiswa group by 1 order by 1"),
             QStringList {"1|25"});

    // A failure in the middle of enrolment 2's rows: none of its rows stays, 1 keeps its own.
    // (The tables' owner's doing: the fixture's own connection.)
    const QSqlDatabase owner = m_client.db().fixture();
    // Month 7 comes after months 1 to 6 in the expected order, so the error strikes inside the
    // enrolment and not at its start. Returning new lets the other rows pass; a before trigger
    // that returned null would skip them silently.
    execSql("create function uji_gagal() returns trigger language plpgsql as $$ begin "
            "if new.kodeperiode = 2 and new.kodebulan = 7 then raise exception 'gagal uji'; "
            "end if; return new; end $$",
            {}, owner);
    execSql("create trigger uji_gagal before insert on tspembayaranpersiswa for each row "
            "execute function uji_gagal()",
            {}, owner);
    // The result is only noted here and checked after the trigger and its function are dropped. A
    // QVERIFY before the drop could leave the test early and keep the trigger in place for the
    // tests that follow.
    bool failed = false;
    try {
        generateAllObligations(1, 1);
    } catch (const DbError &e) {
        // Looking for the trigger's own text makes sure that some other database error is not
        // taken for the planned one.
        failed = e.text().contains("gagal uji");
    }
    execSql("drop trigger uji_gagal on tspembayaranpersiswa", {}, owner);
    execSql("drop function uji_gagal()", {}, owner);
    QVERIFY(failed);
    // The same count as before the failing run: enrolment 2 was rolled back whole, and enrolment
    // 1, finished earlier, was left alone.
    QCOMPARE(rows("select kodeperiode, count(*) from tspembayaranpersiswa group by 1 order by 1"),
             QStringList {"1|25"});

    // Run again: the rest, once each; enrolment 4 has no settings and stays without rows.
    run = generateAllObligations(1, 1);
    QVERIFY(!run.cancelled);
    // Only enrolments still without obligations are taken up: 2, 3 and 4. All three count as done,
    // but students counts just the two that received rows, 25 for Budi and 12 for Citra.
    QCOMPARE(run.enrolments, 3);
    QCOMPARE(run.done, 3);
    QCOMPARE(run.students, 2);
    QCOMPARE(run.rows, 25 + 12);
    QCOMPARE(rows("select kodeperiode, count(*) from tspembayaranpersiswa group by 1 order by 1"),
             (QStringList {"1|25", "2|25", "3|12"}));
    // An enrolment without settings never gets rows, so it stays on this list and is visited again
    // by each later run until its class has a setting.
    QCOMPARE(enrolmentsWithoutObligations(1, 1), QVector<qint64> {4});
}

void TestPayments::twoWorkstationsNeverGenerateAStudentTwice()
{
    // Workstation A has generated enrolment 1 but not committed yet; B's run reaches it
    // meanwhile, waits for A's lock, and then finds the rows there.
    QSqlDatabase a = m_client.db().openConnection("wsA");
    // The transaction is left open on purpose: A's rows stay invisible to others and its lock
    // stays held until the commit below.
    QVERIFY(a.transaction());
    QCOMPARE(generateObligations(1, 1, 1, a), 25);

    // Written by the thread and read by the test while it runs, hence atomic. runB and errorB are
    // plain because they are read only after wait() has returned.
    std::atomic<bool> finished = false;
    GenerationRun runB;
    QString errorB;
    QThread *b = QThread::create([&] {
        {
            // A Qt database connection may only be used in the thread that opened it, so B opens
            // its own here. The inner block destroys the handle before removeDatabase, which needs
            // the connection to be out of use.
            QSqlDatabase db = m_client.db().openConnection("wsB");
            try {
                runB = generateAllObligations(1, 1, {}, db);
            } catch (const DbError &e) {
                // The error is carried out as text, because an exception that left the thread
                // function would end the whole program.
                errorB = e.text();
            }
        }
        QSqlDatabase::removeDatabase("wsB");
        finished = true;
    });
    b->start();
    // B is waiting on A's lock on the enrolment.
    QTRY_VERIFY_WITH_TIMEOUT(count("select count(*) from pg_stat_activity where datname="
                                   "current_database() and wait_event_type='Lock'",
                                   {}, m_client.db().fixture())
                                 == 1,
                             60000);
    // The count of 1 above shows B stopped at the lock, so it cannot have finished. Only A's
    // commit lets it go on.
    QVERIFY(!finished);
    QVERIFY(a.commit());
    QVERIFY(b->wait(60000));
    delete b;
    QCOMPARE(errorB, QString());
    // B listed its enrolments before A committed, so enrolment 1 is still among the four. B finds
    // its rows only after the wait and skips it, which leaves two students with new rows.
    QCOMPARE(runB.enrolments, 4);
    QCOMPARE(runB.students, 2); // 2 and 3; 1 came from A, 4 has no settings
    QCOMPARE(rows("select kodeperiode, count(*) from tspembayaranpersiswa group by 1 order by 1"),
             (QStringList {"1|25", "2|25", "3|12"}));
    // The variable still holds the connection, so it is overwritten with an empty one before the
    // name is removed.
    a = QSqlDatabase();
    QSqlDatabase::removeDatabase("wsA");
}

// Each click of btnInsert moves on to the next enrolment without obligations, generates its rows
// and shows that student. The test follows the walk to its end and past it.
void TestPayments::insertPembayaranWalksEveryStudentOnce()
{
    Tfspembayaranpersiswa *w = openWindow();
    QVERIFY(w);
    QCOMPARE(w->list()->recordCount(), 0);
    // Dewi stands twice because her class has no settings: with no rows written she remains the
    // next one without obligations, so a further click comes back to her.
    const struct
    {
        QString nama;
        int rows;
    } expected[] = {{"Ahmad", 25}, {"Budi", 25}, {"Citra", 12}, {"Dewi", 0}, {"Dewi", 0}};
    for (const auto &e : expected) {
        // The prompt collects messages until it is cleared, so each round starts empty and
        // compares just its own.
        m_client.prompt().clear();
        button(w, "btnInsert")->click();
        QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Information),
                 QStringList {"Proses Selesai"});
        QCOMPARE(w->student()->value("nama").toString(), e.nama);
        QCOMPARE(w->list()->recordCount(), e.rows);
    }
    // The shown student's grid: names looked up, months in order.
    w->list()->first();
    QCOMPARE(w->findChild<QLineEdit *>("ed_nama")->text(), QString("Dewi"));

    // Dewi's class gets a setting: she is taken once, then nobody is left and nothing is said.
    execSql("insert into tspembayaran (kodesekolah, kodethnpelajaran, kodekelas, kodejurusan, "
            "kodejenispembayaran, kodeuraianpembayaran, besar) values (1, 1, 2, 0, 3, 1, 500)");
    // The new setting is an installment, which gives a single row with month 0 instead of twelve.
    button(w, "btnInsert")->click();
    QCOMPARE(w->list()->recordCount(), 1);
    m_client.prompt().clear();
    button(w, "btnInsert")->click();
    QCOMPARE(m_client.prompt().count(), 0);
    QCOMPARE(w->student()->value("nama").toString(), QString("Dewi"));
    // init() does not restore the class settings, so the added one is removed here. Group 3 must
    // be without settings again for the tests that expect enrolment 4 to stay empty.
    execSql("delete from tspembayaran where kodekelas=2 and kodejurusan=0");
    QCOMPARE(rows("select kodeperiode, count(*) from tspembayaranpersiswa group by 1 order by 1"),
             (QStringList {"1|25", "2|25", "3|12", "4|1"}));
    // The enrolment of school 2 is another school's.
    QCOMPARE(count("select count(*) from tspembayaranpersiswa where kodeperiode=5"), 0);
}

void TestPayments::wholeSchoolRunCancelsAndCompletes()
{
    Tfspembayaranpersiswa *w = openWindow();
    QList<int> seen;
    // The handler plays the user: it watches the progress window while the run is going on and
    // presses cancel once two students are done. It stays connected for the second run further
    // down.
    connect(w, &Tfspembayaranpersiswa::generationProgress, w, [&](int done, int total) {
        seen << done;
        // A failed check here leaves only the handler, so the run itself continues and the test
        // fails without stopping at this point.
        QVERIFY(w->progress() && w->progress()->isVisible());
        QCOMPARE(w->progress()->maximum(), total);
        if (done == 2)
            w->progress()->cancel();
    });
    button(w, "btnInsertSemua")->click();
    // Cancelling at 2 takes effect before the third enrolment starts. Students 1 and 2 keep their
    // rows, and the message names 2 of 4.
    QCOMPARE(seen, (QList<int> {0, 1, 2}));
    QCOMPARE(m_client.prompt().last(), QString("Proses Dibatalkan: 2 dari 4 siswa selesai"));
    QCOMPARE(rows("select kodeperiode, count(*) from tspembayaranpersiswa group by 1 order by 1"),
             (QStringList {"1|25", "2|25"}));

    seen.clear();
    button(w, "btnInsertSemua")->click();
    // Two enrolments are left, 3 and 4, and progress is reported once more at the end, so 2 now
    // means finished. The handler cancels here as well, but with nothing left to do the run still
    // counts as complete.
    QCOMPARE(seen, (QList<int> {0, 1, 2}));
    QCOMPARE(m_client.prompt().last(), QString("Proses Selesai"));
    QCOMPARE(rows("select kodeperiode, count(*) from tspembayaranpersiswa group by 1 order by 1"),
             (QStringList {"1|25", "2|25", "3|12"}));
    // The progress window exists only during a run; afterwards the accessor gives null.
    QVERIFY(!w->progress());
}

// "Setting Pembayaran Per Siswa" has eight buttons with long captions: each shows its whole
// caption (the window grows to hold them), so the bulk and the one-student button are told apart.
void TestPayments::buttonsShowTheirWholeCaptions()
{
    Tfspembayaranpersiswa *w = openWindow();
    QVERIFY(w);
    // Sizes are settled by the event loop, so it gets a moment to lay out the shown window before
    // widths are measured.
    QTest::qWait(50);
    const QList<QPushButton *> buttons = w->findChildren<QPushButton *>();
    QVERIFY(buttons.size() >= 8);
    for (QPushButton *b : buttons) {
        // A hidden button is not laid out, so its width says nothing about its caption.
        if (!b->isVisible())
            continue;
        // The size hint is the width the style asks for to draw the whole caption. A button
        // narrower than that would cut it off.
        QVERIFY2(b->width() >= b->sizeHint().width(),
                 qPrintable(QStringLiteral("%1: %2 < %3")
                                .arg(b->text())
                                .arg(b->width())
                                .arg(b->sizeHint().width())));
    }
    test::keepPicture(w, QStringLiteral("setting-pembayaran-per-siswa"));
}

void TestPayments::discountStoresTotalInGridAndPotongan()
{
    QCOMPARE(generateObligations(1, 1, 1), 25);
    // Taken after the generation, so that its own audit record stays out of the comparison at the
    // end. The amounts compared there are the discounts, 0 and then 100, not the totals.
    const qint64 mark = auditMark();
    // The insert tolerates a user 7 that is already there, and it goes through the fixture's
    // connection like the menu right below it.
    execSql("insert into tuser (kode, usr, nama, kodesekolah) values (7, 'kasir1', 'Kasir Satu', "
            "1) on conflict do nothing",
            {}, m_client.db().fixture());
    // The cashier holds "Setting Pembayaran Per Siswa"; without it the server refuses (the
    // attack suite shows that).
    execSql("insert into tmenu (kodeuser, namamenu, captionmenu, lvl, isstatus) values "
            "(7, 'AdvToolBar35', 'Setting Pembayaran Per Siswa', 1, true)",
            {}, m_client.db().fixture());
    m_client.logInAs(7);
    // The user and computer named here are the ones expected in the audit rows, 7 and KASIR-1.
    identifySession(7, "KASIR-1");
    Tfspembayaranpersiswa *w = openWindow();
    // The blanks around the code are deliberate: the search has to find Ahmad in spite of them.
    scan(w, "  B1 ");
    QCOMPARE(w->student()->value("nama").toString(), QString("Ahmad"));
    QCOMPARE(w->list()->recordCount(), 25);
    // count() returns the first number of a query, here a key and not a count. Month 1 is July, so
    // the school year runs from July as 1 to June as 12.
    const qint64 july = count("select kode from tspembayaranpersiswa where kodeperiode=1 and "
                              "kodejenispembayaran=1 and kodebulan=1");
    typeDiscount(w->grid(), july, 100);
    // Back in Browse state, the dataset has no pending edit: the discount was stored by the cell
    // edit itself, without a separate save.
    QCOMPARE(w->list()->state(), Dataset::Browse);
    QCOMPARE(rows("select besar, potongan, total from tspembayaranpersiswa where kode=:k",
                  {{"k", july}}),
             QStringList {"300|100|200"});
    QCOMPARE(w->list()->valueAt(rowOf(w->list(), "kode", july), "total").toDouble(), 200.0);
    // Besides the table and the dataset, the displayed cell must follow too, formatted as money.
    const QModelIndex shown = w->grid()->model()->index(
        rowOf(w->list(), "kode", july), w->grid()->datasetModel()->columnOf("total"));
    QCOMPARE(shown.data().toString(), formatValue(200.0, DisplayFormat::Money));

    // "Potongan" over the same student and the current type of the shared list.
    Dataset *types = m_client.main().lists().adojenispembayaran;
    // The window takes its payment type from the current row of this shared list, so the list is
    // opened and set to SPP before the window is built.
    openQuery(*types, "select * from tmjenispembayaran order by kode");
    QVERIFY(types->locate("kode", 1));
    Tfpotongan potongan(m_client.main(), 1, 1);
    QCOMPARE(potongan.list()->recordCount(), 12);
    // Twelve months of 300 make 3600, less the 100 already taken off July: 3500. The same discount
    // on August then brings the footer to 3400.
    QCOMPARE(potongan.footer()->text("total"), formatValue(3500.0, DisplayFormat::Money));
    const qint64 august = count("select kode from tspembayaranpersiswa where kodeperiode=1 and "
                                "kodejenispembayaran=1 and kodebulan=2");
    typeDiscount(potongan.grid(), august, 100);
    QCOMPARE(potongan.footer()->text("total"), formatValue(3400.0, DisplayFormat::Money));
    QCOMPARE(rows("select total from tspembayaranpersiswa where kode=:k", {{"k", august}}),
             QStringList {"200"});

    // Both changes are in the audit trail with the amounts before and after.
    QCOMPARE(rows("select aksi, kodedata, sebelum, sesudah, kodeuser, komputer from taudit "
                  "where kode>:m order by kode",
                  {{"m", mark}}),
             (QStringList {QString("ubah potongan|%1|0|100|7|KASIR-1").arg(july),
                           QString("ubah potongan|%1|0|100|7|KASIR-1").arg(august)}));
}

void TestPayments::hapusDeletesTheSelectedRowAndAudits()
{
    QCOMPARE(generateObligations(1, 1, 3), 12);
    Tfspembayaranpersiswa *w = openWindow();
    scan(w, "B3");
    // The key is read before deleting, because afterwards row 4 holds another obligation. The list
    // row and the grid row are the same position.
    const qint64 victim = w->list()->valueAt(4, "kode").toLongLong();
    w->grid()->selectRow(4);
    const qint64 mark = auditMark();

    // Answers are queued before the click, since the question is asked and answered inside it.
    // With "no" the count stays at 12.
    m_client.prompt().answerConfirm(false);
    button(w, "btnHapus")->click();
    QCOMPARE(count("select count(*) from tspembayaranpersiswa where kodeperiode=3"), 12);

    m_client.prompt().answerConfirm(true);
    button(w, "btnHapus")->click();
    // The prompt was not cleared between the two clicks, so both questions are still listed.
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Confirm),
             (QStringList {"Anda Ingin Hapus Data Pembayaran Siswa?",
                           "Anda Ingin Hapus Data Pembayaran Siswa?"}));
    QCOMPARE(count("select count(*) from tspembayaranpersiswa where kode=:k", {{"k", victim}}), 0);
    QCOMPARE(w->list()->recordCount(), 11);
    // The deletion record keeps the amount of the lost row, 250 for a month of Citra's SPP.
    QCOMPARE(rows("select aksi, kodedata, sebelum from taudit where kode>:m", {{"m", mark}}),
             QStringList {QString("hapus kewajiban|%1|250").arg(victim)});
}

void TestPayments::addOneTypeWritesKeysPastTheLargest_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<qint64>("jenis");
    QTest::addColumn<QList<qint64>>("months");

    QList<qint64> twelve;
    // The list holds the month of each row to be written: 1 to 12 for a monthly type, a single 0
    // for a type that is not monthly.
    for (int m = 1; m <= 12; ++m)
        twelve << m;
    // Citra has obligations already; Dewi has none (her enrolment is used).
    QTest::newRow("monthly") << "B3" << qint64(2) << twelve;
    QTest::newRow("monthly, no obligation yet") << "B4" << qint64(2) << twelve;
    QTest::newRow("per item") << "B3" << qint64(4) << QList<qint64> {0};
}

void TestPayments::addOneTypeWritesKeysPastTheLargest()
{
    QFETCH(QString, barcode);
    QFETCH(qint64, jenis);
    QFETCH(QList<qint64>, months);
    QCOMPARE(generateObligations(1, 1, 3), 12);
    // A row written with a key of its own, beyond the sequence.
    const qint64 high = count("select nextval('tspembayaranpersiswa_kode_seq')") + 1000;
    // This row's key lies about 1000 above the sequence, so keys drawn from the sequence would
    // come out below it. It belongs to enrolment 1 and type 3, so it does not count as an
    // obligation of the student and type being tested.
    execSql("insert into tspembayaranpersiswa (kode, kodesekolah, kodethnpelajaran, kodeperiode,"
            " kodejenispembayaran, besar) values (:k, 1, 1, 1, 3, 10)",
            {{"k", high}}, m_client.db().fixture());
    Tfspembayaranpersiswa *w = openWindow();
    scan(w, barcode);
    // The shown student's kode is the enrolment key, the value stored as kodeperiode.
    const qint64 periode = w->student()->value("kode").toLongLong();

    // The first round writes the rows. The second repeats the same choice and must be turned away
    // with a message, although the dialog closes both times.
    for (int round = 0; round < 2; ++round) {
        m_client.prompt().clear();
        button(w, "btnTambah")->click();
        auto *dialog = qobject_cast<Tfsettingpembayaransiswa *>(m_client.lastOpened());
        QVERIFY(dialog);
        choose(dialog->typeBox(), jenis);
        choose(dialog->itemBox(), 2);
        dialog->amount()->setValue(175000);
        button(dialog, "btnSimpan")->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Information),
                 round == 0 ? QStringList() : QStringList {"Data Pembayaran Sudah Dimasukkan"});
    }
    QStringList expected;
    // Keys continue from the largest one present. For the monthly type they run from high + 1 with
    // month 1 to high + 12 with month 12, each with 175000 as amount and total.
    for (int i = 0; i < months.size(); ++i)
        expected << QString("%1|%2|175000|0|175000").arg(high + 1 + i).arg(months[i]);
    // Read after both rounds, so a second set written by the repeat would show up here.
    QCOMPARE(rows("select kode, kodebulan, besar, potongan, total from tspembayaranpersiswa "
                  "where kodeperiode=:p and kodejenispembayaran=:j order by kode",
                  {{"p", periode}, {"j", jenis}}),
             expected);
    // The window shows them once the dialog closed.
    QCOMPARE(rowOf(w->list(), "kode", high + 1) >= 0, true);
}

void TestPayments::addOneTypeWithoutStudentIsRefused()
{
    Tfspembayaranpersiswa *w = openWindow();
    button(w, "btnTambah")->click();
    auto *dialog = qobject_cast<Tfsettingpembayaransiswa *>(m_client.lastOpened());
    QVERIFY(dialog);
    // Empty pickers: nothing, unasked.
    button(dialog, "btnSimpan")->click();
    QCOMPARE(m_client.prompt().count(), 0);
    // Item 0 counts as a real choice, so with both pickers filled the check reaches the missing
    // student.
    choose(dialog->typeBox(), 1);
    choose(dialog->itemBox(), 0);
    button(dialog, "btnSimpan")->click();
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Warning), QStringList {"Pilih Dahulu Siswa"});
    QCOMPARE(count("select count(*) from tspembayaranpersiswa"), 0);
}

void TestPayments::refreshSettingKeepsDiscounts_data()
{
    QTest::addColumn<qint64>("major"); // -1: none chosen
    QTest::addColumn<qint64>("item");
    QTest::addColumn<QStringList>("expected"); // periode|besar|potongan|total of SPP July

    // Enrolment 3 stays at 250 in each case, because the class chosen is X and Citra is in XI.
    QTest::newRow("every major of the level")
        << qint64(-1) << qint64(0) << QStringList {"1|400|100|300", "2|400|0|400", "3|250|0|250"};
    QTest::newRow("major 0 only") << qint64(0) << qint64(0)
                                  << QStringList {"1|400|100|300", "2|400|0|400", "3|250|0|250"};
    // Major 1 belongs to level XI, so together with class X it matches no enrolment and nothing
    // may change.
    QTest::newRow("another level's major")
        << qint64(1) << qint64(0) << QStringList {"1|300|100|200", "2|300|0|300", "3|250|0|250"};
    // Only the item chosen changes: SPP's obligations carry no item.
    QTest::newRow("another item") << qint64(-1) << qint64(2)
                                  << QStringList {"1|300|100|200", "2|300|0|300", "3|250|0|250"};
}

void TestPayments::refreshSettingKeepsDiscounts()
{
    QFETCH(qint64, major);
    QFETCH(qint64, item);
    QFETCH(QStringList, expected);
    generateAllObligations(1, 1);
    // Only Ahmad gets discounts, so the result shows both cases side by side: 400 - 100 = 300 for
    // him and plain 400 for Budi.
    execSql("update tspembayaranpersiswa set potongan=100 where kodeperiode=1", {},
            m_client.db().fixture());
    Tfspembayaranpersiswa *w = openWindow();
    button(w, "btnRefresh")->click();
    auto *dialog = qobject_cast<Tfrefreshsetting *>(m_client.lastOpened());
    QVERIFY(dialog);
    choose(dialog->typeBox(), 1);
    choose(dialog->itemBox(), item);
    choose(dialog->classBox(), 1);
    // With -1 the major picker is left untouched, which is different from choosing row 0.
    if (major >= 0)
        choose(dialog->majorBox(), major);
    dialog->amount()->setValue(400);
    // Whether the case changes anything is read from the second field of its first expected line:
    // 400 is the new amount, 300 the old one.
    const bool changes = expected.first().section('|', 1, 1) == "400";
    if (changes)
        m_client.prompt().answerConfirm(true);
    // Generation has already written its audit records, so the mark is taken just before the
    // update.
    const qint64 mark = auditMark();
    button(dialog, "btnUpdate")->click();
    // Counted and asked first; said how many after.
    if (changes) {
        // One question covers the whole update. Its 24 obligations are the twelve SPP months of
        // the two students in class X.
        QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Confirm).size(), 1);
        QVERIFY(m_client.prompt()
                    .texts(ScriptedPrompt::Confirm)
                    .first()
                    .startsWith("24 kewajiban akan diubah menjadi "));
        QVERIFY(m_client.prompt().last().startsWith("Proses Selesai\n24 kewajiban diubah"));
    } else {
        QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Confirm), QStringList {});
        QVERIFY(m_client.prompt().last().startsWith("Tidak ada kewajiban yang berubah"));
    }
    QVERIFY(dialog->isVisible());
    QCOMPARE(rows("select kodeperiode, besar, potongan, total from tspembayaranpersiswa "
                  "where kodejenispembayaran=1 and kodebulan=1 order by kodeperiode"),
             expected);
    // Checked over the whole table, so a total that was not worked out again is found in rows
    // outside the July sample too.
    QCOMPARE(count("select count(*) from tspembayaranpersiswa where total<>besar-potongan"), 0);
    // Every changed row is in the audit trail with its amount before and after.
    QCOMPARE(count("select count(*) from taudit where kode>:m and aksi='ubah besar kewajiban' "
                   "and sebelum=300 and sesudah=400",
                   {{"m", mark}}),
             changes ? 24 : 0);
}

void TestPayments::bulkChangeSparesPaidMonthsUnlessAsked()
{
    generateAllObligations(1, 1);
    // Ahmad paid July's SPP in full and half of August's.
    execSql("with h as (select kode from func_ensure_payment_header(1, 1, 1, current_date, 1, "
            "0)) select func_input_pembayaran_bulanan(1, 1, 1, h.kode, 0, 1, b, a) from h, "
            "(values (1, 300), (2, 150)) v(b, a)");
    Tfspembayaranpersiswa *w = openWindow();
    button(w, "btnRefresh")->click();
    auto *dialog = qobject_cast<Tfrefreshsetting *>(m_client.lastOpened());
    QVERIFY(dialog);
    choose(dialog->typeBox(), 1);
    choose(dialog->itemBox(), 0);
    choose(dialog->classBox(), 1);
    // The sample holds one fully paid month, one half paid and one unpaid for Ahmad, and the same
    // three months for Budi, who paid nothing.
    const QString spp = "select kodeperiode, kodebulan, besar from tspembayaranpersiswa where "
                        "kodejenispembayaran=1 and kodebulan in (1, 2, 3) and kodeperiode in "
                        "(1, 2) order by 1, 2";
    // Queues the answers in the order the questions come, then runs one update in the dialog,
    // which stays open between calls. The final check that no answer is left over proves that each
    // expected question was really asked.
    auto update = [&](double amount, QList<bool> answers) {
        m_client.prompt().clear();
        for (bool a : answers)
            m_client.prompt().answerConfirm(a);
        dialog->amount()->setValue(Rupiah::of(amount));
        button(dialog, "btnUpdate")->click();
        QCOMPARE(m_client.prompt().pendingAnswers(), 0);
    };

    // Asked whether the paid months change too: no. Then the count to confirm: no.
    update(400, {false, false});
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Confirm),
             (QStringList {"Dari 24 kewajiban yang berubah, 2 sudah dibayar (sebagian atau "
                           "lunas).\nUbah juga kewajiban yang sudah dibayar?",
                           "22 kewajiban akan diubah menjadi Rp400. Lanjutkan?"}));
    QCOMPARE(rows(spp),
             (QStringList {"1|1|300", "1|2|300", "1|3|300", "2|1|300", "2|2|300", "2|3|300"}));
    // Confirmed: the unpaid ones change.
    update(400, {false, true});
    // Of 24 obligations two are paid, July and August of Ahmad, so 22 change and the message also
    // tells how many were spared.
    QCOMPARE(m_client.prompt().last(),
             QString("Proses Selesai\n22 kewajiban diubah menjadi "
                     "Rp400.\n2 kewajiban tidak diubah karena sudah "
                     "dibayar."));
    QCOMPARE(rows(spp),
             (QStringList {"1|1|300", "1|2|300", "1|3|400", "2|1|400", "2|2|400", "2|3|400"}));
    // Asked to, the paid ones too.
    update(400, {true, true});
    // The other 22 already stand at 400 and are not counted again, so only the two paid ones are
    // left to change.
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Confirm).last(),
             QString("2 kewajiban akan diubah menjadi Rp400. Lanjutkan?"));
    QCOMPARE(rows(spp),
             (QStringList {"1|1|400", "1|2|400", "1|3|400", "2|1|400", "2|2|400", "2|3|400"}));
    // Never below what was paid: July (300 paid) stays, August (150 paid) goes to 200.
    update(200, {true, true});
    // All 24 stand at 400 before this update. July cannot go to 200 with 300 paid, which leaves 23
    // changed and 1 spared.
    QCOMPARE(m_client.prompt().last(),
             QString("Proses Selesai\n23 kewajiban diubah menjadi Rp200.\n1 kewajiban "
                     "tidak diubah karena sudah dibayar."));
    QCOMPARE(rows(spp),
             (QStringList {"1|1|400", "1|2|200", "1|3|200", "2|1|200", "2|2|200", "2|3|200"}));
    // No obligation may end up with less owed than was paid, which would show as a negative
    // remainder.
    QCOMPARE(count("select count(*) from qrsisapembayaranbulanan where sisa<0"), 0);
    // The next test starts without obligations: the payments go first.
    execSql("delete from tdtransaksi", {}, m_client.db().fixture());
    execSql("delete from tmtransaksi", {}, m_client.db().fixture());
}

void TestPayments::bulkUpdatesRequireTheirPickers_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QList<qint64>>("choices"); // type, item, class/month; -1 left empty
    QTest::addColumn<QString>("warning");

    QTest::newRow("refresh, no type")
        << "btnRefresh" << QList<qint64> {-1, 0, 1} << "Pilih Dahulu Jenis Pembayaran";
    // Row 0 can be picked, yet it is refused for the type and further down for the class. For the
    // item 0 is accepted, so only an empty item picker gives a warning.
    QTest::newRow("refresh, type 0")
        << "btnRefresh" << QList<qint64> {0, 0, 1} << "Pilih Dahulu Jenis Pembayaran";
    QTest::newRow("refresh, no item")
        << "btnRefresh" << QList<qint64> {1, -1, 1} << "Pilih Dahulu Uraian Pembayaran";
    QTest::newRow("refresh, no class")
        << "btnRefresh" << QList<qint64> {1, 0, -1} << "Pilih Dahulu Kelas";
    QTest::newRow("refresh, class 0")
        << "btnRefresh" << QList<qint64> {1, 0, 0} << "Pilih Dahulu Kelas";
    QTest::newRow("dapur, no type")
        << "btnDapur" << QList<qint64> {-1, 2, 1} << "Pilih Dahulu Jenis Pembayaran";
    QTest::newRow("dapur, no item")
        << "btnDapur" << QList<qint64> {2, -1, 1} << "Pilih Dahulu Uraian Pembayaran";
    QTest::newRow("dapur, no month")
        << "btnDapur" << QList<qint64> {2, 2, -1} << "Pilih Dahulu Bulan";
    // Everything chosen but the amount left at 0: the server refuses it.
    QTest::newRow("refresh, amount 0") << "btnRefresh" << QList<qint64> {1, 0, 1} << QString();
    // An empty warning text marks the cases where the pickers pass and the error about the amount
    // is expected instead.
    QTest::newRow("dapur, amount 0") << "btnDapur" << QList<qint64> {2, 2, 1} << QString();
}

void TestPayments::bulkUpdatesRequireTheirPickers()
{
    QFETCH(QString, dialog);
    QFETCH(QList<qint64>, choices);
    QFETCH(QString, warning);
    generateAllObligations(1, 1);
    Tfspembayaranpersiswa *w = openWindow();
    button(w, qPrintable(dialog))->click();
    QDialog *d = m_client.lastOpened();
    // Both dialogs are handled by one body: the boxes are collected in the order of the choices
    // column, with the month of the kitchen dialog in the place of the class. A dialog of neither
    // class leaves the list empty and fails the check.
    QList<LookupCombo *> boxes;
    if (auto *r = qobject_cast<Tfrefreshsetting *>(d))
        boxes = {r->typeBox(), r->itemBox(), r->classBox()};
    else if (auto *u = qobject_cast<Tfupdatedapur *>(d))
        boxes = {u->typeBox(), u->itemBox(), u->monthBox()};
    QVERIFY(!boxes.isEmpty());
    for (int i = 0; i < boxes.size(); ++i)
        if (choices[i] >= 0)
            choose(boxes[i], choices[i]);
    // Both dialogs name their amount field edBesar, so it can be found without knowing which one
    // is open.
    d->findChild<MoneyEdit *>("edBesar")->setValue(0);
    const qint64 mark = auditMark();
    // The error is announced to the prompt before the click that causes it.
    if (warning.isEmpty())
        m_client.prompt().expectError("Besar harus lebih dari 0");
    button(d, "btnUpdate")->click();
    if (warning.isEmpty()) {
        QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Error),
                 QStringList {"Besar harus lebih dari 0"});
    } else {
        QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Warning), QStringList {warning});
    }
    // Each refusal has to come before any question, and it must leave neither a changed amount nor
    // an audit record.
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Confirm), QStringList {});
    QCOMPARE(count("select count(*) from tspembayaranpersiswa where besar=0"), 0);
    QCOMPARE(count("select count(*) from taudit where kode>:m", {{"m", mark}}), 0);
}

void TestPayments::updateDapurLeavesBesarLessPotongan()
{
    generateAllObligations(1, 1);
    // All of Budi's rows get the discount, so the update has to work out a total that differs from
    // the amount.
    execSql("update tspembayaranpersiswa set potongan=50 where kodeperiode=2", {},
            m_client.db().fixture());
    Tfspembayaranpersiswa *w = openWindow();
    button(w, "btnDapur")->click();
    auto *dialog = qobject_cast<Tfupdatedapur *>(m_client.lastOpened());
    QVERIFY(dialog);
    // Only kitchen types are offered, with row 0.
    QCOMPARE(rowOf(dialog->typeBox()->list(), "kode", 1), -1);
    choose(dialog->typeBox(), 2);
    choose(dialog->itemBox(), 2);
    choose(dialog->monthBox(), 3);
    dialog->amount()->setValue(175);
    m_client.prompt().answerConfirm(true);
    button(dialog, "btnUpdate")->click();
    // Only enrolments 1 and 2 have the kitchen type, and one month is chosen, so two rows change.
    QCOMPARE(m_client.prompt().last(),
             QString("Data Telah Diupdate\n2 kewajiban diubah menjadi Rp175."));
    // Month 2 is the control and keeps 150. In month 3 Budi's total becomes 175 - 50 = 125, with
    // his discount kept.
    QCOMPARE(rows("select kodeperiode, kodebulan, besar, potongan, total from tspembayaranpersiswa "
                  "where kodejenispembayaran=2 and kodebulan in (2, 3) order by 1, 2"),
             (QStringList {"1|2|150|0|150", "1|3|175|0|175", "2|2|150|50|100", "2|3|175|50|125"}));
}

void TestPayments::classSettingsCheckPickersAndTakeFreshKeys()
{
    // The planted row has a key 500 above the largest, so the next fresh key must be high + 1. It
    // belongs to school 2 and therefore does not appear in the window's list.
    const qint64 high = count("select max(kode) from tspembayaran") + 500;
    execSql("insert into tspembayaran (kode, kodesekolah, kodethnpelajaran, kodekelas, "
            "kodejenispembayaran, besar) values (:k, 2, 1, 3, 5, 1)",
            {{"k", high}});
    auto *w = qobject_cast<Tfspembayaran *>(m_client.runCommand("AdvToolBar35"));
    QVERIFY(w);
    // The settings of school 1 and year 1 only.
    QCOMPARE(w->list()->recordCount(), 5);
    w->buttons()->tambah()->click();
    QCOMPARE(w->list()->state(), Dataset::Insert);
    // Type 0, item 0, class 0 and major 0 are offered.
    for (LookupCombo *box : {w->typeBox(), w->itemBox(), w->classBox(), w->majorBox()})
        QVERIFY(rowOf(box->list(), "kode", 0) >= 0);
    // The pickers are listed in the order in which saving checks them, each with the key to choose
    // once its warning has been seen.
    const struct
    {
        LookupCombo *box;
        qint64 kode;
        QString warning;
    } steps[] = {{w->typeBox(), 3, "Pilih Dahulu Jenis Pembayaran"},
                 {w->itemBox(), 1, "Pilih Dahulu Uraian Pembayaran"},
                 {w->classBox(), 2, "Pilih Dahulu Kelas"},
                 {w->majorBox(), 0, "Pilih Dahulu Jurusan"}};
    // Each round saves with one more picker filled, so the warning always names the first one
    // still empty. The dataset stays in Insert state, which means a refusal loses nothing already
    // chosen.
    for (const auto &step : steps) {
        m_client.prompt().clear();
        w->buttons()->simpan()->click();
        QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Warning), QStringList {step.warning});
        QCOMPARE(w->list()->state(), Dataset::Insert);
        choose(step.box, step.kode);
    }
    // The amount is typed key by key as a user would do it, not set by a call.
    QTest::keyClicks(w->amount(), "1250000");
    w->buttons()->simpan()->click();
    QCOMPARE(w->list()->state(), Dataset::Browse);
    const QStringList added
        = rows("select kode, kodesekolah, kodethnpelajaran, kodekelas, kodejurusan, "
               "kodejenispembayaran, kodeuraianpembayaran, besar from tspembayaran where kode>:k",
               {{"k", high}});
    QCOMPARE(added, QStringList {QString("%1|1|1|2|0|3|1|1250000").arg(high + 1)});
    QCOMPARE(w->list()->recordCount(), 6);

    // Editing only the amount keeps class and major.
    w->grid()->selectRow(rowOf(w->list(), "kode", high + 1));
    // Editing must load the stored keys into the pickers, otherwise saving only a new amount would
    // overwrite the class or major with an empty choice.
    w->buttons()->edit()->click();
    QCOMPARE(w->list()->state(), Dataset::Edit);
    QCOMPARE(w->classBox()->currentKey().toLongLong(), 2);
    w->amount()->clear();
    QTest::keyClicks(w->amount(), "900");
    w->buttons()->simpan()->click();
    QCOMPARE(rows("select kodekelas, kodejurusan, besar from tspembayaran where kode=:k",
                  {{"k", high + 1}}),
             QStringList {"2|0|900"});

    // Deleting asks first.
    w->grid()->selectRow(rowOf(w->list(), "kode", high + 1));
    m_client.prompt().answerConfirm(true);
    w->buttons()->hapus()->click();
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Confirm),
             QStringList {"Anda Ingin Hapus Data?"});
    // Of the two keys from high upward only the planted row is left, so the deletion hit the added
    // setting alone.
    QCOMPARE(count("select count(*) from tspembayaran where kode>=:k", {{"k", high}}), 1);
    // The planted setting is removed by hand, since init() does not clear this table.
    execSql("delete from tspembayaran where kode=:k", {{"k", high}});
}

int runDeskSuites(int argc, char **argv);
int runPartPaymentSuites(int argc, char **argv);
int runDeskMoneySuites(int argc, char **argv);
int runLumpSumSuites(int argc, char **argv);

int main(int argc, char **argv)
{
    // Qt allows one application object per process and widgets need it to exist, so it is created
    // first and shared by all the suites.
    QApplication app(argc, argv);
    int failed = 0;
    {
        // The block destroys this suite object before the next suites start.
        TestPayments payments;
        // qExec returns the number of failed tests. The suites' results are added up, so the exit
        // code is 0 only when nothing failed, and a failure here does not keep the later suites
        // from running.
        failed += QTest::qExec(&payments, argc, argv);
    }
    failed += runDeskSuites(argc, argv);
    failed += runPartPaymentSuites(argc, argv);
    failed += runDeskMoneySuites(argc, argv);
    failed += runLumpSumSuites(argc, argv);
    return failed;
}

#include "tst_payments.moc"
