// Student savings: deposits, withdrawals guarded by balance and password, the password change,
// receipts and the savings reports, driven offscreen against a copy of the demo database.
#include "clientwindows.h"
#include "common/queries.h"
#include "common/readback.h"
#include "common/shellfixture.h"
#include "common/testdb.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "people/fdtsiswa.h"
#include "printing/reportpreview.h"
#include "savings/frekaptabungan.h"
#include "savings/ftabungan.h"
#include "shell/fmain.h"
#include "widgets/datagrid.h"
#include "widgets/dateedit.h"
#include "widgets/moneyedit.h"
#include "widgets/scriptedprompt.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <thread>

using namespace lumbara;
using lumbara::test::button;
using lumbara::test::count;
using lumbara::test::pageTexts;
using lumbara::test::ShellFixture;
using lumbara::test::TestDatabase;

namespace {

// The sum with coalesce turns a student who has no balance row into 0 instead of null, so a test
// can compare without a special case. The school filter means that a barcode belonging to the
// other school gives 0 too.
double balanceOf(const QString &barcode)
{
    return scalar("select coalesce(sum(saldo), 0) from qrsaldotabungan t join tsiswa s on "
                  "s.kode=t.kodesiswa where s.barcode=:b and s.kodesekolah=1",
                  {{"b", barcode}})
        .toDouble();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and the database is set up once
// for all of them, so money stored by one test is still there in the next. Most tests therefore
// work on a student of their own, while reportsOfTheSchool counts what the earlier ones left
// behind. Moving, removing or adding a test can change the figures expected further down.
class TestSavings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these four by name: the first two run once around the whole suite, init and
    // cleanup around each test function.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void depositsShareTheDaysTransaction();
    void withdrawalGuardedByBalance();
    void withdrawalGuardedByPassword();
    void changedPasswordIsHashedAndAudited();
    void unknownBarcodeStoresNothing();
    void twoDesksCannotOverdraw();
    void reportsOfTheSchool();
    // Last: it locks the suite's login out of the guard passwords for a while.
    void tooManyWrongPasswordsLockOut();

private:
    Tftabungan *open(const char *command);
    // Both helpers go through the widgets, as a user would, so that the window's own handlers run.
    void scan(Tftabungan *w, const QString &barcode);
    void save(Tftabungan *w, double amount);

    // Holds the database copy, the running client and its scripted prompt. The client is replaced
    // for each test, the database is not.
    ShellFixture m_client;
};

void TestSavings::initTestCase()
{
    m_client.setUpSuite(TestDatabase::Demo);
    // The windows have to be registered before a test asks for one by its command.
    registerAllWindows();
}

void TestSavings::cleanupTestCase()
{
    m_client.tearDownSuite();
}

// A fresh client per test means that no window, chosen student or scripted answer carries over.
// The session has to match the school with kodesekolah=1, which the queries of this suite filter
// on.
void TestSavings::init()
{
    m_client.startSession({1, 2, 0}, QStringLiteral("kasir"));
}

// Runs after a failed check as well, since QCOMPARE and QVERIFY only return from the test
// function.
void TestSavings::cleanup()
{
    m_client.stopClient();
}

// Runs the command as the shell would and gives back the window it opened, or null if that is of
// another class. The tests use AdvToolBar16 for deposits and AdvToolBar17 for withdrawals, both
// served by the same class.
Tftabungan *TestSavings::open(const char *command)
{
    return qobject_cast<Tftabungan *>(m_client.runCommand(QLatin1String(command)));
}

// Types the code key by key and ends with Return, which makes the window look the student up.
void TestSavings::scan(Tftabungan *w, const QString &barcode)
{
    QTest::keyClicks(w->cardBox()->edit(), barcode);
    QTest::keyClick(w->cardBox()->edit(), Qt::Key_Return);
}

// The click is handled before this returns, so callers can check the result on the next line. For
// a withdrawal the password answer has to be scripted beforehand, because the prompt is raised
// during the click.
void TestSavings::save(Tftabungan *w, double amount)
{
    w->amountBox()->setValue(Rupiah::of(amount));
    button(w, "btnSimpan")->click();
}

void TestSavings::depositsShareTheDaysTransaction()
{
    Tftabungan *w = open("AdvToolBar16");
    QVERIFY(w);
    QCOMPARE(w->keBox()->value(), 1);
    // The blanks around the code are deliberate: the student must be found in spite of them.
    scan(w, " 100001 ");
    QCOMPARE(w->student()->value("nama").toString(),
             scalar("select nama from tsiswa where barcode='100001'").toString());
    QCOMPARE(w->balance().toDouble(), 0.0); // never saved
    save(w, 50000);
    save(w, 25000);
    // Two amounts under one number: two lines of one header, one receipt.
    QCOMPARE(w->lines()->recordCount(), 2);
    // Counting distinct header codes tells one shared header from two: 50000 and 25000 are two
    // rows but must give 1 here.
    QCOMPARE(count("select count(distinct kodemtabungan) from qrdebettabungan d join tsiswa s on "
                   "s.kode=d.kodesiswa where s.barcode='100001'"),
             1);
    QCOMPARE(w->balance().toDouble(), 75000.0);
    // The amount is emptied after each save, so a second click cannot book the same sum again.
    QCOMPARE(w->amountBox()->value().toDouble(), 0.0);
    button(w, "btnPrint")->click();
    auto *preview = qobject_cast<printing::ReportPreview *>(m_client.lastOpened());
    QVERIFY(preview);
    const QStringList texts = pageTexts(preview->document());
    QCOMPARE(preview->document().pageCount(), 1);
    QVERIFY(texts.contains("BUKTI DEBET TABUNGAN"));
    QVERIFY(texts.contains("SETOR"));
    // One SETOR for each of the two deposits, on the single page checked above.
    QCOMPARE(texts.count("SETOR"), 2);
    QVERIFY(texts.contains(m_client.main().frxuser->value("nama").toString()));
    // Set the variable to a file path to keep the receipt as a PDF for looking at; without it
    // nothing is written.
    if (qEnvironmentVariableIsSet("LUMBARA_KEEP_PDF"))
        preview->exportTo(printing::ReportPreview::Pdf, qEnvironmentVariable("LUMBARA_KEEP_PDF"));

    // "Baru" and the same student again: the next number of the day, an empty transaction.
    button(w, "btnBaru")->click();
    // The old student has to be gone before the picker is used, otherwise the barcode check below
    // would pass without the picker doing anything.
    QVERIFY(w->student()->isEmpty());
    w->cardBox()->pickButton()->click();
    auto *picker = qobject_cast<Tfdtsiswa *>(m_client.lastOpened());
    QVERIFY(picker);
    QVERIFY(picker->list()->locate("barcode", "100001"));
    button(picker, "btnOk")->click();
    QCOMPARE(w->cardBox()->barcode(), QString("100001"));
    // Number 1 of today is taken by the two deposits above, so the window proposes 2.
    QCOMPARE(w->keBox()->value(), 2);
    QCOMPARE(w->lines()->recordCount(), 0);
    // Another date shows that date's transaction of the same number.
    w->dateBox()->setFocus();
    QTest::keyClick(w->dateBox(), Qt::Key_Down); // the day before, as the user steps it
    QCOMPARE(w->dateBox()->date(), QDate::currentDate().addDays(-1));
    // The box still holds 2 from the new transaction. Setting it to 1 makes yesterday's header
    // share its number with today's first one.
    w->keBox()->setValue(1);
    QCOMPARE(w->lines()->recordCount(), 0);
    save(w, 10000);
    // Student 1 now has two headers with number 1, one for today and one for yesterday: the number
    // counts within a day.
    QCOMPARE(count("select count(*) from tmtabungan where kodesiswa=1 and ke=1"), 2);
    // 50000 + 25000 today and 10000 yesterday make 85000; the balance runs across dates.
    QCOMPARE(balanceOf("100001"), 85000.0);
}

void TestSavings::withdrawalGuardedByBalance()
{
    // The opening money is booked straight through the database functions, so this test doesn't
    // depend on the deposit window. The third argument is the student, here 2, whose barcode is
    // 100002.
    execSql("select debettabungan(func_ensure_savings_header(1, 2, 2, current_date, 1), 0, 30000)");
    Tftabungan *w = open("AdvToolBar17");
    ScriptedPrompt &p = m_client.prompt();
    scan(w, "100002");
    // His password is still the default: he is told.
    QVERIFY(w->hasDefaultPassword());
    QCOMPARE(p.texts(ScriptedPrompt::Warning).size(), 1);
    // The prompt collects its texts until it is cleared. Without this the warning about the
    // default password would still be in the list compared below.
    p.clear();
    QCOMPARE(w->balance().toDouble(), 30000.0);

    // One rupiah more than the balance: refused, and said why; nothing asked, nothing stored.
    save(w, 30001);
    QCOMPARE(p.texts(ScriptedPrompt::Warning), QStringList {"Saldo Tabungan Tidak Mencukupi"});
    // The balance is checked before the password is asked for, so a hopeless amount never brings
    // up the box.
    QCOMPARE(p.texts(ScriptedPrompt::Password).size(), 0);
    QCOMPARE(balanceOf("100002"), 30000.0);

    // Exactly the balance: taken.
    p.clear();
    p.answerPassword("123");
    save(w, 30000);
    QCOMPARE(p.texts(ScriptedPrompt::Warning), QStringList {});
    QCOMPARE(balanceOf("100002"), 0.0);
    QCOMPARE(w->balance().toDouble(), 0.0);
    // Only the withdrawal is listed; the 30000 deposited beforehand doesn't appear among this
    // transaction's lines.
    QCOMPARE(w->lines()->recordCount(), 1);
    button(w, "btnPrint")->click();
    auto *preview = qobject_cast<printing::ReportPreview *>(m_client.lastOpened());
    QVERIFY(preview);
    const QStringList texts = pageTexts(preview->document());
    QVERIFY(texts.contains("BUKTI KREDIT TABUNGAN"));
    QVERIFY(texts.contains("TARIK"));
    if (qEnvironmentVariableIsSet("LUMBARA_KEEP_PDF2"))
        preview->exportTo(printing::ReportPreview::Pdf, qEnvironmentVariable("LUMBARA_KEEP_PDF2"));
    // The withdrawal is in the audit trail with the balance before and after.
    QCOMPARE(count("select count(*) from taudit where aksi='penarikan tabungan' and sebelum=30000 "
                   "and sesudah=0"),
             1);

    // A student who never saved has nothing to take.
    button(w, "btnBaru")->click();
    p.clear();
    scan(w, "100003");
    // Drops whatever the scan itself reported, so that only the answer to the save is compared.
    p.clear();
    save(w, 1);
    QCOMPARE(p.texts(ScriptedPrompt::Warning), QStringList {"Saldo Tabungan Tidak Mencukupi"});
}

void TestSavings::withdrawalGuardedByPassword()
{
    // Student 4 gets 20000, enough for each try of 5000, so a refusal here can only come from the
    // password and not from the balance.
    execSql("select debettabungan(func_ensure_savings_header(1, 2, 4, current_date, 1), 0, 20000)");
    Tftabungan *w = open("AdvToolBar17");
    ScriptedPrompt &p = m_client.prompt();
    scan(w, "100004");
    struct Try
    {
        const char *typed;
        bool answered;
        // Null means that no warning may appear: a blank answer and a cancelled box end the
        // withdrawal silently.
        const char *warning;
    };
    // A trailing blank, another case, an empty answer, a cancelled box: nothing taken.
    const Try tries[] = {{"123 ", true, "Password Tidak Sesuai"},
                         {"1234", true, "Password Tidak Sesuai"},
                         {"  ", true, nullptr},
                         {"", false, nullptr}};
    for (const Try &t : tries) {
        p.clear();
        // With no answer scripted the box counts as cancelled, which differs from answering it
        // with blanks.
        if (t.answered)
            p.answerPassword(QString::fromUtf8(t.typed));
        save(w, 5000);
        QCOMPARE(p.texts(ScriptedPrompt::Warning),
                 t.warning ? QStringList {t.warning} : QStringList {});
        // Checked inside the loop, so the try that took money is the one that fails.
        QCOMPARE(balanceOf("100004"), 20000.0);
    }
    p.clear();
    p.answerPassword("123");
    save(w, 5000);
    // 20000 - 5000 = 15000: of the five saves only the last one was booked.
    QCOMPARE(balanceOf("100004"), 15000.0);
    // The box, which hides the window, says what is taken out of what.
    QCOMPARE(p.passwordDetails(),
             QStringList {QStringLiteral("Saldo : Rp20.000\nKredit : Rp5.000")});
}

void TestSavings::changedPasswordIsHashedAndAudited()
{
    execSql("select debettabungan(func_ensure_savings_header(1, 2, 5, current_date, 1), 0, 20000)");
    Tftabungan *w = open("AdvToolBar17");
    ScriptedPrompt &p = m_client.prompt();
    // Without a student the button only puts the focus in the barcode box.
    QVERIFY(!w->changePasswordButton()->isEnabled());
    scan(w, "100005");
    QVERIFY(w->changePasswordButton()->isEnabled());
    // Remembering the count proves that the click opened exactly one window, rather than finding
    // one that was already there.
    const auto opened = m_client.opened().size();
    button(w, "btnGantiPassword")->click();
    QCOMPARE(m_client.opened().size(), opened + 1);
    auto *dialog = qobject_cast<Tfgantipassword *>(m_client.lastOpened());
    QVERIFY(dialog);

    // Entries that differ keep the old password.
    const QString before = scalar("select pwd from tsiswa where barcode='100005'").toString();
    p.clear();
    QTest::keyClicks(dialog->newPassword(), "Kancil-77");
    QTest::keyClicks(dialog->repeatPassword(), "Kancil-78");
    button(dialog, "btnSimpan")->click();
    QCOMPARE(p.texts(ScriptedPrompt::Warning), QStringList {"Error Tulis Ulang Password"});
    QCOMPARE(scalar("select pwd from tsiswa where barcode='100005'").toString(), before);

    // Only the repeated entry is retyped; the first still holds Kancil-77 after the refusal.
    dialog->repeatPassword()->clear();
    QTest::keyClicks(dialog->repeatPassword(), "Kancil-77");
    button(dialog, "btnSimpan")->click();
    QCOMPARE(p.texts(ScriptedPrompt::Information), QStringList {"Password Berhasil diupdate"});
    QVERIFY(dialog->isVisible());
    const QString stored = scalar("select pwd from tsiswa where barcode='100005'").toString();
    // This is the prefix of an encoded Argon2id hash, so the column holds a hash and not the typed
    // text.
    QVERIFY(stored.startsWith("$argon2id$"));
    QCOMPARE(count("select count(*) from taudit where aksi='password tabungan diganti' and "
                   "kodedata=(select kode from tsiswa where barcode='100005')"),
             1);

    // The new password takes money out; the default no longer does.
    p.clear();
    p.answerPassword("123");
    save(w, 1000);
    QCOMPARE(p.texts(ScriptedPrompt::Warning), QStringList {"Password Tidak Sesuai"});
    p.answerPassword("Kancil-77");
    save(w, 1000);
    // 20000 - 1000 = 19000. Had the default password still worked, both saves would have gone
    // through and left 18000.
    QCOMPARE(balanceOf("100005"), 19000.0);

    // Neither the database nor a dump of it holds the password.
    QProcess dump;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The PostgreSQL client library reads the password from this variable, so pg_dump doesn't stop
    // to ask for it.
    env.insert("PGPASSWORD", TestDatabase::password());
    dump.setProcessEnvironment(env);
    // By default pg_dump turns row security off and fails for a user whose rows are filtered by
    // policies. With the switch it dumps the rows this user may see.
    dump.start("pg_dump",
               {"--data-only", "--enable-row-security", "-h", TestDatabase::host(), "-p",
                QString::number(TestDatabase::port()), "-U", TestDatabase::user(),
                m_client.db().name()});
    QVERIFY(dump.waitForFinished(60000));
    QCOMPARE(dump.exitCode(), 0);
    const QByteArray out = dump.readAllStandardOutput();
    // The common stem is searched for, so the mistyped Kancil-78 would be found as well as the
    // password itself.
    QVERIFY(out.contains("Kancil") == false);
    // An empty or nearly empty dump would pass the search above without proving anything.
    QVERIFY(out.size() > 10000);
}

void TestSavings::unknownBarcodeStoresNothing()
{
    for (const char *command : {"AdvToolBar16", "AdvToolBar17"}) {
        Tftabungan *w = open(command);
        ScriptedPrompt &p = m_client.prompt();
        const qint64 headers = count("select count(*) from tmtabungan");
        scan(w, "TIDAKADA");
        QVERIFY(w->student()->isEmpty());
        p.clear();
        save(w, 1000);
        QCOMPARE(p.texts(ScriptedPrompt::Warning).size(), 1);
        QCOMPARE(count("select count(*) from tmtabungan"), headers);
    }
    // A card code of the other school is not a student of this desk.
    Tftabungan *w = open("AdvToolBar16");
    scan(w, "200181");
    QVERIFY(w->student()->isEmpty());
}

void TestSavings::twoDesksCannotOverdraw()
{
    execSql("select debettabungan(func_ensure_savings_header(1, 2, 6, current_date, 1), 0, 40000)");
    // Copied out here so that the thread needs only the name and doesn't touch the fixture.
    const QString name = m_client.db().name();
    QSqlDatabase a = m_client.db().openConnection("deskA");
    QSqlQuery qa(a);
    // Desk A's withdrawal stays uncommitted until the commit further down, which keeps its lock
    // held while desk B tries.
    QVERIFY(a.transaction());
    QVERIFY2(qa.exec("select kredittabungan(func_ensure_savings_header(1, 2, 6, current_date, 2), "
                     "0, 40000)"),
             qPrintable(qa.lastError().text()));

    // Desk B asks for the whole balance too; it waits for desk A's lock on the student.
    QString errorB;
    bool doneB = false;
    // Qt allows a connection to be used only in the thread that created it, so desk B opens its
    // own in here. The inner block ends the query and the connection object before removeDatabase,
    // which must not be called while either is in use.
    std::thread deskB([&] {
        {
            QSqlDatabase b = QSqlDatabase::addDatabase("QPSQL", "deskB");
            b.setHostName(TestDatabase::host());
            b.setPort(TestDatabase::port());
            b.setUserName(TestDatabase::user());
            b.setPassword(TestDatabase::password());
            b.setDatabaseName(name);
            if (b.open()) {
                QSqlQuery qb(b);
                if (!qb.exec("select kredittabungan(func_ensure_savings_header(1, 2, 6, "
                             "current_date, 3), 0, 40000)"))
                    errorB = qb.lastError().text();
                // Set whether the withdrawal succeeded or was refused: it says that the server has
                // answered. If the connection cannot be opened it stays false and the check after
                // the join fails.
                doneB = true;
            }
        }
        QSqlDatabase::removeDatabase("deskB");
    });
    // Gives desk B time to connect and reach the lock. If it had not been held up, it would
    // normally be finished by then.
    QTest::qWait(300);
    QVERIFY(!doneB);
    // The commit releases the lock. Desk B then goes on against a balance of 40000 - 40000 = 0 and
    // has to be refused.
    QVERIFY(a.commit());
    deskB.join();
    QVERIFY(doneB);
    QVERIFY2(errorB.contains("Saldo tabungan tidak mencukupi"), qPrintable(errorB));
    // Two successful withdrawals would have left -40000.
    QCOMPARE(scalar("select saldo from qrsaldotabungan where kodesiswa=6").toDouble(), 0.0);
    // Assigning an empty query releases the one bound to desk A's connection before that is
    // closed.
    qa = QSqlQuery();
    a.close();
}

void TestSavings::reportsOfTheSchool()
{
    // A movement of the other school, which no report of this school shows.
    execSql(
        "select debettabungan(func_ensure_savings_header(2, 2, 200, current_date, 1), 0, 99000)");
    auto *semua = qobject_cast<Tfrekaptabungan *>(m_client.runCommand("AdvToolBar18"));
    QVERIFY(semua);
    // The expected number comes from the database, so the test doesn't have to know how many
    // movements the earlier tests made. The range matches the window's, from yesterday up to
    // today.
    const qint64 lines = count("select count(*) from qrrekaptabungan where kodesekolah=1 and "
                               "tgl between current_date - 1 and current_date");
    semua->fromDate()->setDate(QDate::currentDate().addDays(-1));
    button(semua, "btnTampilkan")->click();
    QCOMPARE(semua->list()->recordCount(), int(lines));
    // Guards against comparing two empty lists; the movements come from the tests that ran before.
    QVERIFY(lines >= 6);
    // The total covers the balances of the whole school, not just the movements within the chosen
    // dates.
    const double schoolTotal
        = scalar("select sum(saldo) from qrsaldotabungan t join tsiswa s on s.kode=t.kodesiswa "
                 "where s.kodesekolah=1")
              .toDouble();
    QCOMPARE(semua->totalBox()->text(), QLocale().toString(schoolTotal, 'f', 0));
    button(semua, "btnPrint")->click();
    auto *preview = qobject_cast<printing::ReportPreview *>(m_client.lastOpened());
    QVERIFY(preview);
    QVERIFY(pageTexts(preview->document()).contains("REKAP TABUNGAN"));
    QVERIFY(pageTexts(preview->document()).contains("Total : "));

    // One student: nothing before a student is chosen, and "Print" opens nothing.
    auto *siswa = qobject_cast<Tfrekaptabungan *>(m_client.runCommand("AdvToolBar19"));
    QCOMPARE(siswa->list()->recordCount(), 0);
    // Taken before the click so that an unchanged count shows that no preview was opened.
    const auto opened = m_client.opened().size();
    button(siswa, "btnPrint")->click();
    QCOMPARE(m_client.opened().size(), opened);
    QTest::keyClicks(siswa->cardBox()->edit(), "100001");
    QTest::keyClick(siswa->cardBox()->edit(), Qt::Key_Return);
    siswa->fromDate()->setDate(QDate::currentDate().addDays(-1));
    button(siswa, "btnTampilkan")->click();
    // The three deposits of depositsShareTheDaysTransaction: 50000 and 25000 today, 10000
    // yesterday. The start date has to be moved back for the last one to be included.
    QCOMPARE(siswa->list()->recordCount(), 3);

    // Balance holders of this school, searched literally.
    auto *pemilik = qobject_cast<Tfrekaptabungan *>(m_client.runCommand("AdvToolBar47"));
    // The list stays empty until it is asked for.
    QCOMPARE(pemilik->list()->recordCount(), 0);
    button(pemilik, "btnTampilkan")->click();
    QCOMPARE(pemilik->list()->recordCount(),
             int(count("select count(*) from qrdaftarsaldo where kodesekolah=1")));
    QVERIFY(pemilik->list()->recordCount() > 0);
    // The other school's holders exist and are not listed.
    QVERIFY(count("select count(*) from qrdaftarsaldo where kodesekolah=2") > 0);
    // A percent sign is a wildcard in SQL patterns and would match every holder if passed on as
    // such, and the quoted text would change the condition if pasted into the statement. Finding 0
    // for both shows that they are treated as plain text, while 25.0001 finds its one student.
    for (const auto &[typed, found] :
         {std::pair {"25.0001", 1}, std::pair {"%", 0}, std::pair {"' or ''='", 0}}) {
        pemilik->searchBox()->setText(QString::fromUtf8(typed));
        QTest::keyClick(pemilik->searchBox(), Qt::Key_Return);
        QCOMPARE(pemilik->list()->recordCount(), found);
    }
}

// Wrong savings passwords are counted by the server for the person: after a handful he is
// refused for a while, even the right password, and told until when; each refusal is in the
// trail.
void TestSavings::tooManyWrongPasswordsLockOut()
{
    execSql("select debettabungan(func_ensure_savings_header(1, 2, 4, current_date, 2), 0, 20000)");
    // Read after the new deposit instead of written as a figure: in a full run it is 15000 + 20000
    // = 35000, but the test also holds when run alone.
    const double before = balanceOf("100004");
    Tftabungan *w = open("AdvToolBar17");
    ScriptedPrompt &p = m_client.prompt();
    scan(w, "100004");
    QStringList said;
    // The loop ends at the first refusal that mentions the lock, at the fifth try at the latest.
    // The exact number isn't fixed, since wrong passwords from earlier tests may already count.
    for (int i = 0; i < 5 && !said.join(u'|').contains(QStringLiteral("Terlalu")); ++i) {
        p.clear();
        p.answerPassword(QStringLiteral("salah %1").arg(i));
        save(w, 1000);
        said << p.texts(ScriptedPrompt::Warning);
    }
    QVERIFY2(said.last().startsWith(QStringLiteral("Terlalu Banyak Password Salah. Coba Lagi "
                                                   "Setelah Pukul ")),
             qPrintable(said.join(u'|')));
    // Each message before the last must be the ordinary refusal, so the lock is announced only
    // once it applies.
    for (int i = 0; i + 1 < said.size(); ++i)
        QCOMPARE(said.at(i), QStringLiteral("Password Tidak Sesuai"));
    p.clear();
    // This is the right password for the student, so the refusal below can come only from the
    // lock.
    p.answerPassword(QStringLiteral("123"));
    save(w, 1000);
    QVERIFY(p.texts(ScriptedPrompt::Warning).value(0).startsWith(QStringLiteral("Terlalu")));
    QCOMPARE(balanceOf("100004"), before);
    // The audit rows are looked up by session_user, the database login, which is also the one the
    // suite's own queries run under.
    QVERIFY(count("select count(*) from taudit where aksi = 'password ditolak' and pengguna = "
                  "session_user")
            >= 1);
}

QTEST_MAIN(TestSavings)
#include "tst_savings.moc"
