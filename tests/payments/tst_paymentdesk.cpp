// The cashier's desk and the monthly payment windows, driven offscreen against a copy of the
// demo database: numbers of the day, receipts, the month checklist, part payments, cancelling
// one line, and the payment notice received by a WebSocket server.
#include "clientwindows.h"
#include "common/queries.h"
#include "common/readback.h"
#include "common/shellfixture.h"
#include "common/smsgateway.h"
#include "common/testdb.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "deskkit.h"
#include "payments/ftransaksiangsuran.h"
#include "payments/ftransaksibulanan.h"
#include "payments/ftransaksipembayaran.h"
#include "payments/ftransaksiperitem.h"
#include "payments/paymentdesk.h"
#include "people/fdtsiswa.h"
#include "printing/reportformat.h"
#include "printing/reportpreview.h"
#include "shell/fmain.h"
#include "widgets/datagrid.h"
#include "widgets/dateedit.h"
#include "widgets/lookupcombo.h"
#include "widgets/moneyedit.h"
#include "widgets/scriptedprompt.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

using namespace lumbara;
using lumbara::test::button;
using lumbara::test::count;
using lumbara::test::keepPicture;
using lumbara::test::pageTexts;
using lumbara::test::rows;
using lumbara::test::ShellFixture;
using lumbara::test::TestDatabase;

namespace {

// A student of the day school with SPP obligations, a card code and some months unpaid.
struct Student
{
    qint64 periode = 0;
    QString barcode;
    QString noinduk;
    QString nama;
    QString nohpwali;
};

Student studentOf(const QString &where, int offset = 0)
{
    QSqlQuery q;
    runStatement(q,
                 QStringLiteral("select p.kode, s.barcode, s.noinduk, s.nama, s.nohpwali "
                                "from tperiode p join tsiswa s on s.kode=p.kodesiswa "
                                "where p.kodethnpelajaran=2 and p.kode>0 and s.barcode<>'' and ")
                     + where + QStringLiteral(" order by p.kode limit 1 offset :o"),
                 {{"o", offset}});
    if (!q.next())
        return {};
    return {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString(), q.value(4).toString()};
}

} // namespace

class TestPaymentDesk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void keyboardReachesEveryButton();
    void commonJobWithTheKeyboardOnly();
    void partPaymentsWithTheKeyboardOnly();
    void longReceiptNamesItselfOnEveryPage();
    void cleanup();

    void numbersTheDaysTransactions();
    void checklistPaysWholeMonths();
    void kitchenFeesSkipMayAndJune();
    void remainderWindowTakesAnyAmountUpToTheRest();
    void cancelsTheSelectedLineOnly();
    void paymentNoticeOnTheWire();
    void paymentNoticeInTheDemoGatewaysLog();
    void unknownCardIsSaidBesideTheBox();
    void failedPostingLeavesNoHeader();
    void serverGoneMidPaymentLeavesNothing();

private:
    Tftransaksipembayaran *openDesk();
    void scan(Tftransaksipembayaran *w, const QString &barcode);
    void chooseType(LookupCombo *box, qint64 kode);
    Tftransaksisisabulanan *openRemainder(Tftransaksipembayaran *desk);

    ShellFixture m_client;
    Student m_spp;
    int m_nextStudent = 0;
};

void TestPaymentDesk::initTestCase()
{
    m_client.setUpSuite(TestDatabase::Demo);
    registerAllWindows();
}

void TestPaymentDesk::cleanupTestCase()
{
    m_client.tearDownSuite();
}

void TestPaymentDesk::init()
{
    m_client.startSession({1, 2, 1}, QStringLiteral("kasir"), QStringLiteral("KASIR-TES"));
    // Paid July and August only (the demo's payments), SPP owed every month.
    // A student of his own for every test: the suite shares one database.
    m_spp = studentOf(QStringLiteral("p.kodesekolah=1 and p.kode % 7 = 0 and p.kode % 11 <> 0"),
                      m_nextStudent++);
    QVERIFY(m_spp.periode != 0);
}

void TestPaymentDesk::cleanup()
{
    m_client.stopClient();
}

void TestPaymentDesk::keyboardReachesEveryButton()
{
    Tftransaksipembayaran *w = openDesk();
    QVERIFY(w);
    scan(w, m_spp.barcode);
    QCOMPARE(w->focusWidget(), w->monthlyButton());
    QVERIFY(w->testAttribute(Qt::WA_KeyboardFocusChange)); // its focus frame shows
    // Tab walks the payment kinds, the lines and every button below, and comes round.
    QStringList walked;
    for (int i = 0; i < 11; ++i) {
        QTest::keyClick(w->focusWidget(), Qt::Key_Tab);
        walked << w->focusWidget()->objectName();
    }
    QCOMPARE(walked,
             (QStringList {"btnTransaksiAngsuran", "btnTransaksiPerItem", "btnTransaksiSukarela",
                           "btnTransaksiSisaBulanan", "btnBayarTotal", "grid", "btnPrint",
                           "btnPrintSms", "btnBaru", "btnBatal", "btnKeluar"}));
    // Enter presses the focused button, as Space does: "Transaksi Bulanan" opens its window.
    w->monthlyButton()->setFocus();
    const qsizetype before = m_client.opened().size();
    QTest::keyClick(w->monthlyButton(), Qt::Key_Return);
    QCOMPARE(m_client.opened().size(), before + 1);
    auto *monthly = qobject_cast<Tftransaksibulanan *>(m_client.lastOpened());
    QVERIFY(monthly);
    // It names the student it pays for (it covers the desk).
    const QString named = monthly->findChild<QLabel *>("lblSiswa")->text();
    QVERIFY2(named.startsWith("Siswa : " + w->student().value("nama").toString().trimmed())
                 && named.contains("No. Induk : " + m_spp.noinduk),
             qPrintable(named));
    monthly->close();
}

// The common job without the mouse: the card scanned (the scanner types it with its Enter), six
// keys put the receipt in the cashier's hand, and the card box waits for the next student.
void TestPaymentDesk::commonJobWithTheKeyboardOnly()
{
    Tftransaksipembayaran *desk = openDesk();
    QVERIFY(desk);
    scan(desk, m_spp.barcode);
    keepPicture(desk, QStringLiteral("desk-after-scan"));
    int keys = 0;
    auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ++keys;
        return test::pressOnTop(m_client, desk, key, modifiers);
    };
    const qsizetype linesBefore = desk->lines()->recordCount();
    QCOMPARE(press(Qt::Key_Return), desk->monthlyButton()); // "Transaksi Bulanan"
    auto *monthly = qobject_cast<Tftransaksibulanan *>(m_client.lastOpened());
    QVERIFY(monthly);
    // The school's one monthly type is chosen; Space pays the first open month (September).
    QCOMPARE(press(Qt::Key_Space), monthly->monthBox(3));
    QVERIFY(monthly->monthBox(3)->isChecked());
    // The obligation line says what it is for (a monthly fee has no item: type and month).
    QCOMPARE(monthly->findChild<QAbstractItemView *>("gridKewajiban")->model()->index(0, 0).data(),
             QVariant("SPP September"));
    QCOMPARE(desk->lines()->recordCount(), linesBefore + 1);
    press(Qt::Key_Escape);
    QVERIFY(!monthly || !monthly->isVisible());
    QCOMPARE(desk->focusWidget(), desk->printButton());
    press(Qt::Key_Return); // "Print"
    auto *preview = qobject_cast<printing::ReportPreview *>(m_client.lastOpened());
    QVERIFY(preview);
    keepPicture(preview, QStringLiteral("receipt-preview"));
    press(Qt::Key_P, Qt::ControlModifier); // "Cetak"
    auto *printDialog = qobject_cast<QPrintDialog *>(m_client.lastOpened());
    QVERIFY(printDialog);
    // The workstation's printer, here a PDF file.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("kwitansi.pdf"));
    printDialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    printDialog->printer()->setOutputFileName(pdf);
    // Its Enter (the sixth key) prints; the dialog's own checks of a file printer ask
    // questions of their own, so the test answers the dialog as its OK would.
    // Named by the whole title, receipt number and all (the dialog proposes that and ".pdf" for a
    // file, where it would cut the number at its dot).
    QCOMPARE(preview->document().title,
             QStringLiteral("Bukti Pembayaran ") + desk->receiptNumber());
    QCOMPARE(printDialog->printer()->docName(),
             QStringLiteral("Bukti Pembayaran ") + desk->receiptNumber() + QStringLiteral(".pdf"));
    ++keys;
    printDialog->done(QDialog::Accepted);
    QCOMPARE(keys, 6);
    QVERIFY(QFileInfo(pdf).size() > 1000);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished());
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains(desk->receiptNumber()) && printed.contains(m_spp.noinduk),
             qPrintable(printed));
    // The receipt handed over, Escape leaves the preview and the next card can be scanned.
    press(Qt::Key_Escape);
    QCOMPARE(desk->focusWidget(), desk->cardBox()->edit());
    QCOMPARE(desk->cardBox()->edit()->selectedText(), m_spp.barcode);
}

// Ten months on one receipt fill more than a page: every page carries the receipt's number and
// the student, and the total comes once, on the last.
void TestPaymentDesk::longReceiptNamesItselfOnEveryPage()
{
    Tftransaksipembayaran *desk = openDesk();
    QVERIFY(desk);
    scan(desk, m_spp.barcode);
    QTest::keyClick(desk->monthlyButton(), Qt::Key_Return);
    auto *monthly = qobject_cast<Tftransaksibulanan *>(m_client.lastOpened());
    QVERIFY(monthly);
    for (int bulan = 3; bulan <= 12; ++bulan)
        monthly->monthBox(bulan)->setChecked(true);
    monthly->close();
    QCOMPARE(desk->lines()->recordCount(), 10);
    // The month paid last is the current line, in view.
    QCOMPARE(desk->lines()->value("kodebulan").toLongLong(), 12);
    auto *grid = desk->findChild<QAbstractItemView *>("grid");
    QVERIFY(grid->viewport()->rect().intersects(grid->visualRect(grid->currentIndex())));
    button(desk, "btnPrint")->click();
    auto *preview = qobject_cast<printing::ReportPreview *>(m_client.lastOpened());
    QVERIFY(preview);
    const auto &pages = preview->document().pages;
    QVERIFY(pages.size() >= 2);
    int totals = 0;
    for (const auto &page : pages) {
        QStringList texts;
        for (const auto &t : page.texts)
            texts << t.text().toString();
        QVERIFY2(texts.contains("No. : " + desk->receiptNumber()), qPrintable(texts.join(" / ")));
        QVERIFY2(texts.join(' ').contains(m_spp.noinduk), qPrintable(texts.join(" / ")));
        totals += int(texts.count("Total :"));
    }
    QCOMPARE(totals, 1);
    preview->close();
}

// Installments and per-item fees by keyboard: Tab to the kind, Enter, the proposed rest paid
// with Enter (after Down and Tab choose the item), Escape back to the desk, on "Print".
void TestPaymentDesk::partPaymentsWithTheKeyboardOnly()
{
    Tftransaksipembayaran *desk = openDesk();
    QVERIFY(desk);
    scan(desk, m_spp.barcode);
    auto keys = [&](std::initializer_list<int> sequence) {
        for (int key : sequence)
            test::pressOnTop(m_client, desk, key);
    };
    const qsizetype before = desk->lines()->recordCount();
    keys({Qt::Key_Tab, Qt::Key_Return}); // "Transaksi Angsuran"
    QVERIFY(qobject_cast<Tftransaksiangsuran *>(m_client.lastOpened()));
    keepPicture(m_client.lastOpened(), QStringLiteral("transaksi-angsuran"));
    keys({Qt::Key_Return, Qt::Key_Escape}); // the rest proposed, paid
    QCOMPARE(desk->lines()->recordCount(), before + 1);
    QCOMPARE(desk->focusWidget(), desk->printButton());
    desk->monthlyButton()->setFocus();
    keys({Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}); // "Transaksi Per Item"
    auto *perItem = qobject_cast<Tftransaksiperitem *>(m_client.lastOpened());
    QVERIFY(perItem);
    keys({Qt::Key_Down, Qt::Key_Tab, Qt::Key_Return}); // the first item, its rest paid
    QCOMPARE(desk->lines()->recordCount(), before + 2);
    keys({Qt::Key_Escape});
    QCOMPARE(desk->focusWidget(), desk->printButton());
    QCOMPARE(m_client.prompt().count(), 0);
}

Tftransaksipembayaran *TestPaymentDesk::openDesk()
{
    return qobject_cast<Tftransaksipembayaran *>(m_client.runCommand("AdvToolBar12"));
}

void TestPaymentDesk::scan(Tftransaksipembayaran *w, const QString &barcode)
{
    w->cardBox()->edit()->clear();
    QTest::keyClicks(w->cardBox()->edit(), barcode);
    QTest::keyClick(w->cardBox()->edit(), Qt::Key_Return);
}

void TestPaymentDesk::chooseType(LookupCombo *box, qint64 kode)
{
    Dataset *list = box->list();
    for (int r = 0; r < list->recordCount(); ++r)
        if (list->valueAt(r, "kode").toLongLong() == kode) {
            box->choose(r);
            return;
        }
    QFAIL("type not in the list");
}

Tftransaksisisabulanan *TestPaymentDesk::openRemainder(Tftransaksipembayaran *desk)
{
    button(desk, "btnTransaksiSisaBulanan")->click();
    return qobject_cast<Tftransaksisisabulanan *>(m_client.lastOpened());
}

void TestPaymentDesk::numbersTheDaysTransactions()
{
    const QDate today = QDate::currentDate();
    // Two transactions of the student today, the first with a line.
    const QString first
        = scalar("select nokwitansi from func_ensure_payment_header(1, 2, :p, :d, 1, 1)",
                 {{"p", m_spp.periode}, {"d", today}})
              .toString();
    scalar("select func_input_pembayaran_bulanan(1, 2, :p, (select kode from tmtransaksi where "
           "kodeperiode=:p and tgl=:d and ke=1), 4101, 1, 3, 1000)",
           {{"p", m_spp.periode}, {"d", today}});
    scalar("select func_ensure_payment_header(1, 2, :p, :d, 2, 1)",
           {{"p", m_spp.periode}, {"d", today}});

    Tftransaksipembayaran *w = openDesk();
    QVERIFY(w);
    QCOMPARE(w->keBox()->value(), 1);
    QVERIFY(w->receiptBox()->text().isEmpty());
    scan(w, m_spp.barcode);
    QCOMPARE(w->keBox()->value(), 3);
    QCOMPARE(w->receiptBox()->text(), "1" + m_spp.noinduk + today.toString("ddMMyyyy") + "-3");
    QCOMPARE(w->lines()->recordCount(), 0);
    // The cashier pays next.
    QCOMPARE(w->focusWidget(), w->monthlyButton());

    // Back to Ke 1: its lines, and the receipt reprints with the stored number.
    w->keBox()->setValue(1);
    QCOMPARE(w->lines()->recordCount(), 1);
    QCOMPARE(w->lines()->value("ket1").toString(), QString("SPP Bulan September 2026"));
    button(w, "btnPrint")->click();
    auto *preview = qobject_cast<printing::ReportPreview *>(m_client.lastOpened());
    QVERIFY(preview);
    const QStringList texts = pageTexts(preview->document());
    QVERIFY2(texts.contains("No. : " + first), qPrintable(texts.join(" / ")));
    QVERIFY(texts.contains("SPP Bulan September 2026"));
    QVERIFY(texts.contains("Bukti Pembayaran"));
    QVERIFY(texts.contains("Petugas,"));
    // Seen whole, signature included; the export proposes the receipt's own number; Ctrl+P
    // prints and Tab reaches the commands.
    QCOMPARE(preview->findChild<QComboBox *>("zoom")->currentText(), QString("Seluruh Halaman"));
    QCOMPARE(preview->document().title, "Bukti Pembayaran " + first);
    QCOMPARE(preview->findChild<QAction *>("actPrint")->shortcut(),
             QKeySequence(QKeySequence::Print));
    for (const char *name : {"actPrint", "actPdf", "actClose"}) {
        QWidget *b = preview->findChild<QToolBar *>("toolbar")->widgetForAction(
            preview->findChild<QAction *>(name));
        QVERIFY2(b && (b->focusPolicy() & Qt::TabFocus), name);
    }
    // The receipt page is 95 x 140 mm.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("kwitansi.pdf");
    QVERIFY(preview->exportTo(printing::ReportPreview::Pdf, pdf));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // 95 x 140 mm is 269.3 x 396.9 points; the writer rounds to whole points.
    const QRegularExpression mediaBox(R"(/MediaBox \[0 0 269(\.\d*)? 39[67](\.\d*)?\])");
    QVERIFY2(mediaBox.match(QString::fromLatin1(bytes)).hasMatch(),
             bytes.mid(bytes.indexOf("/MediaBox"), 40).constData());
    if (qEnvironmentVariableIsSet("LUMBARA_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("LUMBARA_KEEP_PDF"));
    preview->close();

    // Tomorrow the student starts again at 1.
    w->dateBox()->setDate(today.addDays(1));
    scan(w, m_spp.barcode);
    QCOMPARE(w->keBox()->value(), 1);
    QCOMPARE(w->receiptBox()->text(),
             "1" + m_spp.noinduk + today.addDays(1).toString("ddMMyyyy") + "-1");

    // An unknown card: no student, Ke 1, and the payment buttons open nothing.
    const int opened = int(m_client.opened().size());
    scan(w, "TIDAK-ADA");
    QCOMPARE(w->keBox()->value(), 1);
    QVERIFY(w->student().isEmpty());
    for (const char *name : {"btnTransaksiBulanan", "btnTransaksiSisaBulanan",
                             "btnTransaksiAngsuran", "btnTransaksiPerItem", "btnTransaksiSukarela"})
        button(w, name)->click();
    QCOMPARE(int(m_client.opened().size()), opened);
}

void TestPaymentDesk::checklistPaysWholeMonths()
{
    const qint64 p = m_spp.periode;
    // September owed in two rows: the tick pays both, not only the first row's total.
    execSql("insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, "
            "kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar, potongan) "
            "values (1, 2, :p, 3, 1, 2, 40000, 5000)",
            {{"p", p}}, m_client.db().fixture());
    const double september
        = scalar("select sum(besar - potongan) from tspembayaranpersiswa "
                 "where kodeperiode=:p and kodejenispembayaran=1 and kodebulan=3",
                 {{"p", p}})
              .toDouble();
    // No obligation at all in December.
    execSql("delete from tspembayaranpersiswa where kodeperiode=:p and kodejenispembayaran=1 and "
            "kodebulan=6",
            {{"p", p}}, m_client.db().fixture());
    const QStringList paidBefore
        = rows("select distinct kodebulan from qrviewbulanan where kodeperiode=:p and "
               "kodejenispembayaran=1 order by 1",
               {{"p", p}});
    QCOMPARE(paidBefore, QStringList({"1", "2"}));

    Tftransaksipembayaran *desk = openDesk();
    scan(desk, m_spp.barcode);
    desk->monthlyButton()->click();
    auto *w = qobject_cast<Tftransaksibulanan *>(m_client.lastOpened());
    QVERIFY(w);
    chooseType(w->typeBox(), 1);
    for (int m = 1; m <= 12; ++m) {
        const bool paid = m <= 2;
        QCOMPARE(w->monthBox(m)->isChecked(), paid);
        QCOMPARE(w->monthBox(m)->isEnabled(), !paid);
    }

    w->monthBox(3)->click();
    w->monthBox(4)->click();
    QCOMPARE(rows("select ket1, total from qrviewpembayaran where kodeperiode=:p and tgl=:d "
                  "order by kodebulan",
                  {{"p", p}, {"d", QDate::currentDate()}}),
             QStringList({"SPP Bulan September 2026|" + QString::number(september),
                          "SPP Bulan Oktober 2026|"
                              + scalar("select sum(total) from tspembayaranpersiswa where "
                                       "kodeperiode=:p and kodejenispembayaran=1 and kodebulan=4",
                                       {{"p", p}})
                                    .toString()}));
    // Two months, one header: one receipt number, and the desk shows both at once.
    QCOMPARE(count("select count(distinct kodemtransaksi) from qrviewpembayaran where "
                   "kodeperiode=:p and tgl=:d",
                   {{"p", p}, {"d", QDate::currentDate()}}),
             1);
    QCOMPARE(desk->lines()->recordCount(), 2);
    QCOMPARE(desk->lines()->value("nokwitansi").toString(), desk->receiptBox()->text());

    // Taking October back removes that line only; September stays.
    w->monthBox(4)->click();
    QVERIFY(!w->monthBox(4)->isChecked());
    QCOMPARE(desk->lines()->recordCount(), 1);
    QCOMPARE(rows("select kodebulan from qrviewbulanan where kodeperiode=:p and "
                  "kodejenispembayaran=1 order by 1",
                  {{"p", p}}),
             QStringList({"1", "2", "3"}));

    // Every way of ticking posts: an assistive tool's toggle pays October again, and takes
    // it back as a click does.
    w->monthBox(4)->toggle();
    QVERIFY(w->monthBox(4)->isChecked());
    QCOMPARE(desk->lines()->recordCount(), 2);
    w->monthBox(4)->toggle();
    QCOMPARE(desk->lines()->recordCount(), 1);

    // December has no obligation: refused, nothing posted.
    w->monthBox(6)->click();
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Warning),
             QStringList {"Tidak Ada Kewajiban Pembayaran Untuk Bulan Ini"});
    QVERIFY(!w->monthBox(6)->isChecked());
    QCOMPARE(desk->lines()->recordCount(), 1);

    // Reopened: September is paid and greyed, October free again.
    w->close();
    desk->monthlyButton()->click();
    w = qobject_cast<Tftransaksibulanan *>(m_client.lastOpened());
    chooseType(w->typeBox(), 1);
    QVERIFY(w->monthBox(3)->isChecked() && !w->monthBox(3)->isEnabled());
    QVERIFY(!w->monthBox(4)->isChecked() && w->monthBox(4)->isEnabled());
    // Without a type a tick does nothing.
    chooseType(w->typeBox(), 0);
    w->monthBox(5)->click();
    QVERIFY(!w->monthBox(5)->isChecked());
    QCOMPARE(desk->lines()->recordCount(), 1);
}

void TestPaymentDesk::kitchenFeesSkipMayAndJune()
{
    Tfmain &main = m_client.main();
    // The Pondok's cashier at the Pondok's desk: his login sees his school's students.
    m_client.logInAs(3);
    main.session() = {2, 2, 3};
    const Student s = studentOf("p.kodesekolah=2 and p.kodedapur<>0 and exists (select 1 from "
                                "tspembayaranpersiswa o where o.kodeperiode=p.kode and "
                                "o.kodejenispembayaran=6 and o.kodebulan=10)");
    QVERIFY(s.periode != 0);
    execSql("delete from tdtransaksi d using tmtransaksi m where m.kode=d.kodemtransaksi and "
            "m.kodeperiode=:p and d.kodejenispembayaran=6 and d.kodebulan=10",
            {{"p", s.periode}}, m_client.db().fixture());
    const QString dapur
        = scalar(
              "select d.dapur from tperiode p join tmdapur d on d.kode=p.kodedapur where p.kode=:p",
              {{"p", s.periode}})
              .toString();

    Tftransaksipembayaran *desk = openDesk();
    scan(desk, s.barcode);
    desk->monthlyButton()->click();
    auto *w = qobject_cast<Tftransaksibulanan *>(m_client.lastOpened());
    QVERIFY(w);
    struct Case
    {
        qint64 type;
        bool kitchen;
    };
    for (const Case &c : {Case {6, true}, Case {5, false}, Case {6, true}}) {
        chooseType(w->typeBox(), c.type);
        QCOMPARE(w->kitchenBox()->text(), c.kitchen ? dapur : QString());
        for (int m : {11, 12}) {
            const bool paid = w->monthBox(m)->isChecked();
            QCOMPARE(w->monthBox(m)->isEnabled(), !c.kitchen && !paid);
        }
    }
    w->monthBox(10)->click();
    QCOMPARE(
        rows("select d.ket1, d.kodedapur = p.kodedapur, d.besar::text, d.potongan::text "
             "from tdtransaksi d "
             "join tmtransaksi m on m.kode=d.kodemtransaksi join tperiode p on "
             "p.kode=m.kodeperiode where m.kodeperiode=:p and d.kodejenispembayaran=6 and "
             "d.kodebulan=10",
             {{"p", s.periode}}),
        rows("select 'Uang Makan Bulan April 2027 (' || :dapur || ')|true|' || sum(besar)::numeric "
             "|| "
             "'|' || sum(potongan)::numeric from tspembayaranpersiswa where kodeperiode=:p and "
             "kodejenispembayaran=6 and kodebulan=10",
             {{"p", s.periode}, {"dapur", dapur}}));
}

void TestPaymentDesk::remainderWindowTakesAnyAmountUpToTheRest()
{
    const qint64 p = m_spp.periode;
    // March owed 150 in one row.
    execSql("delete from tspembayaranpersiswa where kodeperiode=:p and kodejenispembayaran=1 and "
            "kodebulan=9",
            {{"p", p}}, m_client.db().fixture());
    execSql("insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, "
            "kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar) "
            "values (1, 2, :p, 9, 1, 0, 150)",
            {{"p", p}}, m_client.db().fixture());
    Tftransaksipembayaran *desk = openDesk();
    scan(desk, m_spp.barcode);
    Tftransaksisisabulanan *w = openRemainder(desk);
    QVERIFY(w);
    chooseType(w->typeBox(), 1);
    QVERIFY(w->monthBox()->list()->locate("kode", 9));
    w->monthBox()->choose(w->monthBox()->list()->currentRow());
    QCOMPARE(w->amountBox()->value().toDouble(), 150.0);
    // The proposal is named for what it is: what is left of the month.
    QCOMPARE(w->findChild<QLabel *>("lblSisa")->text(), printing::formatMoney(150));

    struct Step
    {
        double pay;
        double left;
        int lines;
        QStringList warnings;
        QString refusal; // the server's message, at the head of the error box
    };
    const QList<Step> steps {
        {50, 100, 1, {}, {}},
        {0, 0, 1, {"Besar Pembayaran Harus Lebih Dari 0"}, {}},
        {-5, -5, 1, {"Besar Pembayaran Harus Lebih Dari 0"}, {}},
        // More than the remainder: the server refuses it, the rest is proposed again.
        {130, 100, 1, {}, "Pembayaran SPP bulan Maret sebesar Rp130 melebihi sisa tagihan Rp100"},
        {100, 0, 2, {}, {}},
    };
    for (const Step &s : steps) {
        m_client.prompt().clear();
        w->amountBox()->setAllowNegative(true);
        w->amountBox()->setValue(Rupiah::of(s.pay));
        button(w, "btnBayar")->click();
        QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Warning), s.warnings);
        const QStringList errors = m_client.prompt().texts(ScriptedPrompt::Error);
        QCOMPARE(errors.size(), s.refusal.isEmpty() ? 0 : 1);
        if (!s.refusal.isEmpty())
            QVERIFY2(errors.first().startsWith(s.refusal), qPrintable(errors.first()));
        m_client.prompt().takeErrors(); // the refusal checked above
        if (s.warnings.isEmpty())
            QCOMPARE(w->amountBox()->value().toDouble(), s.left);
        QCOMPARE(desk->lines()->recordCount(), s.lines);
    }
    QCOMPARE(rows("select total from qrviewbulanan where kodeperiode=:p and kodejenispembayaran=1 "
                  "and kodebulan=9 order by total",
                  {{"p", p}}),
             QStringList({"50", "100"}));
}

void TestPaymentDesk::cancelsTheSelectedLineOnly()
{
    const qint64 p = m_spp.periode;
    Tftransaksipembayaran *desk = openDesk();
    scan(desk, m_spp.barcode);
    Tftransaksisisabulanan *w = openRemainder(desk);
    chooseType(w->typeBox(), 1);
    QVERIFY(w->monthBox()->list()->locate("kode", 8));
    w->monthBox()->choose(w->monthBox()->list()->currentRow());
    for (double amount : {50.0, 30.0}) {
        w->amountBox()->setValue(Rupiah::of(amount));
        button(w, "btnBayar")->click();
    }
    w->close();
    QCOMPARE(desk->lines()->recordCount(), 2);
    // The total stands beside its description, which takes the width left over.
    QVERIFY(desk->grid()->columnWidth(1) > desk->grid()->columnWidth(2));
    QVERIFY2(desk->grid()->columnWidth(2) < desk->grid()->viewport()->width() / 4,
             qPrintable(QString::number(desk->grid()->columnWidth(2))));
    const auto lineOf = [&](double total) {
        for (int r = 0; r < desk->lines()->recordCount(); ++r)
            if (desk->lines()->valueAt(r, "total").toDouble() == total)
                return r;
        return -1;
    };
    const auto totals = [&] {
        return rows("select total from qrviewbulanan where kodeperiode=:p and "
                    "kodejenispembayaran=1 and kodebulan=8 order by total",
                    {{"p", p}});
    };

    // A wrong password, or none: nothing happens and nothing is said.
    for (const QString &typed : {QString("KERUPE574"), QString("kerupe574 "), QString()}) {
        desk->grid()->selectRow(lineOf(30));
        m_client.prompt().answerPassword(typed);
        button(desk, "btnBatal")->click();
        QCOMPARE(totals(), QStringList({"30", "50"}));
    }
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Warning), QStringList());

    desk->grid()->selectRow(lineOf(30));
    m_client.prompt().clear();
    m_client.prompt().answerPassword("kerupe574");
    button(desk, "btnBatal")->click();
    // The box said which line it cancels.
    QCOMPARE(m_client.prompt().passwordDetails().size(), 1);
    QVERIFY2(m_client.prompt().passwordDetails().first().startsWith(QStringLiteral("Batalkan : ")),
             qPrintable(m_client.prompt().passwordDetails().first()));
    QVERIFY2(m_client.prompt().passwordDetails().first().endsWith(QStringLiteral("  Rp30")),
             qPrintable(m_client.prompt().passwordDetails().first()));
    QCOMPARE(totals(), QStringList({"50"}));
    QCOMPARE(desk->lines()->recordCount(), 1);

    // A line already in the cash book stays.
    execSql("update tdtransaksi d set ispost=true from tmtransaksi m where m.kode=d.kodemtransaksi "
            "and m.kodeperiode=:p and d.kodebulan=8",
            {{"p", p}}, m_client.db().fixture());
    desk->grid()->selectRow(0);
    m_client.prompt().answerPassword("kerupe574");
    button(desk, "btnBatal")->click();
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Warning),
             QStringList {"Transaksi Sudah Diposting Ke Buku Kas, Tidak Dapat Dibatalkan"});
    QCOMPARE(totals(), QStringList({"50"}));

    // The trail: both payments and the one cancellation, by this cashier at this desk.
    QCOMPARE(rows("select aksi, sebelum, sesudah, kodeuser, komputer from taudit where "
                  "tabel='tdtransaksi' and keterangan=:k order by kode",
                  {{"k", "SPP Bulan Februari 2027 (kwitansi " + desk->receiptNumber() + ")"}}),
             QStringList({"pembayaran|0|50|1|KASIR-TES", "pembayaran|0|30|1|KASIR-TES",
                          "batal pembayaran|30|0|1|KASIR-TES"}));
}

void TestPaymentDesk::paymentNoticeOnTheWire()
{
    test::SmsGateway gateway(m_client);
    QVERIFY(gateway.listening());
    QVERIFY(gateway.connectClient());
    const QStringList &received = gateway.received;

    const qint64 p = m_spp.periode;
    execSql("update tsiswa set nohpwali='0812-3456' where kode=(select kodesiswa from tperiode "
            "where kode=:p)",
            {{"p", p}}, m_client.db().fixture());
    Tftransaksipembayaran *desk = openDesk();
    scan(desk, m_spp.barcode);

    // Nothing paid yet: the notice goes out all the same, with an empty total, and no receipt.
    const QString head = "|" + m_spp.noinduk + "| |" + m_spp.nama + "| |0812-3456|\r\n";
    int opened = int(m_client.opened().size());
    button(desk, "btnPrintSms")->click();
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.last(), head + "|Telah Melakukan Pembayaran:\r\nTotal Pembayaran : |\r\n");
    QCOMPARE(int(m_client.opened().size()), opened);

    Tftransaksisisabulanan *w = openRemainder(desk);
    chooseType(w->typeBox(), 1);
    for (qint64 month : {7, 8}) {
        QVERIFY(w->monthBox()->list()->locate("kode", month));
        w->monthBox()->choose(w->monthBox()->list()->currentRow());
        w->amountBox()->setValue(month == 7 ? 250000 : 2500);
        button(w, "btnBayar")->click();
    }
    w->close();
    QCOMPARE(m_client.prompt().count(), 0);
    const QString full = head
        + "|Telah Melakukan Pembayaran:\r\nSPP Bulan Januari 2027\r\n"
          "SPP Bulan Februari 2027\r\nTotal Pembayaran : 252.500|\r\n";
    // Sent in full on each press, then the receipt.
    for (int press = 1; press <= 2; ++press) {
        opened = int(m_client.opened().size());
        button(desk, "btnPrintSms")->click();
        QTRY_COMPARE(received.size(), 1 + press);
        QCOMPARE(received.last().toUtf8(), full.toUtf8());
        QVERIFY(qobject_cast<printing::ReportPreview *>(m_client.lastOpened()));
        QCOMPARE(int(m_client.opened().size()), opened + 1);
        m_client.lastOpened()->close();
    }

    // The gateway gone: said so, and no receipt.
    QVERIFY(gateway.close());
    m_client.prompt().clear();
    opened = int(m_client.opened().size());
    button(desk, "btnPrintSms")->click();
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Information),
             QStringList {"Server SMS Belum Terkoneksi"});
    QCOMPARE(int(m_client.opened().size()), opened);
}

// The demo's own gateway (the program scripts/demo starts): a payment's notice, sent over the
// client's SMS link, is in its log as the desk sent it.
void TestPaymentDesk::paymentNoticeInTheDemoGatewaysLog()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("sms.log"));
    QProcess gateway;
    gateway.start(QStringLiteral(LUMBARA_DEMO_SMS), {QStringLiteral("0"), log});
    QVERIFY2(gateway.waitForReadyRead(10000), qPrintable(gateway.errorString()));
    const QString said = QString::fromUtf8(gateway.readAllStandardOutput());
    const QRegularExpressionMatch port
        = QRegularExpression(QStringLiteral("listening on 127\\.0\\.0\\.1:([0-9]+)")).match(said);
    QVERIFY2(port.hasMatch(), qPrintable(said));
    execSql("update tsserver set ipserver='127.0.0.1', port=:port where kode=1",
            {{"port", port.captured(1).toInt()}}, m_client.db().fixture());
    Tfmain &main = m_client.main();
    openQuery(*main.adosserver, "select * from tsserver where kode=1");
    main.smsCheck()->click();
    QTRY_COMPARE(main.smsLink()->state(), QAbstractSocket::ConnectedState);

    const qint64 p = m_spp.periode;
    execSql("update tsiswa set nohpwali='0812-7777' where kode=(select kodesiswa from tperiode "
            "where kode=:p)",
            {{"p", p}}, m_client.db().fixture());
    Tftransaksipembayaran *desk = openDesk();
    scan(desk, m_spp.barcode);
    Tftransaksisisabulanan *w = openRemainder(desk);
    chooseType(w->typeBox(), 1);
    QVERIFY(w->monthBox()->list()->locate("kode", 9));
    w->monthBox()->choose(w->monthBox()->list()->currentRow());
    w->amountBox()->setValue(1000);
    button(w, "btnBayar")->click();
    w->close();
    button(desk, "btnPrintSms")->click();
    if (QDialog *receipt = qobject_cast<printing::ReportPreview *>(m_client.lastOpened()))
        receipt->close();
    const QString notice = "|" + m_spp.noinduk + "| |" + m_spp.nama + "| |0812-7777|\r\n"
        + "|Telah Melakukan Pembayaran:\r\nSPP Bulan Maret 2027\r\nTotal Pembayaran : 1.000|\r\n";
    const auto logged = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    QTRY_VERIFY2(logged().contains(notice), qPrintable(logged()));
    QVERIFY(logged().startsWith(QStringLiteral("--- ")));
    main.smsCheck()->click(); // the link goes before the gateway
    gateway.kill();
    gateway.waitForFinished();
}

// A card of no student of the school: said beside the box (no box to close), the card selected
// for the next scan; a student's card clears it.
void TestPaymentDesk::unknownCardIsSaidBesideTheBox()
{
    Tftransaksipembayaran *desk = openDesk();
    scan(desk, QStringLiteral("TIDAK-ADA-99"));
    QCOMPARE(desk->cardStateLabel()->text(), QStringLiteral("Kartu TIDAK-ADA-99 tidak dikenal"));
    QCOMPARE(m_client.prompt().count(), 0);
    QCOMPARE(desk->focusWidget(), desk->cardBox()->edit());
    QCOMPARE(desk->cardBox()->edit()->selectedText(), QStringLiteral("TIDAK-ADA-99"));
    scan(desk, m_spp.barcode);
    QVERIFY(desk->cardStateLabel()->text().isEmpty());
}

void TestPaymentDesk::failedPostingLeavesNoHeader()
{
    Tftransaksipembayaran *desk = openDesk();
    scan(desk, m_spp.barcode);
    const auto headers = [&] {
        return count("select count(*) from tmtransaksi where kodeperiode=:p",
                     {{"p", m_spp.periode}});
    };
    const qint64 before = headers();
    struct Case
    {
        const char *why;
        MonthlyPosting posting;
    };
    const QList<Case> cases {
        {"not a monthly type", {2, 4102, false, 3, 1000, false}},
        {"no such month", {1, 4101, false, 13, 1000, false}},
        {"kitchen variant for a plain type", {1, 4101, true, 3, 1000, false}},
        {"an amount of 0", {1, 4101, false, 3, 0, true}},
    };
    for (const Case &c : cases) {
        bool failed = false;
        try {
            postMonthlyPayment(m_client.main().session(), *desk, c.posting);
        } catch (const DbError &) {
            failed = true;
        }
        QVERIFY2(failed, c.why);
        QCOMPARE(headers(), before);
    }
    QCOMPARE(desk->lines()->recordCount(), 0);
}

void TestPaymentDesk::serverGoneMidPaymentLeavesNothing()
{
    const qint64 p = m_spp.periode;
    Tftransaksipembayaran *desk = openDesk();
    scan(desk, m_spp.barcode);
    desk->monthlyButton()->click();
    auto *w = qobject_cast<Tftransaksibulanan *>(m_client.lastOpened());
    QVERIFY(w);
    chooseType(w->typeBox(), 1);

    // The connection dies inside the posting: after the header is written, as the line goes in.
    QSqlDatabase other = QSqlDatabase::contains("admin") ? QSqlDatabase::database("admin")
                                                         : m_client.db().openConnection("admin");
    QSqlQuery admin(other);
    const auto dropTrigger = [&] {
        admin.exec("drop trigger if exists tes_putus on tdtransaksi");
        admin.exec("drop function if exists func_tes_putus()");
    };
    struct Guard
    {
        std::function<void()> drop;
        ~Guard() { drop(); }
    } guard {dropTrigger};
    // As the fixture login (the posting function runs as the tables' owner, who may not end a
    // person's session).
    QVERIFY2(admin.exec("create function func_tes_putus() returns trigger language plpgsql "
                        "security definer as "
                        "$$ begin perform pg_terminate_backend(pg_backend_pid()); "
                        "perform pg_sleep(5); return new; end $$"),
             qPrintable(admin.lastError().text()));
    QVERIFY(admin.exec("create trigger tes_putus before insert on tdtransaksi for each row "
                       "execute function func_tes_putus()"));

    const auto today = [&](const char *sql) {
        QSqlQuery q(other);
        q.prepare(QString::fromLatin1(sql));
        q.bindValue(":p", p);
        q.bindValue(":d", QDate::currentDate());
        return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
    };
    m_client.prompt().clear();
    m_client.prompt().expectError(
        QRegularExpression(QStringLiteral("^Koneksi ke server Terputus!")));
    w->monthBox(3)->click();
    const QStringList errors = m_client.prompt().texts(ScriptedPrompt::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith("Koneksi ke server Terputus!"), qPrintable(errors.first()));
    QVERIFY(!w->monthBox(3)->isChecked());
    // No half payment: neither the header nor the line was kept.
    QCOMPARE(today("select count(*) from tmtransaksi where kodeperiode=:p and tgl=:d"), 0);
    QCOMPARE(today("select count(*) from tdtransaksi d join tmtransaksi m on "
                   "m.kode=d.kodemtransaksi where m.kodeperiode=:p and m.tgl=:d"),
             0);

    // The server is sound again: the same tick reconnects and pays, under one header.
    dropTrigger();
    m_client.prompt().clear();
    w->monthBox(3)->click();
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Error), QStringList());
    QVERIFY(w->monthBox(3)->isChecked());
    QCOMPARE(today("select count(*) from tmtransaksi where kodeperiode=:p and tgl=:d"), 1);
    QCOMPARE(desk->lines()->recordCount(), 1);
    QCOMPARE(desk->lines()->value("kodebulan").toLongLong(), 3);
}

int runDeskSuites(int argc, char **argv)
{
    TestPaymentDesk desk;
    return QTest::qExec(&desk, argc, argv);
}

#include "tst_paymentdesk.moc"
