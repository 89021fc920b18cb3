// Report engine speed: a 10,000-line A4 list (8 framed columns, 40 lines a page) under the
// standard letterhead, prepared and exported to PDF.
//
//   bench_printing            warm runs; each benchmark runs in a process of its own, so that
//                             its peak memory (peak_MB) is its own. Time is wall clock, CPU is
//                             the whole process's; lines/s (items/s) is over wall time.
//   bench_printing --cold     one prepare + PDF in this fresh process, as a user meets it
//                             (fonts, PDF engine and caches not yet warm); one line of figures,
//                             in the same form as bench_bare_list prints.
//   bench_printing --xlsx=PATH  writes the list as a workbook (with --lines=N, N lines) and
//                             ends; bench/versus --libreoffice has LibreOffice export it.
// bench/versus runs the cold run and bench_bare_list back to back and prints the ratio.

#include "data/allocatorsetting.h"
#include "printing/prepareddocument.h"
#include "printing/report.h"
#include "printing/reportdata.h"
#include "printing/reportexport.h"
#include "printing/reportformat.h"
#include "printing/reportrenderer.h"
#include "reporting/standardpieces.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace lumbara::printing;

namespace {

// The list's length; `--cold --lines=N` takes another, to see memory grow with the pages.
int kLines = 10'000;

QByteArray logo()
{
    QImage img(300, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setBrush(QColor(20, 90, 160));
    p.drawEllipse(10, 10, 280, 280);
    p.setBrush(Qt::yellow);
    p.drawRect(100, 80, 100, 140);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG", 85);
    return bytes;
}

Report listReport(int lines)
{
    ReportTemplate t;
    t.title = QStringLiteral("Laporan Pembayaran");
    t.page = PageSetup::a4Portrait();
    lumbara::reporting::addLetterhead(t);
    Band &title = t.addBand(BandKind::ReportHeader, 8);
    title.text(0, 0, 200, 7, QStringLiteral("LAPORAN PEMBAYARAN")).center().bold().underline();
    const double x[] = {0, 10, 32, 52, 107, 124, 154, 179, 200};
    const char *heads[]
        = {"No.", "Tanggal", "No. Induk", "Nama", "Kelas", "Keterangan", "Besar", "Opt"};
    const char *fields[] = {"[Line#]",  "[tgl|dd-mm-yy]", "[noinduk]", "[nama]",
                            "[skelas]", "[ket3]",         "[total]",   "[opt]"};
    Band &heads_ = t.addBand(BandKind::ColumnHeader, 6);
    Band &detail = t.addBand(BandKind::Detail, 6.2);
    for (int i = 0; i < 8; ++i) {
        heads_.text(x[i], 0, x[i + 1] - x[i], 6, QLatin1String(heads[i])).center().bold().framed();
        Cell &c = detail.text(x[i], 0, x[i + 1] - x[i], 6.2, QLatin1String(fields[i])).framed();
        if (i == 0 || i == 4)
            c.center();
        if (i == 6)
            c.money();
    }
    Band &footer = t.addBand(BandKind::ReportFooter, 6);
    footer.text(0, 0, 154, 6, QStringLiteral("Total : ")).right().bold().framed();
    footer.text(154, 0, 46, 6, QStringLiteral("[SUM(total)]")).money().bold().framed();
    lumbara::reporting::addSignatureBlock(t);
    Band &pf = t.addBand(BandKind::PageFooter, 5);
    pf.text(0, 0, 200, 5, QStringLiteral("Halaman [Page#] dari [TotalPages#]")).right().size(7);

    auto rows = std::make_shared<TableSource>(
        QStringList {QStringLiteral("tgl"), QStringLiteral("noinduk"), QStringLiteral("nama"),
                     QStringLiteral("skelas"), QStringLiteral("ket3"), QStringLiteral("total"),
                     QStringLiteral("opt")});
    const QDate start(2014, 7, 1);
    for (int i = 0; i < lines; ++i) {
        rows->addRow({start.addDays(i % 300), QString::number(10000 + i % 900),
                      QStringLiteral("Siswa Nomor %1").arg(i % 900),
                      QStringLiteral("X-%1").arg(QChar('A' + i % 5)),
                      QStringLiteral("SPP Bulan %1").arg(1 + i % 12), 150000.0 + (i % 7) * 25000,
                      QStringLiteral("adm")});
    }
    Report report(std::move(t));
    report.setSource({}, rows);
    report.setSource(QStringLiteral("kop"),
                     lumbara::reporting::letterheadRow(
                         QStringLiteral("YAYASAN PENDIDIKAN LUMBARA"),
                         QStringLiteral("SMA Lumbara"), QStringLiteral("Jl. Merdeka 10, Denpasar"),
                         QStringLiteral("0361-123456"), QStringLiteral("Denpasar"), logo()));
    report.setSource(QStringLiteral("user"),
                     lumbara::reporting::userRow(QStringLiteral("Made Kasir")));
    return report;
}

double peakMemoryMb()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

double cpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

QString pdfPath()
{
    return QDir::temp().filePath(QStringLiteral("bench_printing.pdf"));
}

void setCounters(benchmark::State &state, const PreparedDocument &doc)
{
    state.SetItemsProcessed(state.iterations() * kLines);
    state.counters["pages"] = doc.pageCount();
    state.counters["bytes_per_page"] = double(doc.approximateBytes()) / doc.pageCount();
    state.counters["peak_MB"] = peakMemoryMb();
}

void BM_Prepare(benchmark::State &state)
{
    const Report report = listReport(kLines);
    PreparedDocument doc;
    for (auto _ : state) {
        doc = report.prepare();
        benchmark::DoNotOptimize(doc.pages.data());
    }
    setCounters(state, doc);
}

void exportBenchmark(benchmark::State &state,
                     bool (*exporter)(const PreparedDocument &, const QString &, QString *))
{
    const PreparedDocument doc = listReport(kLines).prepare();
    for (auto _ : state) {
        if (!exporter(doc, pdfPath(), nullptr))
            state.SkipWithError("PDF export failed");
    }
    setCounters(state, doc);
    state.counters["pdf_MB"] = QFile(pdfPath()).size() / 1048576.0;
}

void BM_ExportPdf(benchmark::State &state)
{
    exportBenchmark(state, exportPdf);
}

// The same export through QPainter into Qt's PDF engine, the way taken for fonts the writer
// cannot embed.
void BM_ExportPdfWithPainter(benchmark::State &state)
{
    exportBenchmark(state, exportPdfWithPainter);
}

void BM_PrepareAndPdf(benchmark::State &state)
{
    const Report report = listReport(kLines);
    PreparedDocument doc;
    for (auto _ : state) {
        doc = report.prepare();
        if (!exportPdf(doc, pdfPath()))
            state.SkipWithError("PDF export failed");
    }
    setCounters(state, doc);
}

BENCHMARK(BM_Prepare)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_ExportPdf)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_ExportPdfWithPainter)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_PrepareAndPdf)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
const char *const kBenchmarks[]
    = {"BM_Prepare", "BM_ExportPdf", "BM_ExportPdfWithPainter", "BM_PrepareAndPdf"};

// The first prepare + PDF of a fresh process.
int coldRun()
{
    const Report report = listReport(kLines);
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuSeconds();
    const PreparedDocument doc = report.prepare();
    const double prepared = wall.nsecsElapsed() / 1e9;
    if (!exportPdf(doc, pdfPath())) {
        std::fprintf(stderr, "PDF export failed\n");
        return 1;
    }
    const double seconds = wall.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpu0;
    std::printf("project list + pdf: lines %d wall_ms %.1f cpu_ms %.1f lines_per_s %.0f "
                "cpu_lines_per_s %.0f peak_MB %.1f pdf_MB %.2f prepare_ms %.1f pages %d\n",
                kLines, seconds * 1e3, cpu * 1e3, kLines / seconds, kLines / cpu, peakMemoryMb(),
                QFile(pdfPath()).size() / 1048576.0, prepared * 1e3, doc.pageCount());
    return 0;
}

// The same list as a workbook, for timing a spreadsheet program's PDF export of it.
int writeWorkbook(const QString &path)
{
    QString error;
    if (!exportXlsx(listReport(kLines).prepare(), path, &error)) {
        std::fprintf(stderr, "workbook: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

// Runs each benchmark in a child process of its own, with the caller's other flags.
int runEachAlone(int argc, char **argv)
{
    QStringList flags;
    for (int i = 1; i < argc; ++i)
        flags << QString::fromLocal8Bit(argv[i]);
    int status = 0;
    for (const char *name : kBenchmarks) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    QStringList(flags)
                        << QStringLiteral("--benchmark_filter=^%1(/|$)").arg(QLatin1String(name)));
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            status = 1;
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    // As the client does at start-up.
    lumbara::setUpAllocator();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool cold = false, filtered = false;
    QString workbook;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--xlsx=", 7) == 0)
            workbook = QString::fromLocal8Bit(argv[i] + 7);
        cold = cold || std::strcmp(argv[i], "--cold") == 0;
        if (std::strncmp(argv[i], "--lines=", 8) == 0)
            kLines = std::atoi(argv[i] + 8);
        filtered = filtered || std::strncmp(argv[i], "--benchmark_filter", 18) == 0
            || std::strncmp(argv[i], "--benchmark_list_tests", 22) == 0;
    }
    int status = 0;
    if (!workbook.isEmpty())
        return writeWorkbook(workbook);
    if (cold)
        status = coldRun();
    else if (!filtered)
        status = runEachAlone(argc, argv);
    else {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    // LUMBARA_KEEP_PDF keeps the last export for a look at the pages.
    if (!qEnvironmentVariableIsSet("LUMBARA_KEEP_PDF"))
        QFile::remove(pdfPath());
    return status;
}
