// Money at the cashier's desk as the server guards it, driven offscreen against a copy of the demo
// database: one login at two desks keeps two receipts, a second Enter pays nothing, a refusal of
// the server reaches the cashier and leaves nothing posted, a discount the server refuses is not
// shown as stored, and the payment notice keeps its fields.
#include "clientwindows.h"
#include "common/queries.h"
#include "common/shellfixture.h"
#include "common/smsgateway.h"
#include "common/testdb.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "deskkit.h"
#include "payments/fpotongan.h"
#include "payments/fspembayaranpersiswa.h"
#include "payments/ftransaksiangsuran.h"
#include "payments/ftransaksibulanan.h"
#include "payments/ftransaksipembayaran.h"
#include "payments/ftransaksiperitem.h"
#include "payments/ftransaksisukarela.h"
#include "payments/paymentdesk.h"
#include "people/fdtsiswa.h"
#include "printing/reportpreview.h"
#include "shell/fmain.h"
#include "widgets/datagrid.h"
#include "widgets/lookupcombo.h"
#include "widgets/moneyedit.h"
#include "widgets/scriptedprompt.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

using namespace lumbara;
using lumbara::test::button;
using lumbara::test::choose;
using lumbara::test::count;
using lumbara::test::deskLines;
using lumbara::test::money;
using lumbara::test::receiptTexts;
using lumbara::test::rows;
using lumbara::test::scanAtDesk;
using lumbara::test::ShellFixture;
using lumbara::test::TestDatabase;

namespace {

// Types into a money box as the cashier does: what is shown is replaced.
void typeAmount(MoneyEdit *box, const QString &digits)
{
    box->selectAll();
    QTest::keyClicks(box, digits);
}

struct Student
{
    qint64 periode = 0;
    QString barcode;
};

// Demo school 1, year 2: SPP (type 1, 350.000 or 400.000 a month), Uang Gedung (type 2,
// installments, 2.500.000), Buku dan Seragam (type 3, per item: 1 Seragam, 2 Buku Paket).
const qint64 kSpp = 1;
const qint64 kGedung = 2;
const qint64 kBuku = 3;
const qint64 kSeragam = 1;

// The lines posted today for the student on a type, "total" each, in the order posted.
QStringList postedToday(qint64 periode, qint64 jenis)
{
    return rows("select d.total::bigint from tdtransaksi d join tmtransaksi m on "
                "m.kode=d.kodemtransaksi "
                "where m.kodeperiode=:p and m.tgl=current_date and d.kodejenispembayaran=:j "
                "order by d.kode",
                {{"p", periode}, {"j", jenis}});
}

} // namespace

class TestDeskMoney : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void oneLoginAtTwoDesksKeepsTwoReceipts();
    void secondEnterPaysNothing_data();
    void secondEnterPaysNothing();
    void voluntaryAmountStaysForTheButtonNotForEnter();
    void refusalReachesTheCashier_data();
    void refusalReachesTheCashier();
    void perItemDashIsNoItemToPay();
    void refusedDiscountShowsTheStoredOne_data();
    void refusedDiscountShowsTheStoredOne();
    void noticeKeepsItsFields_data();
    void noticeKeepsItsFields();
    void printSmsWithoutStudentSendsNothing();

private:
    Student nextStudent();
    // Opens a payment window of the desk ("angsuran", "sisa", "peritem") and chooses what the
    // case pays: Uang Gedung, SPP of March, or Seragam.
    QDialog *openAndChoose(Tftransaksipembayaran *desk, const QString &window);

    ShellFixture m_client;
    int m_nextStudent = 0;
};

void TestDeskMoney::initTestCase()
{
    m_client.setUpSuite(TestDatabase::Demo);
    registerAllWindows();
}

void TestDeskMoney::cleanupTestCase()
{
    m_client.tearDownSuite();
}

void TestDeskMoney::init()
{
    m_client.startSession({1, 2, 1}, QStringLiteral("kasir"), QStringLiteral("KASIR-TES"));
}

void TestDeskMoney::cleanup()
{
    m_client.stopClient();
}

Student TestDeskMoney::nextStudent()
{
    // A student of his own for every test and row (the suite shares one database), served
    // nowhere today. The demo paid SPP up to November at most, Buku dan Seragam for nobody, and
    // Uang Gedung for some: those are left out.
    QSqlQuery q;
    runStatement(q,
                 "select p.kode, s.barcode from tperiode p join tsiswa s on s.kode=p.kodesiswa "
                 "where p.kodethnpelajaran=2 and p.kodesekolah=1 and p.kode>0 and s.barcode<>'' "
                 "and not exists (select 1 from tmtransaksi m where m.kodeperiode=p.kode and "
                 "m.tgl=current_date) "
                 "and not exists (select 1 from tdtransaksi d join tmtransaksi m on "
                 "m.kode=d.kodemtransaksi where m.kodeperiode=p.kode and "
                 "(d.kodejenispembayaran in (2, 3) or (d.kodejenispembayaran=1 and "
                 "d.kodebulan >= 9))) "
                 "order by p.kode limit 1 offset :o",
                 {{"o", m_nextStudent++}});
    if (!q.next())
        return {};
    return {q.value(0).toLongLong(), q.value(1).toString()};
}

QDialog *TestDeskMoney::openAndChoose(Tftransaksipembayaran *desk, const QString &window)
{
    if (window == "angsuran") {
        button(desk, "btnTransaksiAngsuran")->click();
        auto *w = qobject_cast<Tftransaksiangsuran *>(m_client.lastOpened());
        if (w)
            choose(w->typeBox(), "kode", kGedung);
        return w;
    }
    if (window == "sisa") {
        button(desk, "btnTransaksiSisaBulanan")->click();
        auto *w = qobject_cast<Tftransaksisisabulanan *>(m_client.lastOpened());
        if (w) {
            choose(w->typeBox(), "kode", kSpp);
            choose(w->monthBox(), "kode", 9);
        }
        return w;
    }
    button(desk, "btnTransaksiPerItem")->click();
    auto *w = qobject_cast<Tftransaksiperitem *>(m_client.lastOpened());
    if (w) {
        choose(w->typeBox(), "kode", kBuku);
        choose(w->itemBox(), "kodeuraianpembayaran", kSeragam);
    }
    return w;
}

void TestDeskMoney::oneLoginAtTwoDesksKeepsTwoReceipts()
{
    const Student s = nextStudent();
    QVERIFY(s.periode != 0);
    // One login (this client, one connection) at two desks; both have the student on screen
    // before either takes money, so both propose Ke 1.
    Tftransaksipembayaran *a = scanAtDesk(m_client, s.barcode);
    Tftransaksipembayaran *b = scanAtDesk(m_client, s.barcode);
    QVERIFY(a && b && a != b);
    QCOMPARE(a->keBox()->value(), 1);
    QCOMPARE(b->keBox()->value(), 1);

    const auto payMonth = [&](Tftransaksipembayaran *desk, qint64 month) {
        button(desk, "btnTransaksiSisaBulanan")->click();
        auto *w = qobject_cast<Tftransaksisisabulanan *>(m_client.lastOpened());
        QVERIFY(w);
        choose(w->typeBox(), "kode", kSpp);
        choose(w->monthBox(), "kode", month);
        QVERIFY(w->amountBox()->value() > 0);
        QTest::keyClick(w->amountBox(), Qt::Key_Return);
        w->close();
    };
    const auto owed = [&](qint64 month) {
        return scalar("select sum(total) from tspembayaranpersiswa where kodeperiode=:p and "
                      "kodejenispembayaran=1 and kodebulan=:m",
                      {{"p", s.periode}, {"m", month}})
            .toDouble();
    };
    payMonth(a, 9);
    payMonth(b, 10);
    payMonth(a, 11);
    QCOMPARE(m_client.prompt().count(), 0);

    const QStringList linesA {"SPP Bulan Maret 2027|" + QString::number(owed(9)),
                              "SPP Bulan Mei 2027|" + QString::number(owed(11))};
    const QStringList linesB {"SPP Bulan April 2027|" + QString::number(owed(10))};
    QCOMPARE(deskLines(a), linesA);
    QCOMPARE(deskLines(b), linesB);
    // Two headers, one per desk: Ke 1 and 2, each with its own receipt number.
    QCOMPARE(a->keBox()->value(), 1);
    QCOMPARE(b->keBox()->value(), 2);
    QVERIFY(a->receiptBox()->text() != b->receiptBox()->text());
    QCOMPARE(rows("select ke, count(d.kode) from tmtransaksi m left join tdtransaksi d on "
                  "d.kodemtransaksi=m.kode where m.kodeperiode=:p and m.tgl=current_date "
                  "group by ke order by ke",
                  {{"p", s.periode}}),
             QStringList({"1|2", "2|1"}));

    // Each desk's footer, receipt and notice: its own lines and its own total only.
    struct Desk
    {
        Tftransaksipembayaran *desk;
        QStringList lines;
        QStringList others;
        double total;
    };
    for (const Desk &d :
         {Desk {a, linesA, linesB, owed(9) + owed(11)}, Desk {b, linesB, linesA, owed(10)}}) {
        QCOMPARE(d.desk->findChild<GridFooter *>("footer")->text("total"), money(d.total));
        const QStringList texts = receiptTexts(m_client, d.desk);
        QVERIFY2(texts.contains("No. : " + d.desk->receiptBox()->text()),
                 qPrintable(texts.join(" / ")));
        for (const QString &line : d.lines)
            QVERIFY2(texts.contains(line.section('|', 0, 0)), qPrintable(texts.join(" / ")));
        for (const QString &line : d.others)
            QVERIFY2(!texts.contains(line.section('|', 0, 0)), qPrintable(texts.join(" / ")));
        QVERIFY2(texts.contains(money(d.total)), qPrintable(texts.join(" / ")));
        QVERIFY2(!texts.contains(money(owed(9) + owed(10) + owed(11))),
                 qPrintable(texts.join(" / ")));
        const QString notice = d.desk->notice();
        QVERIFY2(notice.contains("Total Pembayaran : " + QLocale().toString(qint64(d.total)) + "|"),
                 qPrintable(notice));
    }
}

void TestDeskMoney::secondEnterPaysNothing_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<qint64>("type");
    QTest::addColumn<QString>("typed"); // empty: the proposal is paid

    for (const auto &[window, type] : {std::pair {"angsuran", kGedung}, std::pair {"sisa", kSpp},
                                       std::pair {"peritem", kBuku}}) {
        QTest::addRow("%s: the proposal, Enter, Enter", window)
            << QString(window) << type << QString();
        QTest::addRow("%s: 100.000 typed, Enter, Enter", window)
            << QString(window) << type << QString("100000");
    }
}

void TestDeskMoney::secondEnterPaysNothing()
{
    QFETCH(QString, window);
    QFETCH(qint64, type);
    QFETCH(QString, typed);

    const Student s = nextStudent();
    QVERIFY(s.periode != 0);
    Tftransaksipembayaran *desk = scanAtDesk(m_client, s.barcode);
    QVERIFY(desk);
    QDialog *w = openAndChoose(desk, window);
    QVERIFY(w);
    auto *box = w->findChild<MoneyEdit *>("edBesar");
    const double bill = box->value().toDouble();
    QVERIFY(bill > 100000);

    if (!typed.isEmpty())
        typeAmount(box, typed);
    const double paid = typed.isEmpty() ? bill : typed.toDouble();
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(m_client.prompt().count(), 0);
    QCOMPARE(postedToday(s.periode, type), QStringList {QString::number(qint64(paid))});
    QCOMPARE(desk->lines()->recordCount(), 1);
    // What is left is shown, ready to be typed over.
    QCOMPARE(box->value().toDouble(), bill - paid);
    QCOMPARE(w->focusWidget(), box);
    QCOMPARE(box->selectedText(), box->text());

    // Typing an amount is what makes Enter pay again.
    if (bill - paid > 0) {
        QTest::keyClicks(box, "1000");
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(m_client.prompt().count(), 0);
        QCOMPARE(postedToday(s.periode, type),
                 QStringList({QString::number(qint64(paid)), "1000"}));
        QCOMPARE(box->value().toDouble(), bill - paid - 1000);
    }
}

void TestDeskMoney::voluntaryAmountStaysForTheButtonNotForEnter()
{
    const Student s = nextStudent();
    QVERIFY(s.periode != 0);
    Tftransaksipembayaran *desk = scanAtDesk(m_client, s.barcode);
    QVERIFY(desk);
    button(desk, "btnTransaksiSukarela")->click();
    auto *w = qobject_cast<Tftransaksisukarela *>(m_client.lastOpened());
    QVERIFY(w);
    choose(w->typeBox(), "kode", 4);
    choose(w->itemBox(), "kodeuraianpembayaran", 3);
    typeAmount(w->amountBox(), "50000");
    QTest::keyClick(w->amountBox(), Qt::Key_Return);
    QTest::keyClick(w->amountBox(), Qt::Key_Return);
    QCOMPARE(postedToday(s.periode, 4), QStringList {"50000"});
    QCOMPARE(w->amountBox()->value().toDouble(), 50000.0);
    // The same again is one deliberate press of the button.
    button(w, "btnBayar")->click();
    QCOMPARE(postedToday(s.periode, 4), QStringList({"50000", "50000"}));
    QCOMPARE(m_client.prompt().count(), 0);
}

void TestDeskMoney::refusalReachesTheCashier_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<qint64>("type");
    // Paid by another desk of another login after the window proposed, or -1: the student's
    // obligation of the type is gone before the window opens and the cashier types 500.000.
    QTest::addColumn<double>("otherPays");
    QTest::addColumn<QString>("message"); // the server's, %1 the bill, %2 what is left now

    QTest::newRow("installment, part paid at another desk")
        << "angsuran" << kGedung << 500000.0
        << "Pembayaran Uang Gedung sebesar %1 melebihi sisa tagihan %2";
    QTest::newRow("remainder window, the month paid at another desk")
        << "sisa" << kSpp << 0.0 << "Tagihan SPP bulan Maret sudah lunas";
    QTest::newRow("per item, part paid at another desk")
        << "peritem" << kBuku << 200000.0
        << "Pembayaran Buku dan Seragam - Seragam sebesar %1 melebihi sisa tagihan %2";
    QTest::newRow("installment type the student owes nothing for")
        << "angsuran" << kGedung << -1.0 << "Siswa ini tidak memiliki tagihan Uang Gedung";
}

void TestDeskMoney::refusalReachesTheCashier()
{
    QFETCH(QString, window);
    QFETCH(qint64, type);
    QFETCH(double, otherPays);
    QFETCH(QString, message);

    const Student s = nextStudent();
    QVERIFY(s.periode != 0);
    if (otherPays < 0)
        execSql("delete from tspembayaranpersiswa where kodeperiode=:p and "
                "kodejenispembayaran=:j",
                {{"p", s.periode}, {"j", type}}, m_client.db().fixture());
    Tftransaksipembayaran *desk = scanAtDesk(m_client, s.barcode);
    QVERIFY(desk);
    QDialog *w = openAndChoose(desk, window);
    QVERIFY(w);
    auto *box = w->findChild<MoneyEdit *>("edBesar");
    Dataset *paidList = w->findChild<DataGrid *>("gridBayar")->dataset();
    const int paidBefore = paidList->recordCount();
    const double bill = box->value().toDouble();
    if (otherPays < 0) {
        QCOMPARE(bill, 0.0);
        typeAmount(box, "500000");
    }
    const double proposed = box->value().toDouble();

    // Another desk (its own connection, another login) pays meanwhile: part of the bill, or
    // (0) all of it.
    double left = bill;
    if (otherPays >= 0) {
        const double other = otherPays > 0 ? otherPays : bill;
        QSqlDatabase db = QSqlDatabase::contains("lain") ? QSqlDatabase::database("lain")
                                                         : m_client.db().openConnection("lain");
        QSqlQuery q(db);
        const QString header = "from func_ensure_payment_header(1, 2, %1, current_date, 1, 2, "
                               "'meja-lain') h";
        const QString post = window == "angsuran"
            ? "select func_input_pembayaran_angsuran(1, 2, %1, h.kode, 4102, 2, 0, %2, 1) "
            : window == "sisa"
            ? "select func_input_pembayaran_bulanan(1, 2, %1, h.kode, 4101, 1, 9, %2::float8) "
            : "select func_input_pembayaran_peritem(1, 2, %1, h.kode, 4104, 3, 0, 1, %2, 1) ";
        QVERIFY2(q.exec((post + header).arg(s.periode).arg(qint64(other))),
                 qPrintable(q.lastError().text()));
        left = bill - other;
    }

    button(w, "btnBayar")->click();
    const QStringList errors = m_client.prompt().texts(ScriptedPrompt::Error);
    QCOMPARE(errors.size(), 1);
    const QString expected
        = message.contains("%1") ? message.arg(money(proposed), money(left)) : message;
    QVERIFY2(errors.first().startsWith(expected), qPrintable(errors.first()));
    QCOMPARE(m_client.prompt().count(), 1);
    m_client.prompt().takeErrors(); // the refusal checked above
    // Nothing of the window's: no line, no header; only the other desk's payment is there.
    QCOMPARE(count("select count(*) from tmtransaksi where kodeperiode=:p and tgl=current_date",
                   {{"p", s.periode}}),
             otherPays < 0 ? 0 : 1);
    QCOMPARE(postedToday(s.periode, type).size(), otherPays < 0 ? 0 : 1);
    QCOMPARE(desk->lines()->recordCount(), 0);
    // What is proposed now is what is left now, with the other desk's payment in the list;
    // Enter waits for the cashier.
    QCOMPARE(box->value().toDouble(), left);
    QCOMPARE(paidList->recordCount(), paidBefore + (otherPays < 0 ? 0 : 1));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(m_client.prompt().count(), 1);

    // What is left is still paid as the cashier confirms it.
    if (left > 0) {
        button(w, "btnBayar")->click();
        QCOMPARE(m_client.prompt().count(), 1);
        QCOMPARE(desk->lines()->recordCount(), 1);
        QCOMPARE(desk->lines()->value("total").toDouble(), left);
        QCOMPARE(box->value().toDouble(), 0.0);
    }
}

void TestDeskMoney::perItemDashIsNoItemToPay()
{
    const Student s = nextStudent();
    QVERIFY(s.periode != 0);
    Tftransaksipembayaran *desk = scanAtDesk(m_client, s.barcode);
    QVERIFY(desk);
    button(desk, "btnTransaksiPerItem")->click();
    auto *w = qobject_cast<Tftransaksiperitem *>(m_client.lastOpened());
    QVERIFY(w);
    choose(w->typeBox(), "kode", kBuku);
    QCOMPARE(w->itemBox()->currentKey().toLongLong(), 0);
    QCOMPARE(w->amountBox()->value().toDouble(), 0.0);

    // Typed with "-" shown, by Enter or by the button: refused, nothing posted.
    typeAmount(w->amountBox(), "300000");
    QTest::keyClick(w->amountBox(), Qt::Key_Return);
    button(w, "btnBayar")->click();
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Warning),
             QStringList({"Pilih Dahulu Uraian Pembayaran", "Pilih Dahulu Uraian Pembayaran"}));
    QCOMPARE(m_client.prompt().count(), 2);
    QCOMPARE(w->focusWidget(), w->itemBox());

    // The server refuses it too, whoever sends it, and keeps no header.
    PartPosting posting;
    posting.kind = PartKind::PerItem;
    posting.kodesekolah = 1;
    posting.kodejenispembayaran = kBuku;
    posting.koderoot = 4104;
    posting.kodeuraianpembayaran = 0;
    posting.amount = 300000;
    QString refused;
    try {
        postPartPayment(m_client.main().session(), *desk, posting);
    } catch (const DbError &e) {
        refused = e.text();
    }
    QVERIFY2(refused.startsWith("Siswa ini tidak memiliki tagihan Buku dan Seragam"),
             qPrintable(refused));
    QCOMPARE(count("select count(*) from tmtransaksi where kodeperiode=:p and tgl=current_date",
                   {{"p", s.periode}}),
             0);
    QCOMPARE(desk->lines()->recordCount(), 0);
}

void TestDeskMoney::refusedDiscountShowsTheStoredOne_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // the server's; empty: the discount is kept
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("elsewhere"); // set by another desk while the grid is open; 0: none

    // SPP of March, 350.000 with 25.000 off already.
    for (const char *grid : {"fpotongan", "fspembayaranpersiswa", "ftransaksisisabulanan"}) {
        const QString tooMuch = "Potongan Rp500.000 melebihi besar tagihan Rp350.000";
        QTest::addRow("%s: 500.000 on a fee of 350.000", grid)
            << QString(grid) << "500.000" << tooMuch << 25000.0 << 0.0;
        QTest::addRow("%s: -50.000", grid) << QString(grid) << "-50.000"
                                           << "Potongan tidak boleh negatif" << 25000.0 << 0.0;
        QTest::addRow("%s: 100,5", grid)
            << QString(grid) << "100,5"
            << "Potongan harus rupiah utuh, tanpa pecahan" << 25000.0 << 0.0;
        QTest::addRow("%s: 50.000 is kept", grid)
            << QString(grid) << "50.000" << QString() << 50000.0 << 0.0;
        QTest::addRow("%s: 500.000 after another desk made it 30.000", grid)
            << QString(grid) << "500.000" << tooMuch << 30000.0 << 30000.0;
    }
}

void TestDeskMoney::refusedDiscountShowsTheStoredOne()
{
    QFETCH(QString, grid);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(double, stored);
    QFETCH(double, elsewhere);

    const Student s = nextStudent();
    QVERIFY(s.periode != 0);
    execSql("delete from tspembayaranpersiswa where kodeperiode=:p and kodejenispembayaran=1 and "
            "kodebulan=9",
            {{"p", s.periode}}, m_client.db().fixture());
    const qint64 kode = scalar("insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, "
                               "kodeperiode, kodebulan, kodejenispembayaran, kodeuraianpembayaran, "
                               "besar, potongan) values (1, 2, :p, 9, 1, 0, 350000, 25000) "
                               "returning kode",
                               {{"p", s.periode}}, m_client.db().fixture())
                            .toLongLong();

    DataGrid *view = nullptr;
    GridFooter *footer = nullptr;
    if (grid == "fspembayaranpersiswa") {
        auto *w = qobject_cast<Tfspembayaranpersiswa *>(m_client.runCommand("AdvToolBar41"));
        QVERIFY(w);
        w->cardBox()->edit()->setText(s.barcode);
        QTest::keyClick(w->cardBox()->edit(), Qt::Key_Return);
        view = w->grid();
    } else {
        Tftransaksipembayaran *desk = scanAtDesk(m_client, s.barcode);
        QVERIFY(desk);
        if (grid == "fpotongan") {
            desk->monthlyButton()->click();
            auto *w = qobject_cast<Tftransaksibulanan *>(m_client.lastOpened());
            QVERIFY(w);
            choose(w->typeBox(), "kode", kSpp);
            button(w, "btnPotongan")->click();
            auto *dialog = qobject_cast<Tfpotongan *>(m_client.lastOpened());
            QVERIFY(dialog);
            view = dialog->grid();
            footer = dialog->footer();
        } else {
            QDialog *w = openAndChoose(desk, "sisa");
            QVERIFY(w);
            view = w->findChild<DataGrid *>("gridKewajiban");
            footer = view->parentWidget()->findChild<GridFooter *>();
        }
    }
    Dataset *list = view->dataset();
    QVERIFY(list->locate("kode", kode));
    const int row = list->currentRow();
    const double sumBefore = list->sum("total");
    if (footer)
        QCOMPARE(footer->text("total"), money(sumBefore));
    if (elsewhere > 0)
        execSql("update tspembayaranpersiswa set potongan=:d where kode=:k",
                {{"d", elsewhere}, {"k", kode}}, m_client.db().fixture());

    // Through the grid's own editor, as the cashier types it.
    const int col = view->datasetModel()->columnOf("potongan");
    const QModelIndex cell = view->model()->index(row, col);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto *editor = qobject_cast<QAbstractSpinBox *>(view->viewport()->focusWidget());
    if (!editor)
        editor = view->viewport()->findChild<QAbstractSpinBox *>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits what the editor holds once the key has been handled (a queued call).
    QCoreApplication::processEvents();

    if (message.isEmpty()) {
        QCOMPARE(m_client.prompt().count(), 0);
    } else {
        const QStringList errors = m_client.prompt().texts(ScriptedPrompt::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(message), qPrintable(errors.first()));
        QCOMPARE(m_client.prompt().count(), 1);
        m_client.prompt().takeErrors(); // the refusal checked above
    }
    const double total = 350000 - stored;
    QCOMPARE(rows("select potongan::bigint, total::bigint from tspembayaranpersiswa where kode=:k",
                  {{"k", kode}}),
             QStringList {QString("%1|%2").arg(stored).arg(total)});
    // The grid stays on the row, which shows what is stored, not what was typed.
    QCOMPARE(list->state(), Dataset::Browse);
    const int shownRow = view->currentIndex().row();
    QCOMPARE(list->valueAt(shownRow, "kode").toLongLong(), kode);
    QCOMPARE(view->model()->index(shownRow, col).data().toString(), money(stored));
    QCOMPARE(
        view->model()->index(shownRow, view->datasetModel()->columnOf("total")).data().toString(),
        money(total));
    QCOMPARE(list->sum("total"), sumBefore + 25000 - stored);
    // The footer with it: unchanged by a refusal, as stored.
    if (footer)
        QCOMPARE(footer->text("total"), money(sumBefore + 25000 - stored));
}

void TestDeskMoney::noticeKeepsItsFields_data()
{
    QTest::addColumn<QString>("noinduk");
    QTest::addColumn<QString>("nama");
    QTest::addColumn<QString>("nohpwali");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("expected");

    const QString lines = "|Telah Melakukan Pembayaran:\r\nSPP Bulan Juli 2026\r\n"
                          "Total Pembayaran : 1.252.500|\r\n";
    QTest::newRow("plain") << "1001"
                           << "Ani"
                           << "0812" << QStringList {"SPP Bulan Juli 2026"}
                           << "|1001| |Ani| |0812|\r\n" + lines;
    QTest::newRow("a name and a phone number holding |")
        << "1001"
        << "A|B"
        << "0812|0899" << QStringList {"SPP Bulan Juli 2026"}
        << "|1001| |A/B| |0812/0899|\r\n" + lines;
    QTest::newRow("a registration number holding |")
        << "10|01"
        << "Ani"
        << "0812" << QStringList {"SPP Bulan Juli 2026"} << "|10/01| |Ani| |0812|\r\n" + lines;
    QTest::newRow("a line holding | and a line end")
        << "1001"
        << "Ani"
        << "0812" << QStringList {"SPP | Bulan\r\nJuli 2026"}
        << "|1001| |Ani| |0812|\r\n|Telah Melakukan Pembayaran:\r\nSPP / Bulan Juli 2026\r\n"
           "Total Pembayaran : 1.252.500|\r\n";
    QTest::newRow("a name holding a line end")
        << "1001"
        << "Ani\nB"
        << "0812" << QStringList {"SPP Bulan Juli 2026"} << "|1001| |Ani B| |0812|\r\n" + lines;
}

void TestDeskMoney::noticeKeepsItsFields()
{
    QFETCH(QString, noinduk);
    QFETCH(QString, nama);
    QFETCH(QString, nohpwali);
    QFETCH(QStringList, lines);
    QFETCH(QString, expected);

    const QString notice = paymentNotice(noinduk, nama, nohpwali, lines, 1252500);
    QCOMPARE(notice, expected);
    // The gateway's fields: the phone number is the sixth, and there are as many as ever.
    const QStringList fields = notice.split('|');
    QCOMPARE(fields.size(), 9);
    QCOMPARE(fields.at(5), QString(nohpwali).replace('|', '/'));
}

void TestDeskMoney::printSmsWithoutStudentSendsNothing()
{
    test::SmsGateway gateway(m_client);
    QVERIFY(gateway.listening());
    QVERIFY(gateway.connectClient());
    const QStringList &received = gateway.received;

    // A desk just opened, and one whose card found nobody.
    auto *desk = qobject_cast<Tftransaksipembayaran *>(m_client.runCommand("AdvToolBar12"));
    QVERIFY(desk);
    Tftransaksipembayaran *unknown = scanAtDesk(m_client, "TIDAK-ADA");
    QVERIFY(unknown && unknown->student().isEmpty());
    const int opened = int(m_client.opened().size());
    for (Tftransaksipembayaran *w : {desk, unknown}) {
        button(w, "btnPrintSms")->click();
        QCOMPARE(w->focusWidget(), w->cardBox()->edit());
    }
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Warning),
             QStringList({"Pilih Dahulu Siswa", "Pilih Dahulu Siswa"}));
    QCOMPARE(m_client.prompt().count(), 2);
    QCOMPARE(int(m_client.opened().size()), opened);

    // The link works: the first notice the gateway receives is that of a student shown, so
    // none went before it.
    const Student s = nextStudent();
    QVERIFY(s.periode != 0);
    desk->cardBox()->edit()->clear();
    QTest::keyClicks(desk->cardBox()->edit(), s.barcode);
    QTest::keyClick(desk->cardBox()->edit(), Qt::Key_Return);
    button(desk, "btnPrintSms")->click();
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.first(), desk->notice());
    QVERIFY(received.first().startsWith("|" + desk->student().value("noinduk").toString() + "|"));
}

int runDeskMoneySuites(int argc, char **argv)
{
    TestDeskMoney desk;
    return QTest::qExec(&desk, argc, argv);
}

#include "tst_deskmoney.moc"
