// The yardstick for the report engine: the same 10,000-line A4 list as bench_printing
// (letterhead, eight framed columns, total, signature, page numbers) drawn straight with
// QPainter into a QPdfWriter, as a hand-written program would: every text drawn at a point,
// every page's frames as one batch of lines. No report engine is involved.
//
// Run in a fresh process; prints one line with the wall and CPU time of preparing the texts
// and writing the PDF (the same phase bench_printing --cold times), its lines per second and
// the process's peak memory.

#include "data/allocatorsetting.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <vector>

namespace {

// The number of lines also decides how full the last page is; see the total and signature block in
// main().
constexpr int kLines = 10'000;

struct Row
{
    QDate tgl;
    QString noinduk, nama, skelas, ket3;
    double total;
    QString opt;
};

// Draws a blue disc with a yellow rectangle and returns it as JPEG bytes. It runs before the clock
// starts, so only the decoding is timed. The painter is ended before saving because the image must
// not be read while it is still being painted on.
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

// User plus system time of the whole process, all threads included, since it started. Only the
// difference of two calls is a measurement.
double cpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Linux gives ru_maxrss in kilobytes, so 51,200 becomes 50 MB. It is the highest value since the
// process started, so building the rows counts too.
double peakMb()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

QFont font(double points, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before Qt is started, so that its allocations already follow these limits. The values
    // come from the shared header, which keeps the memory figures comparable with programs using
    // the same constants.
    mallopt(M_TRIM_THRESHOLD, lumbara::kAllocatorTrimThreshold);
    mallopt(M_MMAP_THRESHOLD, lumbara::kAllocatorMmapThreshold);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts and text metrics need a QGuiApplication even though no window is shown.
    QGuiApplication app(argc, argv);

    std::vector<Row> rows;
    rows.reserve(kLines);
    const QDate start(2014, 7, 1);
    // The data follows from the index alone, so every run draws the same list. Index 905 gives 6
    // July 2014, number 10005, "Siswa Nomor 5", class X-A, "SPP Bulan 6" and 150,000 + 2 x 25,000
    // = 200,000.
    for (int i = 0; i < kLines; ++i)
        rows.push_back({start.addDays(i % 300), QString::number(10000 + i % 900),
                        QStringLiteral("Siswa Nomor %1").arg(i % 900),
                        QStringLiteral("X-%1").arg(QChar('A' + i % 5)),
                        QStringLiteral("SPP Bulan %1").arg(1 + i % 12), 150000.0 + (i % 7) * 25000,
                        QStringLiteral("adm")});
    const QByteArray logoBytes = logo();
    const QString path = QDir::temp().filePath(QStringLiteral("bench_bare_list.pdf"));

    QElapsedTimer wall;
    // The rows and the logo are ready by now; from here on everything up to the closing of the PDF
    // is measured.
    wall.start();
    const double cpu0 = cpuSeconds();

    const QLocale locale(QLocale::Indonesian, QLocale::Indonesia);
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // With no margins the painter's origin is the corner of the paper, so the millimetre positions
    // below, which bring their own 5 mm border, are true page positions.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    // Positions are kept in millimetres and multiplied by this only when drawn; at 1200 dots per
    // inch it is about 47.2.
    const double k = writer.resolution() / 25.4; // device pixels per mm
    const QImage logoImage = QImage::fromData(logoBytes);

    const double left = 5, top = 5, width = 200, bottom = 297 - 5 - 5; // above the page footer
    // Column edges relative to left: nine edges for eight columns, the last equal to width. The
    // cell widths in the row loop are written out by hand (10, 22, 20, 55 and so on) and must be
    // changed along with them.
    const double x[] = {0, 10, 32, 52, 107, 124, 154, 179, 200};
    const char *heads[]
        = {"No.", "Tanggal", "No. Induk", "Nama", "Kelas", "Keterangan", "Besar", "Opt"};
    const double headerTop = top + 27;
    const double firstRowTop = headerTop + 8 + 6, rowTop = headerTop + 6, rowH = 6.2;
    // The title makes the first page shorter. Its rows start at 46 mm and bottom is 287, so 241 /
    // 6.2 gives 38 rows; later pages start at 38 mm and take 249 / 6.2, that is 40.
    const int firstPageRows = int((bottom - firstRowTop) / rowH);
    const int pageRows = int((bottom - rowTop) / rowH);
    const int pages = 1 + (kLines - firstPageRows + pageRows - 1) / pageRows + 1;

    const QFont f8 = font(8), f8b = font(8, true), f9 = font(9), f7 = font(7);
    const QFont f14b = font(14, true), f11 = font(11);
    // Measured against the writer, so that widths and heights come in the PDF's own pixels, the
    // unit of k. Metrics for the screen would misplace centred and right-aligned texts.
    QFontMetricsF m8(f8, &writer), m8b(f8b, &writer), m9(f9, &writer), m7(f7, &writer);
    QFontMetricsF m14(f14b, &writer), m11(f11, &writer);
    const double pad = 0.5;
    // Draws one text in a cell given in millimetres. The caller must already have set the
    // painter's font to the one m measures. Nothing is clipped or wrapped, so a text too long for
    // its cell runs over the edge.
    auto at = [&](const QFontMetricsF &m, const QString &s, double cx, double cy, double cw,
                  double ch, int align) { // 0 left, 1 centre, 2 right; centred vertically
        double px = (cx + pad) * k;
        if (align == 1)
            px = (cx + cw / 2) * k - m.horizontalAdvance(s) / 2;
        else if (align == 2)
            px = (cx + cw - pad) * k - m.horizontalAdvance(s);
        // drawText() takes the baseline, not the top. With the cell's middle at 1000, ascent 100
        // and descent 20, the text starts at 940 and its baseline lies at 1040.
        const double py = (cy + ch / 2) * k - (m.ascent() + m.descent()) / 2 + m.ascent();
        painter.drawText(QPointF(px, py), s);
    };

    QList<QLineF> lines;
    // Adds only the lower edge of a row: the upper edge is that of the row above, and the upright
    // lines are added once the table's height is known.
    auto frameRow = [&](double y, double h) {
        lines.append(QLineF(left * k, (y + h) * k, (left + width) * k, (y + h) * k));
    };
    int row = 0;
    double sum = 0;
    // row and sum carry on from page to page. The test for page 1 gives an empty list a page with
    // its heading and total as well.
    for (int page = 1; row < kLines || page == 1; ++page) {
        // The writer starts with a page already open, so a new one is asked for only from the
        // second on.
        if (page > 1)
            writer.newPage();
        lines.clear();
        painter.drawImage(QRectF(left * k, (top + 1) * k, 21 * k, 21 * k), logoImage);
        painter.setFont(f14b);
        at(m14, QStringLiteral("YAYASAN PENDIDIKAN LUMBARA"), left + 25, top + 1, 175, 7, 0);
        painter.setFont(f11);
        at(m11, QStringLiteral("SMA Lumbara"), left + 25, top + 8, 175, 6, 0);
        painter.setFont(f9);
        at(m9, QStringLiteral("Jl. Merdeka 10, Denpasar 0361-123456"), left + 25, top + 14, 175, 5,
           0);
        lines.append(QLineF(left * k, (top + 24) * k, (left + width) * k, (top + 24) * k));
        double y = headerTop;
        if (page == 1) {
            painter.setFont(f8b);
            at(m8b, QStringLiteral("LAPORAN PEMBAYARAN"), left, y, width, 7, 1);
            y += 8;
        }
        painter.setFont(f8b);
        for (int c = 0; c < 8; ++c)
            at(m8b, QLatin1String(heads[c]), left + x[c], y, x[c + 1] - x[c], 6, 1);
        // Kept because y moves on with the rows and the upright lines must start here.
        const double tableTop = y;
        lines.append(QLineF(left * k, y * k, (left + width) * k, y * k));
        frameRow(y, 6);
        y += 6;
        painter.setFont(f8);
        // A row is drawn only if it fits whole above the footer. The 0.01 mm absorbs the rounding
        // that builds up from adding 6.2 again and again.
        for (; row < kLines && y + rowH <= bottom + 0.01; ++row, y += rowH) {
            const Row &r = rows[size_t(row)];
            sum += r.total;
            at(m8, QString::number(row + 1), left + x[0], y, 10, rowH, 1);
            at(m8, locale.toString(r.tgl, QStringLiteral("dd-MM-yy")), left + x[1], y, 22, rowH, 0);
            at(m8, r.noinduk, left + x[2], y, 20, rowH, 0);
            at(m8, r.nama, left + x[3], y, 55, rowH, 0);
            at(m8, r.skelas, left + x[4], y, 17, rowH, 1);
            at(m8, r.ket3, left + x[5], y, 30, rowH, 0);
            at(m8, locale.toCurrencyString(r.total, QString(), 0), left + x[6], y, 25, rowH, 2);
            at(m8, r.opt, left + x[7], y, 21, rowH, 0);
            frameRow(y, rowH);
        }
        // Each upright line runs in one piece from the heading to the last row drawn, so a page
        // needs nine of them instead of nine per row.
        for (double cx : x)
            lines.append(QLineF((left + cx) * k, tableTop * k, (left + cx) * k, y * k));
        // The block reaches about 35 mm below the last row and no page break is tried for it. With
        // 10,000 lines the last page holds two rows (10,000 - 38 = 249 x 40 + 2), which leaves
        // ample room.
        if (row == kLines) {
            painter.setFont(f8b);
            at(m8b, QStringLiteral("Total : "), left, y, 154, 6, 2);
            // The sum's cell is 46 mm wide: it starts at the edge of the "Besar" column and covers
            // "Opt" as well.
            at(m8b, locale.toCurrencyString(sum, QString(), 0), left + 154, y, 46, 6, 2);
            frameRow(y, 6);
            for (double cx : {0.0, 154.0, 200.0})
                lines.append(QLineF((left + cx) * k, y * k, (left + cx) * k, (y + 6) * k));
            painter.setFont(f9);
            at(m9, QStringLiteral("Denpasar, 05 Maret 2015"), left, y + 10, width, 5, 2);
            at(m9, QStringLiteral("Petugas "), left + 140, y + 15, 60, 5, 1);
            at(m9, QStringLiteral("Made Kasir"), left + 140, y + 30, 60, 5, 1);
        }
        painter.setFont(f7);
        at(m7, QStringLiteral("Halaman %1 dari %2").arg(page).arg(pages), left, bottom, width, 5,
           2);
        // Lines are 0.2 mm wide but at least one pixel, and the square caps close the corners
        // where they meet.
        painter.setPen(QPen(Qt::black, std::max(1.0, 0.2 * k), Qt::SolidLine, Qt::SquareCap));
        painter.drawLines(lines);
    }
    // Finishes the PDF, so it has to come before the clock is read and before the file's size is
    // taken.
    painter.end();

    const double seconds = wall.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpu0;
    std::printf("bare list + pdf: lines %d wall_ms %.1f cpu_ms %.1f lines_per_s %.0f "
                "cpu_lines_per_s %.0f peak_MB %.1f pdf_MB %.2f\n",
                kLines, seconds * 1e3, cpu * 1e3, kLines / seconds, kLines / cpu, peakMb(),
                QFile(path).size() / 1048576.0);
    // Being set is enough to keep the file, even with an empty value. It is removed only after its
    // size has been printed.
    if (!qEnvironmentVariableIsSet("LUMBARA_KEEP_PDF"))
        QFile::remove(path);
    return 0;
}
