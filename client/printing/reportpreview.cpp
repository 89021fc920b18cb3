/*
 * Shows a prepared report on screen and lets the user page, zoom, search, print, save, open and
 * export it. Data runs one way: a Report is copied and prepared into a PreparedDocument, the
 * window keeps that document as m_doc, and PageView draws one page of it through a pointer. A new
 * document enters through setDocument, which drops what referred to the old one. Page changes pass
 * through goToPage and end in refreshPage, which brings buttons, page box, highlights and status
 * line into step. Pages count from 0 in the code and from 1 on screen.
 */
#include "printing/reportpreview.h"

#include "printing/reportexport.h"
#include "widgets/modal.h"
#include "widgets/prompt.h"
#include "widgets/theme.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace lumbara::printing {

namespace {

// Below this many rows preparation is quick and no progress window is worth showing.
constexpr int kProgressRows = 2000;

// Asks the desktop's icon theme first; where the theme lacks the name, the style's standard icon
// is used, so a button does not depend on an installed theme.
QIcon themeIcon(const char *name, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QLatin1String(name), QApplication::style()->standardIcon(fallback));
}

} // namespace

// --- PageView -------------------------------------------------------------------------

PageView::PageView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pageView"));
    setAutoFillBackground(false);
}

// Keeps the pointer and takes no copy, so the document must stay in place until the next call or a
// null. Page and highlights are reset because they are indexes into the previous document.
void PageView::setDocument(const PreparedDocument *doc)
{
    m_doc = doc;
    m_renderer = doc ? std::make_unique<PageRenderer>(*doc) : nullptr;
    m_page = 0;
    m_highlights.clear();
    m_current = -1;
    updateSize();
    update();
}

// Stores the page as given. The sizes computed here clamp it, but the renderer and
// ReportPreview::updateZoom use it as it stands, so callers pass a valid index; goToPage does the
// clamping.
void PageView::setPage(int page)
{
    m_page = page;
    updateSize();
    update();
}

void PageView::setPixelsPerMm(double pxPerMm)
{
    m_pxPerMm = pxPerMm;
    updateSize();
    update();
}

// The numbers are indexes into the texts of the page on show, so they must be set anew after a
// page change. A current of -1 marks none of them as the current hit.
void PageView::setHighlights(std::vector<int> texts, int current)
{
    m_highlights = std::move(texts);
    m_current = current;
    update();
}

// Where the paper lies in widget pixels: centred when the view is wider than needed, but never
// closer to the left edge than kMargin. A view 800 wide with paper 600 wide gives (800 - 600) / 2
// = 100, used if that is at least kMargin. Painting and scrolling to a hit both start from this
// rectangle.
QRectF PageView::paperRect() const
{
    if (!m_doc || m_doc->pages.empty())
        return {};
    const PreparedPage &p = m_doc->pages[size_t(std::clamp(m_page, 0, m_doc->pageCount() - 1))];
    const double w = p.width * m_pxPerMm, h = p.height * m_pxPerMm;
    const double x = std::max(double(kMargin), (width() - w) / 2);
    return QRectF(x, kMargin, w, h);
}

// Makes the view just large enough for the page and a margin on each side, as the scroll area
// takes its scroll range from the widget's size. Fractions round up so that no edge is cut: 210 mm
// at 3.33 px per mm is 699.3, hence 700 pixels plus the margins. The minimum size is read back by
// ReportPreview::updateZoom.
void PageView::updateSize()
{
    if (!m_doc || m_doc->pages.empty()) {
        setMinimumSize(0, 0);
        return;
    }
    const PreparedPage &p = m_doc->pages[size_t(std::clamp(m_page, 0, m_doc->pageCount() - 1))];
    const QSize needed(int(std::ceil(p.width * m_pxPerMm)) + 2 * kMargin,
                       int(std::ceil(p.height * m_pxPerMm)) + 2 * kMargin);
    setMinimumSize(needed);
    resize(needed);
}

void PageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The whole widget is painted here even without a document, since automatic background filling
    // is switched off in the constructor.
    painter.fillRect(rect(), theme::PreviewDesk);
    if (!m_doc || m_doc->pages.empty())
        return;
    const QRectF paper = paperRect();
    painter.fillRect(paper.translated(3, 3), theme::PreviewShadow);
    painter.fillRect(paper, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setClipRect(paper);
    // The renderer exists whenever m_doc is set, so the return above covers both. The clip keeps
    // items that reach over the paper's edge from being drawn on the desk around it.
    m_renderer->render(painter, m_page, paper.topLeft(), m_pxPerMm, m_highlights, m_current);
}

// --- PageSetupDialog ------------------------------------------------------------------

namespace {
struct Paper
{
    const char *name;
    QSizeF size; // portrait
};
// Sizes are in millimetres and upright, because the dialog compares them with the setup's paper
// turned upright and keeps the orientation apart.
const Paper kPapers[] = {
    {"A4 (210 x 297 mm)", QSizeF(210, 297)},
    {"Kuitansi (95 x 140 mm)", QSizeF(95, 140)},
    {"Folio lebar (210 x 330 mm)", QSizeF(210, 330)},
    {"F4 (215 x 330 mm)", QSizeF(215, 330)},
};
} // namespace

PageSetupDialog::PageSetupDialog(const PageSetup &setup, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fpagesetup"));
    setWindowTitle(QStringLiteral("Pengaturan Halaman"));
    auto *form = new QFormLayout;
    m_paper = new QComboBox(this);
    m_paper->setObjectName(QStringLiteral("paper"));
    const QSizeF paper = setup.paper;
    // Landscape paper is stored with its sides swapped. A setup of 297 x 210 becomes 210 x 297
    // here, matches A4, and shows as "Mendatar" through the orientation box.
    const QSizeF portrait = paper.width() > paper.height() ? paper.transposed() : paper;
    int chosen = -1;
    for (const Paper &p : kPapers) {
        m_paper->addItem(QString::fromUtf8(p.name), p.size);
        // Half a millimetre of tolerance absorbs rounded sizes: 209.9 x 297 still counts as A4,
        // while 210 x 330 and 215 x 330 stay two different papers.
        if (std::abs(p.size.width() - portrait.width()) < 0.5
            && std::abs(p.size.height() - portrait.height()) < 0.5)
            chosen = m_paper->count() - 1;
    }
    // A size outside the list gets its own entry, so that accepting the dialog untouched gives
    // back the same paper instead of switching to a listed one.
    if (chosen < 0) {
        m_paper->addItem(
            QStringLiteral("Kustom (%1 x %2 mm)").arg(portrait.width()).arg(portrait.height()),
            portrait);
        chosen = m_paper->count() - 1;
    }
    m_paper->setCurrentIndex(chosen);
    m_orientation = new QComboBox(this);
    m_orientation->setObjectName(QStringLiteral("orientation"));
    m_orientation->addItems({QStringLiteral("Tegak"), QStringLiteral("Mendatar")});
    m_orientation->setCurrentIndex(paper.width() > paper.height() ? 1 : 0);
    auto margin = [this](double value, const char *name) {
        auto *spin = new QDoubleSpinBox(this);
        spin->setObjectName(QLatin1String(name));
        // The range and the single decimal are set before the value, which is fitted to them: a
        // margin of 60 mm would show, and be returned, as 50.
        spin->setRange(0, 50);
        spin->setDecimals(1);
        spin->setSuffix(QStringLiteral(" mm"));
        spin->setValue(value);
        return spin;
    };
    m_left = margin(setup.left, "marginLeft");
    m_top = margin(setup.top, "marginTop");
    m_right = margin(setup.right, "marginRight");
    m_bottom = margin(setup.bottom, "marginBottom");
    form->addRow(QStringLiteral("Kertas :"), m_paper);
    form->addRow(QStringLiteral("Orientasi :"), m_orientation);
    form->addRow(QStringLiteral("Margin Kiri :"), m_left);
    form->addRow(QStringLiteral("Margin Atas :"), m_top);
    form->addRow(QStringLiteral("Margin Kanan :"), m_right);
    form->addRow(QStringLiteral("Margin Bawah :"), m_bottom);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Batal"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Reverses what the constructor did: the paper entry holds the upright size and index 1,
// "Mendatar", swaps it, so A4 comes back as 297 x 210. The values are listed in the order paper,
// left, top, right, bottom.
PageSetup PageSetupDialog::pageSetup() const
{
    QSizeF size = m_paper->currentData().toSizeF();
    if (m_orientation->currentIndex() == 1)
        size.transpose();
    return {size, m_left->value(), m_top->value(), m_right->value(), m_bottom->value()};
}

// --- ReportPreview --------------------------------------------------------------------

ReportPreview::ReportPreview(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fpreview"));
    setWindowTitle(QStringLiteral("Pratinjau Laporan"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    buildUi();
    resize(1000, 760);
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::buildUi()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(20, 20));

    // Buttons appear on the bar in the order of these calls. The action is returned so that the
    // ones whose state changes later can be kept in members.
    auto action = [&](const QString &text, const char *name, QIcon icon, auto slot) {
        QAction *a = bar->addAction(icon, text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action(QStringLiteral("Cetak"), "actPrint",
           themeIcon("document-print", QStyle::SP_DialogSaveButton), [this] { onPrint(); })
        ->setShortcut(QKeySequence::Print);
    m_pageSetup = action(QStringLiteral("Halaman"), "actPageSetup",
                         themeIcon("document-properties", QStyle::SP_FileDialogDetailedView),
                         [this] { onPageSetup(); });
    action(QStringLiteral("Buka"), "actOpen",
           themeIcon("document-open", QStyle::SP_DialogOpenButton), [this] { onOpen(); });
    action(QStringLiteral("Simpan"), "actSave",
           themeIcon("document-save", QStyle::SP_DialogSaveButton), [this] { onSave(); });
    action(QStringLiteral("PDF"), "actPdf", themeIcon("application-pdf", QStyle::SP_FileIcon),
           [this] { onExport(Pdf); });
    action(QStringLiteral("RTF"), "actRtf", themeIcon("x-office-document", QStyle::SP_FileIcon),
           [this] { onExport(Rtf); });
    action(QStringLiteral("Excel"), "actExcel",
           themeIcon("x-office-spreadsheet", QStyle::SP_FileIcon), [this] { onExport(Excel); });
    bar->addSeparator();

    m_zoomCombo = new QComboBox(bar);
    m_zoomCombo->setObjectName(QStringLiteral("zoom"));
    // The entry's data tells the zoom: -1 for the whole page, 0 for the page width, a positive
    // number for a percentage. setZoom and onZoomChosen rely on this code, and setDocument on
    // these two entries being first and second.
    m_zoomCombo->addItem(QStringLiteral("Seluruh Halaman"), -1);
    m_zoomCombo->addItem(QStringLiteral("Lebar Halaman"), 0);
    for (int pct : {50, 75, 100, 150, 200})
        m_zoomCombo->addItem(QStringLiteral("%1%").arg(pct), pct);
    m_zoomCombo->setCurrentIndex(1);
    // activated comes only from the user's choice, not from setCurrentIndex, so setZoom and
    // setDocument can move the box without being called back.
    connect(m_zoomCombo, &QComboBox::activated, this, &ReportPreview::onZoomChosen);
    bar->addWidget(m_zoomCombo);
    bar->addSeparator();

    m_first = action(QStringLiteral("Awal"), "actFirst",
                     themeIcon("go-first", QStyle::SP_MediaSkipBackward), [this] { goToPage(0); });
    m_prev = action(QStringLiteral("Sebelumnya"), "actPrior",
                    themeIcon("go-previous", QStyle::SP_ArrowBack),
                    [this] { goToPage(currentPage() - 1); });
    m_pageSpin = new QSpinBox(bar);
    m_pageSpin->setObjectName(QStringLiteral("page"));
    m_pageSpin->setRange(1, 1);
    // Without this, typing 12 would first jump to page 1; the value now counts once typing is
    // finished.
    m_pageSpin->setKeyboardTracking(false);
    connect(m_pageSpin, &QSpinBox::valueChanged, this, [this](int v) { goToPage(v - 1); });
    bar->addWidget(m_pageSpin);
    m_pageCount = new QLabel(bar);
    m_pageCount->setObjectName(QStringLiteral("pageCount"));
    m_pageCount->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(m_pageCount);
    m_next = action(QStringLiteral("Berikutnya"), "actNext",
                    themeIcon("go-next", QStyle::SP_ArrowForward),
                    [this] { goToPage(currentPage() + 1); });
    // The page count is read at the click, not when the bar is built, so the button still fits
    // after another document is loaded.
    m_last = action(QStringLiteral("Akhir"), "actLast",
                    themeIcon("go-last", QStyle::SP_MediaSkipForward),
                    [this] { goToPage(m_doc.pageCount() - 1); });
    // The arrows speak for themselves; their captions stay as tooltips to save room.
    for (QAction *a : {m_first, m_prev, m_next, m_last}) {
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a)))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    bar->addSeparator();

    m_findEdit = new QLineEdit(bar);
    m_findEdit->setObjectName(QStringLiteral("find"));
    m_findEdit->setPlaceholderText(QStringLiteral("Cari teks"));
    m_findEdit->setClearButtonEnabled(true);
    m_findEdit->setMinimumWidth(120);
    m_findEdit->setMaximumWidth(180);
    connect(m_findEdit, &QLineEdit::returnPressed, this, [this] { findNext(m_findEdit->text()); });
    bar->addWidget(m_findEdit);
    action(QStringLiteral("Cari"), "actFind",
           themeIcon("edit-find", QStyle::SP_FileDialogContentsView),
           [this] { findNext(m_findEdit->text()); });
    bar->addSeparator();
    action(QStringLiteral("Tutup"), "actClose",
           themeIcon("window-close", QStyle::SP_DialogCloseButton), [this] { reject(); });
    // Every command is on the keyboard's way: Tab reaches the buttons as it does the boxes.
    for (QAction *a : bar->actions())
        if (QWidget *w = bar->widgetForAction(a); qobject_cast<QToolButton *>(w))
            w->setFocusPolicy(Qt::StrongFocus);

    m_outline = new QTreeWidget(this);
    m_outline->setObjectName(QStringLiteral("outline"));
    m_outline->setHeaderLabel(QStringLiteral("Daftar Isi"));
    // Activation serves the keyboard and the click signal serves the mouse. Where one gesture
    // raises both, the second goToPage finds the page already shown and leaves the scroll position
    // alone.
    connect(m_outline, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { goToPage(item->data(0, Qt::UserRole).toInt()); });
    connect(m_outline, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { goToPage(item->data(0, Qt::UserRole).toInt()); });

    m_view = new PageView;
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scroll"));
    m_scroll->setWidget(m_view);
    // The view sets its own size from page and zoom; a resizable widget would be sized by the
    // scroll area instead.
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);

    m_splitter = new QSplitter(this);
    m_splitter->addWidget(m_outline);
    m_splitter->addWidget(m_scroll);
    // Extra width goes to the page; the outline keeps its own when the window grows.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({200, 800});

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setContentsMargins(6, 2, 6, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(m_status);
    // Page setup needs a report to prepare again, and there is none until prepare succeeds.
    m_pageSetup->setEnabled(false);
}

// Keeps a copy of the report, from which applyPageSetup can prepare again later. The copy shares
// the data sources and holds the variable handler, so what these refer to must stay alive as long
// as this window offers page setup. If the user cancels, the earlier report comes back and still
// matches the document on show.
bool ReportPreview::prepare(const Report &report)
{
    std::unique_ptr<Report> previous = std::move(m_report);
    m_report = std::make_unique<Report>(report);
    if (!prepareCopy()) {
        m_report = std::move(previous);
        return false;
    }
    m_pageSetup->setEnabled(true);
    return true;
}

// Prepares m_report, which must be set, and shows the result. On cancel it returns false before
// touching m_doc, so the view keeps its old pages and the callers can undo their own change.
bool ReportPreview::prepareCopy()
{
    const Report &report = *m_report;
    const int rows = report.mainRowCount();
    bool cancelled = false;
    PreparedDocument doc;
    // 1999 rows run straight through and cannot be cancelled; from 2000 on the progress window
    // appears and cancelled may become true.
    if (rows < kProgressRows) {
        doc = report.prepare();
    } else {
        // On the first run this window is not on screen yet, so the progress window belongs to the
        // parent if there is one.
        QProgressDialog progress(QStringLiteral("Menyiapkan laporan..."), QStringLiteral("Batal"),
                                 0, rows, parentWidget() ? parentWidget() : this);
        progress.setWindowTitle(QStringLiteral("Laporan"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(300);
        // setValue lets the event loop run, so windows keep painting while we work.
        doc = report.prepare(
            [&](int done, int total, int pages) {
                progress.setMaximum(total);
                progress.setLabelText(
                    QStringLiteral("Menyiapkan laporan... halaman %1").arg(pages));
                progress.setValue(done);
                // setValue has just handled the waiting events, so a click on "Batal" is already
                // known here and ends preparation with this very call.
                return !progress.wasCanceled();
            },
            &cancelled);
    }
    if (cancelled)
        return false;
    setDocument(std::move(doc));
    return true;
}

// The one way a new document gets in, whether prepared or loaded. m_doc is replaced before the
// view is given its address, and the view is reset to page 0 before updateZoom uses its page as an
// index into m_doc.
void ReportPreview::setDocument(PreparedDocument doc)
{
    m_doc = std::move(doc);
    if (!m_doc.title.isEmpty())
        setWindowTitle(QStringLiteral("Pratinjau Laporan - ") + m_doc.title);
    // Hits point at pages and texts of the old document. The search text goes with them, as
    // findNext searches anew only when the text differs from the last one.
    m_hits.clear();
    m_currentHit = -1;
    m_findText.clear();
    m_view->setDocument(&m_doc);
    // A small page (a receipt) is seen whole, signature included; a sheet at its width.
    const bool small = !m_doc.pages.empty() && m_doc.pages.front().height <= 160;
    // Only the first page's height decides: a 95 x 140 mm receipt is shown whole, an upright A4 of
    // 297 mm, or a landscape one of 210 mm, at its width.
    m_zoomMode = small ? WholePage : PageWidth;
    m_zoomCombo->setCurrentIndex(small ? 0 : 1);
    // Changing range and value would otherwise emit valueChanged and call goToPage halfway through
    // the switch. The upper limit stays at 1 for a document without pages.
    m_pageSpin->blockSignals(true);
    m_pageSpin->setRange(1, std::max(1, m_doc.pageCount()));
    m_pageSpin->setValue(1);
    m_pageSpin->blockSignals(false);
    rebuildOutline();
    updateZoom();
    refreshPage();
}

int ReportPreview::currentPage() const
{
    return m_view->page();
}

// Accepts any number and clamps it, so the buttons can pass the current page plus or minus one
// unchecked: with 5 pages, 7 becomes index 4. The view scrolls to the top only when the page
// really changes; the refresh also runs on the same page, as findNext may have moved to another
// hit there.
void ReportPreview::goToPage(int page)
{
    if (m_doc.pageCount() == 0)
        return;
    page = std::clamp(page, 0, m_doc.pageCount() - 1);
    if (page != m_view->page()) {
        m_view->setPage(page);
        m_scroll->verticalScrollBar()->setValue(0);
    }
    refreshPage();
}

// Brings everything that depends on the page or the search into line with the view; call it after
// changing either. For an empty document page and count are both 0, and all four arrows are
// disabled.
void ReportPreview::refreshPage()
{
    const int page = m_view->page();
    const int count = m_doc.pageCount();
    // The page box reports its changes to goToPage, which calls this method, so its signal is held
    // back while the value is set.
    m_pageSpin->blockSignals(true);
    m_pageSpin->setValue(page + 1);
    m_pageSpin->blockSignals(false);
    m_pageCount->setText(QStringLiteral("dari %1").arg(count));
    m_first->setEnabled(page > 0);
    m_prev->setEnabled(page > 0);
    m_next->setEnabled(page + 1 < count);
    m_last->setEnabled(page + 1 < count);
    updateHighlights();
    QString status = QStringLiteral("Halaman %1 dari %2").arg(page + 1).arg(count);
    if (!m_findText.isEmpty()) {
        status += m_hits.empty()
            ? QStringLiteral("   \"%1\" tidak ditemukan").arg(m_findText)
            : QStringLiteral("   Ditemukan %1 dari %2").arg(m_currentHit + 1).arg(m_hits.size());
    }
    m_status->setText(status);
}

// Picks the hits on the visible page from those of the whole document and passes on their text
// indexes. The current one stays -1 when the current hit lies on another page.
void ReportPreview::updateHighlights()
{
    std::vector<int> onPage;
    int current = -1;
    for (size_t i = 0; i < m_hits.size(); ++i) {
        if (m_hits[i].page != m_view->page())
            continue;
        onPage.push_back(m_hits[i].text);
        if (int(i) == m_currentHit)
            current = m_hits[i].text;
    }
    m_view->setHighlights(std::move(onPage), current);
}

double ReportPreview::pixelsPerMm() const
{
    return m_view->pixelsPerMm();
}

// Sets the zoom and moves the box to match. A percentage not yet listed is added and stays: 125
// appends "125%" with data 125, and the next call finds it. In Percent mode the number must be
// positive, since 0 and -1 stand for the fitted zooms in the box.
void ReportPreview::setZoom(ZoomMode mode, int percent)
{
    m_zoomMode = mode;
    m_zoomPercent = percent;
    const int data = mode == WholePage ? -1 : mode == PageWidth ? 0 : percent;
    const int index = m_zoomCombo->findData(data);
    if (index >= 0) {
        m_zoomCombo->setCurrentIndex(index);
    } else {
        m_zoomCombo->addItem(QStringLiteral("%1%").arg(percent), percent);
        m_zoomCombo->setCurrentIndex(m_zoomCombo->count() - 1);
    }
    updateZoom();
}

void ReportPreview::onZoomChosen(int index)
{
    const int data = m_zoomCombo->itemData(index).toInt();
    if (data < 0)
        setZoom(WholePage);
    else if (data == 0)
        setZoom(PageWidth);
    else
        setZoom(Percent, data);
}

// Turns the zoom mode into pixels per millimetre for the current page and sizes the view
// accordingly. It has to run again whenever the document, the mode or the window size changes.
void ReportPreview::updateZoom()
{
    if (m_doc.pages.empty())
        return;
    const PreparedPage &page = m_doc.pages[size_t(m_view->page())];
    // Measured from the scroll area itself, so that the answer does not depend on whether
    // its scroll bars happen to be showing.
    const int frame = 2 * m_scroll->frameWidth();
    const int bar = m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The 4 pixels to spare leave room for the rounding up in PageView::updateSize.
    const double roomW = m_scroll->width() - frame - 2 * PageView::kMargin - 4;
    const double roomH = m_scroll->height() - frame - 2 * PageView::kMargin - 4;
    double pxPerMm;
    switch (m_zoomMode) {
    case WholePage:
        // The tighter direction wins: with 756 x 594 pixels of room, A4 allows 3.6 px per mm
        // across but 2.0 down, so 2.0 is used.
        pxPerMm = std::min(roomW / page.width, roomH / page.height);
        break;
    // With 751 pixels of room and a 16 pixel scroll bar, A4 gets (751 - 16) / 210 = 3.5 px per mm.
    case PageWidth:
        // Leave room for the vertical scroll bar that this zoom brings.
        pxPerMm = (roomW - bar) / page.width;
        break;
    default:
        // 100 percent is the paper's real size by the screen's logical resolution: 96 dpi gives 96
        // / 25.4 = 3.78 px per mm, and 150 percent 5.67.
        pxPerMm = logicalDpiX() / 25.4 * m_zoomPercent / 100.0;
    }
    // The fitted zooms fit by construction; stale scroll bars from a larger zoom would
    // otherwise keep each other showing.
    m_scroll->setHorizontalScrollBarPolicy(m_zoomMode == Percent ? Qt::ScrollBarAsNeeded
                                                                 : Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(m_zoomMode == WholePage ? Qt::ScrollBarAlwaysOff
                                                                 : Qt::ScrollBarAsNeeded);
    // The lower limit keeps the scale positive when the window is too small to leave any room.
    // This call also resizes the view to the bare page, so the widening below has to come after
    // it.
    m_view->setPixelsPerMm(std::max(0.2, pxPerMm));
    // As wide as the visible area (less a vertical scroll bar) so that the page stays centred
    // without bringing up a horizontal scroll bar.
    m_view->resize(std::max(m_view->minimumWidth(), m_scroll->width() - frame - bar),
                   m_view->minimumHeight());
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    updateZoom();
}

// The document is usually set before the window is shown, when the scroll area does not have its
// final size yet, so the fitted zoom is worked out again here.
void ReportPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    updateZoom();
}

// A new text starts a new search; the same text moves on to the next hit and wraps round after the
// last. Returns false when nothing is found.
bool ReportPreview::findNext(const QString &text)
{
    if (text != m_findText) {
        m_findText = text;
        m_hits = m_doc.find(text);
        m_currentHit = -1;
        // Start from the page on screen.
        for (size_t i = 0; i < m_hits.size(); ++i) {
            if (m_hits[i].page >= m_view->page()) {
                // One before the wanted hit, as the step below adds one. With hits on pages 0, 2
                // and 5 and page 2 on screen, this gives 0 and the step makes it 1, the hit on
                // page 2. With no hit from this page on, -1 remains and the search begins at the
                // first. The hits must be in page order for this.
                m_currentHit = int(i) - 1;
                break;
            }
        }
    }
    if (m_hits.empty()) {
        // Also needed without hits: it removes the highlights of the previous search and reports
        // the text as not found.
        refreshPage();
        return false;
    }
    m_currentHit = (m_currentHit + 1) % int(m_hits.size());
    const SearchHit &hit = m_hits[size_t(m_currentHit)];
    // The page must change first, because the paper's position below is that of the page on show.
    goToPage(hit.page);
    const TextItem &t = m_doc.pages[size_t(hit.page)].texts[size_t(hit.text)];
    const QRectF paper = m_view->paperRect();
    const double k = m_view->pixelsPerMm();
    // Scrolls to the item's centre with half its width plus 20 pixels on either side. With the
    // paper at x 20 and 3 px per mm, an item at 50 mm, 40 mm wide, has its centre at 230 and a
    // margin of 80, so 150 to 310 comes into view around its own 170 to 290.
    m_scroll->ensureVisible(int(paper.x() + (t.x + t.w / 2) * k),
                            int(paper.y() + (t.y + t.h / 2) * k), int(t.w * k / 2) + 20,
                            int(t.h * k) + 40);
    return true;
}

// Builds the tree from a flat list in which only the level tells the nesting. parents holds the
// chain of items above the next entry.
void ReportPreview::rebuildOutline()
{
    m_outline->clear();
    std::vector<QTreeWidgetItem *> parents;
    for (const OutlineEntry &e : m_doc.outline) {
        // Cutting the chain to the entry's level leaves its parent last. For levels 0, 1, 1, 0 the
        // two middle entries hang under the first and the last one is at the top again. An entry
        // may be at most one level deeper than the one before it, as a larger step would put a
        // null into the chain.
        parents.resize(size_t(std::max(0, e.level)));
        auto *item = parents.empty() ? new QTreeWidgetItem(m_outline)
                                     : new QTreeWidgetItem(parents.back());
        item->setText(0, e.title);
        // The page travels with the item; the outline's click handlers in buildUi read it from
        // this role.
        item->setData(0, Qt::UserRole, e.page);
        parents.push_back(item);
    }
    m_outline->setVisible(!m_doc.outline.empty());
    m_outline->expandAll();
}

// Reports a failure to the user itself, as openFrom and exportTo do, so the file dialogs'
// callbacks can ignore the result.
bool ReportPreview::saveTo(const QString &path)
{
    QString error;
    if (!m_doc.save(path, &error)) {
        warn(error);
        return false;
    }
    return true;
}

// Loads into a separate document first, so a file that cannot be read leaves the current report
// and its page setup untouched.
bool ReportPreview::openFrom(const QString &path)
{
    QString error;
    auto doc = PreparedDocument::load(path, &error);
    if (!doc) {
        warn(error);
        return false;
    }
    // An opened report has no template behind it, so it cannot be set up again.
    m_report.reset();
    m_pageSetup->setEnabled(false);
    setDocument(std::move(*doc));
    return true;
}

bool ReportPreview::exportTo(ExportFormat format, const QString &path)
{
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    switch (format) {
    case Pdf:
        ok = exportPdf(m_doc, path, &error);
        break;
    case Rtf:
        ok = exportRtf(m_doc, path, &error);
        break;
    case Excel:
        ok = exportXlsx(m_doc, path, &error);
        break;
    }
    // Restored before the warning, so that the message does not appear under a wait cursor.
    QApplication::restoreOverrideCursor();
    if (!ok)
        warn(error);
    return ok;
}

// Prepares the report again with another paper or other margins; returns false without a report or
// when the user cancels. On cancel the old setup is put back, so that the dialog next opens with
// what the pages really use.
bool ReportPreview::applyPageSetup(const PageSetup &setup)
{
    if (!m_report)
        return false;
    // Remembered because setDocument returns to the first page. If the new layout has fewer pages,
    // goToPage clamps: index 8 in a report that now has 6 pages becomes 5.
    const int page = currentPage();
    const PageSetup previous = m_report->layout().page;
    m_report->layout().page = setup;
    if (!prepareCopy()) {
        m_report->layout().page = previous;
        return false;
    }
    goToPage(page);
    return true;
}

void ReportPreview::onPageSetup()
{
    if (!m_report)
        return;
    auto *dialog = new PageSetupDialog(m_report->layout().page, this);
    // The choices are read while the accepted signal is being handled, when the dialog and its
    // boxes still exist.
    connect(dialog, &QDialog::accepted, this,
            [this, dialog] { applyPageSetup(dialog->pageSetup()); });
    openModal(dialog);
}

void ReportPreview::onPrint()
{
    // The printer lives as long as the dialog that sets it up.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    // The print dialog names the file it would print to after the document, less what looks
    // like an extension (from the last dot on): a title with a dot in it (a receipt number)
    // ends in the file's own extension, so the name keeps the whole title.
    static const QRegularExpression extension(QStringLiteral("\\.\\S+$"));
    // "Kuitansi No.12" ends in a dot followed by characters without a space, so it becomes
    // "Kuitansi No.12.pdf" and only ".pdf" is cut off. "Laporan 3. Kas" has a space after its dot
    // and is left as it is.
    printer->setDocName(m_doc.title.contains(extension) ? m_doc.title + QStringLiteral(".pdf")
                                                        : m_doc.title);
    printer->setPageLayout(pageLayoutOf(m_doc));
    printer->setFromTo(1, m_doc.pageCount());
    auto *dialog = new QPrintDialog(printer.get(), this);
    dialog->setWindowTitle(QStringLiteral("Cetak"));
    dialog->setMinMax(1, std::max(1, m_doc.pageCount()));
    // The copy of the pointer in this connection keeps the printer alive after the method returns;
    // the dialog itself was only given a plain pointer.
    connect(dialog, &QDialog::accepted, this, [this, printer] { printDocument(m_doc, *printer); });
    openModal(dialog);
}

// The answer comes through the callback, which runs only when a file is picked and gets a path
// that is not empty; cancelling calls nothing. An empty name preselects no file.
void ReportPreview::askFile(QFileDialog::AcceptMode mode, const QString &caption,
                            const QString &name, const QString &filter,
                            std::function<void(const QString &)> chosen)
{
    auto *dialog = new QFileDialog(this, caption, QString(), filter);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                        : QFileDialog::ExistingFile);
    if (!name.isEmpty())
        dialog->selectFile(name);
    connect(dialog, &QFileDialog::fileSelected, this, [chosen](const QString &path) {
        if (!path.isEmpty())
            chosen(path);
    });
    openModal(dialog);
}

void ReportPreview::onSave()
{
    askFile(QFileDialog::AcceptSave, QStringLiteral("Simpan Laporan"),
            m_doc.title + QStringLiteral(".lrp"), QStringLiteral("Laporan (*.lrp)"),
            [this](const QString &path) { saveTo(path); });
}

void ReportPreview::onOpen()
{
    askFile(QFileDialog::AcceptOpen, QStringLiteral("Buka Laporan"), {},
            QStringLiteral("Laporan (*.lrp)"), [this](const QString &path) { openFrom(path); });
}

void ReportPreview::onExport(ExportFormat format)
{
    // Both arrays are indexed by ExportFormat, so their order must follow Pdf, Rtf, Excel. A new
    // format needs an entry in each and a case in exportTo.
    static const char *filters[] = {"PDF (*.pdf)", "Rich Text Format (*.rtf)", "Excel (*.xlsx)"};
    static const char *suffixes[] = {".pdf", ".rtf", ".xlsx"};
    const QString suffix = QLatin1String(suffixes[format]);
    askFile(QFileDialog::AcceptSave, QStringLiteral("Ekspor Laporan"), m_doc.title + suffix,
            QLatin1String(filters[format]), [this, format, suffix](QString path) {
                // A name typed without the ending gets it: "rekap" becomes "rekap.pdf", while
                // "rekap.PDF" is kept because case is ignored.
                if (!path.endsWith(suffix, Qt::CaseInsensitive))
                    path += suffix;
                exportTo(format, path);
            });
}

void ReportPreview::warn(const QString &message)
{
    prompt().warning(message);
}

// Returns false when the user cancels preparation; the window is then deleted without having been
// shown and closed is not called. Otherwise closed runs when the dialog finishes, whatever its
// result.
bool showPreview(QWidget *parent, const Report &report, std::function<void()> closed)
{
    auto *preview = new ReportPreview(parent);
    if (!preview->prepare(report)) {
        delete preview;
        return false;
    }
    // An empty std::function must not be connected, since calling it would throw.
    if (closed)
        QObject::connect(preview, &QDialog::finished, preview, closed);
    openModal(preview);
    return true;
}

} // namespace lumbara::printing
