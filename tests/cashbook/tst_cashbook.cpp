// The cash book: hand receipts and disbursements through their dialogs, removing an entry,
// posting, and the four books with their reports, driven offscreen against a copy of the demo
// database (a term of fee payments and hand entries, posted up to October 2026).
#include "cashbook/fbukukas.h"
#include "cashbook/finputkasmasuk1.h"
#include "cashbook/finputkasmasuk2.h"
#include "clientwindows.h"
#include "common/queries.h"
#include "common/readback.h"
#include "common/shellfixture.h"
#include "common/testdb.h"
#include "context/sharedlists.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "printing/reportformat.h"
#include "printing/reportpreview.h"
#include "shell/fmain.h"
#include "shell/fmodul.h"
#include "widgets/datagrid.h"
#include "widgets/dateedit.h"
#include "widgets/lookupcombo.h"
#include "widgets/moneyedit.h"
#include "widgets/scriptedprompt.h"

#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace lumbara;
using lumbara::printing::formatMoney;
using lumbara::test::button;
using lumbara::test::count;
using lumbara::test::keepPicture;
using lumbara::test::pageTexts;
using lumbara::test::ShellFixture;
using lumbara::test::TestDatabase;

namespace {

// Every line and header, to see that an action changed nothing.
QString books()
{
    // Rows are put together in kode order, so equal contents give an equal digest whatever order
    // the server reads them in. The coalesce turns an empty table into an empty string: without it
    // the null would swallow the whole concatenation, and two digests of different books could
    // both come back empty.
    return scalar("select md5(coalesce(string_agg(d::text, ',' order by d.kode), '') || "
                  "(select coalesce(string_agg(m::text, ',' order by m.kode), '') from "
                  "tmtransaksi m)) from tdtransaksi d")
        .toString();
}

} // namespace

// The tests work through the real windows: a menu command opens a list or a book, buttons are
// clicked, dialogs filled, and the outcome is then read back with SQL. Expected figures are mostly
// queried or compared with a value taken beforehand, so they do not hang on how many entries the
// database holds. Qt Test runs the slots in the order declared, with init and cleanup around each
// test and each data row.
class TestCashbook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void receiptStoredWithItsHeader();
    // Qt Test pairs this slot with the test of the same name by its _data ending and runs that
    // test once per row. Renaming one of the two without the other breaks the pairing.
    void saveStopsOnMissingInput_data();
    void saveStopsOnMissingInput();
    void disbursementWithoutItemChargedToItemZero();
    void failedSaveLeavesNoHeader();
    void entryOnNoRealAccountIsRefused_data();
    void entryOnNoRealAccountIsRefused();
    void removeOnlyUnpostedHandEntries();
    void postingTwiceChangesNothing();
    void cashBookOfADateRange();
    void journalOfOneAccount();
    void ledgerAndBalanceSheet();
    void reportsOfTheBooks();

private:
    Tfinputkasmasuk2 *openDialog(Tfinputkasmasuk1 *list);
    void fill(Tfinputkasmasuk2 *d, qint64 account, const QString &text, double amount);

    // Shared by the whole suite: it holds the database, the session, the scripted answers to
    // prompts and the window opened last.
    ShellFixture m_client;
};

void TestCashbook::initTestCase()
{
    m_client.setUpSuite(TestDatabase::Demo);
    registerAllWindows();
}

void TestCashbook::cleanupTestCase()
{
    m_client.tearDownSuite();
}

void TestCashbook::init()
{
    // Later checks rest on these values: a saved header must carry kodesekolah 1, kodethnpelajaran
    // 2 and kodeuser 2, and an audit row must name user 2 and TU-01. Change them here and those
    // expectations have to follow.
    m_client.startSession({1, 2, 2}, QStringLiteral("tu"), QStringLiteral("TU-01"));
}

void TestCashbook::cleanup()
{
    m_client.stopClient();
}

// The click must return while the dialog is still open, since the caller fills it afterwards. The
// cast gives null when the window opened last is of another class.
Tfinputkasmasuk2 *TestCashbook::openDialog(Tfinputkasmasuk1 *list)
{
    button(list, "btnTambah")->click();
    return qobject_cast<Tfinputkasmasuk2 *>(m_client.lastOpened());
}

void TestCashbook::fill(Tfinputkasmasuk2 *d, qint64 account, const QString &text, double amount)
{
    // A negative account leaves the box as the dialog opened it. Zero cannot serve for that,
    // because 0 is the code of the \"-\" row, which a test must be able to choose.
    if (account >= 0) {
        Dataset *accounts = d->accountBox()->list();
        // On failure QVERIFY returns from this helper only. The test is marked failed, but the
        // caller carries on with a half-filled dialog.
        QVERIFY(accounts->locate("kode", account));
        d->accountBox()->choose(accounts->currentRow());
    }
    d->textBox()->setPlainText(text);
    d->amountBox()->setValue(Rupiah::of(amount));
}

void TestCashbook::receiptStoredWithItsHeader()
{
    // Receipts and disbursements share their two window classes, so the object name checked below,
    // not the cast, tells which one the command opened.
    auto *w = qobject_cast<Tfinputkasmasuk1 *>(m_client.runCommand("AdvToolBar20"));
    QVERIFY(w);
    QCOMPARE(w->objectName(), QString("finputkasmasuk1"));
    QCOMPARE(w->fromDate()->date(), QDate::currentDate());
    const int before = w->list()->recordCount();
    Tfinputkasmasuk2 *d = openDialog(w);
    QVERIFY(d);
    QCOMPARE(d->objectName(), QString("finputkasmasuk2"));
    // Outer blanks and both kinds of quotes are put in on purpose: the blanks must be trimmed and
    // the quotes must reach the table unchanged.
    fill(d, 4201, "  Sewa aula 'Gedung A' untuk \"Walimah\"  ", 750000);
    button(d, "btnSimpan")->click();
    QVERIFY(!d->isVisible());
    QCOMPARE(m_client.prompt().count(), 0);

    // The description as typed (trimmed), one header of no student and its one line.
    const QVariant line = scalar("select max(kode) from tdtransaksi");
    QCOMPARE(scalar("select ket3 from tdtransaksi where kode=:k", {{"k", line}}).toString(),
             QString("Sewa aula 'Gedung A' untuk \"Walimah\""));
    // One string checks the row in column order: school 1, year 2, period 0, user 2, ke 0, dated
    // today, blank receipt number, account 4201, 750000, then incoming, not a fee payment, not
    // posted. Booleans come out as t or f. concat_ws skips nulls, so a null column shortens the
    // string and fails the comparison.
    QCOMPARE(scalar("select concat_ws('/', m.kodesekolah, m.kodethnpelajaran, m.kodeperiode, "
                    "m.kodeuser, m.ke, m.tgl = current_date, m.nokwitansi = '', d.koderoot, "
                    "d.total, d.ismasuk, d.ispembayaran, d.ispost) from tdtransaksi d join "
                    "tmtransaksi m on m.kode=d.kodemtransaksi where d.kode=:k",
                    {{"k", line}})
                 .toString(),
             QString("1/2/0/2/0/t/t/4201/750000/t/f/f"));
    // The list shows it at once.
    QCOMPARE(w->list()->recordCount(), before + 1);
    // The list calls the line's kode kodedtransaksi. A receipt shows its amount under debet, a
    // disbursement under kredit.
    QVERIFY(w->list()->locate("kodedtransaksi", line));
    QCOMPARE(w->list()->value("debet").toDouble(), 750000.0);
}

void TestCashbook::saveStopsOnMissingInput_data()
{
    // QFETCH looks columns up by these names and types, so they must match the fetches in the test
    // exactly.
    QTest::addColumn<qint64>("account");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("warning");
    // An empty warning means that the save stops silently and only moves the focus to the field to
    // be filled in.
    QTest::newRow("no account") << qint64(-1) << "Sumbangan" << 1000.0 << "cbAkun"
                                << "";
    // Spaces and a line break only: the text counts as blank once trimmed, although it is not
    // empty.
    QTest::newRow("blank description") << qint64(4201) << "   \n  " << 1000.0 << "edKeterangan"
                                       << "";
    QTest::newRow("amount 0") << qint64(4201) << "Sumbangan" << 0.0 << "edBesar"
                              << "Besar harus lebih dari 0";
}

void TestCashbook::saveStopsOnMissingInput()
{
    QFETCH(qint64, account);
    QFETCH(QString, text);
    QFETCH(double, amount);
    QFETCH(QString, focus);
    QFETCH(QString, warning);
    auto *w = qobject_cast<Tfinputkasmasuk1 *>(m_client.runCommand("AdvToolBar20"));
    Tfinputkasmasuk2 *d = openDialog(w);
    QVERIFY(d);
    d->activateWindow();
    fill(d, account, text, amount);
    // Taken after filling and just before the click, so that a difference can only come from the
    // save.
    const QString was = books();
    button(d, "btnSimpan")->click();
    QVERIFY(d->isVisible());
    QCOMPARE(books(), was);
    // With no warning expected the list must be empty, so a row that should stop silently also
    // fails if a message appears.
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Warning),
             warning.isEmpty() ? QStringList {} : QStringList {warning});
    // The dialog is asked for its own focus widget, the child that last took focus inside it. That
    // does not depend on the window being the active one, which an offscreen run may not provide.
    QCOMPARE(d->focusWidget() ? d->focusWidget()->objectName() : QString(), focus);
}

void TestCashbook::disbursementWithoutItemChargedToItemZero()
{
    auto *w = qobject_cast<Tfinputkasmasuk1 *>(m_client.runCommand("AdvToolBar22"));
    QVERIFY(w);
    QCOMPARE(w->objectName(), QString("finputkaskeluar1"));
    // The posting button belongs to the receipts list. Here the lookup has to come back null.
    QVERIFY(!button(w, "btnPosting"));
    Tfinputkasmasuk2 *d = openDialog(w);
    QCOMPARE(d->objectName(), QString("finputkaskeluar2"));
    // The item list: the placeholder first, then the items of the school and year.
    QVERIFY(d->items()->recordCount() > 1);
    // The placeholder has code 0 and an empty caption. Nothing below chooses an item, so this is
    // the code the saved line must carry.
    QCOMPARE(d->items()->valueAt(0, "kodeuraianpembayaran").toLongLong(), 0);
    QCOMPARE(d->itemBox()->currentText(), QString());
    fill(d, 5202, "Kertas HVS", 125000);
    button(d, "btnSimpan")->click();
    // The leading 0/0 are the payment type and the item left unchosen, followed by account 5202,
    // the amount 125000 and f for outgoing money.
    QCOMPARE(scalar("select concat_ws('/', kodejenispembayaran, kodeuraianpembayaran, koderoot, "
                    "total, ismasuk) from tdtransaksi where kode=(select max(kode) from "
                    "tdtransaksi)")
                 .toString(),
             QString("0/0/5202/125000/f"));
    QVERIFY(w->list()->locate("ket3", "Kertas HVS"));
    QCOMPARE(w->list()->value("kredit").toDouble(), 125000.0);
}

void TestCashbook::failedSaveLeavesNoHeader()
{
    // An account that goes away between choosing it and saving: the server refuses the line.
    // The chart of accounts is the server administrator's: the fixture's login writes it.
    execSql(QStringLiteral("insert into tmroot3 (kode, koderoot2, norek, root3) values (5299, 52, "
                           "'5.2.99', 'Akun Sementara')"),
            {}, m_client.db().fixture());
    auto *w = qobject_cast<Tfinputkasmasuk1 *>(m_client.runCommand("AdvToolBar22"));
    Tfinputkasmasuk2 *d = openDialog(w);
    // The order matters: the account exists before the dialog opens, so fill can find it in the
    // list, and it is deleted only after being chosen. The dialog then still holds 5299 when Save
    // is clicked.
    fill(d, 5299, "Belanja", 5000);
    execSql(QStringLiteral("delete from tmroot3 where kode=5299"), {}, m_client.db().fixture());
    const QString was = books();
    // The expected error is announced before the click, because the message comes up while the
    // click is being handled.
    m_client.prompt().expectError(QStringLiteral("5299"));
    button(d, "btnSimpan")->click();
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Error).size(), 1);
    QVERIFY(m_client.prompt().texts(ScriptedPrompt::Error).first().contains("5299"));
    // Neither the header nor a line stays; the dialog stays open.
    QCOMPARE(books(), was);
    QVERIFY(d->isVisible());
}

void TestCashbook::removeOnlyUnpostedHandEntries()
{
    ScriptedPrompt &p = m_client.prompt();
    auto *w = qobject_cast<Tfinputkasmasuk1 *>(m_client.runCommand("AdvToolBar20"));
    Tfinputkasmasuk2 *d = openDialog(w);
    fill(d, 4201, "Salah catat", 10000);
    button(d, "btnSimpan")->click();
    // The newest line is taken to be the one just saved. Its header is read now, since after the
    // removal the line can no longer lead to it.
    const qint64 line = scalar("select max(kode) from tdtransaksi").toLongLong();
    const qint64 header
        = scalar("select kodemtransaksi from tdtransaksi where kode=:k", {{"k", line}})
              .toLongLong();
    // Finds the line in the list and selects that row in the grid, which is the row the delete
    // button acts on. A failed QVERIFY leaves only the lambda, so the test would go on with the
    // previous selection.
    auto select = [&](qint64 kode) {
        QVERIFY(w->list()->locate("kodedtransaksi", kode));
        w->grid()->selectRow(w->list()->currentRow());
    };

    // Answered No: it stays.
    select(line);
    // The answer is set before the click because the question is asked during it.
    p.answerConfirm(false);
    button(w, "btnHapus")->click();
    QCOMPARE(p.texts(ScriptedPrompt::Confirm), QStringList {"Anda Ingin Hapus Data?"});
    QCOMPARE(count("select count(*) from tdtransaksi where kode=:k", {{"k", line}}), 1);

    // Yes: the line and its header go, the audit trail keeps who removed what.
    p.clear();
    select(line);
    p.answerConfirm(true);
    button(w, "btnHapus")->click();
    QCOMPARE(count("select count(*) from tdtransaksi where kode=:k", {{"k", line}}), 0);
    QCOMPARE(count("select count(*) from tmtransaksi where kode=:k", {{"k", header}}), 0);
    // The audit row records the amount before and after: an entry of 10000 that is removed gives
    // sebelum 10000 and sesudah 0. kodedata is the kode of the removed line, which by now exists
    // nowhere else in the books.
    QCOMPARE(count("select count(*) from taudit where aksi='hapus buku kas' and kodedata=:k and "
                   "sebelum=10000 and sesudah=0 and kodeuser=2 and pengguna=session_user and "
                   "komputer='TU-01'",
                   {{"k", line}}),
             1);
    QVERIFY(!w->list()->locate("kodedtransaksi", line));

    // A posted entry and a fee payment: refused with a warning, nothing asked.
    w->fromDate()->setDate(QDate(2026, 7, 1));
    // The list opens on today's date, so the range is widened to bring the older entries of the
    // term into view before they are selected.
    w->toDate()->setDate(QDate(2026, 12, 31));
    button(w, "btnTampilkan")->click();
    // A posted receipt entered by hand, so being posted is the only ground for refusing it.
    const qint64 posted = scalar("select min(kode) from tdtransaksi where ispost and not "
                                 "ispembayaran and ismasuk")
                              .toLongLong();
    // The counterpart: a fee payment not yet posted, so that only its being a payment can block
    // the removal.
    const qint64 payment
        = scalar("select min(kode) from tdtransaksi where not ispost and ispembayaran")
              .toLongLong();
    const QString was = books();
    const struct
    {
        qint64 kode;
        const char *warning;
    } refused[] = {{posted, "Data sudah diposting, tidak dapat dihapus"},
                   {payment, "Pembayaran siswa hanya dapat dibatalkan dari Transaksi Pembayaran"}};
    for (const auto &r : refused) {
        p.clear();
        select(r.kode);
        // Any question would now be answered Yes. Should the refusal ever turn into a question,
        // the line would go, and both the empty Confirm list and the digest below would show it.
        // It is set again in each round, after the prompt is cleared.
        p.setDefaultConfirm(true);
        button(w, "btnHapus")->click();
        QCOMPARE(p.texts(ScriptedPrompt::Warning), QStringList {QString(r.warning)});
        QCOMPARE(p.texts(ScriptedPrompt::Confirm), QStringList {});
    }
    QCOMPARE(books(), was);
}

void TestCashbook::entryOnNoRealAccountIsRefused_data()
{
    // Both commands open the same classes, so the command is just another column and one test body
    // covers receipts and disbursements.
    QTest::addColumn<QString>("command");
    QTest::addColumn<qint64>("account");
    QTest::addColumn<QString>("error");
    // Account 0 is the \"-\" row, which can be chosen in the box yet stands for no account. It
    // differs from fill's -1, where nothing is chosen.
    QTest::newRow("receipt on \"-\"") << "AdvToolBar20" << qint64(0) << "Pilih Dahulu Perkiraan";
    // Account 1101 is cash, the other side of each cash entry.
    QTest::newRow("receipt on cash")
        << "AdvToolBar20" << qint64(1101) << "Perkiraan tidak boleh akun kas itu sendiri";
    QTest::newRow("disbursement on \"-\"")
        << "AdvToolBar22" << qint64(0) << "Pilih Dahulu Perkiraan";
    QTest::newRow("disbursement on cash")
        << "AdvToolBar22" << qint64(1101) << "Perkiraan tidak boleh akun kas itu sendiri";
}

void TestCashbook::entryOnNoRealAccountIsRefused()
{
    // Booked against cash, such a line would leave the balance sheet out of balance for ever.
    QFETCH(QString, command);
    QFETCH(qint64, account);
    QFETCH(QString, error);
    auto *w = qobject_cast<Tfinputkasmasuk1 *>(m_client.runCommand(command));
    Tfinputkasmasuk2 *d = openDialog(w);
    QVERIFY(d);
    fill(d, account, "Sumbangan", 100000);
    const QString was = books();
    m_client.prompt().expectError(error);
    button(d, "btnSimpan")->click();
    // The refusal arrives as an error, not as one of the warnings that the dialog gives for an
    // incomplete form, and exactly one is expected.
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Error), QStringList {error});
    QVERIFY(d->isVisible());
    // Neither the line nor its header.
    QCOMPARE(books(), was);
}

void TestCashbook::postingTwiceChangesNothing()
{
    auto *w = qobject_cast<Tfinputkasmasuk1 *>(m_client.runCommand("AdvToolBar20"));
    ScriptedPrompt &p = m_client.prompt();
    // Kept as text with the school as a parameter, so the same count can be taken for either
    // school, before and after posting.
    const QString unposted = "select count(*) from tdtransaksi d join tmtransaksi m on "
                             "m.kode=d.kodemtransaksi where not d.ispost and m.kodesekolah=:s";
    const qint64 mine = count(unposted, {{"s", 1}});
    // The other school's lines are not the session's to see: counted as the owner's tool.
    const qint64 others = count(unposted, {{"s", 2}}, m_client.db().fixture());
    // Without unposted lines in both schools the checks below would pass without proving anything.
    QVERIFY(mine > 0);
    QVERIFY(others > 0);
    // The expected sum is formatted with the default locale, its own currency symbol and no
    // decimals, as the confirmation shows it.
    const QString in = QLocale().toCurrencyString(
        scalar("select coalesce(sum(d.total), 0) from tdtransaksi d join tmtransaksi m on "
               "m.kode=d.kodemtransaksi where not d.ispost and d.ismasuk and m.kodesekolah=1")
            .toDouble(),
        QString(), 0);
    const double balanceBefore = scalar("select sum(debet) from qrneraca").toDouble();
    const QString was = books();

    // Asked first, with the count and the sums of the session's school; "No" posts nothing.
    p.answerConfirm(false);
    button(w, "btnPosting")->click();
    QCOMPARE(p.texts(ScriptedPrompt::Confirm).size(), 1);
    // Only the start of the question is compared, up to the outgoing sum, which is not checked
    // here.
    QVERIFY(p.texts(ScriptedPrompt::Confirm)
                .first()
                .startsWith(QString("Posting %1 transaksi yang belum diposting (masuk %2, keluar ")
                                .arg(mine)
                                .arg(in)));
    QCOMPARE(books(), was);

    p.clear();
    p.answerConfirm(true);
    button(w, "btnPosting")->click();
    QCOMPARE(p.last(), QString("%1 transaksi diposting").arg(mine));
    QCOMPARE(count(unposted, {{"s", 1}}), 0);
    // Posting must stop at the session's school: its own count falls to 0 while the other school's
    // stays as it was.
    QCOMPARE(count(unposted, {{"s", 2}}, m_client.db().fixture()), others);
    // The balance sheet takes in posted lines only, so its debits must grow once the waiting lines
    // are posted.
    QVERIFY(scalar("select sum(debet) from qrneraca").toDouble() > balanceBefore);
    // One audit row covers the whole run, however many lines were posted. It also shows that the
    // earlier No left none behind.
    QCOMPARE(count("select count(*) from taudit where aksi='posting buku kas' and kodedata=1"), 1);

    // A second posting finds nothing to post and changes nothing.
    const QString after = books();
    const qint64 audits = count("select count(*) from taudit");
    p.clear();
    button(w, "btnPosting")->click();
    QCOMPARE(p.texts(ScriptedPrompt::Information),
             QStringList {"Tidak ada transaksi yang belum diposting"});
    QCOMPARE(p.texts(ScriptedPrompt::Confirm), QStringList {});
    QCOMPARE(books(), after);
    QCOMPARE(count("select count(*) from taudit"), audits);
}

void TestCashbook::cashBookOfADateRange()
{
    auto *w = qobject_cast<Tfbukukas *>(m_client.runCommand("AdvToolBar23"));
    QVERIFY(w);
    QCOMPARE(w->objectName(), QString("fbukukas"));
    w->fromDate()->setDate(QDate(2026, 10, 1));
    w->toDate()->setDate(QDate(2026, 10, 31));
    button(w, "btnTampilkan")->click();
    QCOMPARE(w->list()->recordCount(),
             count("select count(*) from tdtransaksi d join tmtransaksi m on "
                   "m.kode=d.kodemtransaksi where m.tgl between '2026-10-01' and '2026-10-31'"));
    // Receipts count as plus and disbursements as minus, which must equal debet less kredit. A
    // receipt of 750000 and a disbursement of 125000 give 625000 on both sides.
    QCOMPARE(w->list()->sum("debet") - w->list()->sum("kredit"),
             scalar("select sum(case when d.ismasuk then d.total else -d.total end) from "
                    "tdtransaksi d join tmtransaksi m on m.kode=d.kodemtransaksi where m.tgl "
                    "between '2026-10-01' and '2026-10-31'")
                 .toDouble());

    // The book runs in the order of its days over the whole year (entries made late for an
    // early day included).
    w->fromDate()->setDate(QDate(2026, 7, 1));
    w->toDate()->setDate(QDate(2027, 6, 30));
    button(w, "btnTampilkan")->click();
    // Keeps the loop below from passing on an empty or nearly empty list.
    QVERIFY(w->list()->recordCount() > 100);
    // Starts at 1 because each row is compared with the one before it. Equal dates are allowed, as
    // one day may hold many entries, and a failure prints the row number.
    for (int r = 1; r < w->list()->recordCount(); ++r)
        QVERIFY2(w->list()->valueAt(r - 1, "tgl").toDate() <= w->list()->valueAt(r, "tgl").toDate(),
                 qPrintable(QString::number(r)));

    // A start after the end: nothing, and "Print" opens nothing.
    w->toDate()->setDate(QDate(2026, 10, 31));
    w->fromDate()->setDate(QDate(2026, 11, 1));
    button(w, "btnTampilkan")->click();
    QCOMPARE(w->list()->recordCount(), 0);
    // The window opened last is remembered, so a preview opened by the click would show up as a
    // different pointer.
    QDialog *last = m_client.lastOpened();
    button(w, "btnPrint")->click();
    QCOMPARE(m_client.lastOpened(), last);
}

void TestCashbook::journalOfOneAccount()
{
    auto *w = qobject_cast<Tfbukukas *>(m_client.runCommand("AdvToolBar24"));
    QVERIFY(w);
    QCOMPARE(w->objectName(), QString("fbukujurnal"));
    // Opened on the first account of the list, in account order.
    Dataset *accounts = m_client.modul().lists().adolevel;
    QCOMPARE(accounts->currentRow(), 0);
    QCOMPARE(accounts->valueAt(1, "kode").toLongLong(), 1101);
    // The account box takes a row number, not a code, so the code is first located in the shared
    // list. That also moves the list's current row.
    auto show = [&](qint64 kode) {
        QVERIFY(accounts->locate("kode", kode));
        w->accountBox()->choose(accounts->currentRow());
        button(w, "btnTampilkan")->click();
    };
    show(4101);
    QVERIFY(w->list()->recordCount() > 0);
    // A fee payment reaches its account through koderoot of its payment type, so the expected
    // count joins that table instead of reading the account from the line.
    QCOMPARE(w->list()->recordCount(),
             count("select count(*) from tdtransaksi d join tmjenispembayaran j on "
                   "j.kode=d.kodejenispembayaran where d.ispembayaran and j.koderoot=4101"));
    QCOMPARE(w->list()->sum("debet"), 0.0);
    // Account and reference are shown once, blank where they repeat.
    DatasetModel *model = w->grid()->datasetModel();
    // The blank in the second row exists in the grid's model only, as a display matter. The
    // dataset underneath keeps its values.
    QCOMPARE(model->index(0, 0).data().toString(), QString("SPP"));
    QCOMPARE(model->index(1, 0).data().toString(), QString());
    // An account without bookings must give an empty journal, not the rows of the account shown
    // before.
    show(1202);
    QCOMPARE(w->list()->recordCount(), 0);
}

void TestCashbook::ledgerAndBalanceSheet()
{
    auto *ledger = qobject_cast<Tfbukukas *>(m_client.runCommand("AdvToolBar28"));
    QVERIFY(ledger);
    QCOMPARE(ledger->objectName(), QString("fbukubesar"));
    // Code 0 is no real account, so the ledger leaves it out, and the row count below excludes it
    // too.
    QVERIFY(!ledger->list()->locate("kode", 0));
    QCOMPARE(ledger->list()->sum("debet"), ledger->list()->sum("kredit"));
    // Cash has one row per school and booking: its account is written once.
    QVERIFY(ledger->list()->locate("kode", 1101));
    // locate stops at the first cash row, and the next one must be cash as well. In the dataset it
    // still has the code 1101, while its first cell in the grid is blank.
    const int row = ledger->list()->currentRow();
    QCOMPARE(ledger->list()->valueAt(row + 1, "kode").toLongLong(), 1101);
    QCOMPARE(ledger->grid()->datasetModel()->index(row + 1, 0).data().toString(), QString());
    QCOMPARE(ledger->list()->recordCount(),
             count("select count(*) from qrbukubesar where kode<>0"));
    // Each row names its school.
    QCOMPARE(ledger->list()->valueAt(row, "sekolah").toString(),
             scalar(QStringLiteral("select sekolah from tmsekolah where kode=%1")
                        .arg(ledger->list()->valueAt(row, "kodesekolah").toLongLong()))
                 .toString());
    // Both books say what waits for posting, which they do not hold.
    const qint64 waiting = count("select count(*) from tdtransaksi where not ispost");
    // The expected label has two forms. With nothing waiting it says that everything is posted,
    // otherwise it gives the number of lines and their sum. The number follows Indonesian
    // grouping, so 1234 lines would read 1.234.
    const QString said = waiting == 0
        ? QStringLiteral("Semua transaksi sudah diposting.")
        : QStringLiteral("Belum diposting (tidak termasuk di sini): %1 baris, %2.")
              .arg(QLocale(QLocale::Indonesian).toString(waiting),
                   formatMoney(scalar("select sum(total) from tdtransaksi "
                                      "where not ispost")
                                   .toDouble()));
    QCOMPARE(ledger->findChild<QLabel *>("lblBelumPosting")->text(), said);

    auto *sheet = qobject_cast<Tfbukukas *>(m_client.runCommand("AdvToolBar29"));
    QVERIFY(sheet);
    QCOMPARE(sheet->objectName(), QString("fneraca"));
    // The sheet lists every account with a code other than 0, including those without bookings,
    // while the ledger goes by its own view.
    QCOMPARE(sheet->list()->recordCount(), count("select count(*) from tmroot3 where kode<>0"));
    QCOMPARE(sheet->findChild<QLabel *>("lblBelumPosting")->text(), said);
    keepPicture(sheet, QStringLiteral("balance-sheet"));
    QVERIFY(sheet->list()->sum("debet") > 0);
    QCOMPARE(sheet->list()->sum("debet"), sheet->list()->sum("kredit"));
    QVERIFY(sheet->list()->locate("kode", 1101));
    // Cash on the sheet is a net figure: debet less kredit of the posted cash book lines.
    QCOMPARE(sheet->list()->value("debet").toDouble(),
             scalar("select sum(debet) - sum(kredit) from qrbukukas where ispost").toDouble());
}

void TestCashbook::reportsOfTheBooks()
{
    // When this variable names a directory, each report is also written there as a PDF. Unset or
    // empty, nothing is exported.
    const QString keep = qEnvironmentVariable("LUMBARA_KEEP_PDF_DIR");
    const struct
    {
        const char *command;
        const char *heading;
        // Says whether the report must print a \"Saldo : \" line. It is compared both ways, so a
        // balance turning up on a report that should have none fails too.
        bool balance;
    } reports[]
        = {{"AdvToolBar23", "BUKU KAS", false},       {"AdvToolBar24", "BUKU JURNAL", true},
           {"AdvToolBar28", "BUKU BESAR", true},      {"AdvToolBar29", "NERACA", true},
           {"AdvToolBar20", "BUKU KAS MASUK", false}, {"AdvToolBar22", "BUKU KAS KELUAR", false}};
    for (const auto &r : reports) {
        auto *w = m_client.runCommand(QLatin1String(r.command));
        QVERIFY(w);
        // The class decides how the window is prepared: the entry lists get the half year, the
        // cash book September, and the journal account 5101. Ledger and balance sheet need no
        // input.
        if (auto *list = qobject_cast<Tfinputkasmasuk1 *>(w)) {
            list->fromDate()->setDate(QDate(2026, 7, 1));
            list->toDate()->setDate(QDate(2026, 12, 31));
        } else if (auto *book = qobject_cast<Tfbukukas *>(w)) {
            if (book->kind() == Tfbukukas::BukuKas) {
                book->fromDate()->setDate(QDate(2026, 9, 1));
                book->toDate()->setDate(QDate(2026, 9, 30));
            } else if (book->kind() == Tfbukukas::Jurnal) {
                Dataset *accounts = book->accountBox()->list();
                QVERIFY(accounts->locate("kode", 5101));
                book->accountBox()->choose(accounts->currentRow());
            }
        }
        // The rows have to be loaded before printing, since Print on an empty list opens no
        // preview. The ranges and the account above must therefore yield at least one row.
        button(w, "btnTampilkan")->click();
        button(w, "btnPrint")->click();
        auto *preview = qobject_cast<printing::ReportPreview *>(m_client.lastOpened());
        QVERIFY2(preview, r.command);
        const QStringList texts = pageTexts(preview->document());
        // contains compares whole strings, so the heading must stand as a text of its own on the
        // page. \"BUKU KAS\" is not satisfied by \"BUKU KAS MASUK\".
        QVERIFY2(texts.contains(QLatin1String(r.heading)), r.heading);
        QVERIFY(texts.contains("Total : "));
        QCOMPARE(texts.contains("Saldo : "), r.balance);
        if (!keep.isEmpty())
            preview->exportTo(printing::ReportPreview::Pdf,
                              QDir(keep).filePath(w->objectName() + ".pdf"));
        // Preview and window are closed so that neither stays open into the next round.
        preview->close();
        w->close();
    }
}

QTEST_MAIN(TestCashbook)
#include "tst_cashbook.moc"
