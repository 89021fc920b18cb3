// The arrears lists and the payment recaps, driven offscreen against a copy of the demo
// database: month ranges, the class filter, the printed lists and the cross-tables.
#include "arrears/frekappembayaran.h"
#include "arrears/ftunggakanpembayaran.h"
#include "clientwindows.h"
#include "common/queries.h"
#include "common/readback.h"
#include "common/shellfixture.h"
#include "common/smsgateway.h"
#include "common/testdb.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "printing/reportformat.h"
#include "printing/reportpreview.h"
#include "shell/fmain.h"
#include "widgets/classfilter.h"
#include "widgets/datagrid.h"
#include "widgets/lookupcombo.h"
#include "widgets/scriptedprompt.h"

#include <QDir>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

using namespace lumbara;
using lumbara::test::button;
using lumbara::test::column;
using lumbara::test::count;
using lumbara::test::keepPicture;
using lumbara::test::pageTexts;
using lumbara::test::rows;
using lumbara::test::ShellFixture;
using lumbara::test::TestDatabase;

namespace {

// Chooses the entry of a lookup whose field holds the value, as the user would.
void chooseBy(LookupCombo *box, const QString &field, const QVariant &value)
{
    Dataset *list = box->list();
    for (int row = 0; row < list->recordCount(); ++row)
        if (list->valueAt(row, field) == value) {
            box->choose(row);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("%1 = %2 is not listed").arg(field, value.toString())));
}

QSet<QString> distinct(const Dataset *list, const QString &field)
{
    const QStringList values = column(list, field);
    return QSet<QString>(values.begin(), values.end());
}

void keepPdf(printing::ReportPreview *preview, const QString &name)
{
    if (qEnvironmentVariableIsSet("LUMBARA_KEEP_PDF"))
        preview->exportTo(printing::ReportPreview::Pdf,
                          QDir(qEnvironmentVariable("LUMBARA_KEEP_PDF")).filePath(name));
}

} // namespace

class TestArrears : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void monthlyListByMonthRange();
    void classFilterOfTheSchool();
    void itemListsFollowTheType();
    void monthlyRecapOfAYearSplitsAcross();
    void recapChoices();
    void remindersOverTheSmsLink();

private:
    template<typename W> W *open(const char *command)
    {
        return qobject_cast<W *>(m_client.runCommand(QLatin1String(command)));
    }
    printing::ReportPreview *previewOpenedBy(QPushButton *b);

    ShellFixture m_client;
};

void TestArrears::initTestCase()
{
    m_client.setUpSuite(TestDatabase::Demo);
    registerAllWindows();
}

void TestArrears::cleanupTestCase()
{
    m_client.tearDownSuite();
}

void TestArrears::init()
{
    m_client.startSession({1, 2, 0}, QStringLiteral("kasir"));
}

void TestArrears::cleanup()
{
    m_client.stopClient();
}

printing::ReportPreview *TestArrears::previewOpenedBy(QPushButton *b)
{
    const qsizetype before = m_client.opened().size();
    b->click();
    if (m_client.opened().size() == before)
        return nullptr;
    return qobject_cast<printing::ReportPreview *>(m_client.lastOpened());
}

void TestArrears::monthlyListByMonthRange()
{
    auto *w = open<Tftunggakanpembayaran>("AdvToolBar14");
    QVERIFY(w);
    QVERIFY(!w->list()->isOpen());
    // Only the school's monthly types and the placeholder are offered.
    QCOMPARE(column(w->typeBox()->list(), "kode"), QStringList({"0", "1"}));
    QVERIFY(!previewOpenedBy(button(w, "btnPrint"))); // nothing shown yet, nothing printed

    chooseBy(w->typeBox(), "kode", 1);
    button(w, "btnTampilkan")->click();
    QCOMPARE(w->list()->recordCount(), 0); // no months chosen: 0 to 0, and the window says so
    auto *hint = w->findChild<QLabel *>("lblFilter");
    QCOMPARE(hint->text(), QString("Semua kelas  -  Pilih bulan awal dan bulan akhir."));
    chooseBy(w->fromMonthBox(), "kode", 2);
    button(w, "btnTampilkan")->click();
    QCOMPARE(w->list()->recordCount(), 0); // to-month still 0
    QCOMPARE(hint->text(), QString("Semua kelas  -  Pilih bulan awal dan bulan akhir."));
    chooseBy(w->toMonthBox(), "kode", 4);
    QCOMPARE(w->fromMonth(), 2);
    QCOMPARE(w->toMonth(), 4);
    button(w, "btnTampilkan")->click();
    const int rows = w->list()->recordCount();
    QVERIFY(rows > 0);
    QVERIFY(distinct(w->list(), "bulan").subtract({"Agustus", "September", "Oktober"}).isEmpty());
    QStringList noinduk = column(w->list(), "noinduk");
    QStringList sorted = noinduk;
    sorted.sort();
    QCOMPARE(noinduk, sorted);
    const double total = w->list()->sum("tunggakan");
    QVERIFY(total > 0);
    QCOMPARE(w->footer()->text("tunggakan"), printing::formatMoney(total));

    // The printed total is the sum of the printed lines.
    printing::ReportPreview *preview = previewOpenedBy(button(w, "btnPrint"));
    QVERIFY(preview);
    const QStringList texts = pageTexts(preview->document());
    QVERIFY(texts.contains("LAPORAN TUNGGAKAN BULANAN"));
    QVERIFY(texts.contains("Jenis Pembayaran : SPP"));
    QVERIFY(texts.contains("Total : "));
    QVERIFY(texts.contains(printing::formatMoney(total)));
    QVERIFY(texts.contains(QString::number(rows))); // the last line number
    QVERIFY(texts.contains(m_client.main().frxuser->value("nama").toString()));
    keepPdf(preview, "tunggakan-bulanan.pdf");
    keepPicture(preview, QStringLiteral("preview-tunggakan"));
    preview->close();

    // A range backwards holds nothing, and says nothing.
    chooseBy(w->fromMonthBox(), "kode", 6);
    chooseBy(w->toMonthBox(), "kode", 2);
    button(w, "btnTampilkan")->click();
    QCOMPARE(w->list()->recordCount(), 0);
    QCOMPARE(hint->text(),
             QString("Semua kelas  -  Bulan awal sesudah bulan akhir: tidak ada baris."));
    QVERIFY(!previewOpenedBy(button(w, "btnPrint")));
    QVERIFY(m_client.prompt().texts(ScriptedPrompt::Warning).isEmpty());
}

void TestArrears::classFilterOfTheSchool()
{
    // A class whose label holds a quote still matches.
    execSql(
        "update tmkelas set kelas='X''A' where kode=(select kodekelas from tskelas where kode=1)");
    const QString label = scalar("select skelas from qrkelas where kode=1").toString();
    QVERIFY(label.contains('\''));

    auto *w = open<Tftunggakanpembayaran>("AdvToolBar14");
    chooseBy(w->typeBox(), "kode", 1);
    chooseBy(w->fromMonthBox(), "kode", 1);
    chooseBy(w->toMonthBox(), "kode", 12);
    button(w, "btnTampilkan")->click();
    const int all = w->list()->recordCount();
    QVERIFY(all > 0);

    button(w, "btnFilter")->click();
    auto *dialog = qobject_cast<ClassFilter *>(m_client.lastOpened());
    QVERIFY(dialog);
    QCOMPARE(dialog->objectName(), QString("ffilter_tunggakanbulanan"));
    // The classes of the session's school, none of another school's.
    Dataset *classes = dialog->classBox()->list();
    QCOMPARE(classes->recordCount(), 6);
    QCOMPARE(distinct(classes, "kodesekolah"), QSet<QString>({"1"}));
    button(dialog, "btnBatal")->click();
    QCOMPARE(w->list()->recordCount(), all); // "Batal" changes nothing

    button(w, "btnFilter")->click();
    dialog = qobject_cast<ClassFilter *>(m_client.lastOpened());
    chooseBy(dialog->classBox(), "skelas", label);
    button(dialog, "btnOk")->click();
    const int inClass = w->list()->recordCount();
    QVERIFY(inClass > 0 && inClass < all);
    QCOMPARE(distinct(w->list(), "skelas"), QSet<QString>({label}));
    // The window says the filter is on, and which.
    auto *filterLabel = w->findChild<QLabel *>("lblFilter");
    QCOMPARE(filterLabel->text(), "Filter : Kelas " + label);
    keepPicture(w, QStringLiteral("arrears-filter"));
    // "Tampilkan" drops the class again.
    button(w, "btnTampilkan")->click();
    QCOMPARE(w->list()->recordCount(), all);
    QCOMPARE(filterLabel->text(), QString("Semua kelas"));
    // ... and so does the dialog's "Semua Kelas".
    button(w, "btnFilter")->click();
    dialog = qobject_cast<ClassFilter *>(m_client.lastOpened());
    QCOMPARE(dialog->windowTitle(), QString("Filter Kelas"));
    chooseBy(dialog->classBox(), "skelas", label);
    button(dialog, "btnOk")->click();
    QCOMPARE(w->list()->recordCount(), inClass);
    button(w, "btnFilter")->click();
    dialog = qobject_cast<ClassFilter *>(m_client.lastOpened());
    button(dialog, "btnSemua")->click();
    QCOMPARE(w->list()->recordCount(), all);
    QCOMPARE(filterLabel->text(), QString("Semua kelas"));
}

void TestArrears::itemListsFollowTheType()
{
    auto *w = open<Tftunggakanpembayaran>("AdvToolBar36");
    QVERIFY(w);
    QCOMPARE(column(w->typeBox()->list(), "kode"), QStringList({"0", "3"}));
    QCOMPARE(column(w->items(), "kodeuraianpembayaran"), QStringList({"0"}));
    chooseBy(w->typeBox(), "kode", 3);
    QCOMPARE(column(w->items(), "kodeuraianpembayaran"), QStringList({"0", "1", "2"}));
    chooseBy(w->itemBox(), "kodeuraianpembayaran", 2);
    button(w, "btnTampilkan")->click();
    QVERIFY(w->list()->recordCount() > 0);
    QCOMPARE(distinct(w->list(), "kodeuraianpembayaran"), QSet<QString>({"2"}));
    printing::ReportPreview *preview = previewOpenedBy(button(w, "btnPrint"));
    QVERIFY(preview);
    QStringList texts = pageTexts(preview->document());
    QVERIFY(texts.contains("LAPORAN TUNGGAKAN PER ITEM"));
    QVERIFY(texts.contains("Uraian Pembayaran : Buku Paket"));
    QVERIFY(!texts.contains("Total : "));
    keepPdf(preview, "tunggakan-peritem.pdf");
    preview->close();
    w->close();

    // Voluntary: no amount was set, so everyone enrolled who has given nothing is listed.
    auto *v = open<Tftunggakanpembayaran>("AdvToolBar37");
    chooseBy(v->typeBox(), "kode", 4);
    chooseBy(v->itemBox(), "kodeuraianpembayaran", 3);
    button(v, "btnTampilkan")->click();
    const int asked = v->list()->recordCount();
    QVERIFY(asked > 0);
    const qint64 periode = v->list()->valueAt(0, "kodeperiode").toLongLong();
    execSql("insert into tdtransaksi (kode, kodemtransaksi, kodejenispembayaran, kodebulan, "
            "kodeuraianpembayaran, total, ket1) select nextval('tdtransaksi_kode_seq'), h.kode, 4, "
            "0, 3, 10000, 'Infaq Masjid' from func_ensure_payment_header(1, 2, :p, current_date, "
            "1, 1) h",
            {{"p", periode}}, m_client.db().fixture());
    button(v, "btnTampilkan")->click();
    QCOMPARE(v->list()->recordCount(), asked - 1);
    preview = previewOpenedBy(button(v, "btnPrint"));
    QVERIFY(preview);
    texts = pageTexts(preview->document());
    QVERIFY(texts.contains("LAPORAN TUNGGAKAN PER ITEM"));
    QVERIFY(texts.contains("Uraian Pembayaran : Infaq Masjid"));
    preview->close();

    // Installments: each student's obligation less what he paid towards it.
    auto *a = open<Tftunggakanpembayaran>("AdvToolBar15");
    chooseBy(a->typeBox(), "kode", 2);
    button(a, "btnTampilkan")->click();
    QVERIFY(a->list()->recordCount() > 0);
    QCOMPARE(a->list()->sum("tunggakan"),
             scalar("select sum(greatest(owed - coalesce((select sum(d.total) from tdtransaksi d "
                    "join tmtransaksi m on m.kode=d.kodemtransaksi where m.kodeperiode=o.periode "
                    "and d.kodejenispembayaran=2), 0), 0)) from (select kodeperiode as periode, "
                    "sum(besar - potongan) as owed from tspembayaranpersiswa where "
                    "kodejenispembayaran=2 and kodethnpelajaran=2 group by kodeperiode) o")
                 .toDouble());
}

void TestArrears::monthlyRecapOfAYearSplitsAcross()
{
    // One student pays towards every month still open: twelve months across, more than a landscape
    // page holds beside the row headings.
    const QString kelas = scalar("select skelas from qrkelas where kode=3").toString();
    const qint64 periode
        = scalar("select min(kodeperiode) from qrrekapbulanan where kodesekolah=1 and "
                 "kodethnpelajaran=2 and kodejenispembayaran=1 and skelas=:k",
                 {{"k", kelas}})
              .toLongLong();
    QVERIFY(periode > 0);
    QSqlQuery q;
    runStatement(q,
                 "select func_input_pembayaran_bulanan(1, 2, :p, h.kode, 0, 1, s.kodebulan, "
                 "1000) from func_ensure_payment_header(1, 2, :p, current_date, 1, 0) h, "
                 "qrsisapembayaranbulanan s where s.kodeperiode=:p and "
                 "s.kodejenispembayaran=1 and s.kodebulan between 1 and 12 and s.sisa>=1000",
                 {{"p", periode}});

    auto *w = open<Tfrekappembayaran>("AdvToolBar38");
    QVERIFY(w);
    chooseBy(w->typeBox(), "kode", 1);
    chooseBy(w->classBox(), "skelas", kelas);
    printing::ReportPreview *preview = previewOpenedBy(button(w, "btnPrint1"));
    QVERIFY(preview);
    const auto &doc = preview->document();
    keepPdf(preview, "rekap-bulanan-1.pdf");
    // The months that do not fit continue on pages of their own, after all the lines of the
    // first eight months, with the row headings repeated.
    const int pages = doc.pageCount();
    QVERIFY(pages % 2 == 0);
    const QStringList first = pageTexts(doc, 0);
    const QStringList second = pageTexts(doc, pages / 2);
    QVERIFY(first.contains("REKAP PEMBAYARAN BULANAN"));
    QVERIFY(first.contains("Jenis Pembayaran") && first.contains("SPP"));
    QVERIFY(first.contains("Juli") && first.contains("Februari") && !first.contains("Maret"));
    QVERIFY(second.contains("Maret") && second.contains("Juni") && !second.contains("Juli"));
    const QString nama = scalar("select s.nama from tperiode p join tsiswa s on s.kode=p.kodesiswa "
                                "where p.kode=:p",
                                {{"p", periode}})
                             .toString();
    QVERIFY(pageTexts(doc, 0).contains(nama) || pageTexts(doc, 1).contains(nama));
    QVERIFY(pageTexts(doc, pages / 2).contains(nama)
            || pageTexts(doc, pages / 2 + 1).contains(nama));
    QCOMPARE(pageTexts(doc).count("Juli"), pages / 2); // one column, its heading on each page
    QVERIFY(pageTexts(doc, pages - 1).contains(m_client.main().frxuser->value("nama").toString()));
    // Every paid rupiah of the class is in a cell: the cells add up to the lines.
    double cells = 0;
    for (const auto &page : doc.pages)
        for (const auto &t : page.texts)
            if (t.text().startsWith(u"Rp"))
                cells += t.text().toString().remove(QRegularExpression("[^0-9]")).toDouble();
    QCOMPARE(cells, w->list()->sum("besar"));
    preview->close();

    preview = previewOpenedBy(button(w, "btnPrint2"));
    QVERIFY(preview);
    QVERIFY(pageTexts(preview->document()).contains(QDate::currentDate().toString("dd-MM-yy")));
    keepPdf(preview, "rekap-bulanan-2.pdf");
}

void TestArrears::recapChoices()
{
    auto *w = open<Tfrekappembayaran>("AdvToolBar38");
    // No class chosen: the recap opens, with its heading and signature and no line.
    chooseBy(w->typeBox(), "kode", 1);
    printing::ReportPreview *preview = previewOpenedBy(button(w, "btnPrint1"));
    QVERIFY(preview);
    QCOMPARE(w->list()->recordCount(), 0);
    QVERIFY(pageTexts(preview->document()).contains("REKAP PEMBAYARAN BULANAN"));
    preview->close();
    w->close();

    // The per-item recap offers the session's school's per-item types, not another school's.
    auto *item = open<Tfrekappembayaran>("AdvToolBar40");
    QCOMPARE(column(item->typeBox()->list(), "kode"), QStringList({"0", "3"}));
    chooseBy(item->typeBox(), "kode", 3);
    QCOMPARE(column(item->items(), "kodeuraianpembayaran"), QStringList({"0", "1", "2"}));
    item->close();

    // The boarding school's kitchen fee goes by kitchen; another type empties both choices.
    m_client.main().session() = {2, 2, 0};
    w = open<Tfrekappembayaran>("AdvToolBar38");
    chooseBy(w->typeBox(), "kode", 6);
    QVERIFY(w->kitchenBox()->isEnabled() && !w->classBox()->isEnabled());
    const QString dapur = scalar("select min(dapur) from qrrekapbulanan where kodesekolah=2 and "
                                 "kodejenispembayaran=6 and dapur<>'-'")
                              .toString();
    QVERIFY(!dapur.isEmpty());
    chooseBy(w->kitchenBox(), "dapur", dapur);
    preview = previewOpenedBy(button(w, "btnPrint1"));
    QVERIFY(preview);
    QVERIFY(w->list()->recordCount() > 0);
    QCOMPARE(distinct(w->list(), "dapur"), QSet<QString>({dapur}));
    QVERIFY(pageTexts(preview->document()).contains(dapur));
    keepPdf(preview, "rekap-dapur.pdf");
    preview->close();
    chooseBy(w->typeBox(), "kode", 5);
    QVERIFY(!w->kitchenBox()->isEnabled() && w->classBox()->isEnabled());
    QCOMPARE(w->kitchenBox()->currentText(), QString());
    QCOMPARE(w->classBox()->currentText(), QString());
    w->close();

    // The installment recap: nothing without a class; with one, the installments across in
    // the order paid, and the date recap headed by the field names.
    auto *a = open<Tfrekappembayaran>("AdvToolBar39");
    chooseBy(a->typeBox(), "kode", 7);
    QVERIFY(!previewOpenedBy(button(a, "btnPrint1")));
    QCOMPARE(a->list()->recordCount(), 0);
    const QString kelas = scalar("select min(skelas) from qrrekapangsuran where kodesekolah=2 and "
                                 "kodethnpelajaran=2 and kodejenispembayaran=7")
                              .toString();
    QVERIFY(!kelas.isEmpty());
    chooseBy(a->classBox(), "skelas", kelas);
    preview = previewOpenedBy(button(a, "btnPrint1"));
    QVERIFY(preview);
    QVERIFY(pageTexts(preview->document()).contains("Angsuran ke-1"));
    QVERIFY(pageTexts(preview->document()).contains("No. Induk"));
    keepPdf(preview, "rekap-angsuran-1.pdf");
    preview->close();
    preview = previewOpenedBy(button(a, "btnPrint2"));
    QVERIFY(preview);
    QVERIFY(pageTexts(preview->document()).contains("noinduk"));
    keepPdf(preview, "rekap-angsuran-2.pdf");
}

// "Kirim Pengingat" on a class's September arrears: each guardian with a usable number gets his
// notice on the gateway byte for byte, the one without is listed and logged unsent, and a second
// run the same day sends nothing new unless asked.
void TestArrears::remindersOverTheSmsLink()
{
    test::SmsGateway gateway(m_client);
    QVERIFY(gateway.listening());
    QVERIFY(gateway.connectClient());
    QStringList &received = gateway.received;
    Tfmain &main = m_client.main();

    // The smallest class owing September's SPP; every guardian a number, one of them none.
    const QString kelas
        = scalar("select skelas from qrtunggakanbulanan where kodesekolah=1 and "
                 "kodethnpelajaran=2 and kodejenispembayaran=1 and kodebulan=3 and tunggakan>0 "
                 "group by skelas order by count(*), skelas limit 1")
              .toString();
    const QString owing
        = "from qrtunggakanbulanan q join tperiode p on p.kode=q.kodeperiode "
          "join tsiswa s on s.kode=p.kodesiswa where q.kodesekolah=1 and q.kodethnpelajaran=2 and "
          "q.kodejenispembayaran=1 and q.kodebulan=3 and q.tunggakan>0 and "
          "q.skelas=:k";
    execSql("update tsiswa set nohpwali='0812-77' || lpad(kode::text, 5, '0') where kode in "
            "(select p.kodesiswa "
                + owing + ")",
            {{"k", kelas}}, m_client.db().fixture());
    const QString unreachable = scalar("select min(q.noinduk) " + owing, {{"k", kelas}}).toString();
    execSql("update tsiswa set nohpwali='-' where noinduk=:n and kodesekolah=1",
            {{"n", unreachable}}, m_client.db().fixture());
    // What the gateway must receive, written here from the list's rows.
    QStringList expected;
    QSqlQuery q;
    runStatement(q,
                 "select q.noinduk, q.nama, s.nohpwali, q.tunggakan " + owing
                     + " and q.noinduk<>:u order by q.noinduk, q.kodeperiode",
                 {{"k", kelas}, {"u", unreachable}});
    while (q.next())
        expected << "|" + q.value(0).toString() + "| |" + q.value(1).toString() + "| |"
                + q.value(2).toString() + "|\r\nYth. Wali dari " + q.value(1).toString().trimmed()
                + " (" + kelas.trimmed() + "), tagihan SPP yang belum dibayar: bulan September. "
                + "Total " + printing::formatMoney(q.value(3).toDouble())
                + ". Mohon segera diselesaikan. Terima kasih.\r\n";
    QVERIFY(expected.size() >= 1);

    auto *w = open<Tftunggakanpembayaran>("AdvToolBar14");
    QVERIFY(w);
    button(w, "btnKirimPengingat")->click(); // nothing shown yet
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Warning),
             QStringList {"Tampilkan Dahulu Daftar Tunggakan"});
    chooseBy(w->typeBox(), "kode", 1);
    chooseBy(w->fromMonthBox(), "kode", 3);
    chooseBy(w->toMonthBox(), "kode", 3);
    w->filterClass(kelas);
    QCOMPARE(w->list()->recordCount(), expected.size() + 1);

    m_client.prompt().clear();
    m_client.prompt().answerConfirm(true);
    const qsizetype opened = m_client.opened().size();
    button(w, "btnKirimPengingat")->click();
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Confirm),
             QStringList {QString("Kirim Pengingat Kepada %1 Wali Siswa?\n1 Siswa Tanpa Nomor HP "
                                  "Yang Dapat Dipakai Dicatat Tanpa Dikirim.")
                              .arg(expected.size())});
    QTRY_COMPARE(received.size(), expected.size());
    QCOMPARE(received, expected);
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Information),
             QStringList {QString("Pengingat Terkirim : %1\nGagal Dikirim : 0\nTanpa Nomor HP : "
                                  "1\nSudah Diingatkan Hari Ini : 0")
                              .arg(expected.size())});
    // Every notice in the log, with its number, amount, person and outcome.
    QCOMPARE(rows("select g.status, count(*), sum(g.total)::bigint from tpengingat g "
                  "where g.tgl=current_date and g.pengguna=session_user group by g.status "
                  "order by g.status"),
             (QStringList {
                 QString("tanpa nomor|1|%1")
                     .arg(count("select q.tunggakan::bigint " + owing + " and q.noinduk=:u",
                                {{"k", kelas}, {"u", unreachable}})),
                 QString("terkirim|%1|%2")
                     .arg(expected.size())
                     .arg(count("select sum(q.tunggakan)::bigint " + owing + " and q.noinduk<>:u",
                                {{"k", kelas}, {"u", unreachable}}))}));
    // The report of the run lists each of them, the one without a number too.
    QCOMPARE(m_client.opened().size(), opened + 1);
    auto *preview = qobject_cast<printing::ReportPreview *>(m_client.lastOpened());
    QVERIFY(preview);
    const QStringList texts = pageTexts(preview->document());
    QVERIFY(texts.contains("LAPORAN PENGINGAT TUNGGAKAN"));
    QCOMPARE(texts.count("Terkirim"), expected.size());
    QVERIFY(texts.contains("Tanpa Nomor") && texts.contains(unreachable));
    keepPicture(preview, QStringLiteral("laporan-pengingat"));
    preview->close();

    // Again the same day: the families reminded are not sent to unless asked; nothing new goes.
    m_client.prompt().clear();
    m_client.prompt().answerConfirm(false);
    button(w, "btnKirimPengingat")->click();
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Confirm),
             QStringList {QString("%1 Keluarga Sudah Diingatkan Hari Ini. Kirim Lagi Kepada "
                                  "Mereka?")
                              .arg(expected.size())});
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Information),
             QStringList {"Tidak Ada Pengingat Baru Untuk Dikirim"});
    // A marker sent after it is the next thing the gateway receives.
    main.sendSms(QStringLiteral("penanda"));
    QTRY_COMPARE(received.size(), expected.size() + 1);
    QCOMPARE(received.last(), QStringLiteral("penanda"));
    QCOMPARE(count("select count(*) from tpengingat where tgl=current_date"), expected.size() + 1);
    QCOMPARE(m_client.opened().size(), opened + 1);

    // Asked to send again, then "Batal" on the progress before the first notice: nothing goes,
    // nothing is logged, and the user is told the run was stopped.
    m_client.prompt().clear();
    m_client.prompt().answerConfirm(true);
    m_client.prompt().answerConfirm(true);
    QTimer::singleShot(0, w, [w] {
        if (auto *progress = w->findChild<QProgressDialog *>("progress"))
            progress->cancel();
    });
    button(w, "btnKirimPengingat")->click();
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Information).value(0),
             QString("Pengingat Terkirim : 0\nGagal Dikirim : 0\nTanpa Nomor HP : 0\nSudah "
                     "Diingatkan Hari Ini : 0\nPengiriman Dihentikan Sebelum Selesai"));
    main.sendSms(QStringLiteral("penanda 2"));
    QTRY_COMPARE(received.size(), expected.size() + 2);
    QCOMPARE(received.last(), QStringLiteral("penanda 2"));
    QCOMPARE(count("select count(*) from tpengingat where tgl=current_date"), expected.size() + 1);
    QCOMPARE(m_client.opened().size(), opened + 1);

    // Asked to send again with the gateway gone: each notice is logged as failed, with the reason.
    QVERIFY(gateway.close());
    m_client.prompt().clear();
    m_client.prompt().answerConfirm(true);
    m_client.prompt().answerConfirm(true);
    button(w, "btnKirimPengingat")->click();
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Information).value(0),
             QString("Pengingat Terkirim : 0\nGagal Dikirim : %1\nTanpa Nomor HP : 1\nSudah "
                     "Diingatkan Hari Ini : 0")
                 .arg(expected.size()));
    QCOMPARE(rows("select status, keterangan, count(*) from tpengingat where tgl=current_date "
                  "and status='gagal' group by status, keterangan"),
             QStringList {QString("gagal|Koneksi SMS tidak aktif|%1").arg(expected.size())});
    QCOMPARE(received.size(), expected.size() + 2);
    m_client.prompt().clear();
}

QTEST_MAIN(TestArrears)
#include "tst_arrears.moc"
