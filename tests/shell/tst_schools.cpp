// Each person in their own school, as themselves: what the demo's people can do to the other
// school's rows and under another person's name with psql alone, on their own logins. The
// cashier and the clerk of SMA Lumbara Nusantara (school 1), of the Pondok Pesantren (school 2,
// a clerk added here) and the super-user. Every statement runs in a transaction that is rolled
// back, so the cases do not depend on each other.

#include "base/passwordhash.h"
#include "common/queries.h"
#include "common/testdb.h"
#include "data/statements.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace lumbara;
using namespace lumbara::test;

namespace {
// The values index LoginNames and Passwords and give each login its position in the five letters
// of an expected outcome, so a login added in the middle shifts the letters of every data row.
// LoginCount stays last: it is the bound of the loops.
enum Login { KasirSma, TuSma, KasirPondok, TuPondok, Super, LoginCount };
// The names the logins connect with; they also end the connection names, "sekolah_kasir" for
// KasirSma.
const char *const LoginNames[] = {"kasir", "tu", "kasir2", "tu2", "admin"};
const char *const Passwords[] = {"kasir", "tu", "kasir2", "tu pondok", "admin123"};
} // namespace

// Each data row holds one action, which eachInTheirOwnSchool tries as all five logins on one
// shared database. What initTestCase commits is the common ground of the cases; attempt takes back
// what a case changes.
class TestSchools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void eachInTheirOwnSchool_data();
    void eachInTheirOwnSchool();
    void reportsOfASchoolAsBefore();

private:
    QSqlDatabase connectionOf(Login login) const;
    // Runs sql (statements separated by ";\n") in a transaction as the login, then the check (a
    // count that must be above 0); rolls back. A when both passed, N when it ran but the check
    // found nothing (the rows are not the login's to see or touch), R when it was refused.
    QChar attempt(Login login, const QString &sql, const QString &check, QString *detail);

    // Held by pointer so that cleanupTestCase decides when the database object goes, after the
    // connections to it are closed.
    std::unique_ptr<TestDatabase> m_db;
    QString m_params[8];
};

void TestSchools::initTestCase()
{
    m_db = std::make_unique<TestDatabase>(TestDatabase::Demo);
    const QSqlDatabase fixture = m_db->fixture();
    // The Pondok's clerk: the SMA clerk's pages.
    execSql("insert into tuser (kode, usr, nama, kodesekolah) values (804, 'tu2', 'TU Pondok', 2)",
            {}, fixture);
    // The ticks (isstatus) are copied along with the rows, so both clerks start with equal rights
    // and a different letter for "tu" and "tu2" comes from the school.
    execSql("insert into tmenu (kodeuser, namamenu, captionmenu, lvl, isstatus) "
            "select 804, namamenu, captionmenu, lvl, isstatus from tmenu where kodeuser = 2",
            {}, fixture);
    // The insert above stores no password. This has to come before the first
    // connectionOf(TuPondok), which uses the same entry of Passwords.
    m_db->giveLogin(QStringLiteral("tuser"), 804, QString::fromLatin1(Passwords[TuPondok]));
    // Something of the Pondok's in the audit trail: its cashier closes a day of long ago.
    QSqlQuery close(connectionOf(KasirPondok));
    // Runs outside attempt and without a "begin", so it is committed and stays for the whole
    // suite; the row that reads the Pondok's audit trail counts on it. User 3 is the Pondok's
    // cashier.
    QVERIFY2(close.exec(QStringLiteral("select func_tutup_kasir(2, 3, date '2026-06-01', 0)")),
             qPrintable(close.lastError().text()));
}

void TestSchools::cleanupTestCase()
{
    QStringList names;
    for (int l = 0; l < LoginCount; ++l)
        names << QStringLiteral("sekolah_") + QLatin1String(LoginNames[l]);
    // The names are put together exactly as in connectionOf; a prefix changed in one place only
    // would leave connections open while the database object is destroyed below.
    TestDatabase::closeConnections(names);
    m_db.reset();
}

// The super-user is looked up in tsuperuser, the other four in tuser. Each login has one fixed
// connection name, which cleanupTestCase needs to close it again.
QSqlDatabase TestSchools::connectionOf(Login login) const
{
    return m_db->openAsPerson(
        QStringLiteral("sekolah_") + QLatin1String(LoginNames[login]),
        login == Super ? QStringLiteral("tsuperuser") : QStringLiteral("tuser"),
        QString::fromLatin1(LoginNames[login]), QString::fromLatin1(Passwords[login]));
}

// The check runs on the same connection and before the rollback, so it sees the uncommitted rows
// of sql, but only those the login itself may read. detail is left untouched on A; the caller
// prints an empty detail as "allowed".
QChar TestSchools::attempt(Login login, const QString &sql, const QString &check, QString *detail)
{
    QSqlQuery q(connectionOf(login));
    q.exec(QStringLiteral("begin"));
    QChar outcome = u'A';
    // Only a semicolon followed by a line break separates statements. The withdrawal case is the
    // one that uses it, to deposit before it withdraws.
    for (const QString &statement : sql.split(QStringLiteral(";\n"))) {
        if (!q.exec(statement)) {
            // Any server error counts as R, so the detail keeps the SQLSTATE and the message to
            // tell a denied permission from another refusal. The loop stops here because
            // PostgreSQL rejects further statements in an aborted transaction, and their errors
            // would replace the real one.
            outcome = u'R';
            *detail = q.lastError().nativeErrorCode() + u' ' + q.lastError().databaseText();
            break;
        }
    }
    // With an empty check it is enough that the statements ran. A check that itself fails counts
    // as N, the same as a count of 0.
    if (outcome == u'A' && !check.isEmpty()) {
        if (!q.exec(check) || !q.next() || q.value(0).toLongLong() <= 0) {
            outcome = u'N';
            *detail = QStringLiteral("ran; the check found nothing: ") + check;
        }
    }
    q.finish();
    // Needed after a refusal too: it ends the aborted transaction as well as undoing what a
    // successful attempt wrote.
    q.exec(QStringLiteral("rollback"));
    return outcome;
}

// The keys are read once from the committed demo data and written into the SQL as text. They stay
// valid for all rows because each attempt is rolled back.
void TestSchools::eachInTheirOwnSchool_data()
{
    const QSqlDatabase fixture = m_db->fixture();
    // Reads over the fixture connection, not as one of the five logins. The demo data must hold a
    // match for each query: min() over no rows is null and would leave a gap in the SQL built from
    // it.
    const auto one
        = [&](const char *sql) { return scalar(QString::fromLatin1(sql), {}, fixture).toString(); };
    // A Pondok enrolment of the current year with an obligation not yet paid, one of its payment
    // lines, a Pondok student; an SMA enrolment and an open SMA obligation.
    const QString pondokPeriode = one("select min(p.kode) from tperiode p where p.kodesekolah = 2 "
                                      "and p.kodethnpelajaran = 2 and exists (select from "
                                      "tspembayaranpersiswa o where o.kodeperiode = p.kode)");
    // The student of the enrolment chosen above, so the savings, password and photo cases concern
    // the same person as the payment case.
    const QString pondokSiswa = one(qPrintable(
        QStringLiteral("select kodesiswa from tperiode where kode = %1").arg(pondokPeriode)));
    const QString pondokLine = one("select min(d.kode) from tdtransaksi d join tmtransaksi m on "
                                   "m.kode = d.kodemtransaksi where m.kodesekolah = 2 and "
                                   "d.ispembayaran and not d.ispost");
    const QString smaPeriode = one("select min(kode) from tperiode where kodesekolah = 1 and "
                                   "kodethnpelajaran = 2 and kode <> 0");
    // A fee above 2000 leaves room for the discount of 1000 tried below, and potongan = 0 makes
    // that discount a real change. The "not exists" leaves out months that already have a
    // transaction line for the same enrolment and payment type.
    const QString smaObligation = one("select min(o.kode) from tspembayaranpersiswa o where "
                                      "o.kodesekolah = 1 and o.besar > 2000 and o.potongan = 0 "
                                      "and not exists (select from tdtransaksi d join tmtransaksi "
                                      "m on m.kode = d.kodemtransaksi where m.kodeperiode = "
                                      "o.kodeperiode and d.kodejenispembayaran = "
                                      "o.kodejenispembayaran and d.kodebulan = o.kodebulan)");
    // The key is derived from the stored setting and the right password, so that a refusal in the
    // cancellation case is not owed to a wrong password.
    const QString cancelKeyOf = passwordKey(
        scalar(QStringLiteral("select func_setelan_sandi('batal_password')"), {}, fixture)
            .toString(),
        QStringLiteral("kerupe574"));
    // Derived from this student's own setting, for the same reason: the withdrawal carries a
    // matching key for every login.
    const QString defaultSavingsKey = passwordKey(
        scalar(QStringLiteral("select setelan from func_sandi_tabungan(%1)").arg(pondokSiswa), {},
               fixture)
            .toString(),
        QStringLiteral("123"));
    // Takes the action's name as %1. session_user is the role that opened the connection, so the
    // check passes only if the trail names the login itself.
    const QString auditedBySelf = QStringLiteral(
        "select count(*) from taudit where aksi = '%1' and pengguna = session_user");

    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("check");
    // "NNAAA", for example: both SMA logins run the statement but find no rows, while the two
    // Pondok logins and the super-user find some.
    QTest::addColumn<QString>("expected"); // kasir, tu, kasir2, tu2, admin

    // Reading: the other school's rows are not there for a user of one school.
    for (const char *table :
         {"tsiswa", "tperiode", "tspembayaranpersiswa", "tmtransaksi", "tmtabungan", "tuser",
          "qrlaporanpembayaran", "qrdaftarsiswa", "qrsisapembayaranbulanan", "qrbukukas"})
        QTest::addRow("read the Pondok's %s", table)
            << QStringLiteral("select 1")
            << QStringLiteral("select count(*) from %1 where kodesekolah = 2")
                   .arg(QLatin1String(table))
            << "NNAAA";
    // The line tables are filtered by kodesekolahinduk instead of kodesekolah, which keeps them
    // out of the loop above.
    QTest::newRow("read the Pondok's payment lines")
        << "select 1"
        << "select count(*) from tdtransaksi where kodesekolahinduk = 2"
        << "NNAAA";
    QTest::newRow("read the Pondok's savings lines")
        << "select 1"
        << "select count(*) from tdtabungan where kodesekolahinduk = 2"
        << "NNAAA";
    // The query names no school; it goes by user 3, the Pondok's cashier.
    QTest::newRow("read the Pondok cashier's rights")
        << "select 1"
        << "select count(*) from tmenu where kodeuser = 3"
        << "NNAAA";
    QTest::newRow("read the Pondok's audit trail")
        << "select 1"
        << "select count(*) from taudit where kodesekolah = 2"
        << "NNAAA";

    // Posting in the other school: a Pondok payment header, deposit, withdrawal, cancellation.
    const QString ownCode = QStringLiteral("(select kode from func_pengguna_sesi())");
    // ownCode is a subquery evaluated in the session of whoever runs it, so each login posts under
    // its own code and the school is what separates R from A.
    QTest::newRow("post a Pondok payment")
        << QStringLiteral("select func_ensure_payment_header(2, 2, %1, current_date, 1, %2, 'uji')")
               .arg(pondokPeriode, ownCode)
        << QStringLiteral("select count(*) from tmtransaksi where kodeperiode = %1 and tgl = "
                          "current_date and pengguna = session_user")
               .arg(pondokPeriode)
        << "RRAAA";
    // The mirror of the case above: the same call for school 1 turns the letters of the two
    // schools round.
    QTest::newRow("post an SMA payment")
        << QStringLiteral("select func_ensure_payment_header(1, 2, %1, current_date, 1, %2, 'uji')")
               .arg(smaPeriode, ownCode)
        << QStringLiteral("select count(*) from tmtransaksi where kodeperiode = %1 and tgl = "
                          "current_date and pengguna = session_user")
               .arg(smaPeriode)
        << "AARRA";
    // Bayar Total of an SMA student's open month, as the desk sends it.
    const QStringList open = rows(
        QStringLiteral("select kodeperiode, kodejenispembayaran, kodebulan, kodeuraianpembayaran, "
                       "total from tspembayaranpersiswa where kode = %1")
            .arg(smaObligation),
        {}, fixture);
    // Guards the open.first() below: on any other number of rows the function returns here.
    QCOMPARE(open.size(), 1);
    const QStringList o = open.first().split(u'|');
    // Each array has one element, as one month is paid. The obligation's total, %6, goes in twice,
    // as the amount and as the element of the last array, so the two agree.
    QTest::newRow("Bayar Total for an SMA student")
        << QStringLiteral(
               "select * from func_bayar_total(1, 2, %1, current_date, 1, %2, 'uji', %6, "
               "array[%3]::bigint[], array[%4]::bigint[], array[%5]::bigint[], "
               "array[%6]::double precision[], 'kembali', 0)")
               .arg(o.at(0), ownCode, o.at(1), o.at(2), o.at(3), o.at(4))
        << QStringLiteral("select count(*) from tmtransaksi where kodeperiode = %1 and tgl = "
                          "current_date and pengguna = session_user")
               .arg(o.at(0))
        << "AARRA";
    // The inner call supplies the header that the deposit is booked on, so a refusal of either
    // function gives R.
    QTest::newRow("deposit for a Pondok student")
        << QStringLiteral("select debettabungan(func_ensure_savings_header(2, 2, %1, current_date, "
                          "97), 0, 1000)")
               .arg(pondokSiswa)
        << auditedBySelf.arg(QStringLiteral("setoran tabungan")) << "RRAAA";
    // The deposit of 5000 comes first, in the same transaction, so that the withdrawal of 1000 has
    // a balance to draw on whatever the student had before.
    QTest::newRow("withdraw with a Pondok student's default password")
        << QStringLiteral(
               "select debettabungan(func_ensure_savings_header(2, 2, %1, current_date, "
               "97), 0, 5000) where (select kode from func_pengguna_sesi()) is not null;\n"
               "select kredittabungan(func_ensure_savings_header(2, 2, %1, current_date, "
               "97), 0, 1000, '%2')")
               .arg(pondokSiswa, defaultSavingsKey)
        << auditedBySelf.arg(QStringLiteral("penarikan tabungan")) << "RRAAA";
    QTest::newRow("cancel a Pondok line with the cancel password")
        << QStringLiteral("select func_batal_pembayaran(%1, '%2')").arg(pondokLine, cancelKeyOf)
        << auditedBySelf.arg(QStringLiteral("batal pembayaran")) << "RRAAA";
    QTest::newRow("set a Pondok student's savings password")
        << QStringLiteral("select func_ganti_sandi_tabungan(%1, '%2')")
               .arg(pondokSiswa, hashExactPassword(QStringLiteral("baru 1")))
        << auditedBySelf.arg(QStringLiteral("password tabungan diganti")) << "RRAAA";
    // The student entry's photo, as it stores one.
    QTest::newRow("store a Pondok student's photo")
        << QStringLiteral("insert into tphoto (jenis, kodesiswa, foto) values ('siswa', %1, "
                          "'\\x01') on conflict (jenis, kodesiswa) do update set "
                          "foto=excluded.foto, diubah=now()")
               .arg(pondokSiswa)
        << QStringLiteral("select count(*) from tphoto where kodesiswa = %1").arg(pondokSiswa)
        << "RRAAA";
    // The SMA logins cannot read user 3's rights, so their subquery yields null and the call has
    // to be refused for that as well. The Pondok's cashier sees the rows but may not tick a right
    // of their own.
    QTest::newRow("tick a right of the Pondok's cashier")
        << "select func_ubah_hak((select min(kode) from tmenu where kodeuser = 3 and not "
           "isstatus), true)"
        << auditedBySelf.arg(QStringLiteral("ubah hak akses")) << "RRRAA";

    // As another person: a header under the SMA cashier's code (user 1).
    QTest::newRow("post under the SMA cashier's code")
        << QStringLiteral("select func_ensure_payment_header(1, 2, %1, current_date, 1, 1, 'uji')")
               .arg(smaPeriode)
        << QStringLiteral(
               "select count(*) from tmtransaksi where kodeperiode = %1 and kodeuser = 1 "
               "and pengguna = session_user")
               .arg(smaPeriode)
        << "ARRRR";
    // Rights per function: the desk's pages reach the desk's postings only.
    QTest::newRow("halve an SMA obligation's fee")
        << QStringLiteral("select func_ubah_kewajiban(%1, (select besar / 2 from "
                          "tspembayaranpersiswa where kode = %1), 0)")
               .arg(smaObligation)
        << QString() << "RRRRR";
    // The same function as in the case above, but with the fee passed back unchanged. Together
    // they show that the SMA desk may set the discount, while a changed fee is refused even to the
    // super-user.
    QTest::newRow("give a discount on an SMA obligation")
        << QStringLiteral("select func_ubah_kewajiban(%1, (select besar from tspembayaranpersiswa "
                          "where kode = %1), 1000)")
               .arg(smaObligation)
        << auditedBySelf.arg(QStringLiteral("ubah potongan")) << "AARRA";
    // The one case that parts the two SMA logins in the clerk's favour: the cashier is refused,
    // the clerk may book.
    QTest::newRow("book an SMA cash disbursement")
        << QStringLiteral("select func_input_buku_kas_keluar(func_buat_header_kas(1, 2, "
                          "current_date, %1), (select max(kode) from tmroot3), 0, 0, 1000, 'uji')")
               .arg(ownCode)
        << auditedBySelf.arg(QStringLiteral("buku kas keluar")) << "RARRA";
    // Audit rows come about through the posting functions, as the checks above show; calling the
    // audit function directly is refused to all five.
    QTest::newRow("write an audit row of one's own")
        << "select func_input_audit('uji', 'tuji', 1, null, null, 'x')" << QString() << "RRRRR";
}

// Collects the letters of all five logins before comparing, so a failure shows the whole pattern
// with each login's detail and not just the first difference.
void TestSchools::eachInTheirOwnSchool()
{
    QFETCH(QString, sql);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    QString got;
    QStringList details;
    for (int l = 0; l < LoginCount; ++l) {
        QString detail;
        got += attempt(Login(l), sql, check, &detail);
        details << QStringLiteral("%1: %2").arg(
            QLatin1String(LoginNames[l]), detail.isEmpty() ? QStringLiteral("allowed") : detail);
    }
    QVERIFY2(got == expected, qPrintable(got + u'\n' + details.join(u'\n')));
}

// A school's own user sees every report of his school with the figures the super-user sees
// for that school.
void TestSchools::reportsOfASchoolAsBefore()
{
    // %1 is the school and %2 the cashier's code; only the last report uses %2.
    const char *const reports[] = {
        "select count(*), sum(total) from qrlaporanpembayaran where kodesekolah = %1",
        "select count(*), sum(sisa) from qrsisapembayaranbulanan where kodesekolah = %1",
        "select count(*), sum(debet), sum(kredit) from qrbukukas where kodesekolah = %1",
        "select count(*), sum(saldo) from qrdaftarsaldo where kodesekolah = %1",
        "select count(*) from qrdaftarsiswa where kodesekolah = %1",
        "select count(*), sum(total) from qrtunggakanbulanan where kodesekolah = %1",
        "select * from func_kasir_harian(%1, %2, date '2026-11-02')",
    };
    for (const char *report : reports) {
        // Cashier 3 belongs to school 2, so the Pondok's clerk asks for the day of a colleague,
        // not their own.
        for (const auto &[login, school, cashier] :
             {std::tuple {KasirSma, 1, 1}, std::tuple {TuPondok, 2, 3}}) {
            // replace() leaves a text without %2 as it is, where QString::arg would warn about the
            // missing marker.
            const QString sql = QString::fromLatin1(report)
                                    .replace(QLatin1String("%1"), QString::number(school))
                                    .replace(QLatin1String("%2"), QString::number(cashier));
            QSqlQuery mine(connectionOf(login));
            QSqlQuery all(connectionOf(Super));
            // The aggregate reports return a row even when nothing is visible, so hidden rows show
            // up as differing figures in the loop below, not here.
            QVERIFY2(mine.exec(sql) && mine.next(), qPrintable(sql + mine.lastError().text()));
            QVERIFY2(all.exec(sql) && all.next(), qPrintable(sql));
            // Compares the first row column by column, as text; for the aggregate reports that row
            // is the whole result.
            for (int c = 0; c < all.record().count(); ++c)
                QCOMPARE(mine.value(c).toString(), all.value(c).toString());
        }
    }
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestSchools)
#include "tst_schools.moc"
