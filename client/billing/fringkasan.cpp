/*
 * Shows the fees of a school and year as four charts and two lines of text, and prints them with a
 * table by month. tampilkan() is the centre: it fills the month, class and day datasets and the
 * cash amount, then calls the draw methods, which only read those members. The constructor, the
 * button and both choice boxes all lead to it. report() takes pictures of the charts and copies
 * the label texts, so a print shows what was last drawn.
 */
#include "billing/fringkasan.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "printing/reportformat.h"
#include "printing/reportpreview.h"
#include "reporting/standardpieces.h"
#include "widgets/connectguarded.h"
#include "widgets/icons.h"
#include "widgets/lookupcombo.h"
#include "widgets/windowframe.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QPieSeries>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

namespace lumbara {

using namespace printing;

namespace {

const QString kTitle = QStringLiteral("Ringkasan");

// Makes an empty chart in a view that owns it. Animation is off because chartPng() draws the scene
// as it stands at that moment; a running animation would be caught half way.
QChartView *chartView(const char *name, const QString &title, QWidget *parent)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto *view = new QChartView(chart, parent);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(360, 240);
    return view;
}

// Millions, for an axis that would otherwise read in long rupiah figures.
double millions(const QVariant &amount)
{
    // 2,500,000 becomes 2.5. A null amount becomes 0, so the row still gets its bar or point.
    return amount.toDouble() / 1e6;
}

// Clears a chart before it is drawn again. Without this every refresh would put another series and
// another pair of axes beside the old ones.
void resetChart(QChart *chart)
{
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
}

// The series on the chart with its axes: `x` below, amounts in millions at the left.
void addWithAxes(QChart *chart, QAbstractSeries *series, QAbstractAxis *x, const char *yFormat)
{
    // The order matters: a series can be attached to an axis only when both are already on the
    // chart.
    chart->addSeries(series);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    y->setLabelFormat(QLatin1String(yFormat));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    // Rounds the range that the axis took from the series when it was attached, so it has to come
    // last.
    y->applyNiceNumbers();
}

// A chart drawn at print size: the scene is vector graphics, so a larger picture stays sharp.
QByteArray chartPng(QChartView *view, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the drawing may not cover all of it.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The scene is scaled to fit and keeps its proportions, so a view of another shape than
        // `size` leaves a white strip.
        view->scene()->render(&p, QRectF(QPointF(0, 0), QSizeF(size)), view->sceneRect());
    }
    QByteArray png;
    // The buffer writes straight into `png`, which is what gets returned.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

// Builds the window, then fills the two choice boxes and draws once, so the charts are there when
// it opens.
Tfringkasan::Tfringkasan(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_schools(new Dataset(this))
    , m_monthList(new Dataset(this))
    , m_months(new Dataset(this))
    , m_classes(new Dataset(this))
    , m_days(new Dataset(this))
{
    setObjectName(QStringLiteral("fringkasan"));
    setWindowTitle(kTitle);
    resize(1100, 760);
    auto *frame
        = new WindowFrame(this, kTitle, QStringLiteral("Untuk Melihat Ringkasan Keuangan"),
                          themedIcon("x-office-presentation", QStyle::SP_FileDialogContentsView));
    QWidget *body = frame->body();
    auto *column = new QVBoxLayout(body);

    m_sekolah = new LookupCombo(m_schools, QStringLiteral("sekolah"), body);
    m_sekolah->setObjectName(QStringLiteral("cbSekolah"));
    m_sekolah->setMinimumWidth(240);
    m_bulan = new LookupCombo(m_monthList, QStringLiteral("bulan"), body);
    m_bulan->setObjectName(QStringLiteral("cbBulan"));
    auto *top = new QHBoxLayout;
    auto *sekolahLabel = new QLabel(QStringLiteral("Sekolah :"), body);
    sekolahLabel->setBuddy(m_sekolah);
    auto *bulanLabel = new QLabel(QStringLiteral("Sampai Bulan :"), body);
    bulanLabel->setBuddy(m_bulan);
    top->addWidget(sekolahLabel);
    top->addWidget(m_sekolah);
    top->addSpacing(16);
    top->addWidget(bulanLabel);
    top->addWidget(m_bulan);
    top->addStretch(1);
    column->addLayout(top);

    m_monthChart
        = chartView("chartBulan", QStringLiteral("Tagihan dan Pembayaran Per Bulan (juta)"), body);
    m_classChart = chartView("chartKelas", QStringLiteral("Tunggakan Per Kelas (juta)"), body);
    m_paidChart = chartView("chartLunas", QStringLiteral("Siswa Lunas"), body);
    m_dayChart
        = chartView("chartHarian", QStringLiteral("Penerimaan 30 Hari Terakhir (juta)"), body);
    auto *grid = new QGridLayout;
    grid->addWidget(m_monthChart, 0, 0);
    grid->addWidget(m_classChart, 0, 1);
    grid->addWidget(m_paidChart, 1, 0);
    grid->addWidget(m_dayChart, 1, 1);
    column->addLayout(grid, 1);
    m_paidLabel = new QLabel(body);
    m_paidLabel->setObjectName(QStringLiteral("lblLunas"));
    m_cashLabel = new QLabel(body);
    m_cashLabel->setObjectName(QStringLiteral("lblKas"));
    auto *figures = new QHBoxLayout;
    figures->addWidget(m_paidLabel);
    figures->addSpacing(24);
    figures->addWidget(m_cashLabel);
    figures->addStretch(1);
    column->addLayout(figures);

    ButtonRow *buttons = frame->buttons();
    QPushButton *btnTampil = buttons->addButton("btnTampilkan", QStringLiteral("Tampilkan"),
                                                "view-refresh", QStyle::SP_BrowserReload);
    QPushButton *btnPrint = buttons->addButton("btnPrint", QStringLiteral("Print"),
                                               "document-print", QStyle::SP_FileDialogInfoView);
    QPushButton *btnKeluar = buttons->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connectGuarded(btnTampil, this, &Tfringkasan::tampilkan);
    connectGuarded(btnPrint, this, &Tfringkasan::print);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);
    connectGuarded(m_sekolah, &LookupCombo::chosen, this, &Tfringkasan::tampilkan);
    connectGuarded(m_bulan, &LookupCombo::chosen, this, &Tfringkasan::tampilkan);

    guarded([&] {
        // The same flag is bound under two names, one for each place it is used. User code 0 gets
        // every row; for another user of school 3 both flag conditions are false and only the row
        // with kode 3 is left.
        const SessionContext &s = context.session();
        // A super-user may see every school ("-", the list's first row); a user his own.
        openQuery(*m_schools,
                  QStringLiteral("select kode, sekolah from tmsekolah where "
                                 "(:semua and kode=0) or kode=:sekolah or "
                                 "(:semua2 and kode<>0) order by kode"),
                  {{QStringLiteral("semua"), s.kodeuser == 0},
                   {QStringLiteral("sekolah"), s.kodesekolah},
                   {QStringLiteral("semua2"), s.kodeuser == 0}});
        // Other users still see their school in the box but can't change it.
        m_sekolah->setEnabled(s.kodeuser == 0);
        // Starts on the session's school, also for a user who may see all of them.
        for (int r = 0; r < m_schools->recordCount(); ++r)
            if (m_schools->valueAt(r, QStringLiteral("kode")).toLongLong() == s.kodesekolah)
                m_sekolah->choose(r);
        // The list is ordered by kode, while the loop below finds the current month by idbulan,
        // the calendar number.
        openQuery(*m_monthList,
                  QStringLiteral("select kode, bulan, idbulan from tmbulan where kode<>0 "
                                 "order by kode"));
        // Up to this month of the year.
        for (int r = 0; r < m_monthList->recordCount(); ++r)
            if (m_monthList->valueAt(r, QStringLiteral("idbulan")).toInt()
                == QDate::currentDate().month())
                m_bulan->choose(r);
        // Must follow both choices above, since the queries read the school and the month from the
        // boxes.
        tampilkan();
    });
}

// The school the figures are for. 0 is a real answer and means all schools; only a box without a
// choice falls back to the session's school.
qint64 Tfringkasan::school() const
{
    const QVariant key = m_sekolah->currentKey();
    return key.isValid() ? key.toLongLong() : m_context.session().kodesekolah;
}

// Without a chosen month the limit is 12, so the class query still gets a number.
qint64 Tfringkasan::upToMonth() const
{
    const QVariant key = m_bulan->currentKey();
    return key.isValid() ? key.toLongLong() : 12;
}

// Reads everything again and redraws. All datasets are filled before the first chart is drawn,
// because drawClasses() and drawPaid() share m_classes.
void Tfringkasan::tampilkan()
{
    const Params year {{QStringLiteral("sekolah"), school()},
                       {QStringLiteral("thn"), m_context.session().kodethnpelajaran}};
    openQuery(*m_months, QStringLiteral("select * from func_ringkasan_bulanan(:sekolah, :thn)"),
              year);
    // Each query gets its own copy of the common parameters, so that it carries only the names its
    // statement uses. The chosen month goes to the class query alone; the month and day charts
    // don't depend on it.
    Params upTo = year;
    upTo.insert(QStringLiteral("bulan"), upToMonth());
    openQuery(*m_classes,
              QStringLiteral("select * from func_ringkasan_kelas(:sekolah, :thn, :bulan)"), upTo);
    Params days = year;
    // The days run up to today by this computer's clock, whichever month is chosen.
    days.insert(QStringLiteral("sampai"), QDate::currentDate());
    openQuery(*m_days,
              QStringLiteral("select * from func_ringkasan_harian(:sekolah, :thn, :sampai)"), days);
    // Takes no parameters: the cash figure stays the same whichever school is chosen.
    m_cash = Rupiah::of(scalar(QStringLiteral("select func_ringkasan_kas()")));
    drawMonths();
    drawClasses();
    drawPaid();
    drawDays();
    m_cashLabel->setText(QStringLiteral("Kas Menurut Buku (Neraca) : ") + formatMoney(m_cash));
}

// Draws two bars for each row of m_months. Both sets and the labels grow by one entry in each turn
// of the loop, which is what keeps a label under its own bars.
void Tfringkasan::drawMonths()
{
    QChart *chart = m_monthChart->chart();
    resetChart(chart);
    auto *owed = new QBarSet(QStringLiteral("Tagihan"));
    auto *paid = new QBarSet(QStringLiteral("Terbayar"));
    QStringList months;
    for (int r = 0; r < m_months->recordCount(); ++r) {
        // Three letters are enough for the axis: "Januari" becomes "Jan".
        months << m_months->valueAt(r, QStringLiteral("bulan")).toString().left(3);
        *owed << millions(m_months->valueAt(r, QStringLiteral("tagihan")));
        *paid << millions(m_months->valueAt(r, QStringLiteral("terbayar")));
    }
    // The series takes over the bar sets, and the chart takes over the series in addWithAxes().
    auto *series = new QBarSeries;
    series->append(owed);
    series->append(paid);
    auto *x = new QBarCategoryAxis;
    x->append(months);
    addWithAxes(chart, series, x, "%.0f");
}

void Tfringkasan::drawClasses()
{
    QChart *chart = m_classChart->chart();
    resetChart(chart);
    auto *owed = new QBarSet(QStringLiteral("Tunggakan"));
    QStringList classes;
    for (int r = 0; r < m_classes->recordCount(); ++r) {
        classes << m_classes->valueAt(r, QStringLiteral("skelas")).toString();
        *owed << millions(m_classes->valueAt(r, QStringLiteral("tunggakan")));
    }
    auto *series = new QBarSeries;
    series->append(owed);
    // There is only one set of bars and the chart title already names it.
    chart->legend()->hide();
    auto *x = new QBarCategoryAxis;
    x->append(classes);
    // Upright, small labels leave room for many classes side by side.
    x->setLabelsAngle(-90);
    QFont small = x->labelsFont();
    small.setPointSizeF(7);
    x->setLabelsFont(small);
    addWithAxes(chart, series, x, "%.1f");
}

// Adds up the student counts of the class rows, so it needs m_classes loaded for the chosen month.
// With 200 students of whom 150 have paid, the slices are 150 and 50 and the share is 75 percent.
void Tfringkasan::drawPaid()
{
    qint64 students = 0;
    qint64 paid = 0;
    for (int r = 0; r < m_classes->recordCount(); ++r) {
        students += m_classes->valueAt(r, QStringLiteral("siswa")).toLongLong();
        paid += m_classes->valueAt(r, QStringLiteral("lunas")).toLongLong();
    }
    QChart *chart = m_paidChart->chart();
    resetChart(chart);
    auto *series = new QPieSeries;
    series->append(QStringLiteral("Lunas"), double(paid));
    series->append(QStringLiteral("Menunggak"), double(students - paid));
    // Without students both slices are 0 and their labels would name nothing.
    series->setLabelsVisible(students > 0);
    chart->addSeries(series);
    // No students gives "-" and avoids dividing by zero. The decimal sign follows the locale.
    const QString share = students == 0
        ? QStringLiteral("-")
        : QLocale().toString(100.0 * double(paid) / double(students), 'f', 1) + u'%';
    // report() prints this text as it stands, so a change of wording here also changes the page.
    m_paidLabel->setText(QStringLiteral("Siswa Lunas s/d %1 : %2 dari %3 (%4)")
                             .arg(m_bulan->currentText())
                             .arg(paid)
                             .arg(students)
                             .arg(share));
}

// Draws the daily takings as a line. A point's x is its row number, not its date; the dates appear
// only in the axis title.
void Tfringkasan::drawDays()
{
    QChart *chart = m_dayChart->chart();
    resetChart(chart);
    auto *series = new QLineSeries;
    series->setName(QStringLiteral("Penerimaan"));
    QStringList days;
    for (int r = 0; r < m_days->recordCount(); ++r) {
        series->append(r, millions(m_days->valueAt(r, QStringLiteral("total"))));
        days
            << m_days->valueAt(r, QStringLiteral("tgl")).toDate().toString(QStringLiteral("dd/MM"));
    }
    chart->legend()->hide();
    auto *x = new QValueAxis;
    // 30 rows give the range 0 to 29. One row or none would give an end of 0 or -1, so the end is
    // held at 1 or more.
    x->setRange(0, std::max(1, int(m_days->recordCount()) - 1));
    x->setTickCount(6);
    x->setLabelFormat(QStringLiteral("%d"));
    // The first and last day, such as "03/05 - 01/06". The test for an empty list is needed
    // because first() and last() require an entry.
    x->setTitleText(days.isEmpty() ? QString()
                                   : days.first() + QStringLiteral(" - ") + days.last());
    addWithAxes(chart, series, x, "%.1f");
}

// Puts the page together from what is on screen; tampilkan() must have run. Only the name of the
// school year is queried here.
Report Tfringkasan::report() const
{
    ReportTemplate layout;
    layout.title = kTitle;
    layout.page = PageSetup::a4Portrait(10);
    const double w = layout.printableWidth();
    reporting::addLetterhead(layout);

    // Two charts side by side with a gap of 4. If w is 190, a chart is 93 wide and 61.38 high, and
    // its picture is 1116 by 736 pixels.
    const double chartW = (w - 4) / 2;
    const double chartH = chartW * 0.66;
    const QSize px(int(chartW * 12), int(chartH * 12));
    // The height is the sum of the steps below: 17 above the charts, two charts with 4 for the
    // gaps, 12 for the text lines and 5 for the column heads. That makes 2 * chartH + 38, so the
    // heads end where the first table row begins. Change one step and this must follow.
    Band &head = layout.addBand(BandKind::ReportHeader, 2 * chartH + 38);
    head.text(0, 2, w, 7, QStringLiteral("RINGKASAN KEUANGAN")).center().bold().size(12);
    head.text(0, 10, w, 5, QStringLiteral("[sekolah]  -  Tahun Pelajaran [tahun]"))
        .center()
        .size(9);
    const double top = 17;
    // The pictures stand in the same places as the charts in the window.
    head.image(0, top, chartW, chartH, chartPng(m_monthChart, px));
    head.image(chartW + 4, top, chartW, chartH, chartPng(m_classChart, px));
    head.image(0, top + chartH + 2, chartW, chartH, chartPng(m_paidChart, px));
    head.image(chartW + 4, top + chartH + 2, chartW, chartH, chartPng(m_dayChart, px));
    const double below = top + 2 * chartH + 4;
    head.text(0, below, w, 5, QStringLiteral("[lunas]")).size(9);
    head.text(0, below + 5, w, 5, QStringLiteral("[kas]")).size(9);
    const double heads = below + 12;
    const char *titles[] = {"Bulan", "Tagihan (Rp.)", "Terbayar (Rp.)", "Tunggakan (Rp.)"};
    // Five edges for four columns, so a width is the next edge less this one. With w at 190 the
    // edges are 0, 40, 90, 140 and 190.
    const double cols[] = {0, 40, 40 + (w - 40) / 3, 40 + 2 * (w - 40) / 3, w};
    for (int i = 0; i < 4; ++i)
        head.text(cols[i], heads, cols[i + 1] - cols[i], 5, QLatin1String(titles[i]))
            .center()
            .middle()
            .bold()
            .size(8)
            .framed();

    Band &line = layout.addBand(BandKind::Detail, 4.5);
    const char *fields[] = {"[bulan]", "[tagihan]", "[terbayar]", "[tunggakan]"};
    for (int i = 0; i < 4; ++i) {
        Cell &c = line.text(cols[i], 0, cols[i + 1] - cols[i], 4.5, QLatin1String(fields[i]))
                      .middle()
                      .size(8)
                      .framed();
        // The month name stays at the left; only the three amounts are set as money.
        if (i > 0)
            c.right().money();
    }
    Band &foot = layout.addBand(BandKind::ReportFooter, 6);
    foot.text(cols[0], 0, cols[1] - cols[0], 5, QStringLiteral("Total")).bold().size(8).framed();
    const char *sums[] = {"[SUM(tagihan)]", "[SUM(terbayar)]", "[SUM(tunggakan)]"};
    // Starts at 1 because the first column holds the word "Total"; hence sums[i - 1].
    for (int i = 1; i < 4; ++i)
        foot.text(cols[i], 0, cols[i + 1] - cols[i], 5, QLatin1String(sums[i - 1]))
            .right()
            .money()
            .bold()
            .size(8)
            .framed();

    Report report(std::move(layout));
    // The table repeats its detail line for each row of m_months and the sums run over the same
    // rows.
    report.setDataset({}, *m_months);
    report.setDataset(QStringLiteral("kop"), m_context.reportLetterhead());
    // The list's own text for code 0 is just "-", so the page spells it out.
    report.setVariable(QStringLiteral("sekolah"),
                       school() == 0 ? QStringLiteral("Semua Sekolah") : m_sekolah->currentText());
    report.setVariable(
        QStringLiteral("tahun"),
        scalar(QStringLiteral("select thnpelajaran from tmthnpelajaran where kode=:k"),
               {{QStringLiteral("k"), m_context.session().kodethnpelajaran}}));
    // The label texts are copied, not worked out again, so they agree with the printed charts.
    report.setVariable(QStringLiteral("lunas"), m_paidLabel->text());
    report.setVariable(QStringLiteral("kas"), m_cashLabel->text());
    return report;
}

void Tfringkasan::print()
{
    // Only a dataset that was never opened stops the print. One without rows still gives a page,
    // with the charts and an empty table.
    if (!m_months->isOpen())
        return;
    showPreview(this, report());
}

} // namespace lumbara
