// "Bayar Total" at the desk, driven offscreen against a copy of the demo database: a lump sum
// shared out and paid with the keyboard only and its one receipt, the cashier's order and
// amounts, what is left of the money, and a refusal when another desk paid meanwhile.
#include "clientwindows.h"
#include "common/queries.h"
#include "common/readback.h"
#include "common/shellfixture.h"
#include "common/testdb.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/statements.h"
#include "deskkit.h"
#include "payments/fbayartotal.h"
#include "payments/ftransaksipembayaran.h"
#include "people/fdtsiswa.h"
#include "widgets/datagrid.h"
#include "widgets/dateedit.h"
#include "widgets/lookupcombo.h"
#include "widgets/moneyedit.h"
#include "widgets/scriptedprompt.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace lumbara;
using lumbara::test::button;
using lumbara::test::column;
using lumbara::test::count;
using lumbara::test::deskLines;
using lumbara::test::keepPicture;
using lumbara::test::money;
using lumbara::test::pressOnTop;
using lumbara::test::receiptTexts;
using lumbara::test::rows;
using lumbara::test::ShellFixture;

namespace {

// The desk's day: July to September 2026 have begun, October has not.
const QDate kDay(2026, 9, 15);

// A day-school student who paid SPP for July and August only and nothing of Uang Gedung or
// Buku dan Seragam, with what he owes read from the remainder views.
struct Student
{
    qint64 periode = 0;
    QString barcode;
    qint64 sppMonth = 0; // September's SPP
    qint64 owed = 0; // everything he owes, voluntary types apart
};

// "ket1|total" of the lines the student was paid on the desk's day.
QStringList paidOnTheDay(qint64 periode)
{
    return rows("select d.ket1, d.total::bigint from tdtransaksi d join tmtransaksi m on "
                "m.kode=d.kodemtransaksi where m.kodeperiode=:p and m.tgl=:t order by d.kode",
                {{"p", periode}, {"t", kDay}});
}

} // namespace

class TestLumpSum : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void lumpSumWithTheKeyboardOnly();
    void cashierOrdersAndFixesAmounts();
    void leftoverGoesWhereTheCashierSays_data();
    void leftoverGoesWhereTheCashierSays();
    void anotherDeskPaidMeanwhile();
    void savingsNeedTheSavingsRight();
    void twoDesksAtOnceNothingPaidTwice();

private:
    Student nextStudent();
    // The desk on the day with the student scanned.
    Tftransaksipembayaran *deskOnTheDay(const Student &s);
    // ... and "Bayar Total" opened over it.
    Tfbayartotal *openLumpSum(const Student &s, Tftransaksipembayaran **desk = nullptr);
    // ... and the amount typed into it and shared out with Enter.
    Tfbayartotal *proposeFor(const Student &s, qint64 amount, Tftransaksipembayaran **desk);

    ShellFixture m_client;
    int m_nextStudent = 0;
};

void TestLumpSum::initTestCase()
{
    m_client.setUpSuite(test::TestDatabase::Demo);
    // The desk is opened through its command, as the main window opens it, also when this
    // suite runs alone.
    registerAllWindows();
}

void TestLumpSum::cleanupTestCase()
{
    m_client.tearDownSuite();
}

void TestLumpSum::init()
{
    m_client.startSession({1, 2, 1}, QStringLiteral("kasir"), QStringLiteral("KASIR-TES"));
}

void TestLumpSum::cleanup()
{
    m_client.stopClient();
}

Student TestLumpSum::nextStudent()
{
    // A student of his own for every test, in the class of the school's first enrolment with its
    // obligations (no discount), who paid July and August at the desk.
    const QSqlDatabase owner = m_client.db().fixture();
    const QString card = QString("BAYAR-TOTAL-%1").arg(++m_nextStudent);
    const QVariant siswa = scalar("insert into tsiswa (kodesekolah, barcode, noinduk, nama, "
                                  "nohpwali) values (1, :b, :b, 'Siswa ' || :b, '0812-1000') "
                                  "returning kode",
                                  {{"b", card}}, owner);
    const QVariant model = scalar("select min(kode) from tperiode where kodesekolah=1 and "
                                  "kodethnpelajaran=2 and kode>0",
                                  {}, owner);
    const QVariant periode = scalar("insert into tperiode (kodethnpelajaran, kodesekolah, "
                                    "kodesiswa, kodeskelas) select 2, 1, :s, kodeskelas from "
                                    "tperiode where kode=:m returning kode",
                                    {{"s", siswa}, {"m", model}}, owner);
    execSql("insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, "
            "kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar) select kodesekolah, "
            "kodethnpelajaran, :p, kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar "
            "from tspembayaranpersiswa where kodeperiode=:m",
            {{"p", periode}, {"m", model}}, owner);
    execSql("select func_input_pembayaran_bulanan(1, 2, :p, h.kode, 4101, 1, o.kodebulan, "
            "o.total) from func_ensure_payment_header(1, 2, :p, date '2026-07-10', 1, 1, "
            "'meja-awal') h, tspembayaranpersiswa o where o.kodeperiode=:p and "
            "o.kodejenispembayaran=1 and o.kodebulan in (1, 2)",
            {{"p", periode}}, owner);
    Student s {periode.toLongLong(), card};
    s.sppMonth = count("select sisa::bigint from qrsisapembayaranbulanan where kodeperiode=:p "
                       "and kodejenispembayaran=1 and kodebulan=3",
                       {{"p", s.periode}});
    s.owed = count("select (select coalesce(sum(sisa), 0) from qrsisapembayaranbulanan "
                   "where kodeperiode=:p)"
                   " + (select coalesce(sum(o.sisa), 0) from qrsisapembayaranperitem o join "
                   "tmjenispembayaran j on j.kode=o.kodejenispembayaran "
                   "where o.kodeperiode=:p and j.isperitem)",
                   {{"p", s.periode}});
    return s;
}

Tftransaksipembayaran *TestLumpSum::deskOnTheDay(const Student &s)
{
    auto *desk = qobject_cast<Tftransaksipembayaran *>(m_client.runCommand("AdvToolBar12"));
    if (!desk)
        return nullptr;
    desk->dateBox()->setDate(kDay);
    QTest::keyClicks(desk->cardBox()->edit(), s.barcode);
    QTest::keyClick(desk->cardBox()->edit(), Qt::Key_Return);
    return desk;
}

Tfbayartotal *TestLumpSum::openLumpSum(const Student &s, Tftransaksipembayaran **deskOut)
{
    Tftransaksipembayaran *desk = deskOnTheDay(s);
    if (!desk)
        return nullptr;
    if (deskOut)
        *deskOut = desk;
    button(desk, "btnBayarTotal")->click();
    return qobject_cast<Tfbayartotal *>(m_client.lastOpened());
}

Tfbayartotal *TestLumpSum::proposeFor(const Student &s, qint64 amount, Tftransaksipembayaran **desk)
{
    Tfbayartotal *w = openLumpSum(s, desk);
    if (w) {
        QTest::keyClicks(w->receivedBox(), QString::number(amount));
        QTest::keyClick(w->receivedBox(), Qt::Key_Return);
    }
    return w;
}

// From the scanned card to the receipt without the mouse: Tab to "Bayar Total", Enter, the
// amount and Enter (the server's proposal), Enter pays, the question answered, Enter prints.
void TestLumpSum::lumpSumWithTheKeyboardOnly()
{
    const Student s = nextStudent();
    QVERIFY(s.periode != 0 && s.sppMonth > 0);
    Tftransaksipembayaran *desk = deskOnTheDay(s);
    QVERIFY(desk);
    QCOMPARE(desk->focusWidget(), desk->monthlyButton());
    for (int i = 0; i < 5; ++i)
        pressOnTop(m_client, desk, Qt::Key_Tab);
    QCOMPARE(desk->focusWidget()->objectName(), QStringLiteral("btnBayarTotal"));
    pressOnTop(m_client, desk, Qt::Key_Return);
    auto *w = qobject_cast<Tfbayartotal *>(m_client.lastOpened());
    QVERIFY(w);
    QCOMPARE(w->focusWidget(), w->receivedBox());
    // Before any money: every open obligation, nothing paid yet.
    QCOMPARE(qint64(w->proposal()->sum("terutang")), s.owed);

    const qint64 amount = s.sppMonth + 100000;
    // What the box shows is selected: the amount typed replaces it.
    QTest::keyClicks(w->focusWidget(), QString::number(amount));
    QCOMPARE(pressOnTop(m_client, desk, Qt::Key_Return), w->receivedBox());
    keepPicture(w, QStringLiteral("bayar-total"));
    // September's fee first (due, monthly), then the building fee in part; October waits.
    QStringList proposed;
    for (int r = 0; r < w->proposal()->recordCount(); ++r)
        if (w->proposal()->valueAt(r, "bayar").toDouble() > 0)
            proposed << w->proposal()->valueAt(r, "jenispembayaran").toString() + " "
                    + w->proposal()->valueAt(r, "rincian").toString() + "|"
                    + QString::number(w->proposal()->valueAt(r, "bayar").toLongLong()) + "|"
                    + QString::number(w->proposal()->valueAt(r, "terutang").toLongLong());
    QCOMPARE(w->receivedBox()->value().value(), amount);
    QCOMPARE(proposed,
             (QStringList {"SPP Bulan September 2026|" + QString::number(s.sppMonth) + "|0",
                           "Uang Gedung Angsuran|100000|2400000"}));
    QCOMPARE(w->findChild<QLabel *>("lblSisaUang")->text(), money(0));
    QCOMPARE(w->focusWidget(), w->payButton());

    m_client.prompt().answerConfirm(true);
    pressOnTop(m_client, desk, Qt::Key_Return); // "Bayar"
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Confirm),
             QStringList {"Bayar 2 Tagihan Sebesar " + money(amount) + " ?"});
    QVERIFY(!w->isVisible());
    // One header, both lines, as the desk's posting functions word them.
    const QStringList expected {"SPP Bulan September 2026|" + QString::number(s.sppMonth),
                                "Uang Gedung Angsuran Ke-1|100000"};
    QCOMPARE(paidOnTheDay(s.periode), expected);
    QCOMPARE(count("select count(distinct m.kode) from tmtransaksi m join tdtransaksi d on "
                   "d.kodemtransaksi=m.kode where m.kodeperiode=:p and m.tgl=:t",
                   {{"p", s.periode}, {"t", kDay}}),
             1);
    QCOMPARE(deskLines(desk).size(), 2);
    // The notice names both lines and the sum.
    const QString notice = desk->notice();
    QVERIFY2(notice.contains("SPP Bulan September 2026\r\nUang Gedung Angsuran Ke-1\r\n")
                 && notice.contains("Total Pembayaran : " + QLocale().toString(amount) + "|"),
             qPrintable(notice));

    QCOMPARE(desk->focusWidget(), desk->printButton());
    const QStringList receipt = receiptTexts(m_client, desk);
    QVERIFY2(receipt.contains("SPP Bulan September 2026")
                 && receipt.contains("Uang Gedung Angsuran Ke-1")
                 && receipt.contains("No. : " + desk->receiptNumber())
                 && receipt.contains(money(amount)),
             qPrintable(receipt.join(" / ")));
    QCOMPARE(m_client.prompt().count(), 1);
}

// The cashier puts the building fee first and fixes its amount: the rest of the money follows
// in order. An amount above what is owed is said at once and not kept.
void TestLumpSum::cashierOrdersAndFixesAmounts()
{
    const Student s = nextStudent();
    QVERIFY(s.periode != 0);
    Tftransaksipembayaran *desk = nullptr;
    const qint64 amount = s.sppMonth + 300000;
    Tfbayartotal *w = proposeFor(s, amount, &desk);
    QVERIFY(w);
    Dataset *lines = w->proposal();
    QVERIFY(lines->locate("kunci", "2/0/0"));
    QCOMPARE(lines->currentRow(), 1);
    w->grid()->setFocus();
    QApplication::setActiveWindow(w);
    QTest::keyClick(w->grid(), Qt::Key_Up, Qt::ControlModifier); // "Naik"
    QCOMPARE(test::column(lines, "kunci").mid(0, 2), (QStringList {"2/0/0", "1/3/0"}));
    QCOMPARE(lines->value("kunci").toString(), QStringLiteral("2/0/0"));
    QCOMPARE(lines->valueAt(0, "bayar").toLongLong(), amount);
    QCOMPARE(lines->valueAt(1, "bayar").toLongLong(), 0);

    // Above what is owed: said, the proposal unchanged.
    w->lineAmountBox()->selectAll();
    QTest::keyClicks(w->lineAmountBox(), "3000000");
    QTest::keyClick(w->lineAmountBox(), Qt::Key_Return);
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Warning),
             QStringList {"Bayar Melebihi Sisa Tagihan " + money(2500000)});
    QCOMPARE(lines->valueAt(0, "bayar").toLongLong(), amount);
    w->lineAmountBox()->selectAll();
    QTest::keyClicks(w->lineAmountBox(), "200000");
    QTest::keyClick(w->lineAmountBox(), Qt::Key_Return);
    QStringList paying;
    for (int r = 0; r < lines->recordCount(); ++r)
        if (lines->valueAt(r, "bayar").toDouble() > 0)
            paying << lines->valueAt(r, "kunci").toString() + "|"
                    + QString::number(lines->valueAt(r, "bayar").toLongLong());
    QCOMPARE(
        paying,
        (QStringList {"2/0/0|200000", "1/3/0|" + QString::number(s.sppMonth), "3/0/1|100000"}));

    m_client.prompt().answerConfirm(true);
    button(w, "btnBayar")->click();
    QCOMPARE(paidOnTheDay(s.periode),
             (QStringList {"Uang Gedung Angsuran Ke-1|200000",
                           "SPP Bulan September 2026|" + QString::number(s.sppMonth),
                           "Buku dan Seragam - Seragam (Sebagian Ke-1)|100000"}));
    QCOMPARE(m_client.prompt().count(), 2);
    m_client.prompt().clear();

    // Again at the desk: nothing typed is nothing to pay.
    button(desk, "btnBayarTotal")->click();
    w = qobject_cast<Tfbayartotal *>(m_client.lastOpened());
    QVERIFY(w);
    button(w, "btnBayar")->click();
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Warning),
             QStringList {"Tidak Ada Tagihan Yang Dibayar"});
    QCOMPARE(w->focusWidget(), w->receivedBox());
    QCOMPARE(paidOnTheDay(s.periode).size(), 3);
    m_client.prompt().clear();
}

void TestLumpSum::leftoverGoesWhereTheCashierSays_data()
{
    QTest::addColumn<int>("where");
    QTest::addColumn<QString>("asked"); // the end of the question
    QTest::newRow("change") << int(Tfbayartotal::Change) << "Dikembalikan";
    QTest::newRow("savings") << int(Tfbayartotal::Savings) << "Disetor Ke Tabungan";
    QTest::newRow("voluntary") << int(Tfbayartotal::Voluntary)
                               << "Dibayar Sebagai Infaq Pembangunan";
}

// More than all he owes: every obligation paid in full, and the 50.000 left handed back,
// deposited in his savings, or paid as Infaq on the same receipt; never posted against nothing.
void TestLumpSum::leftoverGoesWhereTheCashierSays()
{
    QFETCH(int, where);
    QFETCH(QString, asked);
    const Student s = nextStudent();
    QVERIFY(s.periode != 0);
    Tftransaksipembayaran *desk = nullptr;
    const qint64 amount = s.owed + 50000;
    Tfbayartotal *w = proposeFor(s, amount, &desk);
    QVERIFY(w);
    QCOMPARE(qint64(w->proposal()->sum("bayar")), s.owed);
    QCOMPARE(qint64(w->proposal()->sum("terutang")), 0);
    QCOMPARE(w->findChild<QLabel *>("lblSisaUang")->text(), money(50000));
    w->leftoverBox()->setCurrentIndex(where);
    QCOMPARE(w->voluntaryTypeBox()->isEnabled(), where == Tfbayartotal::Voluntary);
    // The school has one voluntary type: it is chosen.
    QCOMPARE(w->voluntaryTypeBox()->currentKey().toLongLong(), 4);

    m_client.prompt().answerConfirm(true);
    button(w, "btnBayar")->click();
    const QString question = m_client.prompt().texts(ScriptedPrompt::Confirm).value(0);
    QVERIFY2(question.endsWith("\nSisa Uang " + money(50000) + " " + asked), qPrintable(question));
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Information),
             where == Tfbayartotal::Change ? QStringList {"Kembalian : " + money(50000)}
                                           : QStringList {});
    const qint64 lines = count("select count(*) from tdtransaksi d join tmtransaksi m on "
                               "m.kode=d.kodemtransaksi where m.kodeperiode=:p and m.tgl=:t",
                               {{"p", s.periode}, {"t", kDay}});
    QCOMPARE(desk->lines()->recordCount(), lines);
    QCOMPARE(qint64(desk->lines()->sum("total")),
             s.owed + (where == Tfbayartotal::Voluntary ? 50000 : 0));
    QCOMPARE(count("select count(*) from tdtransaksi d join tmtransaksi m on "
                   "m.kode=d.kodemtransaksi where m.kodeperiode=:p and m.tgl=:t and "
                   "d.kodejenispembayaran=4 and d.total=50000",
                   {{"p", s.periode}, {"t", kDay}}),
             where == Tfbayartotal::Voluntary ? 1 : 0);
    QCOMPARE(count("select coalesce(sum(d.debet), 0)::bigint from tdtabungan d join tmtabungan m "
                   "on m.kode=d.kodemtabungan join tperiode p on p.kodesiswa=m.kodesiswa "
                   "where p.kode=:p and m.tgl=:t",
                   {{"p", s.periode}, {"t", kDay}}),
             where == Tfbayartotal::Savings ? 50000 : 0);
    QCOMPARE(count("select count(*) from func_tagihan_terbuka(1, 2, :p, :t)",
                   {{"p", s.periode}, {"t", kDay}}),
             0);
    m_client.prompt().clear();
}

// Another desk pays September while the proposal is shown: "Bayar" is refused whole with the
// server's words, nothing of the lump sum stays, and the proposal shows what is owed now.
void TestLumpSum::anotherDeskPaidMeanwhile()
{
    const Student s = nextStudent();
    QVERIFY(s.periode != 0);
    Tftransaksipembayaran *desk = nullptr;
    const qint64 amount = s.sppMonth + 100000;
    Tfbayartotal *w = proposeFor(s, amount, &desk);
    QVERIFY(w);

    QSqlDatabase db = QSqlDatabase::contains("lain") ? QSqlDatabase::database("lain")
                                                     : m_client.db().openConnection("lain");
    QSqlQuery q(db);
    QVERIFY2(q.exec(QString("select func_input_pembayaran_bulanan(1, 2, %1, h.kode, 4101, 1, 3, "
                            "%2::float8) from func_ensure_payment_header(1, 2, %1, current_date, "
                            "1, 2, 'meja-lain') h")
                        .arg(s.periode)
                        .arg(s.sppMonth)),
             qPrintable(q.lastError().text()));

    m_client.prompt().answerConfirm(true);
    m_client.prompt().expectError("Tagihan SPP bulan September sudah lunas");
    button(w, "btnBayar")->click();
    QVERIFY(m_client.prompt().check());
    QVERIFY(w->isVisible());
    QCOMPARE(paidOnTheDay(s.periode), QStringList {});
    QCOMPARE(count("select count(*) from tmtransaksi where kodeperiode=:p and tgl=:t",
                   {{"p", s.periode}, {"t", kDay}}),
             0);
    QCOMPARE(desk->lines()->recordCount(), 0);
    // The proposal read again: the money goes to the building fee now.
    QCOMPARE(w->proposal()->valueAt(0, "kunci").toString(), QStringLiteral("2/0/0"));
    QCOMPARE(w->proposal()->valueAt(0, "bayar").toLongLong(), amount);
}

// The cashier's login without the savings pages: the server refuses the deposit of the rest, and
// with it the whole lump sum.
void TestLumpSum::savingsNeedTheSavingsRight()
{
    const Student s = nextStudent();
    QVERIFY(s.periode != 0);
    const auto right = [&](bool on) {
        execSql("update tmenu set isstatus=:on where kodeuser=1 and "
                "namamenu in ('AdvToolBar16', 'AdvToolBar17')",
                {{"on", on}}, m_client.db().fixture());
    };
    right(false);
    Tftransaksipembayaran *desk = nullptr;
    Tfbayartotal *w = proposeFor(s, s.owed + 50000, &desk);
    QVERIFY(w);
    w->leftoverBox()->setCurrentIndex(Tfbayartotal::Savings);
    m_client.prompt().answerConfirm(true);
    m_client.prompt().expectError("Anda tidak memiliki hak \"Debet Tabungan\"");
    button(w, "btnBayar")->click();
    right(true);
    QVERIFY(m_client.prompt().check());
    QCOMPARE(paidOnTheDay(s.periode), QStringList {});
    QCOMPARE(desk->lines()->recordCount(), 0);
    QVERIFY(w->isVisible());
}

// Two desks, each with its own connection, share out the same money for one student at the same
// moment and post it with the window's statement: desk B waits for desk A's lock on the student,
// then its whole lump sum is refused; nothing is paid twice and desk B keeps no receipt.
void TestLumpSum::twoDesksAtOnceNothingPaidTwice()
{
    const Student s = nextStudent();
    QVERIFY(s.periode != 0);
    // What both desks were shown: September's fee and 100.000 of the building fee.
    const QString lines = "{1,2}";
    const QString months = "{3,0}";
    const QString items = "{0,0}";
    const QString amounts = QString("{%1,100000}").arg(s.sppMonth);
    const auto post = [&](QSqlDatabase &db, const QString &desk) {
        QSqlQuery q(db);
        q.prepare("select kode, ke, nokwitansi, kembali from func_bayar_total("
                  "cast(:sekolah as bigint), cast(:thn as bigint), cast(:periode as bigint), "
                  "cast(:tgl as date), cast(:ke as bigint), cast(:user as bigint), "
                  "cast(:sesi as text), cast(:diterima as double precision), "
                  "cast(:jenis as bigint[]), cast(:bulan as bigint[]), "
                  "cast(:uraian as bigint[]), cast(:besar as double precision[]), "
                  "cast(:sisa as text), cast(:sukarela as bigint))");
        const QVariantMap values {{":sekolah", 1},
                                  {":thn", 2},
                                  {":periode", s.periode},
                                  {":tgl", kDay},
                                  {":ke", 1},
                                  {":user", 1},
                                  {":sesi", desk},
                                  {":diterima", double(s.sppMonth + 100000)},
                                  {":jenis", lines},
                                  {":bulan", months},
                                  {":uraian", items},
                                  {":besar", amounts},
                                  {":sisa", "kembali"},
                                  {":sukarela", 0}};
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            q.bindValue(it.key(), it.value());
        return q.exec() ? QString() : q.lastError().databaseText();
    };
    const test::DeskRaceOutcome outcome
        = test::raceTwoDesks(m_client,
                             {[&](QSqlDatabase &db) { return post(db, "meja-A"); },
                              [&](QSqlDatabase &db) { return post(db, "meja-B"); },
                              {}});
    QCOMPARE(outcome.errorA, QString());
    QVERIFY(outcome.bWaited);
    const QString &errorB = outcome.errorB;
    QVERIFY2(errorB.contains("Tagihan SPP bulan September sudah lunas"), qPrintable(errorB));
    QCOMPARE(paidOnTheDay(s.periode),
             (QStringList {"SPP Bulan September 2026|" + QString::number(s.sppMonth),
                           "Uang Gedung Angsuran Ke-1|100000"}));
    QCOMPARE(count("select count(*) from tmtransaksi where kodeperiode=:p and tgl=:t",
                   {{"p", s.periode}, {"t", kDay}}),
             1);
}

int runLumpSumSuites(int argc, char **argv)
{
    TestLumpSum lumpSum;
    return QTest::qExec(&lumpSum, argc, argv);
}

#include "tst_lumpsum.moc"
