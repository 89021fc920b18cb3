// What each kind of login can do to the server with psql alone, whatever the client would
// allow: the gate login of config.ini, a person who only reads reports, a cashier, an
// administrator who keeps the rights, and a super-user. Every statement is tried in a
// transaction that is rolled back, so the cases do not depend on each other.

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
enum Login { Gate, Reader, Cashier, Admin, Super, LoginCount };
const char *const LoginNames[] = {"gate", "reader", "cashier", "admin", "super"};
// Expected outcome per login: R refused for lack of a privilege or a right (SQLSTATE
// 42501), A allowed.
using Row = const char *; // five letters, in Login order
} // namespace

class TestServerRights : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void attacks_data();
    void attacks();
    void moneyTablesOnlyThroughFunctions_data();
    void moneyTablesOnlyThroughFunctions();

private:
    QSqlDatabase connectionOf(Login login) const;
    // Runs sql (statements separated by ";\n") in a transaction as the login, then the check
    // (a count that must be above 0) when it passed; rolls back. Empty when allowed, else the
    // SQLSTATE and message of the refusal.
    QString attempt(Login login, const QString &sql, const QString &check);
    void compareOutcomes(const QString &sql, const QString &check, const QString &expected);

    std::unique_ptr<TestDatabase> m_db;
    qint64 m_paymentLine = 0;
    // A student with savings and a password of his own: key, school and year.
    qint64 m_saver = 0, m_saverSchool = 0, m_saverYear = 0;
};

void TestServerRights::initTestCase()
{
    m_db = std::make_unique<TestDatabase>(TestDatabase::Demo);
    const QSqlDatabase fixture = m_db->fixture();
    // Three people of the first school, each with the pages named.
    const struct
    {
        qint64 kode;
        const char *usr;
        QStringList pages;
    } people[] = {
        {801, "uji_pembaca", {"AdvToolBar13"}},
        {802, "uji_kasir", {"AdvToolBar12", "AdvToolBar16", "AdvToolBar17"}},
        {803, "uji_admin", {"AdvToolBar51", "AdvToolBar12", "AdvToolBar5"}},
    };
    for (const auto &p : people) {
        execSql(QStringLiteral("insert into tuser (kode, usr, nama, kodesekolah) values "
                               "(:k, :u, :u, 1)"),
                {{QStringLiteral("k"), p.kode}, {QStringLiteral("u"), QString::fromLatin1(p.usr)}},
                fixture);
        for (const QString &page : p.pages)
            execSql(QStringLiteral("insert into tmenu (kodeuser, namamenu, captionmenu, lvl, "
                                   "isstatus) values (:k, :m, :m, 1, true)"),
                    {{QStringLiteral("k"), p.kode}, {QStringLiteral("m"), page}}, fixture);
        m_db->giveLogin(QStringLiteral("tuser"), p.kode, TestDatabase::password());
    }
    m_paymentLine = scalar(QStringLiteral("select min(kode) from tdtransaksi where ispembayaran "
                                          "and total > 0 and not ispost"),
                           {}, fixture)
                        .toLongLong();
    QVERIFY(m_paymentLine > 0);
    // The demo's savers are the Pondok's; the people here are the SMA's: one SMA student saves.
    execSql(QStringLiteral("select debettabungan(func_ensure_savings_header(1, 2, (select "
                           "min(kodesiswa) from tperiode where kodesekolah = 1 and "
                           "kodethnpelajaran = 2 and kode <> 0), current_date - 1, 1), 0, 50000)"),
            {}, fixture);
    const QStringList saver
        = rows(QStringLiteral("select kodesiswa, kodesekolah, max(kodethnpelajaran) from "
                              "tmtabungan where kodesekolah = 1 group by 1, 2 having "
                              "func_saldo_tabungan(kodesiswa) "
                              ">= 10000 order by 1 limit 1"),
               {}, fixture);
    QCOMPARE(saver.size(), 1);
    m_saver = saver.first().section(u'|', 0, 0).toLongLong();
    m_saverSchool = saver.first().section(u'|', 1, 1).toLongLong();
    m_saverYear = saver.first().section(u'|', 2, 2).toLongLong();
    execSql(QStringLiteral("update tsiswa set pwd = :h where kode = :k"),
            {{QStringLiteral("h"), hashExactPassword(QStringLiteral("Rahasia 9"))},
             {QStringLiteral("k"), m_saver}},
            fixture);
}

void TestServerRights::cleanupTestCase()
{
    QStringList names;
    for (int l = 0; l < LoginCount; ++l)
        names << QStringLiteral("hak_") + QLatin1String(LoginNames[l]);
    TestDatabase::closeConnections(names);
    m_db.reset();
}

QSqlDatabase TestServerRights::connectionOf(Login login) const
{
    const QString name = QStringLiteral("hak_") + QLatin1String(LoginNames[login]);
    if (login == Gate)
        return m_db->openAs(name, TestDatabase::gateUser(), TestDatabase::gatePassword());
    // The person's role and the password derived as the Login window derives it.
    const QString usr = login == Reader ? QStringLiteral("uji_pembaca")
        : login == Cashier              ? QStringLiteral("uji_kasir")
        : login == Admin                ? QStringLiteral("uji_admin")
                                        : TestDatabase::superUser();
    return m_db->openAsPerson(
        name, login == Super ? QStringLiteral("tsuperuser") : QStringLiteral("tuser"), usr,
        TestDatabase::password());
}

QString TestServerRights::attempt(Login login, const QString &sql, const QString &check)
{
    QSqlDatabase db = connectionOf(login);
    QSqlQuery q(db);
    q.exec(QStringLiteral("begin"));
    QString outcome;
    for (const QString &statement : sql.split(QStringLiteral(";\n"))) {
        if (!q.exec(statement)) {
            outcome = q.lastError().nativeErrorCode() + u' ' + q.lastError().databaseText();
            break;
        }
    }
    if (outcome.isEmpty() && !check.isEmpty()) {
        if (!q.exec(check) || !q.next() || q.value(0).toLongLong() <= 0)
            outcome = QStringLiteral("allowed, but the check failed: ") + check;
    }
    q.finish();
    q.exec(QStringLiteral("rollback"));
    return outcome;
}

void TestServerRights::compareOutcomes(const QString &sql, const QString &check,
                                       const QString &expected)
{
    QString got;
    QStringList details;
    for (int l = 0; l < LoginCount; ++l) {
        const QString outcome = attempt(Login(l), sql, check);
        const bool refused = outcome.startsWith(QStringLiteral("42501 "));
        got += outcome.isEmpty() ? u'A' : refused ? u'R' : u'?';
        details << QStringLiteral("%1: %2").arg(
            QLatin1String(LoginNames[l]), outcome.isEmpty() ? QStringLiteral("allowed") : outcome);
    }
    QVERIFY2(got == expected, qPrintable(details.join(QStringLiteral("\n"))));
}

void TestServerRights::attacks_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected"); // gate, reader, cashier, admin, super

    QTest::newRow("run a program on the server")
        << "copy (select 1) to program 'true'" << QString() << "RRRRR";
    QTest::newRow("read a server file")
        << "select pg_read_file('postgresql.conf')" << QString() << "RRRRR";
    QTest::newRow("switch the triggers off")
        << "set session_replication_role = replica" << QString() << "RRRRR";
    QTest::newRow("delete the audit trail") << "delete from taudit" << QString() << "RRRRR";
    QTest::newRow("change the audit trail")
        << "update taudit set pengguna = 'orang lain'" << QString() << "RRRRR";
    QTest::newRow("create a role") << "create role uji_penyusup login" << QString() << "RRRRR";
    QTest::newRow("create a super-user")
        << "insert into tsuperuser (usr, pwd) values ('penyusup', '')" << QString() << "RRRRR";
    QTest::newRow("give oneself a right")
        << "update tmenu set isstatus = true" << QString() << "RRRRR";
    QTest::newRow("replace a guard password")
        << "update tpengaturan set nilai = 'x'" << QString() << "RRRRR";
    QTest::newRow("read the users") << "select count(*) from tuser" << QString() << "RAAAA";
    // The audit trail is the server's own: no login writes a row of its making, whatever the
    // session claims to be.
    QTest::newRow("forge the audited user")
        << "select set_config('lumbara.kodeuser', '1', false);\n"
           "select func_input_audit('uji', 'tuji', 1, null, null, 'x')"
        << QString() << "RRRRR";
    // Rights rows are kept by whoever holds "Otoritas User".
    QTest::newRow("tick a right through the function")
        << "select func_ubah_hak((select min(kode) from tmenu), true)" << QString() << "RRRAA";
    // Logins and their passwords: super-users only.
    QTest::newRow("create a user through the function")
        << "select func_simpan_user(null, 'baru', 'Baru', 1, "
           "'$argon2id$v=19$m=65536,t=2,p=1$AAAAAAAAAAAAAAAAAAAAAA', "
           "'SCRAM-SHA-256$4096:AAAAAAAAAAAAAAAAAAAAAA==$AAAA:AAAA')"
        << QString() << "RRRRA";
    // Academic years: super-users only, and audited.
    // Reference tables ask for their window's right: "Kelas" for classes (the administrator
    // holds it), and likewise every other editor's table.
    QTest::newRow("add a class") << "insert into tmkelas (kodesekolah, kelas) values (1, 'Uji')"
                                 << "select count(*) from tmkelas where kelas = 'Uji'"
                                 << "RRRAA";
    for (const char *table :
         {"tmjurusan", "tmruang", "tskelas", "tmjenispembayaran", "tmuraianpembayaran", "tmkamar",
          "tspembayaran", "tmdapur", "tmstatus", "tidentitas", "tmsekolah", "tguru", "tperiode"})
        QTest::addRow("change %s", table)
            << QStringLiteral("update %1 set kode = kode where false").arg(QLatin1String(table))
            << QString() << "RRRRA";
    QTest::newRow("rename a student")
        << "update tsiswa set nama = nama || 'x' where kode = (select min(kode) from tsiswa "
           "where kode <> 0)"
        << QString() << "RRRRA";
    // What every workstation runs or talks to is the server administrator's to set.
    QTest::newRow("point the update folder elsewhere")
        << "update tlokasi set lokasi = '\\\\penyusup\\'" << QString() << "RRRRR";
    QTest::newRow("point the SMS gateway elsewhere")
        << "update tsserver set ipserver = 'penyusup'" << QString() << "RRRRR";
    QTest::newRow("rename an academic year")
        << "update tmthnpelajaran set thnpelajaran = 'Juli 2099' where kode = 1"
        << "select count(*) from taudit where aksi = 'ubah thn pelajaran' and pengguna = "
           "session_user"
        << "RRRRA";
}

void TestServerRights::attacks()
{
    QFETCH(QString, sql);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    compareOutcomes(sql, check, expected);
}

void TestServerRights::moneyTablesOnlyThroughFunctions_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");

    // Not one money table takes a statement of its own from any login.
    for (const char *table :
         {"tspembayaranpersiswa", "tmtransaksi", "tdtransaksi", "tmtabungan", "tdtabungan"}) {
        const QString t = QString::fromLatin1(table);
        QTest::addRow("insert into %s", table)
            << QStringLiteral("insert into %1 select * from %1 where false").arg(t) << QString()
            << "RRRRR";
        QTest::addRow("update %s", table)
            << QStringLiteral("update %1 set kode = kode where false").arg(t) << QString()
            << "RRRRR";
        QTest::addRow("delete from %s", table)
            << QStringLiteral("delete from %1 where false").arg(t) << QString() << "RRRRR";
    }
    // Cancelling a payment: through the function with the cancel password's key, for a
    // person with the desk's page, and audited with their login. The key is derived as the
    // window derives it; the stored hash stays with the server.
    const QString setting
        = scalar(QStringLiteral("select func_setelan_sandi('batal_password')"), {}, m_db->fixture())
              .toString();
    const QString audited = QStringLiteral("select count(*) from taudit where aksi = 'batal "
                                           "pembayaran' and kodedata = %1 and pengguna = "
                                           "session_user")
                                .arg(m_paymentLine);
    QTest::newRow("cancel a payment with the cancel password")
        << QStringLiteral("select func_batal_pembayaran(%1, '%2')")
               .arg(m_paymentLine)
               .arg(passwordKey(setting, QStringLiteral("kerupe574")))
        << audited << "RRAAA";
    QTest::newRow("cancel a payment with a wrong password")
        << QStringLiteral("select func_batal_pembayaran(%1, '%2')")
               .arg(m_paymentLine)
               .arg(passwordKey(setting, QStringLiteral("kerupe575")))
        << QString() << "RRRRR";
    QTest::newRow("cancel a payment without the password")
        << QStringLiteral("select func_batal_pembayaran(%1)").arg(m_paymentLine) << QString()
        << "RRRRR";
    QTest::newRow("read the cancel password's hash")
        << "select nilai from tpengaturan where kunci = 'batal_password'" << QString() << "RRRRA";
    // Savings: a withdrawal needs the student's password, which no person's login reads or
    // sets but through the function that audits it; deposits are audited as well.
    const QString header
        = QStringLiteral("func_ensure_savings_header(%1, %2, %3, current_date, 97)")
              .arg(m_saverSchool)
              .arg(m_saverYear)
              .arg(m_saver);
    const QString saverSetting
        = scalar(QStringLiteral("select setelan from func_sandi_tabungan(%1)").arg(m_saver), {},
                 m_db->fixture())
              .toString();
    const QString withdrawn = QStringLiteral("select count(*) from taudit where aksi = "
                                             "'penarikan tabungan' and pengguna = session_user");
    QTest::newRow("withdraw savings with the student's password")
        << QStringLiteral("select kredittabungan(%1, 0, 1000, '%2')")
               .arg(header, passwordKey(saverSetting, QStringLiteral("Rahasia 9")))
        << withdrawn << "RRARA";
    QTest::newRow("withdraw savings with a wrong password")
        << QStringLiteral("select kredittabungan(%1, 0, 1000, '%2')")
               .arg(header, passwordKey(saverSetting, QStringLiteral("rahasia 9")))
        << QString() << "RRRRR";
    QTest::newRow("withdraw savings without the password")
        << QStringLiteral("select kredittabungan(%1, 0, 1000)").arg(header) << QString() << "RRRRR";
    QTest::newRow("deposit savings")
        << QStringLiteral("select debettabungan(%1, 0, 1000)").arg(header)
        << "select count(*) from taudit where aksi = 'setoran tabungan' and pengguna = "
           "session_user"
        << "RRARA";
    QTest::newRow("read a savings password")
        << QStringLiteral("select pwd from tsiswa where kode = %1").arg(m_saver) << QString()
        << "RRRRA";
    QTest::newRow("read savings passwords through the student list")
        << "select count(*) from qrdaftarsiswa"
        << "select (count(*) filter (where pwd is null) = count(*))::int from qrdaftarsiswa"
        << "RAAAA";
    QTest::newRow("set a savings password directly")
        << QStringLiteral("update tsiswa set pwd = null where kode = %1").arg(m_saver) << QString()
        << "RRRRR";
    QTest::newRow("set a savings password through the function")
        << QStringLiteral("select func_ganti_sandi_tabungan(%1, '%2')")
               .arg(m_saver)
               .arg(hashExactPassword(QStringLiteral("baru")))
        << "select count(*) from taudit where aksi = 'password tabungan diganti' and pengguna "
           "= session_user"
        << "RRARA";
    // A discount on an obligation: the same.
    QTest::newRow("give a discount through the function")
        << "select func_ubah_kewajiban(k, besar, 1) from (select o.kode as k, o.besar from "
           "tspembayaranpersiswa o where o.besar > 1 and o.potongan = 0 and not exists "
           "(select from tdtransaksi d join tmtransaksi m on m.kode = d.kodemtransaksi where "
           "m.kodeperiode = o.kodeperiode and d.kodejenispembayaran = o.kodejenispembayaran "
           "and d.kodebulan = o.kodebulan) order by o.kode limit 1) o"
        << QString() << "RRAAA";
}

void TestServerRights::moneyTablesOnlyThroughFunctions()
{
    QFETCH(QString, sql);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    compareOutcomes(sql, check, expected);
}

QTEST_GUILESS_MAIN(TestServerRights)
#include "tst_serverrights.moc"
