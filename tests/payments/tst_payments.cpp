// Payment setup: the obligation generator against a real database, and the windows that keep
// the fee table and the students' obligations, driven offscreen.
#include "clientwindows.h"
#include "common/shellfixture.h"
#include "common/testdb.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "payments/obligations.h"
#include "shell/fmain.h"
#include "widgets/scriptedprompt.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QtTest>

#include <atomic>

using namespace lumbara;
using lumbara::test::ShellFixture;
using lumbara::test::TestDatabase;

namespace {

qint64 count(const QString &sql, const Params &params = {})
{
    return scalar(sql, params).toLongLong();
}

// Rows of a query as text, one "a|b|c" per row.
QStringList rows(const QString &sql, const Params &params = {})
{
    QSqlQuery q;
    runStatement(q, sql, params);
    QStringList out;
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i)
            fields << q.value(i).toString();
        out << fields.join('|');
    }
    return out;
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
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void generatesOneStudentFromHisClassSettings_data();
    void generatesOneStudentFromHisClassSettings();
    void stoppedOrFailedRunKeepsStudentsDoneAndCompletesLater();
    void twoWorkstationsNeverGenerateAStudentTwice();

private:
    qint64 auditMark() const { return count("select coalesce(max(kode), 0) from taudit"); }

    ShellFixture m_client;
};

void TestPayments::initTestCase()
{
    m_client.setUpSuite(TestDatabase::Schema);
    registerAllWindows();
    execSql("insert into tmsekolah (sekolah, istampil, kota) values ('SMA Satu', true, 'Sleman'),"
            " ('SMP Dua', true, 'Bantul')");
    execSql("insert into tmthnpelajaran (thnpelajaran) values ('2026/2027'), ('2027/2028')");
    execSql("insert into tmkelas (kodesekolah, kelas) values (1, 'X'), (1, 'XI'), (2, 'VII')");
    execSql("insert into tmjurusan (kodesekolah, jurusan) values (1, 'IPA')");
    execSql("insert into tskelas (kode, kodesekolah, kodekelas, kodejurusan) values "
            "(1, 1, 1, 0), (2, 1, 2, 1), (3, 1, 2, 0), (4, 2, 3, 0)");
    execSql("insert into tmjenispembayaran (kode, jenispembayaran, isbulanan, isangsuran, "
            "isperitem, issukarela, kodesekolah, isdapur, koderoot) values "
            "(1, 'SPP', true, false, false, false, 1, false, 0),"
            "(2, 'Makan', true, false, false, false, 1, true, 0),"
            "(3, 'Gedung', false, true, false, false, 1, false, 0),"
            "(4, 'Seragam', false, false, true, false, 1, false, 0),"
            "(5, 'SPP SMP', true, false, false, false, 2, false, 0)");
    execSql("insert into tmuraianpembayaran (kode, norek, uraianpembayaran, kodesekolah) values "
            "(1, '101', 'Umum', 1), (2, '102', 'Makan Siang', 1), (3, '103', 'Baju', 1)");
    execSql("insert into tspembayaran (kodesekolah, kodethnpelajaran, kodekelas, kodejurusan, "
            "kodejenispembayaran, kodeuraianpembayaran, besar) values "
            "(1, 1, 1, 0, 1, 0, 300), (1, 1, 1, 0, 3, 1, 1000), (1, 1, 1, 0, 2, 2, 150),"
            "(1, 1, 2, 1, 1, 0, 250),"
            // another year, another major, another school
            "(1, 2, 1, 0, 1, 0, 999), (1, 1, 1, 1, 1, 0, 888), (2, 1, 3, 0, 5, 0, 777)");
    execSql("insert into tsiswa (kodesekolah, barcode, noinduk, nama) values "
            "(1, 'B1', '001', 'Ahmad'), (1, 'B2', '002', 'Budi'), (1, 'B3', '003', 'Citra'),"
            "(1, 'B4', '004', 'Dewi'), (2, 'B5', '005', 'Eko')");
    execSql("insert into tperiode (kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas) values "
            "(1, 1, 1, 1), (1, 1, 2, 1), (1, 1, 3, 2), (1, 1, 4, 3), (1, 2, 5, 4)");
}

void TestPayments::cleanupTestCase()
{
    m_client.tearDownSuite();
}

void TestPayments::init()
{
    execSql("delete from tspembayaranpersiswa");
    m_client.startClient();
    m_client.main().session() = {1, 1, 0};
}

void TestPayments::cleanup()
{
    m_client.stopClient();
}

void TestPayments::generatesOneStudentFromHisClassSettings_data()
{
    QTest::addColumn<qint64>("periode");
    QTest::addColumn<QStringList>("expected"); // type|item|month|besar, in key order

    QStringList x;
    for (int m = 1; m <= 12; ++m)
        x << QString("1|0|%1|300").arg(m);
    for (int m = 1; m <= 12; ++m)
        x << QString("2|2|%1|150").arg(m);
    x << "3|1|0|1000";
    QStringList xiIpa;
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

    QCOMPARE(generateObligations(1, 1, periode), int(expected.size()));
    const Params p {{"p", periode}};
    QCOMPARE(rows("select kodejenispembayaran, kodeuraianpembayaran, kodebulan, besar "
                  "from tspembayaranpersiswa where kodeperiode=:p order by kode",
                  p),
             expected);
    QCOMPARE(count("select count(*) from tspembayaranpersiswa where kodeperiode=:p and "
                   "(potongan<>0 or total<>besar or kodesekolah<>1 or kodethnpelajaran<>1)",
                   p),
             0);
    // Nobody else got rows.
    QCOMPARE(count("select count(*) from tspembayaranpersiswa where kodeperiode<>:p", p), 0);

    // A second time: the enrolment has its rows (or, without settings, still none).
    QCOMPARE(generateObligations(1, 1, periode), expected.isEmpty() ? 0 : -1);
    QCOMPARE(count("select count(*) from tspembayaranpersiswa"), qint64(expected.size()));

    // One record of the run, with the amount owed after it.
    double owed = 0;
    for (const QString &row : expected)
        owed += row.section('|', 3).toDouble();
    const QStringList audit
        = rows("select aksi, kodedata, sebelum, sesudah from taudit where kode>:m order by kode",
               {{"m", mark}});
    if (expected.isEmpty())
        QCOMPARE(audit, QStringList());
    else
        QCOMPARE(audit, QStringList {QString("buat kewajiban|%1|0|%2").arg(periode).arg(owed)});
}

void TestPayments::stoppedOrFailedRunKeepsStudentsDoneAndCompletesLater()
{
    // Stopped after the first enrolment: it keeps its rows, the others have none.
    QList<int> seen;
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
    execSql("create function pg_temp.gagal() returns trigger language plpgsql as $$ begin "
            "if new.kodeperiode = 2 and new.kodebulan = 7 then raise exception 'gagal uji'; "
            "end if; return new; end $$");
    execSql("create trigger uji_gagal before insert on tspembayaranpersiswa for each row "
            "execute function pg_temp.gagal()");
    bool failed = false;
    try {
        generateAllObligations(1, 1);
    } catch (const DbError &e) {
        failed = e.text().contains("gagal uji");
    }
    execSql("drop trigger uji_gagal on tspembayaranpersiswa");
    QVERIFY(failed);
    QCOMPARE(rows("select kodeperiode, count(*) from tspembayaranpersiswa group by 1 order by 1"),
             QStringList {"1|25"});

    // Run again: the rest, once each; enrolment 4 has no settings and stays without rows.
    run = generateAllObligations(1, 1);
    QVERIFY(!run.cancelled);
    QCOMPARE(run.enrolments, 3);
    QCOMPARE(run.done, 3);
    QCOMPARE(run.students, 2);
    QCOMPARE(run.rows, 25 + 12);
    QCOMPARE(rows("select kodeperiode, count(*) from tspembayaranpersiswa group by 1 order by 1"),
             (QStringList {"1|25", "2|25", "3|12"}));
    QCOMPARE(enrolmentsWithoutObligations(1, 1), QVector<qint64> {4});
}

void TestPayments::twoWorkstationsNeverGenerateAStudentTwice()
{
    // Workstation A has generated enrolment 1 but not committed yet; B's run reaches it
    // meanwhile, waits for A's lock, and then finds the rows there.
    QSqlDatabase a = m_client.db().openConnection("wsA");
    QVERIFY(a.transaction());
    QCOMPARE(generateObligations(1, 1, 1, a), 25);

    std::atomic<bool> finished = false;
    GenerationRun runB;
    QString errorB;
    QThread *b = QThread::create([&] {
        {
            QSqlDatabase db = m_client.db().openConnection("wsB");
            try {
                runB = generateAllObligations(1, 1, {}, db);
            } catch (const DbError &e) {
                errorB = e.text();
            }
        }
        QSqlDatabase::removeDatabase("wsB");
        finished = true;
    });
    b->start();
    // B is waiting on A's lock on the enrolment.
    QTRY_VERIFY_WITH_TIMEOUT(count("select count(*) from pg_stat_activity where datname="
                                   "current_database() and wait_event_type='Lock'")
                                 == 1,
                             60000);
    QVERIFY(!finished);
    QVERIFY(a.commit());
    QVERIFY(b->wait(60000));
    delete b;
    QCOMPARE(errorB, QString());
    QCOMPARE(runB.enrolments, 4);
    QCOMPARE(runB.students, 2); // 2 and 3; 1 came from A, 4 has no settings
    QCOMPARE(rows("select kodeperiode, count(*) from tspembayaranpersiswa group by 1 order by 1"),
             (QStringList {"1|25", "2|25", "3|12"}));
    a = QSqlDatabase();
    QSqlDatabase::removeDatabase("wsA");
}

QTEST_MAIN(TestPayments)
#include "tst_payments.moc"
