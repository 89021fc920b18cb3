// Report engine: prepared pages compared with expected listings, exports read back by
// independent programs, save and open, and the preview window driven offscreen.

#include "common/testdb.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "printing/pdfshaping.h"
#include "printing/pdfwriter.h"
#include "printing/prepareddocument.h"
#include "printing/report.h"
#include "printing/reportdata.h"
#include "printing/reportexport.h"
#include "printing/reportformat.h"
#include "printing/reportpreview.h"
#include "printing/reportrenderer.h"
#include "reporting/standardpieces.h"
#include "widgets/fonts.h"
#include "widgets/modal.h"
#include "widgets/scriptedprompt.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRawFont>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace lumbara::printing;

namespace {

// The day every fixture hands to setToday, so that [Date|...] cells print the same text whenever
// the suite runs: Dicetak 05-03-15 in the list's page footer, 05 Maret 2015 in the signature place
// line. Changing it breaks those literal expectations and the stored listings that carry the date.
const QDate kToday(2015, 3, 5);

// Draws a logo in memory and returns it as JPEG bytes, so that no picture file has to lie beside
// the tests. The picture is 80 x 60 pixels with a yellow block of 40 x 30 in the middle: (80 - 40)
// / 2 = 20 and (60 - 30) / 2 = 15 give its corner.
QByteArray jpegLogo()
{
    QImage img(80, 60, QImage::Format_RGB32);
    // A fresh QImage has undefined pixels; without the fill the JPEG bytes would differ from run
    // to run.
    img.fill(QColor(20, 90, 160));
    QPainter p(&img);
    p.fillRect(20, 15, 40, 30, Qt::yellow);
    // Painting has to be finished before the image is encoded below.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG");
    return bytes;
}

// Source for the [kop.*] fields of the reports here. Without an argument the row carries an empty
// logo, which suits the tests that only look at text; those that need a picture in the document
// pass jpegLogo().
std::shared_ptr<TableSource> letterhead(const QByteArray &logo = {})
{
    auto kop = lumbara::reporting::letterheadRow(
        QStringLiteral("YAYASAN PENDIDIKAN LUMBARA"), QStringLiteral("SMA Lumbara"),
        QStringLiteral("Jl. Merdeka 10"), QStringLiteral("0361-123456"), QStringLiteral("Denpasar"),
        logo);
    return kop;
}

// Twenty students over three classes; one name long enough to wrap.
std::shared_ptr<TableSource> studentRows(int count = 20)
{
    // Student i gets number 1000 + i and the amount 100000 * i, so any row can be checked from its
    // index: row 5 is 1005, Siswa 5, 500000. With the default count the classes hold 7, 7 and 6
    // students. Rows come class by class, which is what lets the list blank a repeated class.
    auto rows = std::make_shared<TableSource>(
        QStringList {QStringLiteral("noinduk"), QStringLiteral("nama"), QStringLiteral("skelas"),
                     QStringLiteral("besar")});
    for (int i = 1; i <= count; ++i) {
        const QString kelas = i <= 7 ? QStringLiteral("X-A")
            : i <= 14                ? QStringLiteral("X-B")
                                     : QStringLiteral("XI-A");
        // Row 3 has no text "Siswa 3"; searches and expected rows elsewhere in this suite have to
        // allow for that.
        const QString nama = i == 3 ? QStringLiteral("Ni Luh Putu Ayu Kadek Sri Wahyuni Lestari")
                                    : QStringLiteral("Siswa %1").arg(i);
        rows->addRow({QStringLiteral("%1").arg(1000 + i), nama, kelas, 100000.0 * i});
    }
    return rows;
}

// A framed list on a small page, so that a few rows make several pages.
Report listReport(int rows = 20)
{
    // The bands are sized so that page breaks can be worked out by hand. The paper leaves 110 x 90
    // mm inside its margins. Page header, column heads and page footer take 10 + 5 + 5 mm, which
    // leaves 70 mm, or ten rows of 7 mm; the first page also holds the 8 mm title and so has 62
    // mm, or eight rows. Going by these heights, 20 students fall 8, 10 and 2 on three pages.
    // Changing a height shifts the page counts and the stored listing that other tests expect.
    ReportTemplate t;
    t.title = QStringLiteral("Daftar Siswa");
    t.page = {QSizeF(120, 100), 5, 5, 5, 5};
    Band &ph = t.addBand(BandKind::PageHeader, 10);
    ph.text(0, 0, 70, 5, QStringLiteral("[kop.sekolah]")).bold();
    // The total number of pages is known only when the last page is laid out, yet page 1 has to
    // print it; the list test expects Hal. 1 / 3 there.
    ph.text(70, 0, 40, 5, QStringLiteral("Hal. [Page#] / [TotalPages#]")).right();
    Band &rh = t.addBand(BandKind::ReportHeader, 8);
    rh.text(0, 0, 110, 6, QStringLiteral("DAFTAR SISWA")).center().bold().underline().size(10);
    Band &ch = t.addBand(BandKind::ColumnHeader, 5);
    // Six edges for five columns: the last entry is the right end of the table, so x[i + 1] - x[i]
    // also gives the width of the last column, 110 - 80 = 30. The detail cells below repeat the
    // widths 8, 18, 40, 14 and 30 by hand and must be kept in step, or heads and rows no longer
    // line up.
    const double x[] = {0, 8, 26, 66, 80, 110};
    const char *heads[] = {"No.", "No. Induk", "Nama", "Kelas", "Besar"};
    for (int i = 0; i < 5; ++i)
        ch.text(x[i], 0, x[i + 1] - x[i], 5, QString::fromLatin1(heads[i]))
            .center()
            .bold()
            .framed();
    Band &d = t.addBand(BandKind::Detail, 7);
    d.text(x[0], 0, 8, 7, QStringLiteral("[Line#]")).center().framed();
    d.text(x[1], 0, 18, 7, QStringLiteral("[noinduk]")).framed();
    // The name is the wrapped column, so the long name of row 3 takes a second line instead of
    // being cut at 40 mm.
    d.text(x[2], 0, 40, 7, QStringLiteral("[nama]")).wrapped().framed();
    // A class equal to the one in the row above is left blank. The spreadsheet test relies on
    // this: row 1 has X-A, and rows 2 and 3 have an empty class cell.
    d.text(x[3], 0, 14, 7, QStringLiteral("[skelas]")).center().suppressRepeats().framed();
    d.text(x[4], 0, 30, 7, QStringLiteral("[besar]")).money().framed();
    // The label is as wide as the first four columns (80 mm) and the sum sits exactly under Besar,
    // so the total shares the table's column edges. The spreadsheet test depends on that when it
    // expects the total in the fifth column.
    Band &rf = t.addBand(BandKind::ReportFooter, 6);
    rf.text(0, 0, 80, 6, QStringLiteral("Total : ")).right().bold().framed();
    rf.text(80, 0, 30, 6, QStringLiteral("[SUM(besar)]")).money().bold().framed();
    Band &pf = t.addBand(BandKind::PageFooter, 5);
    pf.text(0, 0, 110, 5, QStringLiteral("Dicetak [Date|dd-mm-yy]")).size(7);

    Report report(std::move(t));
    // The source set without a name feeds the detail band, one row at a time; a named source is
    // reached through its prefix, as in [kop.sekolah].
    report.setSource({}, studentRows(rows));
    report.setSource(QStringLiteral("kop"), letterhead());
    report.setToday(kToday);
    return report;
}

// One letter per student: grouped by noinduk, each group on a new page.
Report billReport()
{
    // Page 120 x 150 mm with 5 mm margins, which gives a printable width of 110 mm; the columns of
    // 10, 60 and 40 mm fill it exactly. Three students with 2, 3 and 1 lines make three letters of
    // 300000, 475000 and 75000, and the report footer adds them up to 850000.
    ReportTemplate t;
    t.title = QStringLiteral("Tagihan");
    t.page = {QSizeF(120, 150), 5, 5, 5, 5};
    const double w = t.printableWidth();
    // The third argument is the group's title in the document outline; with the fields of the
    // group's own row it becomes "1003 Citra", which the outline and preview tests look for.
    const int g = t.addGroup(QStringLiteral("noinduk"), true, QStringLiteral("[noinduk] [nama]"));
    // Each letter opens with the letterhead, so it sits in the group header.
    Band &gh = t.addGroupHeader(g, 0);
    lumbara::reporting::addLetterhead(gh, w);
    // Everything of the letter is placed relative to the bottom of the letterhead, so a change of
    // its height moves the cells below it and, through gh.height, the first detail line.
    const double y = lumbara::reporting::kLetterheadHeight;
    gh.text(0, y, w, 6, QStringLiteral("TAGIHAN PEMBAYARAN")).center().bold();
    gh.text(0, y + 7, w, 5, QStringLiteral("Orang Tua Wali dari [nama]"));
    gh.text(0, y + 13, w, 5, QStringLiteral("No. Induk : [noinduk]"));
    gh.text(0, y + 19, 10, 5, QStringLiteral("No.")).center().framed();
    gh.text(10, y + 19, 60, 5, QStringLiteral("Pembayaran")).center().framed();
    gh.text(70, y + 19, 40, 5, QStringLiteral("Besar Tagihan")).center().framed();
    // The band was added with height 0 because its size follows from its cells. The column heads
    // start at y + 19 and are 5 mm high, so the band ends at y + 24, and the first detail line
    // joins the heads without a gap.
    gh.height = y + 24;
    Band &d = t.addBand(BandKind::Detail, 5);
    d.text(0, 0, 10, 5, QStringLiteral("[Line#]")).center().framed();
    d.text(10, 0, 60, 5, QStringLiteral(" [ket]")).framed();
    d.text(70, 0, 40, 5, QStringLiteral("[besar]")).money().framed();
    // Both footers belong to group g: first the letter's total, then the signature block. They
    // close each student's letter, while the report footer added later comes once at the end.
    Band &gf = t.addGroupFooter(g, 5);
    gf.text(0, 0, 70, 5, QStringLiteral("Total : ")).right().framed();
    gf.text(70, 0, 40, 5, QStringLiteral("[SUM(besar)]")).money().framed();
    lumbara::reporting::addSignatureBlock(t.addGroupFooter(g, 0), w);
    // The same [SUM(besar)] as in the group footer, but over the whole report here, because the
    // band it stands in decides what is added up. The format is applied to the value inside the
    // sentence.
    Band &rf = t.addBand(BandKind::ReportFooter, 6);
    rf.text(0, 0, w, 6, QStringLiteral("Jumlah semua tagihan [SUM(besar)]")).format(kMoneyFormat);

    auto rows = std::make_shared<TableSource>(
        QStringList {QStringLiteral("noinduk"), QStringLiteral("nama"), QStringLiteral("ket"),
                     QStringLiteral("besar")});
    // Rows of one noinduk stand next to each other. Keep them so: the letters are expected one per
    // student, in this order, on pages 1 to 3.
    rows->addRow(
        {QStringLiteral("1001"), QStringLiteral("Andi"), QStringLiteral("SPP Juli"), 150000});
    rows->addRow(
        {QStringLiteral("1001"), QStringLiteral("Andi"), QStringLiteral("SPP Agustus"), 150000});
    rows->addRow(
        {QStringLiteral("1002"), QStringLiteral("Budi"), QStringLiteral("SPP Juli"), 150000});
    rows->addRow({QStringLiteral("1002"), QStringLiteral("Budi"), QStringLiteral("Buku"), 75000});
    rows->addRow(
        {QStringLiteral("1002"), QStringLiteral("Budi"), QStringLiteral("Seragam"), 250000});
    rows->addRow({QStringLiteral("1003"), QStringLiteral("Citra"), QStringLiteral("Buku"), 75000});
    Report report(std::move(t));
    report.setSource({}, rows);
    report.setSource(QStringLiteral("kop"), letterhead());
    report.setSource(QStringLiteral("user"),
                     lumbara::reporting::userRow(QStringLiteral("Made Kasir")));
    report.setToday(kToday);
    return report;
}

// Monthly payments per student; months arrive out of calendar order on purpose.
std::shared_ptr<TableSource> recapRows()
{
    // Month names appear in the order Juli, September, Agustus, Oktober, November, and the
    // cross-table tests expect the columns in that order of arrival. Dewi has paid in July only,
    // so she has no value on the second set of columns and shows whether row headings are repeated
    // there.
    auto rows = std::make_shared<TableSource>(
        QStringList {QStringLiteral("noinduk"), QStringLiteral("nama"), QStringLiteral("skelas"),
                     QStringLiteral("bulan"), QStringLiteral("besar"), QStringLiteral("tgl")});
    // Takes Latin-1 literals, so keep names plain here; each row is put in class X-A.
    auto add = [&](const char *no, const char *nama, const char *bulan, double besar, QDate tgl) {
        rows->addRow({QString::fromLatin1(no), QString::fromLatin1(nama), QStringLiteral("X-A"),
                      QString::fromLatin1(bulan), besar, tgl});
    };
    add("1001", "Andi", "Juli", 150000, QDate(2014, 7, 3));
    add("1001", "Andi", "September", 150000, QDate(2014, 9, 2));
    add("1002", "Budi", "Agustus", 150000, QDate(2014, 8, 11));
    add("1002", "Budi", "Juli", 100000, QDate(2014, 7, 9));
    add("1002", "Budi", "Juli", 50000, QDate(2014, 7, 20)); // a second payment, summed
    add("1003", "Citra", "Oktober", 150000, QDate(2014, 10, 1));
    add("1003", "Citra", "November", 150000, QDate(2014, 11, 4));
    add("1004", "Dewi", "Juli", 150000, QDate(2014, 7, 5));
    return rows;
}

// Builds the monthly cross-table over recapRows(), either adding amounts or taking the first
// payment date. The paper leaves 110 mm; the row headings take 15 + 30 + 12 = 57 and each month
// 17, so (110 - 57) / 17 = 3.1 lets three months stand side by side. The five months therefore
// need two sets of columns.
Report recapReport(CrossTab::Aggregate aggregate)
{
    ReportTemplate t;
    t.title = QStringLiteral("Rekap");
    t.page = {QSizeF(120, 60), 5, 5, 5, 5};
    Band &rh = t.addBand(BandKind::ReportHeader, 7);
    rh.text(0, 0, 110, 6, QStringLiteral("REKAP PEMBAYARAN BULANAN")).center().bold();
    CrossTab ct;
    ct.rowHeadings = {{QStringLiteral("noinduk"), QStringLiteral("No. Induk"), 15, Align::Left, {}},
                      {QStringLiteral("nama"), QStringLiteral("Nama"), 30, Align::Left, {}},
                      {QStringLiteral("skelas"), QStringLiteral("Kelas"), 12, Align::Center, {}}};
    ct.columnField = QStringLiteral("bulan");
    ct.columnTitle = QStringLiteral("Bulan");
    ct.columnWidth = 17;
    ct.aggregate = aggregate;
    // Field and format are chosen by the same condition and belong together: a sum needs an amount
    // shown as money, the first value a date shown as dd-mm-yy.
    ct.valueField = aggregate == CrossTab::Sum ? QStringLiteral("besar") : QStringLiteral("tgl");
    ct.valueFormat = aggregate == CrossTab::Sum ? kMoneyFormat : QStringLiteral("dd-mm-yy");
    t.setCrossTab(ct);
    Report report(std::move(t));
    report.setSource({}, recapRows());
    return report;
}

// The savings receipt on its 95 x 140 mm paper.
Report receiptReport()
{
    // Exercises four sources in one layout: the unnamed payment lines, and siswa, kop and user for
    // the single-row texts. The cells span 85 mm, and the detail columns of 6, 55 and 24 mm add up
    // to that.
    ReportTemplate t;
    t.title = QStringLiteral("Bukti Pembayaran");
    t.page = PageSetup::receipt95x140();
    const FontSpec tahoma {QStringLiteral("Tahoma"), 8};
    Band &h = t.addBand(BandKind::ReportHeader, 38);
    h.text(0, 0, 85, 4, QStringLiteral("[kop.namayayasan]")).withFont(tahoma).bold().center();
    h.text(0, 4, 85, 4, QStringLiteral("[kop.sekolah]")).withFont(tahoma).bold().center();
    h.text(0, 8, 85, 4, QStringLiteral("[kop.alamat]")).withFont(tahoma).size(7).center();
    h.text(0, 17, 85, 5, QStringLiteral("Bukti Pembayaran")).withFont(tahoma).center();
    h.text(0, 22, 85, 3, QStringLiteral("No. : [siswa.nokwitansi]")).withFont(tahoma).center();
    // One sentence made of three fields and wrapped over 9 mm, so a long name runs on to another
    // line instead of being cut at the edge of the paper.
    h.text(0, 25, 85, 9,
           QStringLiteral("Sudah Diterima Dari [siswa.noinduk] [siswa.nama] [siswa.skelas]"))
        .withFont(tahoma)
        .wrapped();
    h.text(0, 34, 85, 4, QStringLiteral("Untuk Pembayaran :")).withFont(tahoma);
    Band &d = t.addBand(BandKind::Detail, 9);
    d.text(0, 0, 6, 9, QStringLiteral("[Line#]")).center();
    d.text(6, 0, 55, 9, QStringLiteral("[ket1]"));
    // Unlike the total in the footer, this amount has no money format, so lines and total are
    // printed in different ways, and the stored listing expects that.
    d.text(61, 0, 24, 9, QStringLiteral("[total]")).right();
    Band &f = t.addBand(BandKind::ReportFooter, 29);
    f.text(0, 0, 61, 6, QStringLiteral("Total :")).right().sides(false, true, false, false);
    f.text(61, 0, 24, 6, QStringLiteral("[SUM(total)]")).money().sides(false, true, false, false);
    f.text(0, 8, 85, 5, QStringLiteral("[kop.kota], [Date|dd mmmm yyyy]")).right();
    f.text(60, 13, 25, 5, QStringLiteral("Petugas,")).center();
    f.text(60, 23, 25, 5, QStringLiteral("[user.nama]")).center();

    auto siswa = std::make_shared<TableSource>(
        QStringList {QStringLiteral("noinduk"), QStringLiteral("nama"), QStringLiteral("skelas"),
                     QStringLiteral("nokwitansi")},
        std::vector<QVariantList> {{QStringLiteral("1002"), QStringLiteral("Budi Santoso"),
                                    QStringLiteral("X-B"), QStringLiteral("KW-0305-0007")}});
    auto lines = std::make_shared<TableSource>(
        QStringList {QStringLiteral("ket1"), QStringLiteral("total")},
        std::vector<QVariantList> {{QStringLiteral("SPP Maret"), 150000},
                                   {QStringLiteral("Uang Buku"), 75000}});
    Report report(std::move(t));
    report.setSource({}, lines);
    report.setSource(QStringLiteral("siswa"), siswa);
    report.setSource(QStringLiteral("kop"), letterhead());
    report.setSource(QStringLiteral("user"),
                     lumbara::reporting::userRow(QStringLiteral("Made Kasir")));
    report.setToday(kToday);
    return report;
}

// The office's A4 payment list: letterhead, eight framed columns, total and signature.
Report paymentList(int lines)
{
    // Eight columns on A4, 200 mm wide in all, with a logo in the letterhead. The line count is
    // left to the caller: 50 lines make two pages and a total of 50 * 150000 = 7500000.
    ReportTemplate t;
    t.title = QStringLiteral("Laporan Pembayaran");
    t.page = PageSetup::a4Portrait();
    lumbara::reporting::addLetterhead(t);
    Band &title = t.addBand(BandKind::ReportHeader, 8);
    title.text(0, 0, 200, 7, QStringLiteral("LAPORAN PEMBAYARAN")).center().bold();
    // Nine edges for eight columns, so x[i + 1] is valid for the last one too. This array, heads
    // and fields run in parallel by index; a column added to one has to be added to the others and
    // to the loop bound.
    const double x[] = {0, 10, 32, 52, 107, 124, 154, 179, 200};
    const char *heads[]
        = {"No.", "Tanggal", "No. Induk", "Nama", "Kelas", "Keterangan", "Besar", "Opt"};
    const char *fields[] = {"[Line#]",  "[tgl|dd-mm-yy]", "[noinduk]", "[nama]",
                            "[skelas]", "[ket3]",         "[total]",   "[opt]"};
    // heads_ is still filled after the detail band has been added, so this code relies on addBand
    // leaving references to earlier bands valid.
    Band &heads_ = t.addBand(BandKind::ColumnHeader, 6);
    Band &detail = t.addBand(BandKind::Detail, 6.2);
    for (int i = 0; i < 8; ++i) {
        heads_.text(x[i], 0, x[i + 1] - x[i], 6, QLatin1String(heads[i])).center().bold().framed();
        Cell &c = detail.text(x[i], 0, x[i + 1] - x[i], 6.2, QLatin1String(fields[i])).framed();
        // Numbers 0 and 4 are the line number and the class, 6 the amount. Only that cell gets the
        // money format; the date carries its format inside its own field text.
        if (i == 0 || i == 4)
            c.center();
        if (i == 6)
            c.money();
    }
    // The sum's cell runs from 154 to 200 mm and so covers both Besar (25 mm) and Opt (21 mm). In
    // the spreadsheet it becomes a merged cell beginning in the seventh column.
    Band &footer = t.addBand(BandKind::ReportFooter, 6);
    footer.text(0, 0, 154, 6, QStringLiteral("Total : ")).right().bold().framed();
    footer.text(154, 0, 46, 6, QStringLiteral("[SUM(total)]")).money().bold().framed();
    lumbara::reporting::addSignatureBlock(t);

    auto rows = std::make_shared<TableSource>(
        QStringList {QStringLiteral("tgl"), QStringLiteral("noinduk"), QStringLiteral("nama"),
                     QStringLiteral("skelas"), QStringLiteral("ket3"), QStringLiteral("total"),
                     QStringLiteral("opt")});
    for (int i = 0; i < lines; ++i)
        rows->addRow({QDate(2014, 7, 1).addDays(i), QString::number(10000 + i),
                      QStringLiteral("Siswa Nomor %1").arg(i), QStringLiteral("X-A"),
                      QStringLiteral("SPP Bulan %1").arg(1 + i % 12), 150000.0,
                      QStringLiteral("adm")});
    Report report(std::move(t));
    report.setSource({}, rows);
    report.setSource(QStringLiteral("kop"), letterhead(jpegLogo()));
    report.setSource(QStringLiteral("user"),
                     lumbara::reporting::userRow(QStringLiteral("Made Kasir")));
    report.setToday(kToday);
    return report;
}

// Compares a listing with its stored file line by line and reports the first line that differs.
// The check macros return from this helper only: the running test is marked as failed, but its
// function goes on after the call, so code behind it must not count on the listing having matched.
void compareGolden(const QString &name, const QString &actual)
{
    const QString path = QStringLiteral(LUMBARA_GOLDEN_DIR "/") + name;
    // With the variable set nothing is compared: the stored file is overwritten with the present
    // output, and a warning names it. Read the changed files before keeping them, since any output
    // is accepted in this mode.
    if (qEnvironmentVariableIsSet("LUMBARA_UPDATE_GOLDEN")) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual.toUtf8());
        qWarning("wrote %s", qPrintable(path));
        return;
    }
    QFile in(path);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(QStringLiteral("missing ") + path));
    const QStringList expected = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    const QStringList got = actual.split(QLatin1Char('\n'));
    // Runs to the end of the longer listing, so missing or extra lines count as differences too;
    // value() supplies <end> for the shorter one. Expected and actual text go into the message in
    // one arg() call, so a percent sign with a digit in the first is not taken for the place of
    // the second.
    for (int i = 0; i < std::max(expected.size(), got.size()); ++i) {
        const QString e = expected.value(i, QStringLiteral("<end>"));
        const QString g = got.value(i, QStringLiteral("<end>"));
        if (e != g)
            QFAIL(qPrintable(QStringLiteral("%1 line %2\n expected: %3\n actual:   %4")
                                 .arg(name)
                                 .arg(i + 1)
                                 .arg(e, g)));
    }
}

// The texts of a page as whole cells, in the order they are stored. Because contains() on a list
// compares whole entries, looking for "4" does not match "Rp475.000" or "1004".
QStringList textsOf(const PreparedPage &page)
{
    QStringList out;
    for (const TextItem &t : page.texts)
        out << t.text().toString();
    return out;
}

// Runs an outside reader and returns what it printed. If it cannot be started, takes longer than
// 30 seconds or ends with a non-zero code, its error output is logged and the result is empty, so
// the caller's next check on the text fails with the reason in the log.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning() << program << args << p.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A page of everything the renderer draws: fills (one half transparent), a JPEG and a PNG
// with alpha, wrapped texts in three alignments, bold, italic and underlined texts, kerned
// pairs, letters beyond ASCII and a script the report font lacks.
PreparedPage mixedPage(PreparedDocument &doc)
{
    // The items of the page hold only indices into doc for fonts, images and characters. The page
    // is therefore usable only in the document it was made with, and has to be added to that one.
    PreparedPage page;
    // Colours are alpha first: 0xff is opaque, 0x80 about half. The second rectangle overlaps the
    // first from x 40 to 70 and y 20 to 30, so both the plain and the blended colour are compared.
    page.fills.push_back({10, 10, 60, 20, 0xffd0e0f0});
    page.fills.push_back({40, 20, 60, 20, 0x80ff0000});
    QImage png(40, 40, QImage::Format_ARGB32);
    // Gives the corners around the ellipse alpha 0; an ARGB image starts with undefined pixels.
    // The two image formats matter because the PNG has transparency and the JPEG has none.
    png.fill(Qt::transparent);
    {
        // The block ends the painter before the picture is encoded.
        QPainter p(&png);
        p.setBrush(QColor(0, 128, 0));
        p.drawEllipse(2, 2, 36, 36);
    }
    QByteArray pngBytes;
    QBuffer buffer(&pngBytes);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");
    page.images.push_back({120, 10, 20, 20, quint32(doc.imageIndex(jpegLogo())), 0});
    page.images.push_back({150, 10, 20, 20, quint32(doc.imageIndex(pngBytes)), 0});
    // Registers a font in the document and returns its index in the narrow type that a text item
    // stores.
    auto font = [&](float size, bool bold, bool italic, bool underline) {
        FontSpec f;
        f.pointSize = size;
        f.bold = bold;
        f.italic = italic;
        f.underline = underline;
        return quint16(doc.fontIndex(f));
    };
    const QString longText = QStringLiteral(
        "Dengan hormat, bersama surat ini kami sampaikan tagihan pembayaran sekolah putra "
        "putri Bapak/Ibu yang belum dilunasi sampai dengan bulan ini.");
    const quint16 flags[] = {quint16(WordWrap), quint16(WordWrap | AlignHCenter | AlignVCenter),
                             quint16(WordWrap | AlignRight | AlignBottom)};
    // Keeps the order the items need: the characters are stored through setText first, then the
    // finished item is copied into the page. An item pushed before setText would stay without its
    // text.
    auto text = [&](float x, float y, float w, float h, const QString &s, quint16 f, int a) {
        TextItem t {x, y, w, h};
        t.font = f;
        t.flags = quint16(a);
        doc.setText(t, s);
        page.texts.push_back(t);
    };
    // The same long text three times at x 10, 75 and 140, each 60 mm wide, once for each pair of
    // horizontal and vertical alignments, so that a wrong line break or offset shows up in the
    // picture comparison.
    for (int i = 0; i < 3; ++i)
        text(10.f + 65 * i, 50, 60, 40, longText, font(10, false, false, false), flags[i]);
    text(10, 100, 190, 12, QStringLiteral("LAPORAN TAHUNAN AVATAR WAVE Tahun"),
         font(16, true, false, true), AlignHCenter | AlignVCenter);
    text(10, 115, 190, 10, QStringLiteral("Çağlar Müller Ñoño Þórður ÆØÅ"),
         font(12, false, true, false), 0);
    text(10, 128, 190, 10, QStringLiteral("Rp1.250.000"), font(12, true, true, false),
         AlignRight | AlignBottom);
    text(10, 140, 190, 10, QStringLiteral("Santri مدرسة 学校"), font(12, false, false, false), 0);
    // A thin black line, a slanted one and a half transparent one.
    page.lines.push_back({10, 160, 200, 160, 0.5f, 0xff000000});
    page.lines.push_back({10, 165, 200, 170, 1.0f, 0xff2040a0});
    page.lines.push_back({10, 175, 200, 175, 0.8f, 0x8000a000});
    return page;
}

// A PDF's pages as grey pictures, with whatever poppler complained of while reading it.
std::vector<QImage> rasterize(const QString &pdf, const QString &prefix, QString *complaints)
{
    // Draws each page at 40 dots per inch, small enough to compare quickly: an A4 page becomes
    // about 331 x 468 pixels. The result of the wait is not examined here; the caller compares the
    // number of pictures with the number of pages.
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-gray"), pdf, prefix});
    p.waitForFinished(60000);
    *complaints = QString::fromUtf8(p.readAllStandardError());
    std::vector<QImage> pages;
    const QFileInfo base(prefix);
    // Lists every file named prefix-*.pgm, sorted by name. pdftoppm pads page numbers to equal
    // length, so this is page order. The pattern also matches longer prefixes: for "daftar" it
    // would take in daftar-qt-1.pgm.
    const QStringList files = base.dir().entryList({base.fileName() + QStringLiteral("-*.pgm")},
                                                   QDir::Files, QDir::Name);
    for (const QString &f : files)
        pages.emplace_back(base.dir().filePath(f));
    return pages;
}

} // namespace

// Each slot is one test, run by Qt Test in the order declared, and a slot ending in _data supplies
// the rows for the slot of the same name without it. The tests share no members: each builds its
// own report from the functions above, prepares it, and then checks the pages, an export of them
// or the preview window.
class TestPrinting : public QObject
{
    Q_OBJECT
private slots:
    void formats_data();
    void formats();
    void listRepeatsHeadersOverPages();
    void closingNeverStandsAlone();
    void underlineStaysUnderItsText();
    void groupsStartNewPages();
    void crossTabKeepsArrivalOrderAndSplits();
    void crossTabFirstValue();
    void receiptOnItsPaper();
    void letterheadAndSignature();
    void variablesAndComputedSums();
    void cancelStopsPreparation();
    void saveThenOpenGivesSamePages();
    void textsKeepTheirCharactersWhateverTheirLength();
    void damagedFilesAreNeverMisread_data();
    void damagedFilesAreNeverMisread();
    void pdfReadByPdftotext();
    void pdfWriterDrawsAsThePainter();
    void pdfWriterLeavesOutlineFontsToThePainter();
    void plainNumbersShapeAsTheTextLayout();
    void facesAreInstalledTrueType_data();
    void facesAreInstalledTrueType();
    void facesIgnoreTheMachinesPreferences();
    void rtfReadByUnrtf();
    void xlsxReadByXlsx2csv();
    void xlsxListIsOneFramedTable();
    void textCutAtTheCellEdge_data();
    void textCutAtTheCellEdge();
    void columnEdgesAreOneLinePerPage();
    void previewNavigatesFindsAndZooms();
    void previewPageSetupPreparesAgain();
    void previewOutlineAndLongPreparation();
    void previewOpensThroughTheModalRunner();
    void datasetsFeedRowsAndLetterhead();
};

// Each row gives a value, a format, the expected text and whether the result counts as a number.
// The edge cases lie close together: zero is Rp0 as money but blank under #,###, and still a
// number in both; a null is blank and not a number even with the money format.
void TestPrinting::formats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");

    QTest::newRow("money") << QVariant(1200000.0) << kMoneyFormat << "Rp1.200.000" << true;
    QTest::newRow("money rounds") << QVariant(1499.6) << kMoneyFormat << "Rp1.500" << true;
    QTest::newRow("money zero") << QVariant(0) << kMoneyFormat << "Rp0" << true;
    // Amounts can arrive as text; with the money format such a text is read as a number. The row
    // "text kept" is the counterpart that must pass unchanged.
    QTest::newRow("money from numeric text")
        << QVariant(QStringLiteral("250000.00")) << kMoneyFormat << "Rp250.000" << true;
    QTest::newRow("long date") << QVariant(QDate(2015, 3, 5)) << "dd mmmm yyyy"
                               << "05 Maret 2015" << false;
    QTest::newRow("short date") << QVariant(QDate(2015, 3, 5)) << "dd-mm-yy"
                                << "05-03-15" << false;
    QTest::newRow("date from text") << QVariant(QStringLiteral("2014-12-01")) << "dd mmmm yyyy"
                                    << "01 Desember 2014" << false;
    QTest::newRow("grouped") << QVariant(1234567) << "#,###"
                             << "1.234.567" << true;
    QTest::newRow("grouped zero is blank") << QVariant(0.0) << "#,###"
                                           << "" << true;
    // An empty format prints whole doubles without a decimal part and fractions with a point, not
    // the comma of the money texts.
    QTest::newRow("plain double") << QVariant(150000.0) << ""
                                  << "150000" << true;
    QTest::newRow("plain fraction") << QVariant(2.5) << ""
                                    << "2.5" << true;
    QTest::newRow("null") << QVariant() << kMoneyFormat << "" << false;
    QTest::newRow("text kept") << QVariant(QStringLiteral("X-A")) << ""
                               << "X-A" << false;
}

void TestPrinting::formats()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    // The flag is checked beside the text because a blank result alone does not tell a zero from a
    // null.
    const FormattedValue v = formatValue(value, format);
    QCOMPARE(v.text, text);
    QCOMPARE(v.isNumber, isNumber);
}

// Checks that header, column heads and footer come back on each page and that the total is on the
// last, first by single texts, which give a readable failure, then by the whole listing.
void TestPrinting::listRepeatsHeadersOverPages()
{
    const PreparedDocument doc = listReport().prepare();
    QCOMPARE(doc.pageCount(), 3);
    // Pages are counted from 0 in the document and from 1 on paper, hence p + 1 in the expected
    // page number.
    for (int p = 0; p < doc.pageCount(); ++p) {
        const QStringList texts = textsOf(doc.pages[size_t(p)]);
        QVERIFY(texts.contains(QStringLiteral("SMA Lumbara")));
        QVERIFY(texts.contains(QStringLiteral("Hal. %1 / 3").arg(p + 1)));
        QVERIFY(texts.contains(QStringLiteral("No. Induk")));
        QVERIFY(texts.contains(QStringLiteral("Dicetak 05-03-15")));
    }
    // Total of 100000 * (1 + ... + 20).
    QVERIFY(textsOf(doc.pages.back()).contains(QStringLiteral("Rp21.000.000")));
    compareGolden(QStringLiteral("list.txt"), doc.dump(false));
}

// Whatever the number of lines, the total comes on the page of the last line: a closing that
// would not fit after it takes that line along, and no page holds the total alone.
void TestPrinting::closingNeverStandsAlone()
{
    // Sixty lengths, so that the last page is met at many degrees of fullness. By the band
    // heights, 18 rows fill the first two pages (8 + 10) and leave no room for the 6 mm total, so
    // row 18 has to move to page 3 with it. The row is recognised by its line number, which equals
    // the number of rows.
    for (int rows = 1; rows <= 60; ++rows) {
        const PreparedDocument doc = listReport(rows).prepare();
        const QStringList last = textsOf(doc.pages.back());
        QVERIFY2(last.contains(QStringLiteral("Total : ")) && last.contains(QString::number(rows)),
                 qPrintable(QStringLiteral("%1 lines, %2 pages: %3")
                                .arg(rows)
                                .arg(doc.pageCount())
                                .arg(last.join(u'|'))));
    }
}

// The preview underlines a heading just under its letters, inside its box: not a line
// further down through whatever follows (the PDF writer places it the same way).
void TestPrinting::underlineStaysUnderItsText()
{
    const PreparedDocument doc = listReport().prepare();
    const PreparedPage &page = doc.pages.front();
    // The title is looked up by its text, so its position is taken from the prepared page and not
    // repeated here as a number.
    const auto heading = std::find_if(page.texts.begin(), page.texts.end(), [](const TextItem &t) {
        return t.text() == u"DAFTAR SISWA";
    });
    QVERIFY(heading != page.texts.end());
    // At 6 pixels per millimetre the 120 x 100 mm page is 720 x 600 pixels; with the origin's
    // offset on both sides the image is 800 x 780. The offset matters: a line placed without
    // regard to the painter's origin would come out right only at the corner.
    constexpr double scale = 6; // pixels per millimetre
    // The page lies inside the view, away from its corner, as in the preview.
    const QPoint origin(40, 90);
    QImage image(int(page.width * scale) + 2 * origin.x(),
                 int(page.height * scale) + 2 * origin.y(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in this block only, so drawing is complete before the pixels are read.
        QPainter painter(&image);
        PageRenderer(doc).render(painter, 0, origin, scale);
    }
    const int left = origin.x() + int(heading->x * scale);
    const int right = origin.x() + int((heading->x + heading->w) * scale);
    // Counts the dark pixels of one row within the title's cell. Letters alone give a row with
    // many gaps; an underline gives one nearly unbroken row.
    auto darkIn = [&](int y) {
        int dark = 0;
        for (int x = left; x < right; ++x)
            dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    const int bottom = origin.y() + int((heading->y + heading->h) * scale);
    // first and last start at the wrong ends, so that the first dark pixel sets both. After the
    // loop they bound the drawn title, which is centred and much narrower than its cell, and
    // longest holds the darkest row.
    int longest = 0, first = right, last = left;
    for (int y = origin.y() + int(heading->y * scale); y < bottom; ++y) {
        longest = std::max(longest, darkIn(y));
        for (int x = left; x < right; ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    }
    // A line under the whole title, within its box ...
    QVERIFY2(longest >= (last - first) * 9 / 10,
             qPrintable(QStringLiteral("%1 of %2").arg(longest).arg(last - first)));
    // ... and nothing in the gap between the box and the column heads below it.
    for (int y = bottom + 2; y < bottom + int(1.5 * scale); ++y)
        QVERIFY2(darkIn(y) == 0, qPrintable(QString::number(y)));
}

// Reads the second letter, which has three lines: numbers up to 3 and no 4 prove that the
// numbering started again, and 150000 + 75000 + 250000 = 475000 proves the same for the sum. The
// outline has one entry per letter, with page numbers counted from 0.
void TestPrinting::groupsStartNewPages()
{
    const PreparedDocument doc = billReport().prepare();
    QCOMPARE(doc.pageCount(), 3);
    // Each letter numbers its lines from 1 and totals only its own lines.
    const QStringList budi = textsOf(doc.pages[1]);
    QVERIFY(budi.contains(QStringLiteral("Orang Tua Wali dari Budi")));
    QVERIFY(budi.contains(QStringLiteral("3")));
    QVERIFY(!budi.contains(QStringLiteral("4")));
    QVERIFY(budi.contains(QStringLiteral("Rp475.000")));
    QVERIFY(!budi.contains(QStringLiteral("Orang Tua Wali dari Andi")));
    QCOMPARE(doc.outline.size(), size_t(3));
    QCOMPARE(doc.outline[2].title, QStringLiteral("1003 Citra"));
    QCOMPARE(doc.outline[2].page, 2);
    compareGolden(QStringLiteral("bills.txt"), doc.dump(false));
}

// Checks the order of the month columns by their position among the page's texts, then the split:
// the fourth month, Oktober, is missing from the first page and present on the second, along with
// the row headings.
void TestPrinting::crossTabKeepsArrivalOrderAndSplits()
{
    const PreparedDocument doc = recapReport(CrossTab::Sum).prepare();
    // Five months at three per page: two column sets.
    QCOMPARE(doc.pageCount(), 2);
    const QStringList first = textsOf(doc.pages[0]);
    const qsizetype juli = first.indexOf(QStringLiteral("Juli"));
    const qsizetype september = first.indexOf(QStringLiteral("September"));
    const qsizetype agustus = first.indexOf(QStringLiteral("Agustus"));
    QVERIFY(juli >= 0 && september > juli && agustus > september);
    QVERIFY(!first.contains(QStringLiteral("Oktober")));
    const QStringList second = textsOf(doc.pages[1]);
    QVERIFY(second.contains(QStringLiteral("Oktober")));
    QVERIFY(second.contains(QStringLiteral("Dewi"))); // row headings repeat
    compareGolden(QStringLiteral("crosstab.txt"), doc.dump(true));
}

// Runs the same rows with the First aggregate, where two payments in one month compete for a cell.
// Budi's July cell must hold the date that came first in the rows, 9 July, and the later 20 July
// must not show up.
void TestPrinting::crossTabFirstValue()
{
    const PreparedDocument doc = recapReport(CrossTab::First).prepare();
    const QStringList texts = textsOf(doc.pages[0]);
    // Budi paid July twice: the first date is shown, nothing is added up.
    QVERIFY(texts.contains(QStringLiteral("09-07-14")));
    QVERIFY(!texts.contains(QStringLiteral("20-07-14")));
}

// The paper size has to reach the prepared page unchanged, since the page carries its own width
// and height; the listing covers the rest.
void TestPrinting::receiptOnItsPaper()
{
    const PreparedDocument doc = receiptReport().prepare();
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(doc.pages[0].width, 95.0f);
    QCOMPARE(doc.pages[0].height, 140.0f);
    compareGolden(QStringLiteral("receipt.txt"), doc.dump(true));
}

// Prepares a report without detail rows: just the two standard pieces and their sources. The logo
// has to end up among the document's images, and the listing fixes where everything stands.
void TestPrinting::letterheadAndSignature()
{
    ReportTemplate t;
    t.page = PageSetup::a4Portrait();
    lumbara::reporting::addLetterhead(t);
    lumbara::reporting::addSignatureBlock(t);
    Report report(std::move(t));
    report.setSource(QStringLiteral("kop"), letterhead(jpegLogo()));
    report.setSource(QStringLiteral("user"),
                     lumbara::reporting::userRow(QStringLiteral("Made Kasir")));
    report.setToday(kToday);
    const PreparedDocument doc = report.prepare();
    QCOMPARE(doc.images.size(), size_t(1));
    compareGolden(QStringLiteral("letterhead.txt"), doc.dump(true));

    // Without a school logo the foundation's is used.
    auto kop = std::make_shared<TableSource>(
        QStringList {QStringLiteral("namayayasan"), QStringLiteral("logo"),
                     QStringLiteral("logoyayasan")},
        std::vector<QVariantList> {{QStringLiteral("Y"), QVariant(), jpegLogo()}});
    // Setting a source under a name already used replaces it, so the same report can be prepared
    // again with another letterhead. Its logo is null and logoyayasan holds the picture; one image
    // on the page shows that the second field was taken.
    report.setSource(QStringLiteral("kop"), kop);
    QCOMPARE(report.prepare().pages[0].images.size(), size_t(1));
}

// Covers where a name in brackets can get its value: a computed sum, the handler, a variable set
// on the report and a field of the rows, and what is left when none of them knows it.
void TestPrinting::variablesAndComputedSums()
{
    ReportTemplate t;
    t.page = PageSetup::a4Portrait();
    // A sum over an expression instead of a field. The function is called with a row and its
    // results are added up: (500 - 0) + (250 - 100) + (0 - 300) = 350, printed as Rp350 by the
    // format given in the footer cell.
    t.addSum(QStringLiteral("saldo"), [](const RowView &r) {
        return r.number(QStringLiteral("debet")) - r.number(QStringLiteral("kredit"));
    });
    Band &h = t.addBand(BandKind::ReportHeader, 6);
    h.text(0, 0, 100, 6, QStringLiteral("[tanggal]"));
    // Three names in one cell, with slashes that make a blank visible: the expected Kas//Dapur A
    // has nothing between them where the unknown name stood.
    h.text(100, 0, 50, 6, QStringLiteral("[judul]/[lainnya]/[dapur]"));
    Band &d = t.addBand(BandKind::Detail, 5);
    d.text(0, 0, 30, 5, QStringLiteral("[norek]")).suppressRepeats();
    d.text(30, 0, 30, 5, QStringLiteral("[debet]"));
    Band &f = t.addBand(BandKind::ReportFooter, 6);
    f.text(0, 0, 60, 6, QStringLiteral("[SUM(debet)]|[SUM(kredit)]|[saldo|%2.0m]"));
    Report report(std::move(t));
    report.setSource({},
                     std::make_shared<TableSource>(
                         QStringList {QStringLiteral("norek"), QStringLiteral("debet"),
                                      QStringLiteral("kredit"), QStringLiteral("dapur")},
                         std::vector<QVariantList> {
                             {QStringLiteral("111"), 500, 0, QStringLiteral("Dapur A")},
                             {QStringLiteral("111"), 250, 100, QStringLiteral("Dapur B")},
                             {QStringLiteral("112"), 0, 300, QStringLiteral("Dapur B")}}));
    // Remembers which names the handler was asked for. The handler keeps a reference to this list,
    // so the list has to live as long as the report is prepared.
    QStringList asked;
    report.setVariableHandler([&](const QString &name) -> std::optional<QVariant> {
        asked << name;
        // Names are compared without regard to case, as the variable below, set as JUDUL and used
        // as [judul], also requires. Returning nullopt means the name is not known here, which is
        // different from an empty value.
        if (name.compare(QStringLiteral("tanggal"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Tgl 01/03/15 Sampai Tgl 05/03/15");
        return std::nullopt;
    });
    report.setVariable(QStringLiteral("JUDUL"), QStringLiteral("Kas"));
    const PreparedDocument doc = report.prepare();
    const QStringList texts = textsOf(doc.pages[0]);
    QVERIFY(texts.contains(QStringLiteral("Tgl 01/03/15 Sampai Tgl 05/03/15")));
    // A report variable, an unknown name left blank, and a field of the first row.
    QVERIFY(texts.contains(QStringLiteral("Kas//Dapur A")));
    QVERIFY(asked.contains(QStringLiteral("lainnya")));
    QVERIFY(texts.contains(QStringLiteral("750|400|Rp350")));
    // The account number 111 stands in two rows in a row but is printed once, because its cell
    // suppresses repeats.
    QCOMPARE(texts.count(QStringLiteral("111")), 1);
    QCOMPARE(texts.count(QStringLiteral("112")), 1);
}

// The progress function can stop the work by returning false. The report then hands back the pages
// made so far and sets the flag, so that the caller can tell a partial document from a whole one.
void TestPrinting::cancelStopsPreparation()
{
    Report report = listReport(1000);
    int calls = 0;
    int totalSeen = 0;
    bool cancelled = false;
    const PreparedDocument doc = report.prepare(
        [&](int done, int total, int) {
            ++calls;
            totalSeen = total;
            // Goes on until 300 rows are done. The call need not come for each row, so the stop
            // can fall somewhat later than row 300; the checks below leave room for that.
            return done < 300;
        },
        &cancelled);
    QVERIFY(cancelled);
    QCOMPARE(totalSeen, 1000);
    QVERIFY(calls >= 2);
    // At ten rows to a page the full 1000 rows would take about a hundred pages. Fewer than 40,
    // with row 300 present and row 900 missing, shows that the work stopped soon after the request
    // and kept what it had.
    QVERIFY(doc.pageCount() < 40);
    QVERIFY(!doc.find(QStringLiteral("Siswa 300")).empty());
    QVERIFY(doc.find(QStringLiteral("Siswa 900")).empty());
}

void TestPrinting::saveThenOpenGivesSamePages()
{
    Report report = billReport();
    report.setSource(QStringLiteral("kop"), letterhead(jpegLogo()));
    // An image cell that takes the logo field is added to the first band of the layout. Without it
    // this report might hold no picture, and saving would be tested without image bytes; the check
    // on doc.images below guards that.
    report.layout().bands.front().image(80, 0, 30, 6, QStringList {QStringLiteral("kop.logo")});
    const PreparedDocument doc = report.prepare();
    QVERIFY(!doc.images.empty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tagihan.lrp"));
    QString error;
    QVERIFY2(doc.save(path, &error), qPrintable(error));
    const auto loaded = PreparedDocument::load(path, &error);
    QVERIFY2(loaded, qPrintable(error));
    // Equality compares the documents themselves, the listing what they print. The second also
    // gives a readable difference if the first should fail.
    QVERIFY(*loaded == doc);
    QCOMPARE(loaded->dump(), doc.dump());

    // Something else, or a damaged file, is refused rather than drawn. (Refusing the cut file,
    // Qt's decompressor warns "unexpected zlib error (-5)": the stream ends before its end.)
    QFile broken(path);
    QVERIFY(broken.open(QIODevice::ReadWrite));
    QByteArray bytes = broken.readAll();
    // Half a file has a right beginning and no end, so it gets past a look at the start alone and
    // has to be refused while its contents are read; the plain text after it fails at the start.
    bytes.truncate(bytes.size() / 2);
    QVERIFY(PreparedDocument::fromBytes(bytes, &error) == std::nullopt);
    QVERIFY(PreparedDocument::fromBytes("not a report", &error) == std::nullopt);
}

// A document keeps its texts' characters in blocks: texts of every length, thousands of them
// across many blocks, read back as they were written, in the document, in a copy that
// outlives it, and after saving and opening.
void TestPrinting::textsKeepTheirCharactersWhateverTheirLength()
{
    // The texts as first written, kept outside the document: the three readings below compare
    // against this list and not against each other.
    QStringList written;
    std::optional<PreparedDocument> copy;
    {
        PreparedDocument doc;
        // The texts below need a font to refer to, and the reader checks such references when the
        // document is loaded again.
        doc.fonts.push_back(FontSpec());
        PreparedPage page;
        // Empty and very short texts, lengths just beside 4096 and 16384, and one far beyond both,
        // for the places where storage in blocks could go wrong. These nine come first, while the
        // document is still nearly empty.
        const int lengths[] = {0, 1, 7, 4095, 4097, 16383, 16384, 16385, 40000};
        for (int i = 0; i < 3000; ++i) {
            // From the tenth text on, lengths vary between 1 and 900: text 9 has 1 + 333 = 334
            // characters, text 100 has 1 + 3700 % 900 = 101. Mixed lengths let texts end at many
            // different places in a block.
            const int n = i < int(std::size(lengths)) ? lengths[i] : 1 + (i * 37) % 900;
            QString text(n, QChar());
            for (int c = 0; c < n; ++c)
                text[c] = QChar(u'a' + (i + c) % 26);
            // Every seventh text that is not empty begins with an accented letter, so both plain
            // and accented texts pass through storage and file.
            if (i % 7 == 0 && n > 0)
                text[0] = QChar(u'\u00e9'); // beyond Latin-1's plain letters
            TextItem item {float(i % 100), 10, 20, 5};
            doc.setText(item, text);
            page.texts.push_back(item);
            written << text;
        }
        doc.pages.push_back(page);
        for (int i = 0; i < written.size(); ++i)
            QCOMPARE(doc.pages[0].texts[size_t(i)].text(), written[i]);
        // The copy is made while the original still exists; the original is destroyed at the end
        // of this block, before the copy is read.
        copy = doc;
    }
    // The copy shares the store: the characters outlive the document they were written in.
    for (int i = 0; i < written.size(); ++i)
        QCOMPARE(copy->pages[0].texts[size_t(i)].text(), written[i]);
    const auto loaded = PreparedDocument::fromBytes(copy->toBytes());
    QVERIFY(loaded);
    QVERIFY(*loaded == *copy);
    for (int i = 0; i < written.size(); ++i)
        QCOMPARE(loaded->pages[0].texts[size_t(i)].text(), written[i]);
}

// A saved report that was damaged is refused or, where the damage touched nothing it holds,
// read back as it was: never opened as some other document. The compressed stream carries a
// checksum of what it holds, and the reader checks every count and reference.
void TestPrinting::damagedFilesAreNeverMisread_data()
{
    // The number selects the way of damaging in the test: 0 cuts, 1 flips a bit, 2 appends. A
    // shortened file lacks part of its stream and must be refused at every length, whereas a
    // flipped bit or extra bytes may leave the contents as they were.
    QTest::addColumn<int>("damage");
    QTest::addColumn<bool>("readable"); // whether a damaged copy may still be read at all
    QTest::newRow("cut short at every length") << 0 << false;
    QTest::newRow("a bit flipped in every byte") << 1 << true;
    QTest::newRow("bytes appended") << 2 << true;
}

void TestPrinting::damagedFilesAreNeverMisread()
{
    QFETCH(int, damage);
    QFETCH(bool, readable);
    // Only eight rows, because each byte of the saved form gives one damaged copy that is read in
    // full: the work grows with the square of the size. The logo is there so that image bytes are
    // damaged as well.
    Report report = listReport(8);
    report.setSource(QStringLiteral("kop"), letterhead(jpegLogo()));
    report.layout().bands.front().image(80, 0, 30, 6, QStringList {QStringLiteral("kop.logo")});
    const PreparedDocument doc = report.prepare();
    const QByteArray good = doc.toBytes();
    QVERIFY(PreparedDocument::fromBytes(good) == doc);

    std::vector<QByteArray> copies;
    // Cutting gives every length from 0 to one byte less than the whole, so the undamaged file is
    // not among the copies.
    for (qsizetype i = 0; i < good.size(); ++i) {
        if (damage == 0) {
            copies.push_back(good.left(i));
        } else if (damage == 1) {
            QByteArray b = good;
            // The bit changes with the position: byte 0 loses or gains bit 0, byte 9 bit 1, byte
            // 15 bit 7. One copy per byte thus reaches every byte and each bit position.
            b[i] = char(b[i] ^ (1 << (i % 8)));
            copies.push_back(b);
        } else if (i < 16) {
            // Sixteen tails are enough: tail i is i + 1 bytes of value i, from a single zero byte
            // up to sixteen bytes of 15.
            copies.push_back(good + QByteArray(i + 1, char(i)));
        }
    }
    // Each refusal makes Qt's decompressor say why; thousands of those would bury the log.
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (!message.startsWith(QLatin1String("qUncompress")))
                previous(type, context, message);
        });
    // The checks below leave the function at the first failure, and the guard puts the earlier
    // handler back on that way out too. Without it, later tests would go on with the filter
    // installed.
    auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });
    for (const QByteArray &copy : copies) {
        QString error;
        const std::optional<PreparedDocument> read = PreparedDocument::fromBytes(copy, &error);
        // Three outcomes are told apart: a refusal must give a reason, a copy that was read must
        // belong to a kind of damage that allows reading, and it must then equal the original.
        if (!read) {
            QVERIFY(!error.isEmpty());
            continue;
        }
        QVERIFY2(readable, "a damaged copy was opened");
        QVERIFY2(*read == doc, "a damaged copy was opened as another document");
    }
}

// Exports the list and lets poppler's tools count its pages and read its text, then prints part of
// the same document and reads that too. If a tool is missing, run() gives back nothing and the
// checks fail.
void TestPrinting::pdfReadByPdftotext()
{
    const PreparedDocument doc = listReport().prepare();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("daftar.pdf"));
    QString error;
    QVERIFY2(exportPdf(doc, pdf, &error), qPrintable(error));
    QVERIFY(run(QStringLiteral("pdfinfo"), {pdf})
                .contains(QRegularExpression(QStringLiteral("Pages:\\s+3"))));
    const QString text
        = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // pdftotext ends each page with a form feed, so splitting there gives the text by page, and
    // pages[2] is the third.
    const QStringList pages = text.split(QLatin1Char('\f'));
    QVERIFY(pages.size() >= 3);
    // A row reads left to right as on paper.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("2\\s+1002\\s+Siswa 2\\s+Rp200.000"))),
             qPrintable(text));
    QVERIFY(pages[2].contains(QStringLiteral("Rp21.000.000")));
    QVERIFY(pages[1].contains(QStringLiteral("Hal. 2 / 3")));
    QVERIFY(pages[1].contains(QStringLiteral("No. Induk")));

    // The printer goes through the same renderer; a PDF printer stands in for paper.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = dir.filePath(QStringLiteral("cetak.pdf"));
    printer.setOutputFileName(printed);
    // Prints pages 2 to 3 only. The document is already laid out, so the first sheet printed still
    // says Hal. 2 / 3; a page number of 1 would mean the range was ignored.
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    printDocument(doc, printer);
    const QString printedText = run(QStringLiteral("pdftotext"), {printed, QStringLiteral("-")});
    QVERIFY(printedText.contains(QStringLiteral("Hal. 2 / 3")));
    QVERIFY(!printedText.contains(QStringLiteral("Hal. 1 / 3")));
    QVERIFY(printedText.contains(QStringLiteral("Siswa 20")));
}

// Our writer against Qt's engine drawing the same documents (a list with its logo and a page
// of everything, a receipt on its paper, a landscape cross-table, the A4 payment list): the
// same pages at a glance (pixel for pixel within anti-aliasing), fonts embedded as subsets
// with their text, and no complaint from the reader.
void TestPrinting::pdfWriterDrawsAsThePainter()
{
    Report list = listReport(60);
    list.setSource(QStringLiteral("kop"), letterhead(jpegLogo()));
    list.layout().bands.front().image(80, 0, 30, 6, QStringList {QStringLiteral("kop.logo")});
    PreparedDocument mixed = list.prepare();
    // Gives the list's pages A4 paper before the mixed page, which is drawn up to x 200 and y 175,
    // joins them. Items keep their places; only the recorded paper size changes.
    for (PreparedPage &p : mixed.pages) {
        p.width = 210;
        p.height = 297;
    }
    mixed.pages.push_back(mixedPage(mixed));
    Report recap = recapReport(CrossTab::Sum);
    // The paper is changed in the layout before prepare(), since the column sets are worked out
    // for the width found there.
    recap.layout().page = PageSetup::a4Landscape(10);
    const std::vector<std::pair<QString, PreparedDocument>> docs {
        {QStringLiteral("daftar"), mixed},
        {QStringLiteral("kwitansi"), receiptReport().prepare()},
        {QStringLiteral("rekap"), recap.prepare()},
        {QStringLiteral("pembayaran"), paymentList(50).prepare()},
    };
    QTemporaryDir dir;
    QString error;
    for (const auto &[name, doc] : docs) {
        const QString own = dir.filePath(name + QStringLiteral(".pdf"));
        const QString qt = dir.filePath(name + QStringLiteral("-qt.pdf"));
        // Written also says that the writer did the work itself. exportPdf would hide a refusal by
        // turning to Qt's engine, and the comparison would then be between two files of the same
        // origin.
        QCOMPARE(writePdf(doc, own, &error), PdfResult::Written);
        QVERIFY2(exportPdfWithPainter(doc, qt, &error), qPrintable(error));

        // pdffonts prints one line per font. The six capitals and the plus sign mark a subset, and
        // the three yes columns stand for embedded, subset and with a table back to Unicode, which
        // copying and searching need. A single no in the list fails the next check.
        const QString fonts = run(QStringLiteral("pdffonts"), {own});
        QVERIFY2(
            fonts.contains(QRegularExpression(
                QStringLiteral("^[A-Z]{6}\\+\\S+\\s+CID TrueType\\s+Identity-H\\s+yes yes yes"),
                QRegularExpression::MultilineOption)),
            qPrintable(fonts));
        QVERIFY2(!fonts.contains(QStringLiteral(" no ")), qPrintable(fonts));

        QString ownComplaints, qtComplaints;
        // Own pages first, and this order matters: rasterize() collects files by the pattern
        // daftar-*.pgm, which would also match daftar-qt-1.pgm once the second call has written
        // its pictures.
        const std::vector<QImage> ownPages = rasterize(own, dir.filePath(name), &ownComplaints);
        const std::vector<QImage> qtPages
            = rasterize(qt, dir.filePath(name + QStringLiteral("-qt")), &qtComplaints);
        QVERIFY2(ownComplaints.isEmpty(), qPrintable(ownComplaints));
        QCOMPARE(ownPages.size(), size_t(doc.pageCount()));
        QCOMPARE(qtPages.size(), ownPages.size());
        for (size_t i = 0; i < ownPages.size(); ++i) {
            const QImage &a = ownPages[i];
            const QImage &b = qtPages[i];
            // Equal sizes are checked before the loop, which reads both pictures with the bounds
            // of the first.
            QCOMPARE(a.size(), b.size());
            // Two measures with different aims: total grows with slight differences spread over
            // the page, such as a changed weight of the letters, far counts pixels that went from
            // light to dark, such as a missing or misplaced word.
            qint64 total = 0, far = 0;
            for (int y = 0; y < a.height(); ++y) {
                const uchar *ra = a.constScanLine(y);
                const uchar *rb = b.constScanLine(y);
                for (int x = 0; x < a.width(); ++x) {
                    const int d = std::abs(int(ra[x]) - int(rb[x]));
                    total += d;
                    far += d > 128;
                }
            }
            // pixels is a double, so the divisions below keep their fractions. For an A4 page of
            // 331 x 468 pixels the limit of 0.004 allows about 620 pixels that differ by more than
            // half the grey scale.
            const double pixels = double(a.width()) * a.height();
            const double mean = total / pixels, farShare = far / pixels;
            QVERIFY2(mean < 2.0 && farShare < 0.004,
                     qPrintable(QStringLiteral("%1 page %2: mean difference %3, far %4")
                                    .arg(name)
                                    .arg(i + 1)
                                    .arg(mean)
                                    .arg(farShare)));
        }
    }

    // The first document's own file again, read as text this time: pictures can match although the
    // characters behind the glyphs are wrong.
    const QString own = dir.filePath(QStringLiteral("daftar.pdf"));
    const QString text = run(QStringLiteral("pdftotext"), {own, QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("Çağlar Müller Ñoño Þórður ÆØÅ")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("LAPORAN TAHUNAN AVATAR WAVE Tahun")));
    QVERIFY(text.contains(QStringLiteral("Rp1.250.000")));
    QVERIFY(text.contains(QStringLiteral("tagihan pembayaran")));
    QVERIFY(text.contains(QStringLiteral("Ni Luh Putu Ayu")));

    // A place it cannot write to is an error with the reason, and leaves nothing behind.
    const QString nowhere = dir.filePath(QStringLiteral("tidak-ada/daftar.pdf"));
    error.clear();
    QVERIFY(!exportPdf(mixed, nowhere, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(nowhere));
}

// A font without TrueType outlines cannot go into our writer; the export takes Qt's engine
// and the text is still there.
// Numbers, dates and amounts are shaped from the font's table of digits where the font places
// them plainly; what comes out must be exactly what the text layout makes of them, in faces
// with and without pair kerning, bold, italic and underlined.
void TestPrinting::plainNumbersShapeAsTheTextLayout()
{
    PreparedDocument doc;
    // Arial at 8 points stands first because shapesPlainly(0) below asks about that face. With the
    // six texts this gives 36 comparisons.
    const struct
    {
        const char *family;
        float size;
        bool bold, italic, underline;
    } faces[]
        = {{"Arial", 8, false, false, false},      {"Arial", 10, true, false, true},
           {"Arial", 9, false, true, false},       {"Times New Roman", 11, false, false, false},
           {"Courier New", 8, true, false, false}, {"Verdana", 7.5f, false, false, false}};
    for (const auto &f : faces) {
        FontSpec face;
        face.family = QLatin1String(f.family);
        face.pointSize = f.size;
        face.bold = f.bold;
        face.italic = f.italic;
        face.underline = f.underline;
        doc.fonts.push_back(face);
    }
    // Digits together with the marks found in amounts and dates: points, hyphens, slash, colon and
    // comma. Repeated pairs such as 7.7.7 would show a kerning that the table of digits leaves
    // out.
    const QString texts[]
        = {QStringLiteral("1"),       QStringLiteral("10.250.000"), QStringLiteral("01-07-26"),
           QStringLiteral("1/2:3,-"), QStringLiteral("7.7.7"),      QStringLiteral("-0,5")};
    pdf::FontSet fonts;
    pdf::Shaper shaper(doc, fonts);
    // The lists' face takes the table (a face with kerned digits, as the serif one here, keeps
    // the layout: both come out the same below).
    QVERIFY(shaper.shapesPlainly(0));
    for (int font = 0; font < int(doc.fonts.size()); ++font) {
        for (const QString &text : texts) {
            const pdf::ShapedText &plain = shaper.shape(font, text);
            // Two empty results would be equal as well, so the plain result must hold something
            // before it is compared.
            QVERIFY2(!plain.segments.empty(), qPrintable(text));
            QVERIFY2(plain == shaper.shapeWithLayout(font, text),
                     qPrintable(doc.fonts[size_t(font)].family + QLatin1Char(' ') + text));
        }
    }
    // Asked once at the end, after every face and text has been through the shaper.
    QVERIFY(!shaper.failed());
}

// Builds a one-text document in a face without TrueType outlines and follows both ways out:
// writePdf refuses and leaves no file, while exportPdf, given the same document and path, still
// produces one that can be read as text.
void TestPrinting::pdfWriterLeavesOutlineFontsToThePainter()
{
    const QString family = QStringLiteral("Nimbus Mono PS");
    // QFont accepts any name and quietly takes a substitute, so the test looks at the family
    // really loaded and is skipped where that is another one.
    if (QRawFont::fromFont(QFont(family)).familyName() != family)
        QSKIP("the URW base fonts are not installed");
    PreparedDocument doc;
    FontSpec mono;
    mono.family = family;
    mono.pointSize = 12;
    doc.fonts.push_back(mono);
    PreparedPage page;
    TextItem text {10, 10, 150, 10};
    doc.setText(text, u"Kwitansi Pembayaran");
    page.texts.push_back(text);
    doc.pages.push_back(page);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("kwitansi.pdf"));
    QCOMPARE(writePdf(doc, pdf), PdfResult::Unsupported);
    QVERIFY(!QFile::exists(pdf));
    QString error;
    QVERIFY2(exportPdf(doc, pdf, &error), qPrintable(error));
    QVERIFY(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                .contains(QStringLiteral("Kwitansi Pembayaran")));
}

// Every family a report names, in each style, and the interface's font are drawn with a
// TrueType face the project installs: its own bold and italic, not whatever fontconfig would
// find on this machine.
void TestPrinting::facesAreInstalledTrueType_data()
{
    QTest::addColumn<QString>("named"); // as a QFont would take it without our table
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("face");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    const struct
    {
        const char *named;
        const char *face;
    } families[] = {
        {"Tahoma", "Liberation Sans"},
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Lumbara Tanpa Huruf", "Liberation Sans"}, // a family no machine has
    };
    // Five families in four styles give 20 rows; with the two rows after the loop the test has 22.
    // The font column comes from toFont(), which is what reports use, while the first column keeps
    // the plain name for comparison.
    for (const auto &f : families) {
        for (const bool bold : {false, true}) {
            for (const bool italic : {false, true}) {
                FontSpec wanted;
                wanted.family = QString::fromLatin1(f.named);
                wanted.bold = bold;
                wanted.italic = italic;
                QTest::addRow("%s%s%s", f.named, bold ? " bold" : "", italic ? " italic" : "")
                    << wanted.family << wanted.toFont() << QString::fromLatin1(f.face) << bold
                    << italic;
            }
        }
    }
    QTest::addRow("report default") << FontSpec().family << FontSpec().toFont()
                                    << QStringLiteral("Liberation Sans") << false << false;
    QTest::addRow("interface") << QStringLiteral("Sans Serif") << lumbara::interfaceFont()
                               << QStringLiteral("DejaVu Sans") << false << false;
}

// Asks for the face really loaded, through QRawFont: QFont would only repeat the name it was
// given. Family, outlines, weight and slant are checked one by one, so that a substitute in the
// right family but the wrong style fails too.
void TestPrinting::facesAreInstalledTrueType()
{
    QFETCH(QString, named);
    QFETCH(QFont, font);
    QFETCH(QString, face);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    // Under the preferences of facesIgnoreTheMachinesPreferences the plain name gives another
    // face, so what follows is not luck.
    const QString preferred = qEnvironmentVariable("LUMBARA_PREFERRED_FACE");
    if (!preferred.isEmpty())
        QCOMPARE(QRawFont::fromFont(QFont(named)).familyName(), preferred);
    const QRawFont raw = QRawFont::fromFont(font);
    QCOMPARE(raw.familyName(), face);
    // TrueType outlines: our PDF writer embeds them, and takes no other kind.
    QVERIFY2(!raw.fontTable("glyf").isEmpty(), qPrintable(raw.familyName()));
    // Read from the loaded face and not from the request. The comparison runs both ways: a bold
    // face for plain text is as wrong as a plain face for bold.
    QCOMPARE(raw.weight() >= QFont::DemiBold, bold);
    QCOMPARE(raw.style() != QFont::StyleNormal, italic);
}

// The same faces where fontconfig prefers an outline-only (CFF) face for every family, as a
// workstation without DejaVu did for Tahoma and sans-serif: what a report or the interface is
// drawn with does not depend on the machine's font preferences. Fontconfig reads its
// configuration once per process, so the faces are checked by a second run of this suite.
void TestPrinting::facesIgnoreTheMachinesPreferences()
{
    // Needs a face that is installed and has no glyf table; both are looked up, and without such a
    // face the test is skipped, since nothing could be preferred wrongly.
    const QString outlineOnly = QStringLiteral("Nimbus Sans");
    const QRawFont unwanted = QRawFont::fromFont(QFont(outlineOnly));
    if (unwanted.familyName() != outlineOnly || !unwanted.fontTable("glyf").isEmpty())
        QSKIP("the URW base fonts are not installed");
    QTemporaryDir dir;
    const QString conf = dir.filePath(QStringLiteral("fonts.conf"));
    {
        // The block closes the file, and so writes it out, before the second run reads it. The
        // configuration takes in the one in force, from FONTCONFIG_FILE or the usual place, and
        // then puts the unwanted family first for every request with strong binding.
        QFile file(conf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral("<?xml version=\"1.0\"?>\n"
                           "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                           "<fontconfig>\n"
                           "  <include>%1</include>\n"
                           "  <match target=\"pattern\">\n"
                           "    <edit name=\"family\" mode=\"prepend_first\" binding=\"strong\">\n"
                           "      <string>%2</string>\n"
                           "    </edit>\n"
                           "  </match>\n"
                           "</fontconfig>\n")
                .arg(qEnvironmentVariable("FONTCONFIG_FILE",
                                          QStringLiteral("/etc/fonts/fonts.conf")),
                     outlineOnly)
                .toUtf8());
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The environment is set for the child process alone; this process keeps the fonts it has
    // already loaded. The second variable tells the child which face the plain names must now
    // give.
    env.insert(QStringLiteral("FONTCONFIG_FILE"), conf);
    env.insert(QStringLiteral("LUMBARA_PREFERRED_FACE"), outlineOnly);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The argument limits the child to one test function. It also keeps the child from reaching
    // this test and starting a further run.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("facesAreInstalledTrueType")});
    QVERIFY(child.waitForFinished(-1));
    const QString output = QString::fromUtf8(child.readAll());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(output));
    // The rows ran there, none skipped (the run's own start and end count as two passes).
    const QRegularExpressionMatch totals
        = QRegularExpression(QStringLiteral("Totals: (\\d+) passed, 0 failed, 0 skipped"))
              .match(output);
    QVERIFY2(totals.hasMatch() && totals.captured(1).toInt() > 2, qPrintable(output));
}

// Exports the list as RTF and reads it back as plain text. A row must keep its cells in order on
// one line, and the long name, which is wrapped on paper, has to come out in one piece.
void TestPrinting::rtfReadByUnrtf()
{
    const PreparedDocument doc = listReport().prepare();
    QTemporaryDir dir;
    const QString rtf = dir.filePath(QStringLiteral("daftar.rtf"));
    QString error;
    QVERIFY2(exportRtf(doc, rtf, &error), qPrintable(error));
    const QString text = run(QStringLiteral("unrtf"), {QStringLiteral("--text"), rtf});
    QVERIFY2(text.contains(QStringLiteral("DAFTAR SISWA")), qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("5\\s+1005\\s+Siswa 5\\s+Rp500.000"))),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Ni Luh Putu Ayu Kadek Sri Wahyuni Lestari")));
    QVERIFY(text.contains(QStringLiteral("Rp21.000.000")));
}

// Exports three pages and expects one continuous sheet: what repeats on paper appears once, and
// the cells are values that a spreadsheet can calculate with.
void TestPrinting::xlsxReadByXlsx2csv()
{
    const PreparedDocument doc = listReport().prepare();
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("daftar.xlsx"));
    QString error;
    QVERIFY2(exportXlsx(doc, xlsx, &error), qPrintable(error));
    const QString csv = run(QStringLiteral("xlsx2csv"), {xlsx});
    QVERIFY2(!csv.isEmpty(), "xlsx2csv read nothing");
    const QStringList lines = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The page header once (the page number sits over the last columns), the heads once,
    // then one sheet row per student, the amount as the number rather than the "Rp" text,
    // and a suppressed class blank as on paper.
    const QStringList expectedStart {
        QStringLiteral("SMA Lumbara,,,Hal. 1 / 3,"),
        QStringLiteral("DAFTAR SISWA,,,,"),
        QStringLiteral("No.,No. Induk,Nama,Kelas,Besar"),
        QStringLiteral("1,1001,Siswa 1,X-A,100000"),
        QStringLiteral("2,1002,Siswa 2,,200000"),
        QStringLiteral("3,1003,Ni Luh Putu Ayu Kadek Sri Wahyuni Lestari,,300000"),
    };
    QCOMPARE(lines.mid(0, expectedStart.size()), expectedStart);
    QCOMPARE(lines.count(QStringLiteral("No.,No. Induk,Nama,Kelas,Besar")), 1);
    // After the three heading lines, row n of the list is at index 3 + n - 1, so student 20 is at
    // 3 + 19 = 22 and the total follows at 23. The count of 24 lines at the end leaves no room for
    // the page footer or for repeated heads.
    QCOMPARE(lines.value(3 + 19), QStringLiteral("20,1020,Siswa 20,,2000000"));
    QCOMPARE(lines.value(3 + 20), QStringLiteral("Total : ,,,,21000000"));
    QCOMPARE(lines.size(), 3 + 21);
}

// The A4 list in a spreadsheet: one column per column of the table, whatever the letterhead
// and signature edges; heading texts as merged rows; framed cells with borders, text in the
// middle of its row.
void TestPrinting::xlsxListIsOneFramedTable()
{
    // Fifty lines make two pages, so the table has to be joined across the page break. Three
    // letterhead lines, the title and the column heads take the first five lines; the rows follow
    // at index 5 to 54, then the total and three lines of the signature.
    const PreparedDocument doc = paymentList(50).prepare();
    QCOMPARE(doc.pageCount(), 2);
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("bayar.xlsx"));
    QString error;
    QVERIFY2(exportXlsx(doc, xlsx, &error), qPrintable(error));
    const QString csv = run(QStringLiteral("xlsx2csv"), {xlsx});
    const QStringList lines = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList expected {
        QStringLiteral(",YAYASAN PENDIDIKAN LUMBARA,,,,,,"),
        QStringLiteral(",SMA Lumbara,,,,,,"),
        QStringLiteral(",Jl. Merdeka 10 0361-123456,,,,,,"),
        QStringLiteral("LAPORAN PEMBAYARAN,,,,,,,"),
        QStringLiteral("No.,Tanggal,No. Induk,Nama,Kelas,Keterangan,Besar,Opt"),
        QStringLiteral("1,01-07-14,10000,Siswa Nomor 0,X-A,SPP Bulan 1,150000,adm"),
        QStringLiteral("2,02-07-14,10001,Siswa Nomor 1,X-A,SPP Bulan 2,150000,adm"),
    };
    QCOMPARE(lines.mid(0, expected.size()), expected);
    // Every row of the table, on both pages, fills its eight columns and nothing else.
    for (int i = 0; i < 50; ++i) {
        // Splitting at commas is enough here because none of the cells in these rows contains one;
        // the signature's place and date does, and is therefore expected in quotation marks below.
        const QStringList cells = lines.value(5 + i).split(QLatin1Char(','));
        QCOMPARE(cells.size(), 8);
        QVERIFY2(!cells.contains(QString()), qPrintable(lines.value(5 + i)));
        QCOMPARE(cells[0], QString::number(i + 1));
    }
    QCOMPARE(lines.value(55), QStringLiteral("Total : ,,,,,,7500000,"));
    QCOMPARE(lines.value(56), QStringLiteral("\"Denpasar, 05 Maret 2015\",,,,,,,"));
    QCOMPARE(lines.value(57), QStringLiteral(",,,,,Petugas ,,"));
    QCOMPARE(lines.value(58), QStringLiteral(",,,,,Made Kasir,,"));
    QCOMPARE(lines.size(), 59);

    // The sheet itself, read with Python's zip reader: a detail cell's style has four thin
    // borders and centres vertically; a letterhead text has no border.
    auto part = [&](const char *name) {
        return run(QStringLiteral("python3"),
                   {QStringLiteral("-c"),
                    QStringLiteral("import sys,zipfile;"
                                   "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2])"
                                   ".decode())"),
                    xlsx, QLatin1String(name)});
    };
    const QString sheet = part("xl/worksheets/sheet1.xml");
    const QString styles = part("xl/styles.xml");
    QVERIFY(!sheet.isEmpty() && !styles.isEmpty());
    // The style number of a cell, taken from its s attribute. A cell without one has style 0, the
    // default of the format.
    auto styleOf = [&](const QString &cell) {
        const auto m = QRegularExpression(QStringLiteral("<c r=\"%1\"[^>]* s=\"(\\d+)\"").arg(cell))
                           .match(sheet);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    // The entries of one list in the styles part, in file order, because styles refer to each
    // other by position. An entry may have content or close itself; the first half of the pattern
    // refuses a slash before the closing bracket, so a self-closed entry is not joined with the
    // next one.
    auto elements = [&](const QString &list, const QString &tag) {
        const auto m = QRegularExpression(QStringLiteral("<%1[^>]*>(.*)</%1>").arg(list),
                                          QRegularExpression::DotMatchesEverythingOption)
                           .match(styles);
        QStringList out;
        auto it = QRegularExpression(
                      QStringLiteral("<%1(?:\\s[^>]*[^/])?>.*?</%1>|<%1[^>]*/>").arg(tag),
                      QRegularExpression::DotMatchesEverythingOption)
                      .globalMatch(m.captured(1));
        while (it.hasNext())
            out << it.next().captured(0);
        return out;
    };
    const QStringList xfs = elements(QStringLiteral("cellXfs"), QStringLiteral("xf"));
    const QStringList borders = elements(QStringLiteral("borders"), QStringLiteral("border"));
    // Follows the chain from a cell to its border: the style number picks an entry of cellXfs,
    // whose borderId picks an entry of borders. If the cell's style has no borderId, the result is
    // empty and no side is found.
    auto borderOf = [&](const QString &cell) {
        const QString xf = xfs.value(styleOf(cell));
        const auto m = QRegularExpression(QStringLiteral("borderId=\"(\\d+)\"")).match(xf);
        return m.hasMatch() ? borders.value(m.captured(1).toInt()) : QString();
    };
    // Sheet rows are counted from 1, so A6 is the first student's number and H55 the last column
    // of the fiftieth; E5 is a column head, D6 and G30 a name and an amount. Corners and middle of
    // the table are thus covered, on both pages of the paper.
    for (const char *cell : {"A6", "D6", "G30", "H55", "E5"}) {
        const QString border = borderOf(QLatin1String(cell));
        for (const char *side : {"left", "right", "top", "bottom"})
            QVERIFY2(border.contains(QStringLiteral("<%1 style=\"thin\"").arg(QLatin1String(side))),
                     qPrintable(QLatin1String(cell) + border));
        QVERIFY2(
            xfs.value(styleOf(QLatin1String(cell))).contains(QStringLiteral("vertical=\"center\"")),
            cell);
    }
    // The letterhead text begins in column B, as the first expected line shows.
    QVERIFY(!borderOf(QStringLiteral("B1")).contains(QStringLiteral("thin")));
}

// A text a hair too wide for its cell is cut at the edge, one a hair narrower is whole,
// whatever its characters: digits, kerned pairs, letters beyond ASCII.
void TestPrinting::textCutAtTheCellEdge_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("spare"); // mm beyond the text's own shaped width
    QTest::addColumn<bool>("whole");
    const QStringList texts {
        QStringLiteral("05-03-2015"),          QStringLiteral("Rp1.250.000"),
        QStringLiteral("AVAVAV To Wa Ty"),     QStringLiteral("Ketut Sugianta"),
        QStringLiteral("WWWWWWWWWW"),          QStringLiteral("Frédéric Müller"),
        QStringLiteral("iiiiiiiiiiiiiiiiiiii")};
    // Each text is tried 0.05 mm above and below its own width. The pair brackets the limit: a
    // measure that is off by more than this in either direction fails one of the two rows.
    for (const QString &text : texts) {
        QTest::addRow("%s fits", qPrintable(text)) << text << 0.05 << true;
        QTest::addRow("%s too wide", qPrintable(text)) << text << -0.05 << false;
    }
}

void TestPrinting::textCutAtTheCellEdge()
{
    QFETCH(QString, text);
    QFETCH(double, spare);
    QFETCH(bool, whole);
    // The engine measures at printer resolution; so does the test.
    QImage device(1, 1, QImage::Format_Mono);
    // 1200 dots per inch, given per metre as QImage wants it: 1200 / 0.0254 = 47244. At screen
    // resolution the rounding of glyph widths would be larger than the 0.05 mm being tested.
    device.setDotsPerMeterX(int(std::lround(1200 / 0.0254)));
    device.setDotsPerMeterY(int(std::lround(1200 / 0.0254)));
    const QFont font = FontSpec().toFont(); // the cells' default, Arial 8
    // From dots to millimetres: a text 600 dots wide measures 600 * 25.4 / 1200 = 12.7 mm.
    const double width = QFontMetricsF(font, &device).horizontalAdvance(text) * 25.4 / 1200;
    ReportTemplate t;
    t.page = PageSetup::a4Portrait();
    Band &d = t.addBand(BandKind::Detail, 6);
    // The added 1.0 is the padding of both sides together, so spare alone decides whether the text
    // fits. The same width is given to the wrapped cell below, which has to react by growing
    // instead of cutting.
    d.text(0, 0, width + 1.0 + spare, 6, QStringLiteral("[v]")).framed(); // 0.5 mm padding
    d.text(50, 0, width + 1.0 + spare, 6, QStringLiteral("[v]")).wrapped();
    Report report(std::move(t));
    report.setSource({},
                     std::make_shared<TableSource>(QStringList {QStringLiteral("v")},
                                                   std::vector<QVariantList> {{text}}));
    const PreparedDocument doc = report.prepare();
    const std::vector<TextItem> &texts = doc.pages.front().texts;
    QCOMPARE(texts.size(), size_t(2));
    if (whole)
        QCOMPARE(texts[0].text(), text);
    else
        QVERIFY2(texts[0].text().size() < text.size() && text.startsWith(texts[0].text()),
                 qPrintable(texts[0].text().toString()));
    // A wrapped cell grows by a line exactly when the text does not fit on one (and has a
    // place to break).
    if (text.contains(QLatin1Char(' ')))
        QCOMPARE(texts[1].h > 6.01f, !whole);
}

// Each column edge of a framed list is drawn as one line per page, from the heads to the last
// row, rather than one piece per row.
void TestPrinting::columnEdgesAreOneLinePerPage()
{
    const PreparedDocument doc = listReport().prepare();
    for (int p = 0; p < doc.pageCount(); ++p) {
        const PreparedPage &page = doc.pages[size_t(p)];
        // Starting values beyond any page, so that the first cell found sets both. Top and bottom
        // are taken from the texts and then compared with the lines, which keeps the expectation
        // independent of how the frames are drawn.
        float tableTop = 1e9f, tableBottom = 0;
        for (const TextItem &t : page.texts) {
            // The left margin is 5 mm and the number column 8 mm wide. The other cells beginning
            // there are wider (70, 80 and 110 mm), so the width leaves only the column head and
            // the row numbers.
            if (t.x == 5.0f && t.w <= 8.0f) { // the "No." column: head and every row
                tableTop = std::min(tableTop, t.y);
                tableBottom = std::max(tableBottom, t.y + t.h);
            }
        }
        // Inner column edges at 8, 26 and 66 mm plus the margin of 5. These whole numbers are
        // exact in a float, so the lines can be found by plain comparison.
        for (const float x : {13.0f, 31.0f, 71.0f}) {
            std::vector<const LineItem *> at;
            for (const LineItem &l : page.lines) {
                if (l.x1 == x && l.x2 == x)
                    at.push_back(&l);
            }
            QCOMPARE(at.size(), size_t(1));
            QCOMPARE(at.front()->y1, tableTop);
            // Bottoms are compared in tenths of a millimetre because they come from adding up row
            // heights in floats; the top is compared exactly.
            QCOMPARE(qRound(at.front()->y2 * 10), qRound(tableBottom * 10));
        }
    }
}

// Drives the window as a user would, through its actions, page box and search, and reads back the
// page, the counts and the painted pixels. The order matters: each step starts from the page the
// step before it left on screen.
void TestPrinting::previewNavigatesFindsAndZooms()
{
    Report report = listReport();
    ReportPreview preview;
    QVERIFY(preview.prepare(report));
    preview.resize(900, 700);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));

    // Finds an action by its object name. The result is used without a check, so renaming an
    // action in the preview ends this test with a crash instead of a failed comparison.
    auto act = [&](const char *name) { return preview.findChild<QAction *>(QLatin1String(name)); };
    auto *pageCount = preview.findChild<QLabel *>(QStringLiteral("pageCount"));
    auto *pageSpin = preview.findChild<QSpinBox *>(QStringLiteral("page"));
    QCOMPARE(pageCount->text(), QStringLiteral("dari 3"));
    QVERIFY(!act("actPrior")->isEnabled());
    act("actNext")->trigger();
    // currentPage() counts from 0 and the page box from 1; after one step they read 1 and 2.
    QCOMPARE(preview.currentPage(), 1);
    QCOMPARE(pageSpin->value(), 2);
    act("actLast")->trigger();
    QCOMPARE(preview.currentPage(), 2);
    QVERIFY(!act("actNext")->isEnabled());
    act("actFirst")->trigger();
    QCOMPARE(preview.currentPage(), 0);
    pageSpin->setValue(3);
    QCOMPARE(preview.currentPage(), 2);

    // Find: "Siswa 1" matches Siswa 1 and Siswa 10..19, on pages 1 to 3.
    QVERIFY(preview.findNext(QStringLiteral("siswa 1")));
    QCOMPARE(preview.hitCount(), 11);
    QCOMPARE(preview.currentPage(), 2); // from the page on screen
    QVERIFY(preview.findNext(QStringLiteral("siswa 1")));
    QCOMPARE(preview.currentPage(), 0); // wrapped round
    QVERIFY(!preview.findNext(QStringLiteral("tidak ada")));
    // A search without a result also drops the earlier hits, so no old highlight is left on the
    // pages.
    QCOMPARE(preview.hitCount(), 0);

    // The highlight is painted: the hit's cell turns from white to yellow on screen.
    QVERIFY(preview.findNext(QStringLiteral("Siswa 2")));
    // A hit holds two indices, the page and the text within it, from which the cell's place in
    // millimetres is read.
    const SearchHit hit = preview.document().find(QStringLiteral("Siswa 2")).front();
    const TextItem &t = preview.document().pages[size_t(hit.page)].texts[size_t(hit.text)];
    PageView *view = preview.pageView();
    const QImage shot = view->grab().toImage();
    const QRectF paper = view->paperRect();
    const double k = view->pixelsPerMm();
    // Millimetres become pixels through the paper's corner and the scale k. The point lies 2 mm
    // inside the right edge of the 40 mm name cell, where the short, left-aligned name does not
    // reach, so the colour is that of the highlight and not of a letter.
    const QColor marked
        = shot.pixelColor(int(paper.x() + (t.x + t.w - 2) * k), int(paper.y() + (t.y + 1.5) * k));
    // The limits accept a range of yellows, since the highlight may be blended with the paper.
    // White fails them because its blue is 255.
    QVERIFY2(marked.red() > 200 && marked.green() > 120 && marked.blue() < 160,
             qPrintable(marked.name()));

    auto *scroll = preview.findChild<QScrollArea *>(QStringLiteral("scroll"));
    preview.setZoom(ReportPreview::WholePage);
    // Two bounds for each fitted zoom: the page must not exceed the view, and it has to use most
    // of it, or a page drawn far too small would pass.
    QVERIFY(view->paperRect().height() <= scroll->viewport()->height());
    QVERIFY(view->paperRect().height() > scroll->viewport()->height() * 0.8);
    preview.setZoom(ReportPreview::PageWidth);
    QVERIFY(view->paperRect().width() <= scroll->viewport()->width());
    QVERIFY(view->paperRect().width() > scroll->viewport()->width() * 0.85);
    preview.setZoom(ReportPreview::Percent, 200);
    // At 96 dots per inch the natural scale is 96 / 25.4 = 3.78 pixels per millimetre, and 200
    // percent is twice that, 7.56.
    QCOMPARE(view->pixelsPerMm(), view->logicalDpiX() / 25.4 * 2);
    auto *zoom = preview.findChild<QComboBox *>(QStringLiteral("zoom"));
    QCOMPARE(zoom->currentText(), QStringLiteral("200%"));

    // Pictures to look at: LUMBARA_PREVIEW_SHOT names a folder.
    if (qEnvironmentVariableIsSet("LUMBARA_PREVIEW_SHOT")) {
        const QDir out(qEnvironmentVariable("LUMBARA_PREVIEW_SHOT"));
        Report bills = billReport();
        bills.setSource(QStringLiteral("kop"), letterhead(jpegLogo()));
        ReportPreview shotPreview;
        shotPreview.prepare(bills);
        shotPreview.resize(1000, 720);
        shotPreview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shotPreview));
        shotPreview.findNext(QStringLiteral("Budi"));
        shotPreview.grab().save(out.filePath(QStringLiteral("preview-bills.png")));
        preview.setZoom(ReportPreview::WholePage);
        preview.goToPage(0);
        preview.grab().save(out.filePath(QStringLiteral("preview-list.png")));
    }
}

// A new paper size has to lead to a new layout, not just a larger sheet: 20 rows of 7 mm and the
// other bands need 174 mm, which the 290 mm inside the margins hold on one page.
void TestPrinting::previewPageSetupPreparesAgain()
{
    Report report = listReport();
    ReportPreview preview;
    QVERIFY(preview.prepare(report));
    QCOMPARE(preview.document().pageCount(), 3);
    // Taller paper: everything fits on one page.
    QVERIFY(preview.applyPageSetup({QSizeF(120, 300), 5, 5, 5, 5}));
    QCOMPARE(preview.document().pageCount(), 1);
    QCOMPARE(preview.document().pages[0].height, 300.0f);

    // Save, then open in another preview: same pages, and no page setup without a template.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.lrp"));
    QVERIFY(preview.saveTo(path));
    ReportPreview other;
    QVERIFY(other.openFrom(path));
    QVERIFY(other.document() == preview.document());
    // A file holds prepared pages only; without the template they cannot be laid out again, so the
    // action has to be off.
    QVERIFY(!other.findChild<QAction *>(QStringLiteral("actPageSetup"))->isEnabled());
}

void TestPrinting::previewOutlineAndLongPreparation()
{
    Report bills = billReport();
    ReportPreview preview;
    QVERIFY(preview.prepare(bills));
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QTreeWidget *outline = preview.outlineTree();
    QVERIFY(outline->isVisible());
    QCOMPARE(outline->topLevelItemCount(), 3);
    QTreeWidgetItem *citra = outline->topLevelItem(2);
    QCOMPARE(citra->text(0), QStringLiteral("1003 Citra"));
    // Item rectangles are given in the coordinates of the tree's viewport, so the click goes to
    // the viewport and not to the tree itself.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {},
                      outline->visualItemRect(citra).center());
    QCOMPARE(preview.currentPage(), 2);

    // Enough rows for the progress window; the report still comes out whole.
    Report big = listReport(3000);
    ReportPreview longPreview;
    QVERIFY(longPreview.prepare(big));
    QVERIFY(!longPreview.document().find(QStringLiteral("Siswa 3000")).empty());
    // The list has no groups, hence no outline to show. This window has not been opened, and
    // isVisible() would be false for any child of it; isVisibleTo() asks whether the tree would
    // show if the window did.
    QVERIFY(!longPreview.outlineTree()->isVisibleTo(&longPreview));
}

void TestPrinting::previewOpensThroughTheModalRunner()
{
    // Takes the place of the application's message prompts while the test runs, so a warning is
    // recorded and can be counted instead of waiting for a click.
    lumbara::ScopedScriptedPrompt prompt;
    QList<QPointer<QDialog>> opened;
    // The runner shows each dialog without waiting and notes it, so the test goes on and can work
    // the dialog itself. The list holds guarded pointers, which turn null if a dialog is deleted.
    lumbara::setModalRunner([&](QDialog *d) {
        opened << d;
        d->show();
    });
    // A preview still run by exec() is closed again, so the test fails instead of hanging.
    QTimer::singleShot(0, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && !opened.contains(modal))
            modal->close();
    });
    {
        const Report report = listReport();
        QVERIFY(showPreview(nullptr, report));
    } // the window's report may go; the preview keeps its own
    QCOMPARE(opened.size(), 1);
    // Reads through the guarded pointer: had the window been deleted with the scope above, the
    // cast would give null and the next check would fail cleanly.
    auto *preview = qobject_cast<ReportPreview *>(opened.first().data());
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QCOMPARE(preview->document().pageCount(), 3);

    // Page setup opens through the runner as well and prepares the kept report again.
    preview->findChild<QAction *>(QStringLiteral("actPageSetup"))->trigger();
    QCOMPARE(opened.size(), 2);
    auto *setup = qobject_cast<PageSetupDialog *>(opened.last().data());
    QVERIFY(setup);
    // Index 1 is the choice that turns the paper on its side, as the check on width and height
    // after accept() shows.
    setup->findChild<QComboBox *>(QStringLiteral("orientation"))->setCurrentIndex(1);
    setup->accept();
    const PreparedPage &page = preview->document().pages.front();
    QVERIFY2(page.width > page.height, qPrintable(QString::number(page.width)));

    // So does the file question of "Simpan"; the file chosen is written.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("daftar.lrp"));
    preview->findChild<QAction *>(QStringLiteral("actSave"))->trigger();
    QCOMPARE(opened.size(), 3);
    auto *files = qobject_cast<QFileDialog *>(opened.last().data());
    QVERIFY(files);
    QCOMPARE(files->acceptMode(), QFileDialog::AcceptSave);
    files->selectFile(path);
    // QFileDialog makes accept() protected, while in QDialog it is public. The call through the
    // base class is allowed and, being virtual, still runs the file dialog's own version.
    static_cast<QDialog *>(files)->accept(); // as its "Save" button does
    QVERIFY(QFile::exists(path));

    // The preview's messages are the application's prompts.
    QVERIFY(!preview->openFrom(dir.filePath(QStringLiteral("tidak-ada.lrp"))));
    QCOMPARE(prompt->texts(lumbara::ScriptedPrompt::Warning).size(), 1);
    preview->close();
    // The runner refers to the local list opened, so it has to be taken out before that list goes;
    // a later dialog would otherwise write into a list that no longer exists.
    lumbara::setModalRunner({});
}

// Goes the whole way from tables on a database server to the texts of a page: rows from one query,
// the letterhead from another, each handed over as a dataset instead of a table built in memory.
void TestPrinting::datasetsFeedRowsAndLetterhead()
{
    // A window's own datasets, read from the server, feed the detail rows and the letterhead.
    lumbara::test::TestDatabase db(lumbara::test::TestDatabase::Schema);
    lumbara::execSql(QStringLiteral("update tidentitas set nama='Yayasan Uji' where kode=1"));
    lumbara::execSql(QStringLiteral("insert into tmsekolah (sekolah, alamat, telp, kota) "
                                    "values ('SMA Uji', 'Jl. Uji 1', '0274-1', 'Sleman')"));
    lumbara::Dataset rows;
    rows.open(QStringLiteral("select * from (values ('Ani', 1200000::float8, date '2015-03-05'), "
                             "('Budi', 350000::float8, date '2015-03-06')) t(nama, besar, tgl)"));
    lumbara::Dataset kop;
    // The name changed in tidentitas and the school added to tmsekolah are both read back through
    // qrkop, since the page is expected to show Yayasan Uji and SMA Uji. The school is passed as a
    // bound parameter.
    kop.open(QStringLiteral("select * from qrkop where sekolah=:s"),
             {{QStringLiteral("s"), QStringLiteral("SMA Uji")}});

    ReportTemplate t;
    lumbara::reporting::addLetterhead(t);
    Band &detail = t.addBand(BandKind::Detail, 6);
    detail.text(0, 0, 10, 6, QStringLiteral("[Line#]"));
    detail.text(10, 0, 60, 6, QStringLiteral("[nama]"));
    detail.text(70, 0, 40, 6, QStringLiteral("[tgl]")).format(QStringLiteral("dd mmmm yyyy"));
    detail.text(110, 0, 40, 6, QStringLiteral("[besar]")).money().right();
    Band &footer = t.addBand(BandKind::ReportFooter, 6);
    footer.text(110, 0, 40, 6, QStringLiteral("[SUM(besar)]")).money().right();
    Report report(t);
    // An empty name marks the main rows, as with setSource; mainRowCount() below counts these and
    // not the letterhead's row.
    report.setDataset(QString(), rows);
    report.setDataset(QStringLiteral("kop"), kop);
    QCOMPARE(report.mainRowCount(), 2);
    const PreparedDocument doc = report.prepare();
    QCOMPARE(doc.pageCount(), 1);
    const QStringList texts = textsOf(doc.pages.front());
    // The dates and amounts come in the types the server sends, so the formatted texts also show
    // that those were recognised: 1200000 + 350000 = 1550000 in the footer. The last entry, "2",
    // is the line number of the second row.
    for (const char *expected : {"Yayasan Uji", "SMA Uji", "Ani", "Budi", "05 Maret 2015",
                                 "Rp1.200.000", "Rp350.000", "Rp1.550.000", "2"})
        QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
}

// Supplies main() with an application object, which the preview windows need, and handles the
// arguments, among them the test name that the second run for the fonts is started with. The class
// is declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
