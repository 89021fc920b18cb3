// Two workstations at once, each with a connection of its own: keys, the retry of transient
// conflicts, the recovery after a failed action, and two cashiers serving one student.
#include "common/testdb.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "data/unitofwork.h"

#include <QSqlQuery>
#include <QtTest>

#include <functional>
#include <future>
#include <memory>

using namespace lumbara;
using lumbara::test::TestDatabase;

class TestConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void keysWhileAnotherTransactionIsOpen();
    void duplicateOfAnAssignedKeyIsRetried();
    void sequenceBehindItsKeysIsCaughtUp();
    void deadlockIsRetried();
    void failedActionRecoversAfterRollback();
    void nestedActionJoinsTheOuterOne();
    void twoCashiersServingOneStudent();
    void twoDesksPayingOneMonth();

private:
    // Runs f on a thread of its own with a new connection (a connection belongs to the thread
    // that opened it); the future holds f's result or its error.
    template<typename F>
    auto onOtherWorkstation(const QString &name, F f) -> std::future<decltype(f(QSqlDatabase()))>;
    // Waits until a session of the test database waits for a lock held by another.
    bool someoneWaitsForALock();
    static qint64 count(const QString &sql) { return scalar(sql).toLongLong(); }

    std::unique_ptr<TestDatabase> m_db;
};

template<typename F>
auto TestConcurrency::onOtherWorkstation(const QString &name, F f)
    -> std::future<decltype(f(QSqlDatabase()))>
{
    return std::async(std::launch::async, [this, name, f]() {
        struct Closer
        {
            QString name;
            ~Closer() { QSqlDatabase::removeDatabase(name); }
        } closer {name};
        QSqlDatabase db = m_db->openConnection(name);
        auto result = f(db);
        db.close();
        return result;
    });
}

bool TestConcurrency::someoneWaitsForALock()
{
    QSqlDatabase watch = QSqlDatabase::contains("watch") ? QSqlDatabase::database("watch")
                                                         : m_db->openConnection("watch");
    for (int i = 0; i < 3000; ++i) {
        if (scalar("select count(*) from pg_stat_activity where datname=current_database() "
                   "and wait_event_type='Lock'",
                   {}, watch)
                .toInt()
            > 0)
            return true;
        QThread::msleep(10);
    }
    return false;
}

void TestConcurrency::initTestCase()
{
    m_db = std::make_unique<TestDatabase>(TestDatabase::Schema);
    execSql("insert into tmsekolah (kode, sekolah) values (1, 'SMA Satu')");
    execSql("insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2026/2027')");
    execSql("insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama) values "
            "(1, 1, '100001', '25.0001', 'Ani'), (2, 1, '100002', '25.0002', 'Budi')");
    execSql("insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa) values "
            "(1, 1, 1, 1), (2, 1, 1, 2)");
    execSql("insert into tuser (kode, usr, kodesekolah) values (1, 'kasir', 1), (2, 'kasir2', 1)");
    execSql("insert into tmjenispembayaran (kode, jenispembayaran, isbulanan, kodesekolah) values "
            "(1, 'SPP', true, 1)");
    execSql("insert into tmstatus (kode, status) values (71, 'Satu'), (72, 'Dua')");
    execSql("select func_sync_kode_seq()");
}

void TestConcurrency::cleanupTestCase()
{
    m_db.reset();
}

void TestConcurrency::init()
{
    setErrorHandler({});
}

void TestConcurrency::keysWhileAnotherTransactionIsOpen()
{
    const QString insertByDefault
        = "insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, "
          "kodebulan, kodejenispembayaran, besar) values (1, 1, 1, :bulan, 1, 300000)";
    const QString insertWithKey
        = "insert into tspembayaranpersiswa (kode, kodesekolah, kodethnpelajaran, kodeperiode, "
          "kodebulan, kodejenispembayaran, besar) values (:kode, 1, 1, 2, :bulan, 1, 300000)";
    // Desk 1 generates obligations in a transaction it keeps open.
    QSqlDatabase desk1 = m_db->openConnection("desk1");
    QVERIFY(desk1.transaction());
    for (int b = 1; b <= 3; ++b)
        execSql(insertByDefault, {{"bulan", b}}, desk1);

    // Desk 2 takes keys and stores rows meanwhile. A key the open transaction holds would make
    // it wait for desk 1; the lock timeout turns such a wait into an error.
    execSql("set lock_timeout = '5s'");
    try {
        for (int b = 1; b <= 3; ++b)
            execSql(insertWithKey, {{"kode", nextKey("tspembayaranpersiswa")}, {"bulan", b}});
    } catch (const DbError &e) {
        desk1.rollback();
        execSql("reset lock_timeout");
        QFAIL(qPrintable(e.text()));
    }

    QVERIFY(desk1.commit());
    // After the commit both go on, through the default and through nextKey.
    for (int b = 4; b <= 6; ++b) {
        execSql(insertByDefault, {{"bulan", b}}, desk1);
        execSql(insertWithKey, {{"kode", nextKey("tspembayaranpersiswa")}, {"bulan", b}});
    }
    execSql("reset lock_timeout");
    QCOMPARE(count("select count(distinct kode) from tspembayaranpersiswa"), 12);
    QCOMPARE(count("select count(*) from tspembayaranpersiswa where kodeperiode=1"), 6);
    desk1 = QSqlDatabase();
    QSqlDatabase::removeDatabase("desk1");
}

void TestConcurrency::duplicateOfAnAssignedKeyIsRetried()
{
    // Another workstation (an older client computing max+1) stores a user under the very key
    // the sequence hands out next.
    QSqlDatabase other = m_db->openConnection("old-client");
    const qint64 taken = scalar("select last_value + 1 from tuser_kode_seq").toLongLong();
    execSql("insert into tuser (kode, usr, kodesekolah) values (:k, 'lama', 1)", {{"k", taken}},
            other);

    int runs = 0;
    int recovered = 0;
    qint64 key = 0;
    runInTransaction(
        [&] {
            ++runs;
            key = nextKey("tuser");
            execSql("insert into tuser (kode, usr, kodesekolah) values (:k, 'baru', 1)",
                    {{"k", key}});
            execSql("insert into tmenu (kodeuser, namamenu, captionmenu) values (:k, 'AdvPage2', "
                    "'MASTER')",
                    {{"k", key}});
        },
        [&] { ++recovered; });
    QCOMPARE(runs, 2);
    QCOMPARE(lastTransactionAttempts(), 2);
    QCOMPARE(recovered, 0);
    QVERIFY(key > taken);
    QCOMPARE(scalar("select usr from tuser where kode=:k", {{"k", taken}}).toString(),
             QString("lama"));
    QCOMPARE(count("select count(*) from tuser where usr='baru'"), 1);
    QCOMPARE(count("select count(*) from tmenu m join tuser u on u.kode=m.kodeuser "
                   "where u.usr='baru'"),
             1);

    // A duplicate of a value the action did not take from nextKey is no conflict: no retry.
    runs = 0;
    try {
        runInTransaction([&] {
            ++runs;
            execSql("insert into tuser (kode, usr, kodesekolah) values (:k, 'dobel', 1)",
                    {{"k", taken}});
        });
        QFAIL("a duplicate key must fail");
    } catch (const DbError &e) {
        QCOMPARE(e.nativeCode(), QString("23505"));
        QCOMPARE(e.attempts(), 0);
    }
    QCOMPARE(runs, 1);
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("old-client");
}

void TestConcurrency::sequenceBehindItsKeysIsCaughtUp()
{
    // After a server crash a database's payment-header sequence stood behind its keys, and
    // every payment failed on a duplicate key the server's own function took from it. The
    // action moves the sequence past the keys and runs again.
    const auto header = [](int day) {
        return scalar("select kode from func_ensure_payment_header(1, 1, 1, :tgl, 1, 1)",
                      {{"tgl", QDate(2026, 8, day)}})
            .toLongLong();
    };
    const qint64 first = header(1);
    header(2);
    header(3);
    execSql("select setval('tmtransaksi_kode_seq', :k, false)", {{"k", first}});

    qint64 made = 0;
    runInTransaction([&] { made = header(4); });
    QCOMPARE(lastTransactionAttempts(), 2);
    QVERIFY(made > first + 2);
    // The next payments take their keys at once.
    runInTransaction([&] { made = header(5); });
    QCOMPARE(lastTransactionAttempts(), 1);
    QCOMPARE(count("select count(*) from tmtransaksi where tgl between '2026-08-01' and "
                   "'2026-08-05'"),
             5);
    execSql("delete from tmtransaksi where tgl between '2026-08-01' and '2026-08-05'");
}

void TestConcurrency::deadlockIsRetried()
{
    // The other workstation locks status 71, then wants 72; this one holds 72 and wants 71.
    // This one's deadlock check comes first, so it is the one the server breaks off.
    std::promise<void> otherLocked;
    std::promise<void> go;
    auto goSignal = go.get_future().share();
    auto other = onOtherWorkstation("deadlock-other", [&otherLocked, goSignal](QSqlDatabase db) {
        try {
            execSql("set deadlock_timeout = '10s'", {}, db);
            if (!db.transaction())
                return QString("no transaction");
            execSql("update tmstatus set warna='lain' where kode=71", {}, db);
            otherLocked.set_value();
            goSignal.wait();
            execSql("update tmstatus set warna='lain' where kode=72", {}, db);
            return db.commit() ? QString("ok") : db.lastError().text();
        } catch (const DbError &e) {
            return e.text();
        }
    });
    otherLocked.get_future().wait();

    execSql("set deadlock_timeout = '100ms'");
    int runs = 0;
    runInTransaction([&] {
        ++runs;
        if (runs > 1)
            other.wait(); // the other workstation got through meanwhile
        execSql("update tmstatus set warna='sini' where kode=72");
        if (runs == 1) {
            go.set_value();
            QVERIFY(someoneWaitsForALock());
        }
        execSql("update tmstatus set warna='sini' where kode=71");
    });
    execSql("reset deadlock_timeout");
    QCOMPARE(other.get(), QString("ok"));
    QCOMPARE(runs, 2);
    // This workstation's run came last, after the other one committed.
    QCOMPARE(count("select count(*) from tmstatus where kode in (71, 72) and warna='sini'"), 2);
}

void TestConcurrency::failedActionRecoversAfterRollback()
{
    const qint64 before = count("select count(*) from tmruang");
    QString seenByRecovery;
    try {
        runInTransaction(
            [&] {
                execSql("insert into tmruang (kodesekolah, ruang) values (1, 'R1')");
                execSql("insert into tmruang (kodesekolah, ruang) values (99, 'R2')");
            },
            [&] {
                // The recovery reads the server after the rollback, not inside the failed
                // transaction ("current transaction is aborted").
                seenByRecovery = QString::number(count("select count(*) from tmruang"));
            });
        QFAIL("expected an error");
    } catch (const DbError &e) {
        QCOMPARE(e.nativeCode(), QString("23503"));
        QCOMPARE(e.attempts(), 0);
    }
    QCOMPARE(seenByRecovery, QString::number(before));
    QCOMPARE(count("select count(*) from tmruang"), before);
    QCOMPARE(lastTransactionAttempts(), 1);
}

void TestConcurrency::nestedActionJoinsTheOuterOne()
{
    QStringList recovered;
    try {
        runInTransaction(
            [&] {
                execSql("insert into tmruang (kodesekolah, ruang) values (1, 'Luar')");
                runInTransaction(
                    [&] {
                        execSql("insert into tmruang (kodesekolah, ruang) values (1, 'Dalam')");
                    },
                    [&] { recovered << "dalam"; });
                execSql("select * from tidakada");
            },
            [&] { recovered << "luar"; });
        QFAIL("expected an error");
    } catch (const DbError &) { }
    // Nothing of either stays; both recover, the inner one first.
    QCOMPARE(count("select count(*) from tmruang where ruang in ('Luar', 'Dalam')"), 0);
    QCOMPARE(recovered, (QStringList {"dalam", "luar"}));
}

void TestConcurrency::twoCashiersServingOneStudent()
{
    // Each desk sends the token of its session.
    const QString ensure
        = "select * from func_ensure_payment_header(1, 1, 1, :tgl, :ke, :user, :sesi)";
    const QDate day(2026, 7, 13);
    auto ask = [&](const QSqlDatabase &db, int ke, int user) {
        QSqlQuery q(db);
        runStatement(
            q, ensure,
            {{"tgl", day}, {"ke", ke}, {"user", user}, {"sesi", QString("meja-%1").arg(user)}});
        if (!q.next())
            throw DbError("no header");
        return QStringList {q.value("kode").toString(), q.value("ke").toString(),
                            q.value("nokwitansi").toString()};
    };

    // Cashier 1 finds or creates the header of Ke 1 and posts under it, still in his
    // transaction, when cashier 2 asks for the same student, day and Ke.
    QSqlDatabase desk1 = m_db->openConnection("cashier1");
    QVERIFY(desk1.transaction());
    const QStringList first = ask(desk1, 1, 1);
    QCOMPARE(first.mid(1), (QStringList {"1", "125.000113072026-1"}));
    auto second = onOtherWorkstation("cashier2", [&](QSqlDatabase db) {
        try {
            return ask(db, 1, 2);
        } catch (const DbError &e) {
            return QStringList {e.text()};
        }
    });
    QVERIFY(someoneWaitsForALock()); // cashier 2 waits for the enrolment
    QVERIFY(desk1.commit());
    const QStringList other = second.get();
    QCOMPARE(other.mid(1), (QStringList {"2", "125.000113072026-2"}));
    QVERIFY(other.first() != first.first());

    // The same cashier asking again gets his own header back, to add to or reprint it.
    QCOMPARE(ask(desk1, 1, 1), first);
    QCOMPARE(ask(QSqlDatabase::database(), 2, 2), other);
    QCOMPARE(count("select count(*) from tmtransaksi where kodeperiode=1 and tgl='2026-07-13'"), 2);
    QCOMPARE(count("select count(distinct nokwitansi) from tmtransaksi where kodeperiode=1"), 2);
    desk1 = QSqlDatabase();
    QSqlDatabase::removeDatabase("cashier1");
}

void TestConcurrency::twoDesksPayingOneMonth()
{
    // Both desks read what Budi still owes for July and post it: the second posting waits for
    // the first desk's lock on the enrolment, then finds the month paid.
    const QString remainder = "select sisa from qrsisapembayaranbulanan where kodeperiode=2 and "
                              "kodejenispembayaran=1 and kodebulan=1";
    const qint64 owed = count(remainder);
    QVERIFY(owed > 0);
    auto pay = [owed](const QSqlDatabase &db, const QString &desk) {
        const QVariant header = scalar("select kode from func_ensure_payment_header(1, 1, 2, "
                                       "'2026-07-14', 1, 1, :sesi)",
                                       {{"sesi", desk}}, db);
        return scalar("select func_input_pembayaran_bulanan(1, 1, 2, :h, 0, 1, 1, :besar)",
                      {{"h", header}, {"besar", owed}}, db);
    };

    QSqlDatabase desk1 = m_db->openConnection("desk1");
    QVERIFY(desk1.transaction());
    pay(desk1, "meja-1");
    auto second = onOtherWorkstation("desk2", [&](QSqlDatabase db) {
        try {
            db.transaction();
            pay(db, "meja-2");
            db.commit();
            return QString();
        } catch (const DbError &e) {
            db.rollback();
            return e.text();
        }
    });
    QVERIFY(someoneWaitsForALock()); // desk 2 waits for the enrolment
    QVERIFY(desk1.commit());
    QCOMPARE(second.get(), QString("Tagihan SPP bulan Juli sudah lunas"));
    QCOMPARE(count(remainder), 0);
    QCOMPARE(count("select count(*) from tdtransaksi d join tmtransaksi m on m.kode="
                   "d.kodemtransaksi where m.kodeperiode=2"),
             1);
    // The refused desk left no header behind either: it rolled back as one.
    QCOMPARE(count("select count(*) from tmtransaksi where kodeperiode=2"), 1);
    desk1 = QSqlDatabase();
    QSqlDatabase::removeDatabase("desk1");
}

QTEST_GUILESS_MAIN(TestConcurrency)
#include "tst_concurrency.moc"
