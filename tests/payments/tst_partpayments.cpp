// Installment, per-item and voluntary payments from the cashier's desk, driven offscreen against
// a copy of the demo database: cash or part payment, the numbers, the desk's list and receipt,
// amounts refused, and two desks paying one student's installment at the same moment.
#include "common/queries.h"
#include "common/shellfixture.h"
#include "common/testdb.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "deskkit.h"
#include "payments/fpotongan.h"
#include "payments/ftransaksiangsuran.h"
#include "payments/ftransaksipembayaran.h"
#include "payments/ftransaksiperitem.h"
#include "payments/ftransaksisukarela.h"
#include "people/fdtsiswa.h"
#include "printing/reportpreview.h"
#include "shell/fmain.h"
#include "widgets/datagrid.h"
#include "widgets/lookupcombo.h"
#include "widgets/moneyedit.h"
#include "widgets/scriptedprompt.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QtTest>

using namespace lumbara;
using lumbara::test::button;
using lumbara::test::choose;
using lumbara::test::deskLines;
using lumbara::test::receiptTexts;
using lumbara::test::rows;
using lumbara::test::scanAtDesk;
using lumbara::test::ShellFixture;
using lumbara::test::TestDatabase;

namespace {

// Demo school 1: type 2 "Uang Gedung" (installments), 3 "Buku dan Seragam" (per item: 1
// Seragam, 2 Buku Paket), 4 "Infaq Pembangunan" (voluntary: 3 Infaq Masjid).
const QString kGedung = QStringLiteral("Uang Gedung");
// The three names are spliced into the expected lines, so they must match the demo database's type
// names letter for letter. A renamed type there breaks the string comparisons below, not the
// lookups, which go by number.
const QString kBuku = QStringLiteral("Buku dan Seragam");
const QString kInfaq = QStringLiteral("Infaq Pembangunan");

} // namespace

// Each test prepares its own student, scans the barcode at the cashier's desk, opens a payment
// window from the desk and pays there. It then checks the outcome in several places: the window's
// proposed amount and paid list, the rows in the database, the desk's list and the receipt. The
// race test skips the windows and calls the server's functions directly.
class TestPartPayments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls init and cleanup around every data row, not just around every test function,
    // so each row starts with a new session and its own student.
    void init();
    void cleanup();

    // Qt Test pairs a slot with its table by the _data suffix, so both names must change together.
    void installmentsAreCashOrNumbered_data();
    void installmentsAreCashOrNumbered();
    void perItemPaymentsAreCashOrNumbered_data();
    void perItemPaymentsAreCashOrNumbered();
    void voluntaryPaymentsAreNumbered();
    void nothingToPayIsRefused_data();
    void nothingToPayIsRefused();
    void twoDesksPayOneInstallmentAtOnce();

private:
    // A student of the day school with nothing paid on the three kinds: building fee 1,200,
    // Seragam 300, Buku Paket 250, Infaq Masjid without amount.
    qint64 freshStudent(QString *barcode);

    // Shared by the whole suite: the database is set up once, while the session is started and
    // stopped for each row. What one row pays therefore stays in the tables for the next.
    ShellFixture m_client;
    // Offset of the next unused student. It is not reset between rows, because a student who has
    // already paid would start with other numbers and another remainder.
    int m_nextStudent = 0;
};

void TestPartPayments::initTestCase()
{
    m_client.setUpSuite(TestDatabase::Demo);
}

void TestPartPayments::cleanupTestCase()
{
    m_client.tearDownSuite();
}

void TestPartPayments::init()
{
    m_client.startSession({1, 2, 1}, QStringLiteral("kasir"), QStringLiteral("KASIR-TES"));
}

void TestPartPayments::cleanup()
{
    m_client.stopClient();
}

// Returns the student's period key (tperiode.kode) and fills in the barcode. When the demo has no
// further match it returns 0 and leaves the barcode alone, so callers check for 0 before they
// scan.
qint64 TestPartPayments::freshStudent(QString *barcode)
{
    // One in three of the demo's students has no installment yet; each test takes its own.
    QSqlQuery q;
    // The fixed order by p.kode makes the offset dependable: the first call takes offset 0, the
    // second offset 1, and so on. The statements below don't touch tperiode or tsiswa, so the set
    // being counted through stays the same.
    runStatement(q,
                 "select p.kode, s.barcode from tperiode p join tsiswa s on s.kode=p.kodesiswa "
                 "where p.kodethnpelajaran=2 and p.kodesekolah=1 and p.kode>0 and p.kode % 3 = 0 "
                 "and s.barcode<>'' order by p.kode limit 1 offset :o",
                 {{"o", m_nextStudent++}});
    if (!q.next())
        return 0;
    const qint64 p = q.value(0).toLongLong();
    *barcode = q.value(1).toString();
    // The demo's own obligations of these three types go first. Left in place, they would add to
    // the rows inserted next and upset the checks for exactly one obligation and for the proposed
    // amounts.
    execSql("delete from tspembayaranpersiswa where kodeperiode=:p and kodejenispembayaran in "
            "(2, 3, 4)",
            {{"p", p}}, m_client.db().fixture());
    // The building fee hangs on item 0 because its type is owed as a whole, while the other types
    // name an item. Month 0 is used throughout. The amount 0 for the voluntary item still gives
    // the window one obligation to show.
    execSql("insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, "
            "kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar) values "
            "(1, 2, :p, 0, 2, 0, 1200), (1, 2, :p, 0, 3, 1, 300), (1, 2, :p, 0, 3, 2, 250), "
            "(1, 2, :p, 0, 4, 3, 0)",
            {{"p", p}}, m_client.db().fixture());
    return p;
}

void TestPartPayments::installmentsAreCashOrNumbered_data()
{
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("proposed");
    QTest::addColumn<QList<double>>("payments");
    // Runs parallel to payments: entry i is what the window proposes after payment i. Both lists
    // need the same length, since the test indexes one by the other's position.
    QTest::addColumn<QList<double>>("proposedAfter");
    // Each line is the stored description, a bar and the amount, in the form the test's SQL builds
    // it.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("refusal"); // the server's message, at the head of the error box

    QTest::newRow("1,200 whole is cash number 1")
        << 0.0 << 1200.0 << QList<double> {1200} << QList<double> {0}
        << QStringList {kGedung + " Lunas (Pembayaran Ke-1)|1200"} << QString();
    // 1,200 - 500 leaves 700. The second payment clears the bill, yet it is called installment 2
    // and not cash, because cash means the whole bill in a single payment.
    QTest::newRow("500 then the exact rest 700 are installments 1 and 2")
        << 0.0 << 1200.0 << QList<double> {500, 700} << QList<double> {700, 0}
        << QStringList {kGedung + " Angsuran Ke-1|500", kGedung + " Angsuran Ke-2|700"}
        << QString();
    // 1,200 - 200 leaves 1,000 to pay. One payment of that sum counts as whole, so the discount
    // lowers the bill and is not itself counted as a payment.
    QTest::newRow("a discount of 200, then 1,000 in one go is cash")
        << 200.0 << 1000.0 << QList<double> {1000} << QList<double> {0}
        << QStringList {kGedung + " Lunas (Pembayaran Ke-1)|1000"} << QString();
    // 1,500 is above the 1,200 owed, so no line is stored and the proposal returns to 1,200. Only
    // the start of the message is given, as the test compares just the beginning of the error
    // text.
    QTest::newRow("more than owed is refused, the bill proposed again")
        << 0.0 << 1200.0 << QList<double> {1500} << QList<double> {1200} << QStringList()
        << QString("Pembayaran Uang Gedung sebesar Rp1.500 melebihi sisa tagihan Rp1.200");
}

void TestPartPayments::installmentsAreCashOrNumbered()
{
    QFETCH(double, discount);
    QFETCH(double, proposed);
    QFETCH(QList<double>, payments);
    QFETCH(QList<double>, proposedAfter);
    QFETCH(QStringList, lines);
    QFETCH(QString, refusal);

    QString barcode;
    const qint64 p = freshStudent(&barcode);
    QVERIFY(p != 0);
    Tftransaksipembayaran *desk = scanAtDesk(m_client, barcode);
    QVERIFY(desk);
    // The window is fetched through lastOpened, so this has to follow the click directly, before
    // anything else is opened.
    button(desk, "btnTransaksiAngsuran")->click();
    auto *w = qobject_cast<Tftransaksiangsuran *>(m_client.lastOpened());
    QVERIFY(w);
    // Only installment types (and the empty type 0) are offered.
    QCOMPARE(w->typeBox()->count(), 2);
    // Choosing the type loads the obligation and proposes its amount. The full 1,200 is checked
    // before any discount is entered, so the later check shows what the discount alone changed.
    choose(w->typeBox(), "kode", 2);
    QCOMPARE(w->obligations()->recordCount(), 1);
    QCOMPARE(w->amountBox()->value().toDouble(), 1200.0);
    if (discount > 0) {
        button(w, "btnPotongan")->click();
        auto *dialog = qobject_cast<Tfpotongan *>(m_client.lastOpened());
        QVERIFY(dialog);
        DataGrid *grid = dialog->grid();
        // The column is looked up by field name, so the test doesn't depend on the order of the
        // grid's columns.
        const int col = grid->datasetModel()->columnOf("potongan");
        QVERIFY(grid->model()->setData(grid->model()->index(0, col), discount, Qt::EditRole));
        // The dialog is closed before the amount is read again: the payment window must by then
        // propose the reduced sum, 1,000 in the row with a discount of 200.
        dialog->close();
    }
    QCOMPARE(w->amountBox()->value().toDouble(), proposed);

    for (int i = 0; i < payments.size(); ++i) {
        w->amountBox()->setValue(Rupiah::of(payments[i]));
        button(w, "btnBayar")->click();
        QCOMPARE(w->amountBox()->value().toDouble(), proposedAfter[i]);
        // The paid list grows by one with each accepted payment and stays empty when the row
        // expects a refusal.
        QCOMPARE(w->paid()->recordCount(), refusal.isEmpty() ? i + 1 : 0);
    }
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Warning), QStringList());
    const QStringList errors = m_client.prompt().texts(ScriptedPrompt::Error);
    QCOMPARE(errors.size(), refusal.isEmpty() ? 0 : 1);
    if (!refusal.isEmpty())
        QVERIFY2(errors.first().startsWith(refusal), qPrintable(errors.first()));
    m_client.prompt().takeErrors(); // the refusal checked above
    // Sorting by d.kode returns the lines in the order they were stored, which lets the whole list
    // be compared with the expected one, numbering included.
    QCOMPARE(rows("select d.ket1 || '|' || d.total from tdtransaksi d join tmtransaksi m on "
                  "m.kode=d.kodemtransaksi where m.kodeperiode=:p and d.kodejenispembayaran=2 "
                  "order by d.kode",
                  {{"p", p}}),
             lines);
    // Every line at once on the desk's list and on its receipt, under one receipt number.
    QCOMPARE(deskLines(desk), lines);
    if (lines.isEmpty()) {
        // Nothing was paid: no header was kept, and there is no receipt to print.
        QCOMPARE(rows("select count(*) from tmtransaksi where kodeperiode=:p and "
                      "tgl=current_date",
                      {{"p", p}}),
                 QStringList {"0"});
        QCOMPARE(receiptTexts(m_client, desk), QStringList());
        return;
    }
    const QStringList texts = receiptTexts(m_client, desk);
    // Only the part before the bar is looked for, as the receipt is searched by description: "Uang
    // Gedung Angsuran Ke-1|500" becomes "Uang Gedung Angsuran Ke-1".
    for (const QString &line : lines)
        QVERIFY2(texts.contains(line.section('|', 0, 0)), qPrintable(texts.join(" / ")));
    QVERIFY(texts.contains("No. : " + desk->receiptBox()->text()));
}

void TestPartPayments::perItemPaymentsAreCashOrNumbered_data()
{
    QTest::addColumn<qint64>("item");
    QTest::addColumn<double>("proposed");
    QTest::addColumn<QList<double>>("payments");
    // Holds only the lines of the item under test. For item 2 the test itself puts the earlier
    // Seragam line in front.
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("Seragam 300 whole is cash number 1")
        << qint64(1) << 300.0 << QList<double> {300}
        << QStringList {kBuku + " - Seragam (Lunas, Pembayaran Ke-1)|300"};
    // 300 - 100 - 200 ends at 0, but the last payment is still part payment 2. As with
    // installments, only a single payment of the whole amount is described as "Lunas".
    QTest::newRow("Seragam as 100 and 200 is two part payments")
        << qint64(1) << 300.0 << QList<double> {100, 200}
        << QStringList {kBuku + " - Seragam (Sebagian Ke-1)|100",
                        kBuku + " - Seragam (Sebagian Ke-2)|200"};
    // Seragam already has its number 1 by then, and Buku Paket starts at 1 all the same: numbers
    // run per item, not per type.
    QTest::newRow("Buku Paket 250 after 100 on Seragam counts its own numbers")
        << qint64(2) << 250.0 << QList<double> {250}
        << QStringList {kBuku + " - Buku Paket (Lunas, Pembayaran Ke-1)|250"};
}

void TestPartPayments::perItemPaymentsAreCashOrNumbered()
{
    QFETCH(qint64, item);
    QFETCH(double, proposed);
    QFETCH(QList<double>, payments);
    QFETCH(QStringList, lines);

    QString barcode;
    const qint64 p = freshStudent(&barcode);
    QVERIFY(p != 0);
    Tftransaksipembayaran *desk = scanAtDesk(m_client, barcode);
    QVERIFY(desk);
    QStringList expected = lines;
    // The extra payment goes through a window of its own, which is closed before the window under
    // test opens. The latter thus has to take its state from the database rather than from earlier
    // clicks.
    if (item == 2) {
        // A part payment of another item of the type comes first.
        button(desk, "btnTransaksiPerItem")->click();
        auto *first = qobject_cast<Tftransaksiperitem *>(m_client.lastOpened());
        choose(first->typeBox(), "kode", 3);
        choose(first->itemBox(), "kodeuraianpembayaran", 1);
        first->amountBox()->setValue(100);
        button(first, "btnBayar")->click();
        first->close();
        expected.prepend(kBuku + " - Seragam (Sebagian Ke-1)|100");
    }
    button(desk, "btnTransaksiPerItem")->click();
    auto *w = qobject_cast<Tftransaksiperitem *>(m_client.lastOpened());
    QVERIFY(w);
    QVERIFY(button(w, "btnPotongan"));
    choose(w->typeBox(), "kode", 3);
    // Item 0 first: no obligation on it, nothing proposed, nothing paid.
    QCOMPARE(w->itemBox()->currentKey().toLongLong(), 0);
    QCOMPARE(w->itemBox()->currentText(), w->items()->valueAt(0, "uraianpembayaran").toString());
    QCOMPARE(w->obligations()->recordCount(), 0);
    QCOMPARE(w->amountBox()->value().toDouble(), 0.0);
    QCOMPARE(w->paid()->recordCount(), 0);
    // The empty item 0 plus the type's two real items.
    QCOMPARE(w->items()->recordCount(), 3);

    choose(w->itemBox(), "kodeuraianpembayaran", item);
    QCOMPARE(w->obligations()->recordCount(), 1);
    QCOMPARE(w->amountBox()->value().toDouble(), proposed);
    // Follows the remainder by hand: 300, then 200 after paying 100, then 0 after paying 200.
    // Whole amounts keep the subtraction exact, which matters at the end, since QCOMPARE's
    // tolerance for doubles is relative and forgives nothing next to 0.
    double left = proposed;
    for (double pay : payments) {
        w->amountBox()->setValue(Rupiah::of(pay));
        button(w, "btnBayar")->click();
        left -= pay;
        QCOMPARE(w->amountBox()->value().toDouble(), left);
    }
    // The paid list covers the chosen item only. For Buku Paket it holds one payment, although the
    // student has paid two lines of this type.
    QCOMPARE(w->paid()->recordCount(), int(payments.size()));
    QCOMPARE(rows("select d.ket1 || '|' || d.total from tdtransaksi d join tmtransaksi m on "
                  "m.kode=d.kodemtransaksi where m.kodeperiode=:p and d.kodejenispembayaran=3 "
                  "order by d.kode",
                  {{"p", p}}),
             expected);
    QCOMPARE(deskLines(desk).size(), expected.size());
    const QStringList texts = receiptTexts(m_client, desk);
    for (const QString &line : expected)
        QVERIFY2(texts.contains(line.section('|', 0, 0)), qPrintable(texts.join(" / ")));
}

void TestPartPayments::voluntaryPaymentsAreNumbered()
{
    QString barcode;
    const qint64 p = freshStudent(&barcode);
    QVERIFY(p != 0);
    Tftransaksipembayaran *desk = scanAtDesk(m_client, barcode);
    QVERIFY(desk);
    // An installment first: the voluntary lines join the same receipt.
    button(desk, "btnTransaksiAngsuran")->click();
    auto *gedung = qobject_cast<Tftransaksiangsuran *>(m_client.lastOpened());
    choose(gedung->typeBox(), "kode", 2);
    gedung->amountBox()->setValue(500);
    button(gedung, "btnBayar")->click();
    gedung->close();

    button(desk, "btnTransaksiSukarela")->click();
    auto *w = qobject_cast<Tftransaksisukarela *>(m_client.lastOpened());
    QVERIFY(w);
    // Voluntary payments have no discount, so this window must lack the button that the per-item
    // window has.
    QVERIFY(!button(w, "btnPotongan"));
    choose(w->typeBox(), "kode", 4);
    QCOMPARE(w->itemBox()->currentKey().toLongLong(), 0);
    choose(w->itemBox(), "kodeuraianpembayaran", 3);
    QCOMPARE(w->obligations()->recordCount(), 1);
    // The paid list waits for a payment.
    QVERIFY(!w->paid()->isOpen());
    w->amountBox()->setValue(50);
    button(w, "btnBayar")->click();
    // The amount stays as typed: the same again is one press.
    QCOMPARE(w->amountBox()->value().toDouble(), 50.0);
    button(w, "btnBayar")->click();
    QCOMPARE(w->paid()->recordCount(), 2);

    // The voluntary lines count from 1 on their own, untouched by the installment before them, and
    // carry a bare number without "Lunas" or "Sebagian", as there is no amount owed to complete.
    const QStringList lines {kGedung + " Angsuran Ke-1|500", kInfaq + " - Infaq Masjid (Ke-1)|50",
                             kInfaq + " - Infaq Masjid (Ke-2)|50"};
    QCOMPARE(deskLines(desk), lines);
    // The three lines come from two different windows, yet must share one transaction header.
    QCOMPARE(rows("select count(distinct kodemtransaksi) from qrviewpembayaran where "
                  "kodeperiode=:p and tgl=current_date",
                  {{"p", p}}),
             QStringList {"1"});
    const QStringList texts = receiptTexts(m_client, desk);
    for (const QString &line : lines)
        QVERIFY2(texts.contains(line.section('|', 0, 0)), qPrintable(texts.join(" / ")));
}

void TestPartPayments::nothingToPayIsRefused_data()
{
    QTest::addColumn<QString>("deskButton");
    QTest::addColumn<qint64>("type");
    // -1 means that the window has no item to choose, as with installments; the test then leaves
    // the item box alone.
    QTest::addColumn<qint64>("item");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QStringList>("warnings");

    const QStringList refused {"Besar Pembayaran Harus Lebih Dari 0"};
    QTest::newRow("installment 0")
        << "btnTransaksiAngsuran" << qint64(2) << qint64(-1) << 0.0 << refused;
    QTest::newRow("installment -5")
        << "btnTransaksiAngsuran" << qint64(2) << qint64(-1) << -5.0 << refused;
    // The amount of 100 is valid, so the missing type alone must stop the payment. That happens
    // without a warning, hence the empty list.
    QTest::newRow("installment without a type")
        << "btnTransaksiAngsuran" << qint64(0) << qint64(-1) << 100.0 << QStringList();
    QTest::newRow("per item 0") << "btnTransaksiPerItem" << qint64(3) << qint64(1) << 0.0
                                << refused;
    QTest::newRow("per item -5") << "btnTransaksiPerItem" << qint64(3) << qint64(1) << -5.0
                                 << refused;
    QTest::newRow("voluntary 0 (nothing owed, nothing proposed)")
        << "btnTransaksiSukarela" << qint64(4) << qint64(3) << 0.0 << refused;
    QTest::newRow("voluntary -5") << "btnTransaksiSukarela" << qint64(4) << qint64(3) << -5.0
                                  << refused;
}

void TestPartPayments::nothingToPayIsRefused()
{
    QFETCH(QString, deskButton);
    QFETCH(qint64, type);
    QFETCH(qint64, item);
    QFETCH(double, amount);
    QFETCH(QStringList, warnings);

    QString barcode;
    const qint64 p = freshStudent(&barcode);
    QVERIFY(p != 0);
    Tftransaksipembayaran *desk = scanAtDesk(m_client, barcode);
    QVERIFY(desk);
    button(desk, qPrintable(deskButton))->click();
    QDialog *w = m_client.lastOpened();
    // If the click opened nothing, the last opened window could still be the desk, and the lookups
    // below would run on the wrong one.
    QVERIFY(w && w != desk);
    auto *typeBox = w->findChild<LookupCombo *>("cbJenisPembayaran");
    // The school's only installment type is chosen as the window opens.
    if (deskButton == "btnTransaksiAngsuran")
        QCOMPARE(typeBox->currentKey().toLongLong(), qint64(2));
    // Type 0 is the list's empty row: no type.
    choose(typeBox, "kode", type);
    // The three windows are handled through QDialog and the object names of their boxes, which
    // lets one test body serve all of them. Renaming a box in a window breaks these lookups at run
    // time, not at compile time.
    if (item >= 0)
        choose(w->findChild<LookupCombo *>("cbUraianPembayaran"), "kodeuraianpembayaran", item);
    auto *amountBox = w->findChild<MoneyEdit *>("edBesar");
    // Lets the box hold -5, so that the amount reaches the check behind the pay button instead of
    // being stopped while it is entered.
    amountBox->setAllowNegative(true);
    amountBox->setValue(Rupiah::of(amount));
    button(w, "btnBayar")->click();
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Warning), warnings);
    // A refused payment must not leave an empty header behind either. The date filter keeps
    // headers from the student's earlier days out of the count.
    QCOMPARE(rows("select count(*) from tmtransaksi where kodeperiode=:p and tgl=current_date",
                  {{"p", p}}),
             QStringList {"0"});
    QCOMPARE(desk->lines()->recordCount(), 0);
}

void TestPartPayments::twoDesksPayOneInstallmentAtOnce()
{
    QString barcode;
    const qint64 p = freshStudent(&barcode);
    QVERIFY(p != 0);
    // Two desks, each with its own connection, read the next installment number before either
    // posts (both read 1), then post at the same moment under headers of their own.
    const QString number
        = QStringLiteral(
              "select count(kodejenispembayaran)+1 from qrviewangsuran where kodesekolah=1 and "
              "kodethnpelajaran=2 and kodeperiode=%1 and kodejenispembayaran=2")
              .arg(p);
    // Creates or finds the header and posts the installment in one statement. The argument ke (1
    // for desk A, 2 for desk B) gives each desk its own header, and read is the installment number
    // that the desk believes is next. Returns an empty string on success, otherwise the database's
    // error text.
    const auto post = [p](QSqlDatabase &db, int ke, qint64 read) {
        QSqlQuery q(db);
        const bool ok
            = q.exec(QStringLiteral("select func_input_pembayaran_angsuran(1, 2, %1, h.kode, 4102, "
                                    "2, 0, 400, %3) from func_ensure_payment_header(1, 2, %1, "
                                    "current_date, %2, 1) h")
                         .arg(p)
                         .arg(ke)
                         .arg(read));
        return ok ? QString() : q.lastError().text();
    };
    // Gives 0 if the query fails. A real answer is at least 1, so a failed read shows up in the
    // comparisons after the race.
    const auto read = [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        return q.exec(number) && q.next() ? q.value(0).toLongLong() : 0;
    };
    // Kept outside the callbacks because desk B reads in one callback and posts in another, and
    // because the checks come after both desks have finished.
    qint64 readByA = 0;
    qint64 readByB = 0;
    // The first callback is desk A, which reads and posts; the second is desk B's posting; the
    // third is desk B's read, which has to come before its posting or B would send 0.
    const test::DeskRaceOutcome outcome
        = test::raceTwoDesks(m_client,
                             {[&](QSqlDatabase &db) {
                                  readByA = read(db);
                                  return post(db, 1, readByA);
                              },
                              [&](QSqlDatabase &db) { return post(db, 2, readByB); },
                              [&](QSqlDatabase &db) { readByB = read(db); }});
    QCOMPARE(outcome.errorA, QString());
    // Desk B read the number while desk A's posting was not yet committed, and waited on it.
    QCOMPARE(readByB, readByA);
    // The student has no installment yet, so the count is 0 and the next number 1. Together with
    // the check above, this proves that both desks really posted with the same number.
    QCOMPARE(readByA, 1);
    QVERIFY(outcome.bWaited);
    const QString &errorB = outcome.errorB;
    // Desk B's outdated number must not fail its posting: once the wait is over, the payment goes
    // through.
    QCOMPARE(errorB, QString());
    // Both desks sent number 1, but the second payment must be stored as 2, in the number column
    // as well as in the description. Sorting by the header's ke puts desk A's line first.
    QCOMPARE(
        rows("select d.angsuranke || '|' || d.ket1 || '|' || m.ke from tdtransaksi d join "
             "tmtransaksi m on m.kode=d.kodemtransaksi where m.kodeperiode=:p and "
             "d.kodejenispembayaran=2 order by "
             "m.ke",
             {{"p", p}}),
        QStringList({"1|" + kGedung + " Angsuran Ke-1|1", "2|" + kGedung + " Angsuran Ke-2|2"}));
}

// Returns the result of qExec, which is 0 only if every test passed, so the caller can pass it on
// as an exit code.
int runPartPaymentSuites(int argc, char **argv)
{
    TestPartPayments parts;
    return QTest::qExec(&parts, argc, argv);
}

#include "tst_partpayments.moc"
