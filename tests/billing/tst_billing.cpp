// The payment report, the bill letters of a class and the kitchen finance report, driven
// offscreen against a copy of the demo database with a small class of its own.
#include "billing/flaporankeuangandapur.h"
#include "billing/flaporanpembayaran.h"
#include "billing/fringkasan.h"
#include "billing/ftagihanperiswa.h"
#include "billing/ftutupkasir.h"
#include "cashbook/fbukukas.h"
#include "clientwindows.h"
#include "common/queries.h"
#include "common/readback.h"
#include "common/shellfixture.h"
#include "common/testdb.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "printing/reportformat.h"
#include "printing/reportpreview.h"
#include "shell/fmain.h"
#include "widgets/classfilter.h"
#include "widgets/dateedit.h"
#include "widgets/lookupcombo.h"
#include "widgets/moneyedit.h"
#include "widgets/scriptedprompt.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

using namespace lumbara;
using lumbara::test::button;
using lumbara::test::column;
using lumbara::test::count;
using lumbara::test::keepPicture;
using lumbara::test::pageTexts;
using lumbara::test::ShellFixture;
using lumbara::test::TestDatabase;

namespace {

// Picks an entry by the text the user sees. QVERIFY2 returns from this helper alone, so a text
// that is not in the list is recorded as a failure with its name while the calling test goes on.
void choose(LookupCombo *combo, const QString &text)
{
    const int row = combo->findText(text);
    QVERIFY2(row >= 0, qPrintable(text));
    combo->choose(row);
}

// Reads one column from the first record to the last. The record order is kept, so a comparison
// with a literal list checks the sorting as well as the amounts. A null cell reads as 0.
QList<double> numbers(const Dataset &d, const QString &field)
{
    QList<double> values;
    for (int r = 0; r < d.recordCount(); ++r)
        values << d.valueAt(r, field).toDouble();
    return values;
}

// Writes the previewed report to a PDF for looking at by eye. It checks nothing, and a run without
// the environment variable leaves no file behind.
void keepPdf(printing::ReportPreview *preview, const QString &name)
{
    // The variable holds the folder and the name is appended after a slash.
    if (qEnvironmentVariableIsSet("LUMBARA_KEEP_PDF"))
        preview->exportTo(printing::ReportPreview::Pdf,
                          qEnvironmentVariable("LUMBARA_KEEP_PDF") + QLatin1Char('/') + name);
}

} // namespace

// Each test opens a window by its toolbar command, works its boxes and buttons, and compares the
// records it holds with literal figures or with SQL over the same tables, then often reads the
// texts of the printed pages. Qt Test runs the slots in the order declared here, initTestCase()
// and cleanupTestCase() once around them all, init() and cleanup() around each one. The database
// rows of initTestCase() are shared by the tests, so changing an amount there changes figures
// expected further down.
class TestBilling : public QObject
{
    Q_OBJECT

private slots:
    // Stores the rows the tests count on. Their codes, such as 900 for "SPP Uji", are repeated in
    // the SQL of the tests.
    void initTestCase();
    void cleanupTestCase();
    // Gives each test a freshly started client; a test that needs another user stops it and starts
    // its own session.
    void init();
    void cleanup();

    void billLetters();
    void billsOfAClassThatOwesNothing();
    void twoWorkstationsPrintTheirOwnBills();
    void kitchenReportTakesOnlyItsKitchen();
    void paymentReportTotals();
    void dailyClosingOfACashier();
    void summaryFiguresAreTheReports();

private:
    // One fixture for the whole suite: it holds the database, the running client, the list of
    // opened windows and the scripted answers to prompts.
    ShellFixture m_client;
};

// Class "UJI A" (Ani, Budi, and Dedi who left) and "UJI B" (Citra) of the SMA in 2026/2027,
// with a monthly fee, an installment fee, a per-item fee and a kitchen fee of their own, and
// two kitchens whose names begin alike.
void TestBilling::initTestCase()
{
    // The database copy has to be there before the first statement below can run.
    m_client.setUpSuite(TestDatabase::Demo);
    registerAllWindows();
    // The order matters: set_config() names user 2 for the whole database session, the temporary
    // table h keeps one payment header per student, and the payment calls look their header up in
    // h. Months are numbered from July, so 1 is July, 2 August and 4 October. The payments add up
    // to 3,300,000: Ani 200,000 + 100,000 + 400,000 + 300,000 = 1,000,000, Budi 4 x 200,000 +
    // 1,000,000 + 300,000 = 2,100,000, Citra 200,000. That is 11 lines, 7 of them SPP.
    const char *const fixture[] = {
        "insert into tmkelas (kode, kodesekolah, kelas) values (900, 1, 'UJI A'), (901, 1, 'UJI "
        "B')",
        "insert into tskelas (kode, kodesekolah, kodekelas) values (900, 1, 900), (901, 1, 901)",
        "insert into tmdapur (kode, kodesekolah, dapur) values (900, 1, 'Dapur Putra'), "
        "(901, 1, 'Dapur Putra 2')",
        "insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama) values "
        "(900, 1, 'U900', 'U.900', 'Ani Uji'), (901, 1, 'U901', 'U.901', 'Budi Uji'), "
        "(902, 1, 'U902', 'U.902', 'Citra Uji'), (903, 1, 'U903', 'U.903', 'Dedi Uji')",
        "insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas, "
        "kodedapur, isaktif) values (900, 2, 1, 900, 900, 900, true), "
        "(901, 2, 1, 901, 900, 901, true), (902, 2, 1, 902, 901, 0, true), "
        "(903, 2, 1, 903, 900, 0, false)",
        "insert into tmjenispembayaran (kode, koderoot, jenispembayaran, isbulanan, isangsuran, "
        "isperitem, issukarela, isdapur, kodesekolah) values "
        "(900, 0, 'SPP Uji', true, false, false, false, false, 1), "
        "(901, 0, 'Gedung Uji', false, true, false, false, false, 1), "
        "(902, 0, 'Seragam Uji', false, false, true, false, false, 1), "
        "(903, 0, 'Makan Uji', true, false, false, false, true, 1)",
        "insert into tmuraianpembayaran (kode, norek, uraianpembayaran, kodesekolah) values "
        "(900, '9', 'Baju Uji', 1)",
        // Each: SPP 200,000 a month (August 50,000 off for Ani), Gedung 1,000,000, Baju
        // 300,000, Makan 300,000 in July.
        "insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, "
        "kodejenispembayaran, kodeuraianpembayaran, besar, potongan) "
        "select 1, 2, p, b, 900, 0, 200000, case when p = 900 and b = 2 then 50000 else 0 end "
        "from generate_series(900, 903) p, generate_series(1, 12) b",
        "insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, "
        "kodejenispembayaran, kodeuraianpembayaran, besar, potongan) "
        "select 1, 2, p, b, t, i, a, 0 from generate_series(900, 903) p, "
        "(values (0, 901, 0, 1000000), (0, 902, 900, 300000), (1, 903, 0, 300000)) o(b, t, i, a)",
        "select set_config('lumbara.kodeuser', '2', false)",
        "create temporary table h as select 900 as p, kode from "
        "func_ensure_payment_header(1, 2, 900, current_date, 1, 2) union all select 901, kode "
        "from func_ensure_payment_header(1, 2, 901, current_date, 1, 2) union all select 902, "
        "kode from func_ensure_payment_header(1, 2, 902, current_date, 1, 2)",
        // Ani: July, 100,000 of August; 400,000 of the Gedung; the kitchen in July.
        "select func_input_pembayaran_bulanan(1, 2, 900, (select kode from h where p = 900), 0, "
        "900, 1, 200000)",
        "select func_input_pembayaran_bulanan(1, 2, 900, (select kode from h where p = 900), 0, "
        "900, 2, 100000)",
        "select func_input_pembayaran_angsuran(1, 2, 900, (select kode from h where p = 900), 0, "
        "901, 0, 400000, 1)",
        "select func_input_pembayaran_dapur(1, 2, 900, (select kode from h where p = 900), 0, "
        "903, 1, 300000)",
        // Budi: everything up to October, the Gedung, the kitchen in July; not the Baju.
        "select func_input_pembayaran_bulanan(1, 2, 901, (select kode from h where p = 901), 0, "
        "900, b, 200000) from generate_series(1, 4) b",
        "select func_input_pembayaran_angsuran_cash(1, 2, 901, (select kode from h where p = "
        "901), 0, 901, 0, 1000000, 1)",
        "select func_input_pembayaran_dapur(1, 2, 901, (select kode from h where p = 901), 0, "
        "903, 1, 300000)",
        // Citra: July.
        "select func_input_pembayaran_bulanan(1, 2, 902, (select kode from h where p = 902), 0, "
        "900, 1, 200000)",
    };
    // All statements go through the same connection, since both the temporary table h and the
    // set_config() value belong to one database session.
    for (const char *sql : fixture)
        execSql(QLatin1String(sql));
}

void TestBilling::cleanupTestCase()
{
    m_client.tearDownSuite();
}

void TestBilling::init()
{
    // School 1 and school year 2 are those the fixture rows are stored under; with other values
    // the windows would not find them.
    m_client.startSession({1, 2, 0}, QStringLiteral("kasir"));
}

void TestBilling::cleanup()
{
    // Ends whichever session is running, also the one a test started itself in place of that of
    // init().
    m_client.stopClient();
}

// Prints the bills of "UJI A" up to October and checks them twice: as records in the window's
// dataset, then as texts on the pages. The records show what is owed, the pages how it is split
// into one letter per student.
void TestBilling::billLetters()
{
    auto *w = qobject_cast<Tftagihanperiswa *>(m_client.runCommand("AdvToolBar30"));
    // The cast gives null when the command opened nothing or another window. Stopping here keeps
    // the lines below from using a null pointer.
    QVERIFY(w);
    // Nothing chosen: "Print" does nothing.
    const auto opened = m_client.opened().size();
    // The number of opened windows stands in for "no preview": it must be the same after the
    // click.
    button(w, "btnPrint")->click();
    QCOMPARE(m_client.opened().size(), opened);

    // October is month 4, so the monthly fee is billed up to there and the eight later months must
    // not appear.
    choose(w->monthBox(), "Oktober");
    choose(w->classBox(), "UJI A");
    button(w, "btnPrint")->click();
    auto *preview = qobject_cast<printing::ReportPreview *>(m_client.lastOpened());
    QVERIFY(preview);
    keepPdf(preview, "tagihan.pdf");
    // A reference into the preview, so the preview has to stay alive for as long as the pages are
    // read.
    const printing::PreparedDocument &doc = preview->document();

    // Ani owes the rest of the discounted, part-paid August, September and October, the rest
    // of the Gedung and the Baju; Budi only the Baju; Dedi left the school.
    QCOMPARE(column(*w->bills(), "noinduk"),
             QStringList({"U.900", "U.900", "U.900", "U.900", "U.900", "U.901"}));
    // August names the month although part of it is paid, and the installment fee carries "(sisa)"
    // because 400,000 of it has come in already. Ani's kitchen fee is paid and so is missing.
    QCOMPARE(column(*w->bills(), "ket"),
             QStringList({"SPP Uji Bulan Agustus 2026", "SPP Uji Bulan September 2026",
                          "SPP Uji Bulan Oktober 2026", "Gedung Uji (sisa)",
                          "Seragam Uji - Baju Uji", "Seragam Uji - Baju Uji"}));
    // August is 200,000 less 50,000 discount less 100,000 paid = 50,000; the Gedung is 1,000,000
    // less 400,000 = 600,000.
    QCOMPARE(numbers(*w->bills(), "besar"),
             QList<double>({50000, 200000, 200000, 600000, 300000, 300000}));

    // One page for each student who owes something. Dedi has fees of his own in the fixture, but
    // his period is not active, so there is no third page.
    QCOMPARE(doc.pageCount(), 2);
    const QStringList ani = pageTexts(doc, 0);
    const QStringList budi = pageTexts(doc, 1);
    QVERIFY(ani.contains("TAGIHAN PEMBAYARAN"));
    QVERIFY(ani.contains("Orang Tua Wali dari Ani Uji"));
    // contains() on a string list compares whole entries, so the leading blank is part of the
    // printed text and must be given.
    QVERIFY(ani.contains(" SPP Uji Bulan Agustus 2026"));
    QVERIFY(ani.contains(printing::formatMoney(50000)));
    // Ani's total: 50,000 + 200,000 + 200,000 + 600,000 + 300,000 = 1,350,000.
    QVERIFY(ani.contains(printing::formatMoney(1350000)));
    QVERIFY(!ani.contains("Orang Tua Wali dari Budi Uji"));
    QVERIFY(ani.contains("Kepala Sekolah"));
    // The names under the letter come from the datasets of the main window, so the expected texts
    // are read from there and not written out.
    QVERIFY(ani.contains(m_client.main().frxkop->value("kepsek").toString()));
    QVERIFY(ani.contains(m_client.main().frxuser->value("nama").toString()));
    QVERIFY(budi.contains("Orang Tua Wali dari Budi Uji"));
    QVERIFY(budi.contains(printing::formatMoney(300000)));
    QVERIFY(!budi.contains(" SPP Uji Bulan Agustus 2026"));
    // The letter numbers its lines afresh.
    QVERIFY(budi.contains("1"));
    // Budi has a single line, so its number is 1 and no 2 follows. Had the count run on from Ani's
    // five lines, his would be 6. Whole entries are compared, so the 2 in a year or an amount does
    // not count.
    QVERIFY(!budi.contains("2"));
}

// Covers the empty result: the run finds no bills, so no preview may open, and the same window
// must still print once a later month is chosen.
void TestBilling::billsOfAClassThatOwesNothing()
{
    // Eko, alone in "UJI C", paid July: nothing owed up to July, August owed after it.
    const char *const fixture[] = {
        "insert into tmkelas (kode, kodesekolah, kelas) values (903, 1, 'UJI C')",
        "insert into tskelas (kode, kodesekolah, kodekelas) values (903, 1, 903)",
        "insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama) values "
        "(904, 1, 'U904', 'U.904', 'Eko Uji')",
        "insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas) "
        "values (904, 2, 1, 904, 903)",
        "insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, "
        "kodebulan, kodejenispembayaran, besar) select 1, 2, 904, b, 900, 200000 "
        "from generate_series(1, 12) b",
        "select func_input_pembayaran_bulanan(1, 2, 904, (select kode from "
        "func_ensure_payment_header(1, 2, 904, current_date, 1, 2)), 0, 900, 1, 200000)",
    };
    // The client is already running here, so the rows are stored through the fixture's own
    // connection. This comes before the window is opened, so that its class list can include "UJI
    // C".
    for (const char *sql : fixture)
        execSql(QLatin1String(sql), {}, m_client.db().fixture());

    auto *w = qobject_cast<Tftagihanperiswa *>(m_client.runCommand("AdvToolBar30"));
    QVERIFY(w);
    choose(w->classBox(), "UJI C");
    choose(w->monthBox(), "Juli");
    const auto opened = m_client.opened().size();
    button(w, "btnPrint")->click();
    // Zero records show that the run found nothing to bill; the line after it shows that no empty
    // report was opened for that.
    QCOMPARE(w->bills()->recordCount(), 0);
    QCOMPARE(m_client.opened().size(), opened);

    choose(w->monthBox(), "Agustus");
    button(w, "btnPrint")->click();
    // Moving the limit from July to August adds just the one unpaid month.
    QCOMPARE(column(*w->bills(), "ket"), QStringList({"SPP Uji Bulan Agustus 2026"}));
    QCOMPARE(m_client.opened().size(), opened + 1);
}

// Interleaves two database connections that fill a table of the same name, and requires each to
// see its own rows only. Bills of "UJI A" and "UJI B" have no student in common, so a mix shows at
// once in the student numbers.
void TestBilling::twoWorkstationsPrintTheirOwnBills()
{
    // A second workstation starts a run for "UJI B" and holds it while this one prints
    // "UJI A"; then it reads its bills.
    QSqlDatabase other = m_client.db().openConnection(QStringLiteral("ws2"));
    // Empties the table first, so that what is read later comes from the run on the next line.
    execSql("delete from ttagihansiswa", {}, other);
    // Month 4 is October. Citra has paid July only, so her run must yield bills; without them the
    // comparison below would prove nothing.
    QVERIFY(scalar("select func_input_tagihansiswa(1, 2, 4, 'UJI B')", {}, other).toInt() > 0);

    auto *w = qobject_cast<Tftagihanperiswa *>(m_client.runCommand("AdvToolBar30"));
    QVERIFY(w);
    choose(w->monthBox(), "Oktober");
    choose(w->classBox(), "UJI A");
    button(w, "btnPrint")->click();
    QVERIFY(qobject_cast<printing::ReportPreview *>(m_client.lastOpened()));
    // There is one record per bill, six in all, so the student numbers are reduced to one each.
    // removeDuplicates() keeps the first of each and thereby the order.
    QStringList printed = column(*w->bills(), "noinduk");
    printed.removeDuplicates();
    QCOMPARE(printed, QStringList({"U.900", "U.901"}));

    QStringList theirs;
    {
        // The inner block destroys the query before the connection is removed below; Qt expects no
        // query to be open on a connection at that point.
        QSqlQuery q(other);
        QVERIFY(q.exec("select distinct noinduk from qrtagihansiswa where kodesekolah=1"));
        while (q.next())
            theirs << q.value(0).toString();
    }
    // Had the run for "UJI A" reached this connection, U.900 or U.901 would be here too, or U.902
    // would be gone.
    QCOMPARE(theirs, QStringList({"U.902"}));

    // And the other way round: the second workstation empties its table and runs again while
    // this one still holds its bills.
    execSql("delete from ttagihansiswa", {}, other);
    scalar("select func_input_tagihansiswa(1, 2, 4, 'UJI B')", {}, other);
    // Asked on this workstation's connection, the view must still give as many rows as the window
    // holds: five for Ani and one for Budi.
    QCOMPARE(
        scalar("select count(*) from qrtagihansiswa where noinduk in ('U.900', 'U.901')").toInt(),
        w->bills()->recordCount());
    // The handle is let go before the name is removed, since removeDatabase() wants no
    // QSqlDatabase object still using the connection.
    other = {};
    QSqlDatabase::removeDatabase(QStringLiteral("ws2"));
}

// The name "Dapur Putra" is the beginning of "Dapur Putra 2". Each kitchen has one paying student,
// so a report that matched by the beginning of the name would list both for the first case.
void TestBilling::kitchenReportTakesOnlyItsKitchen()
{
    auto *w = qobject_cast<Tflaporankeuangandapur *>(m_client.runCommand("AdvToolBar45"));
    QVERIFY(w);
    choose(w->typeBox(), "Makan Uji");
    // Kitchen and the one student expected in it: Ani eats in kitchen 900, Budi in 901.
    const struct
    {
        const char *kitchen;
        const char *student;
    } cases[] = {{"Dapur Putra", "U.900"}, {"Dapur Putra 2", "U.901"}};
    for (const auto &c : cases) {
        choose(w->kitchenBox(), QLatin1String(c.kitchen));
        button(w, "btnTampilkan")->click();
        // The whole column is compared, so one surplus record fails the test. The dates are left
        // as the window sets them; the fixture's payments are of today, so that range has to take
        // in today.
        QCOMPARE(column(*w->list(), "noinduk"), QStringList({QLatin1String(c.student)}));
        QCOMPARE(column(*w->list(), "dapur"), QStringList({QLatin1String(c.kitchen)}));
    }

    // The loop ends on "Dapur Putra 2", so this prints Budi's single payment of 300,000.
    button(w, "btnPrint")->click();
    auto *preview = qobject_cast<printing::ReportPreview *>(m_client.lastOpened());
    QVERIFY(preview);
    keepPdf(preview, "dapur.pdf");
    const QStringList texts = pageTexts(preview->document());
    QVERIFY(texts.contains("LAPORAN KEUANGAN DAPUR"));
    // The heading is built from the texts of the date boxes, so the test follows whatever range
    // and date format the window uses.
    QVERIFY(texts.contains("Tgl " + w->fromDate()->text() + " Sampai Tgl " + w->toDate()->text()));
    QVERIFY(texts.contains("Dapur : Dapur Putra 2"));
    QVERIFY(texts.contains("Jenis Pembayaran : Makan Uji"));
    QVERIFY(texts.contains(printing::formatMoney(300000)));
}

// Takes one window through a row of states, each building on the one before: empty range, all
// types, one type, a class filter set, cancelled and taken back, and the type taken back. Moving a
// step changes what the later ones expect.
void TestBilling::paymentReportTotals()
{
    auto *w = qobject_cast<Tflaporanpembayaran *>(m_client.runCommand("AdvToolBar13"));
    QVERIFY(w);
    // A range with no payments: an empty grid and no report.
    w->fromDate()->setDate(QDate(2020, 1, 1));
    w->toDate()->setDate(QDate(2020, 1, 31));
    button(w, "btnTampilkan")->click();
    // The empty list is checked first, so that the missing report below is due to having no
    // records.
    QCOMPARE(w->list()->recordCount(), 0);
    const auto opened = m_client.opened().size();
    button(w, "btnPrint")->click();
    QCOMPARE(m_client.opened().size(), opened);

    // Every type since July (the type lookup left blank).
    const QDate from(2026, 7, 1);
    w->fromDate()->setDate(from);
    w->toDate()->setDate(QDate::currentDate());
    button(w, "btnTampilkan")->click();
    const Params range {{"d1", from}, {"d2", QDate::currentDate()}};
    // The tail shared by the count and the sum, so both expected figures are taken over the same
    // lines. It joins each payment line to its header, which has the date, school, year and
    // student's period.
    const QString lines = "from tdtransaksi d join tmtransaksi m on m.kode=d.kodemtransaksi "
                          "where m.kodesekolah=1 and m.kodethnpelajaran=2 and m.kodeperiode<>0 "
                          "and d.ispembayaran and m.tgl between :d1 and :d2";
    QCOMPARE(w->list()->recordCount(), scalar("select count(*) " + lines, range).toInt());
    // The fixture alone gives 11 lines: four for Ani, six for Budi, one for Citra. This rules out
    // an agreement between two nearly empty results.
    QVERIFY(w->list()->recordCount() > 10);
    double sum = 0;
    for (int r = 0; r < w->list()->recordCount(); ++r)
        sum += w->list()->valueAt(r, "total").toDouble();
    // The sum is added up from the list, record by record, and compared with the database's own
    // sum. QCOMPARE allows doubles a tiny relative difference.
    QCOMPARE(sum, scalar("select sum(d.total) " + lines, range).toDouble());
    button(w, "btnPrint")->click();
    auto *preview = qobject_cast<printing::ReportPreview *>(m_client.lastOpened());
    QVERIFY(preview);
    const QStringList texts = pageTexts(preview->document());
    QVERIFY(texts.contains("LAPORAN PEMBAYARAN"));
    QVERIFY(texts.contains("Total : "));
    QVERIFY(texts.contains(printing::formatMoney(sum)));

    // One type, then the class filter.
    choose(w->typeBox(), "SPP Uji");
    button(w, "btnTampilkan")->click();
    QCOMPARE(w->list()->recordCount(),
             scalar("select count(*) " + lines + " and d.kodejenispembayaran=900", range).toInt());
    // Monthly SPP lines of the fixture: two for Ani, four for Budi, one for Citra.
    QVERIFY(w->list()->recordCount() >= 7);
    // The filter opens as a window of its own, which is why it is fetched through lastOpened()
    // after every click.
    button(w, "btnFilter")->click();
    auto *filter = qobject_cast<ClassFilter *>(m_client.lastOpened());
    QVERIFY(filter);
    // The school's own classes only: another school's class would match no payment.
    QCOMPARE(filter->classBox()->list()->recordCount(),
             scalar("select count(*) from qrkelas where kode<>0 and kodesekolah=:s",
                    {{"s", m_client.main().session().kodesekolah}})
                 .toInt());
    // Proves that another school does have classes. Without one, the count above would agree even
    // if the filter listed every school.
    QVERIFY(scalar("select count(*) from qrkelas where kodesekolah<>:s and kode<>0",
                   {{"s", m_client.main().session().kodesekolah}})
                .toInt()
            > 0);
    choose(filter->classBox(), "UJI B");
    button(filter, "btnOk")->click();
    // The type stays "SPP Uji" while the class is added to it. Citra has one such payment, so a
    // single record is left.
    QCOMPARE(column(*w->list(), "noinduk"), QStringList({"U.902"}));
    // "Batal" changes nothing.
    button(w, "btnFilter")->click();
    filter = qobject_cast<ClassFilter *>(m_client.lastOpened());
    QVERIFY(filter);
    // A different class is chosen on purpose: if the cancelled choice were taken over, the list
    // would turn to U.900 and U.901.
    choose(filter->classBox(), "UJI A");
    button(filter, "btnBatal")->click();
    QCOMPARE(column(*w->list(), "noinduk"), QStringList({"U.902"}));
    // "Semua Kelas" takes the class back.
    const int typed = w->list()->recordCount();
    button(w, "btnFilter")->click();
    button(m_client.lastOpened(), "btnSemua")->click();
    // Without the class the seven or more SPP lines are back, against the one of "UJI B".
    QVERIFY(w->list()->recordCount() > typed);
    button(w, "btnFilter")->click();
    filter = qobject_cast<ClassFilter *>(m_client.lastOpened());
    choose(filter->classBox(), "UJI B");
    button(filter, "btnOk")->click();
    // The class filter was set again just before, so the printed report covers Citra's one payment
    // of 200,000.
    button(w, "btnPrint")->click();
    preview = qobject_cast<printing::ReportPreview *>(m_client.lastOpened());
    QVERIFY(preview);
    keepPdf(preview, "pembayaran.pdf");
    const QStringList one = pageTexts(preview->document());
    QVERIFY(one.contains("SPP Uji"));
    QVERIFY(one.contains(printing::formatMoney(200000)));

    // The list's "-" takes the type back: every type again.
    choose(w->typeBox(), "-");
    button(w, "btnTampilkan")->click();
    // The filter for "UJI B" was still set before the button was pressed, yet the expected count
    // has no class condition: showing the list anew drops the class as well as the type.
    QCOMPARE(w->list()->recordCount(), scalar("select count(*) " + lines, range).toInt());
}

QTEST_MAIN(TestBilling)
// Cashier 2 ("tu") took the fixture's payments today. One more line of his is cancelled; the
// closing of his day equals his lines as they stand, names the cancelled one, is stored once,
// prints on one page, and is no other cashier's to close.
void TestBilling::dailyClosingOfACashier()
{
    // He posts and cancels the line himself, as the desk does.
    m_client.stopClient();
    m_client.startSession({1, 2, 2}, QStringLiteral("tu"));
    // The desk's receipt of this session (its token), as the desk makes it.
    const QString header
        = scalar(QStringLiteral("select kode from func_ensure_payment_header(1, 2, 902, "
                                "current_date, 1, 2, 'meja-uji')"))
              .toString();
    scalar(QStringLiteral("select func_input_pembayaran_bulanan(1, 2, 902, %1, 0, 900, 2, 200000)")
               .arg(header));
    scalar(QStringLiteral("select func_batal_pembayaran(kode, null, 'meja-uji') from tdtransaksi "
                          "where kodemtransaksi = %1 and kodebulan = 2")
               .arg(header));

    auto *w = qobject_cast<Tftutupkasir *>(m_client.runCommand("AdvToolBar54"));
    QVERIFY(w);
    QCOMPARE(w->cashierBox()->currentText(), QStringLiteral("Bambang Hermawan"));
    QCOMPARE(w->cashierBox()->list()->recordCount(), 1); // his own day only

    // The same figures from the lines themselves.
    const QString his = QStringLiteral(
        "from tdtransaksi d join tmtransaksi h on h.kode = d.kodemtransaksi "
        "where d.ispembayaran and h.kodesekolah = 1 and h.kodeuser = 2 and h.tgl = current_date "
        "and h.kodeperiode <> 0");
    const qint64 taken = scalar(QStringLiteral("select sum(d.total)::bigint ") + his).toLongLong();
    QVERIFY(taken >= 3300000); // the fixture's, and whatever the demo took today
    QCOMPARE(w->summary()->value("totalpembayaran").toLongLong(), taken);
    QCOMPARE(w->summary()->value("jumlahkwitansi").toLongLong(),
             scalar(QStringLiteral("select count(distinct h.kode) ") + his).toLongLong());
    QCOMPARE(w->summary()->value("seharusnya").toLongLong(),
             taken + w->summary()->value("setoran").toLongLong()
                 - w->summary()->value("penarikan").toLongLong());
    QList<double> byType;
    for (const QString &t :
         scalar(QStringLiteral("select string_agg(t::text, ',' order by j) from (select "
                               "d.kodejenispembayaran as j, sum(d.total)::bigint as t ")
                + his + QStringLiteral(" group by d.kodejenispembayaran) x"))
             .toString()
             .split(u','))
        byType << t.toDouble();
    QCOMPARE(numbers(*w->types(), "total"), byType);
    QCOMPARE(w->cancellations()->recordCount(), 1);
    QCOMPARE(w->cancellations()->value("total").toLongLong(), 200000);
    QCOMPARE(w->cancellations()->value("pengguna").toString(), QStringLiteral("Bambang Hermawan"));
    QCOMPARE(w->stateLabel()->text(), QStringLiteral("Belum ditutup"));

    // 10,000 short in the drawer.
    const qint64 expected = w->summary()->value("seharusnya").toLongLong();
    w->countedBox()->setValue(Rupiah(expected - 10000));
    m_client.prompt().answerConfirm(true);
    button(w, "btnTutup")->click();
    QCOMPARE(count("select count(*) from ttutupkasir where kodeuser = 2 and tgl = current_date "
                   "and selisih = -10000 and seharusnya = :s",
                   {{"s", expected}}),
             1);
    QVERIFY(w->stateLabel()->text().startsWith("Sudah ditutup"));
    QVERIFY(w->differenceLabel()->text().contains("kurang"));
    QVERIFY(!button(w, "btnTutup")->isEnabled());
    keepPicture(w, QStringLiteral("tutup-kasir"));

    button(w, "btnPrint")->click();
    auto *preview = qobject_cast<printing::ReportPreview *>(m_client.lastOpened());
    QVERIFY(preview);
    keepPicture(preview, QStringLiteral("tutup-kasir-cetak"));
    keepPdf(preview, "tutup-kasir.pdf");
    const printing::PreparedDocument &doc = preview->document();
    QCOMPARE(doc.pageCount(), 1);
    const QStringList texts = pageTexts(doc);
    QVERIFY(texts.contains("TUTUP KASIR HARIAN"));
    QVERIFY(texts.contains(printing::formatMoney(double(taken))));
    QVERIFY(texts.contains(printing::formatMoney(double(expected - 10000))));
    QVERIFY(texts.contains("Kasir,"));
    QVERIFY(texts.contains("Bendahara,"));
    QVERIFY(texts.contains("( Bambang Hermawan )"));

    // A second closing of the day shows the first and stores nothing.
    auto *again = qobject_cast<Tftutupkasir *>(m_client.runCommand("AdvToolBar54"));
    QVERIFY(again);
    QCOMPARE(again->countedBox()->value(), Rupiah(expected - 10000));
    QVERIFY(again->countedBox()->isReadOnly());
    again->tutup();
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Information).last(),
             QStringLiteral("Kasir Ini Sudah Ditutup Untuk Tanggal Ini"));
    QCOMPARE(count("select count(*) from ttutupkasir"), 1);

    // Only a super-user reopens: the cashier's window has no such button.
    QVERIFY(!w->findChild<QPushButton *>("btnBuka")->isVisibleTo(w));
    // The closed day takes no more money: the desk's header names the closing.
    try {
        scalar(QStringLiteral("select func_ensure_payment_header(1, 2, 902, current_date, 7, 2, "
                              "'meja-uji')"));
        QFAIL("a receipt dated the closed day was taken");
    } catch (const DbError &e) {
        QVERIFY2(e.text().startsWith(QStringLiteral("Kasir Bambang Hermawan sudah ditutup untuk "
                                                    "tanggal ")),
                 qPrintable(e.text()));
    }

    // Another cashier cannot close this one's day, whatever his window sends.
    m_client.logInAs(1);
    QVERIFY_THROWS_EXCEPTION(
        DbError, scalar(QStringLiteral("select func_tutup_kasir(1, 2, current_date, 0)")));

    // The super-user sees the closing as stored and reopens it; the trail names him.
    m_client.stopClient();
    m_client.startSession({1, 2, 0}, QStringLiteral("tu"));
    auto *super = qobject_cast<Tftutupkasir *>(m_client.runCommand("AdvToolBar54"));
    QVERIFY(super);
    Dataset *cashiers = super->cashierBox()->list();
    for (int r = 0; r < cashiers->recordCount(); ++r)
        if (cashiers->valueAt(r, "kode").toLongLong() == 2)
            super->cashierBox()->choose(r);
    QCOMPARE(super->cashierBox()->currentText(), QStringLiteral("Bambang Hermawan"));
    QVERIFY(super->stateLabel()->text().startsWith("Sudah ditutup"));
    QCOMPARE(super->summary()->value("seharusnya").toLongLong(), expected);
    QCOMPARE(super->summary()->value("dihitung").toLongLong(), expected - 10000);
    QPushButton *buka = super->findChild<QPushButton *>("btnBuka");
    QVERIFY(buka->isVisibleTo(super) && buka->isEnabled());
    keepPicture(super, QStringLiteral("tutup-kasir-super"));
    m_client.prompt().answerConfirm(true);
    buka->click();
    QCOMPARE(super->stateLabel()->text(), QStringLiteral("Belum ditutup"));
    QVERIFY(!buka->isEnabled());
    QCOMPARE(count("select count(*) from taudit where aksi = 'buka tutup kasir' and pengguna = "
                   "session_user"),
             1);
    QCOMPARE(count("select count(*) from ttutupkasir where kodeuser = 2 and tgl = current_date "
                   "and dibuka is not null"),
             1);
}

// Every figure of "Ringkasan" is the sum of the report it summarises, read back from that
// report: the monthly arrears list (as its window asks, type by type), the payment report over
// the last 30 days, the balance sheet's cash account.
void TestBilling::summaryFiguresAreTheReports()
{
    auto *w = qobject_cast<Tfringkasan *>(m_client.runCommand("AdvToolBar55"));
    QVERIFY(w);
    QVERIFY(w->schoolBox()->isEnabled()); // the super-user may choose every school
    // The summary opens on the session's school, which the queries below fix as 1.
    QCOMPARE(w->schoolBox()->currentKey().toLongLong(), 1);
    // Up to December (month 6 of the year).
    w->monthBox()->choose(5);
    // Rows count from 0 and months from 1, so row 5 is month 6. The text is checked because the
    // limits further down are written as 6.
    QCOMPARE(w->monthBox()->currentText(), QStringLiteral("Desember"));

    // Per month: owed and paid, as the arrears list of the whole year has them.
    const QString arrears
        = QStringLiteral("from qrtunggakanbulanan where kodethnpelajaran=2 and kodesekolah=1");
    // The months cover the whole year whatever month is chosen; the limit at December applies to
    // the classes below.
    QCOMPARE(w->months()->recordCount(),
             int(count(QStringLiteral("select count(distinct kodebulan) ") + arrears)));
    for (int r = 0; r < w->months()->recordCount(); ++r) {
        const QVariant month = w->months()->valueAt(r, "kodebulan");
        const Params m {{"b", month}};
        QCOMPARE(w->months()->valueAt(r, "tagihan").toLongLong(),
                 count(QStringLiteral("select sum(total)::bigint ") + arrears
                           + QStringLiteral(" and kodebulan=:b"),
                       m));
        QCOMPARE(w->months()->valueAt(r, "terbayar").toLongLong(),
                 count(QStringLiteral("select sum(bayar)::bigint ") + arrears
                           + QStringLiteral(" and kodebulan=:b"),
                       m));
    }
    // With no records the loop above would pass without comparing anything.
    QVERIFY(w->months()->recordCount() > 0);
    // value(0) gives null when the chart has no series, and the cast passes that on to the check
    // below.
    auto *monthBars = qobject_cast<QBarSeries *>(w->monthChart()->chart()->series().value(0));
    QVERIFY(monthBars);
    QCOMPARE(monthBars->barSets().value(0)->count(), w->months()->recordCount());

    // Per class: what the arrears window lists up to December, for each monthly type in turn.
    QHash<QString, qint64> byClass;
    QSqlQuery types(QStringLiteral("select kode from tmjenispembayaran where isbulanan and "
                                   "kodesekolah=1"));
    while (types.next()) {
        QSqlQuery listed;
        // Rows with nothing owed are left out by tunggakan>0. Despite their names, :tgl1 and :tgl2
        // take month numbers here, 1 to 6.
        listed.prepare(QStringLiteral(
            "select skelas, tunggakan from qrtunggakanbulanan where kodethnpelajaran=:thn and "
            "kodesekolah=:sekolah and kodejenispembayaran=:jenis and tunggakan>0 and "
            "kodebulan>=:tgl1 and kodebulan<=:tgl2 order by noinduk, kodeperiode, kodebulan"));
        listed.bindValue(":thn", 2);
        listed.bindValue(":sekolah", 1);
        listed.bindValue(":jenis", types.value(0));
        listed.bindValue(":tgl1", 1);
        listed.bindValue(":tgl2", 6);
        QVERIFY(listed.exec());
        // Adds up over all monthly types, so a class ends with one figure for what its students
        // owe on every such fee.
        while (listed.next())
            byClass[listed.value(0).toString()] += listed.value(1).toLongLong();
    }
    // Starts at the largest value so that the first class passes the order check.
    qint64 previous = std::numeric_limits<qint64>::max();
    qint64 students = 0;
    qint64 paid = 0;
    for (int r = 0; r < w->classes()->recordCount(); ++r) {
        const qint64 owed = w->classes()->valueAt(r, "tunggakan").toLongLong();
        // A class missing from the hash reads as 0, so a class that owes nothing must be shown
        // with 0.
        QCOMPARE(owed, byClass.value(w->classes()->valueAt(r, "skelas").toString()));
        QVERIFY(owed <= previous); // largest first
        previous = owed;
        students += w->classes()->valueAt(r, "siswa").toLongLong();
        paid += w->classes()->valueAt(r, "lunas").toLongLong();
    }
    // The students added up over the classes must equal the distinct periods of the school, so
    // nobody is left out or counted under two classes.
    QCOMPARE(students,
             count("select count(distinct kodeperiode) " + arrears + " and kodebulan<=6"));
    // A student counts as paid up when the arrears of months 1 to 6 over all monthly fees sum to
    // 0. Budi, who has paid SPP up to October, is not among them.
    QCOMPARE(paid,
             count("select count(*) from (select kodeperiode " + arrears
                   + " and kodebulan<=6 group by kodeperiode having sum(tunggakan)=0) x"));
    QVERIFY(w->paidLabel()->text().contains(QStringLiteral("%1 dari %2").arg(paid).arg(students)));

    // The last 30 days: the payment report of those days, day by day.
    auto *report = qobject_cast<Tflaporanpembayaran *>(m_client.runCommand("AdvToolBar13"));
    QVERIFY(report);
    const QDate today = QDate::currentDate();
    // Both ends of the range are included, so 29 days back and today make 30 days.
    report->fromDate()->setDate(today.addDays(-29));
    report->toDate()->setDate(today);
    report->tampilkan();
    QHash<QDate, qint64> byDay;
    for (int r = 0; r < report->list()->recordCount(); ++r)
        byDay[report->list()->valueAt(r, "tgl").toDate()]
            += report->list()->valueAt(r, "total").toLongLong();
    // There is a record for every day, also for those without payments; for these the hash gives 0
    // and the total must be 0.
    QCOMPARE(w->days()->recordCount(), 30);
    qint64 taken = 0;
    for (int r = 0; r < w->days()->recordCount(); ++r) {
        const QDate day = w->days()->valueAt(r, "tgl").toDate();
        QCOMPARE(w->days()->valueAt(r, "total").toLongLong(), byDay.value(day));
        taken += byDay.value(day);
    }
    QVERIFY(taken >= 3300000); // the fixture's payments of today at least

    // The cash of the books: the balance sheet's cash account.
    auto *sheet = qobject_cast<Tfbukukas *>(m_client.runCommand("AdvToolBar29"));
    QVERIFY(sheet);
    button(sheet, "btnTampilkan")->click();
    // The account's code is asked from the database, so the test does not depend on how the
    // accounts are numbered.
    const qint64 cashAccount = count("select func_akun_kas()");
    qint64 cash = 0;
    for (int r = 0; r < sheet->list()->recordCount(); ++r)
        if (sheet->list()->valueAt(r, "kode").toLongLong() == cashAccount)
            cash = sheet->list()->valueAt(r, "debet").toLongLong()
                - sheet->list()->valueAt(r, "kredit").toLongLong();
    // The balance is debit less credit of that one account. It stays 0 if the sheet does not list
    // the account.
    QCOMPARE(w->cash(), Rupiah(cash));
    keepPicture(w, QStringLiteral("ringkasan"));

    // Printed on one page with the charts and the month figures.
    button(w, "btnPrint")->click();
    auto *preview = qobject_cast<printing::ReportPreview *>(m_client.lastOpened());
    QVERIFY(preview);
    keepPdf(preview, "ringkasan.pdf");
    const printing::PreparedDocument &doc = preview->document();
    QCOMPARE(doc.pageCount(), 1);
    QVERIFY(doc.pages[0].images.size() >= 4); // the four charts (and a logo where there is one)
    const QStringList texts = pageTexts(doc);
    QVERIFY(texts.contains("RINGKASAN KEUANGAN"));
    // The sentence on the window is printed word for word, so the label serves as the expected
    // text.
    QVERIFY(texts.contains(w->paidLabel()->text()));
    // The printed total is that of the whole year, since the condition has no month limit.
    QVERIFY(texts.contains(
        printing::formatMoney(double(count("select sum(total)::bigint " + arrears)))));

    // A user sees his own school only.
    m_client.stopClient();
    m_client.startSession({1, 2, 2}, QStringLiteral("tu"));
    auto *own = qobject_cast<Tfringkasan *>(m_client.runCommand("AdvToolBar55"));
    QVERIFY(own);
    // The box is locked and, checked next, holds a single school, so there is no other entry to
    // reach even by code.
    QVERIFY(!own->schoolBox()->isEnabled());
    QCOMPARE(own->schoolBox()->list()->recordCount(), 1);
}

#include "tst_billing.moc"
