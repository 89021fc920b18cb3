#pragma once

#include "printing/prepareddocument.h"
#include "printing/report.h"
#include "printing/reportrenderer.h"

#include <QDialog>
#include <QFileDialog>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QTreeWidget;

namespace lumbara::printing {

// Paints one page of the document at a zoom, with the hits of a search marked.
class PageView : public QWidget
{
    Q_OBJECT
public:
    explicit PageView(QWidget *parent = nullptr);

    void setDocument(const PreparedDocument *doc);
    void setPage(int page);
    int page() const { return m_page; }
    void setPixelsPerMm(double pxPerMm);
    double pixelsPerMm() const { return m_pxPerMm; }
    void setHighlights(std::vector<int> texts, int current);
    // The page's rectangle inside the widget.
    QRectF paperRect() const;

    static constexpr int kMargin = 12;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateSize();

    const PreparedDocument *m_doc = nullptr;
    std::unique_ptr<PageRenderer> m_renderer;
    int m_page = 0;
    double m_pxPerMm = 3;
    std::vector<int> m_highlights;
    int m_current = -1;
};

// Paper and margins for a report; the preview re-prepares the report with them.
class PageSetupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PageSetupDialog(const PageSetup &setup, QWidget *parent = nullptr);
    PageSetup pageSetup() const;

private:
    QComboBox *m_paper;
    QComboBox *m_orientation;
    QDoubleSpinBox *m_left, *m_top, *m_right, *m_bottom;
};

// The print preview every report goes through: page navigation, zoom, find, outline, page
// setup, print, save and open, export to PDF, RTF and Excel. Its messages go through the
// application's prompt and the dialogs it opens (page setup, printer, files) through the
// modal runner, so nothing in it blocks a test.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    enum ZoomMode { WholePage, PageWidth, Percent };
    enum ExportFormat { Pdf, Rtf, Excel };

    explicit ReportPreview(QWidget *parent = nullptr);
    ~ReportPreview() override;

    // Prepares a copy of `report` (with progress when it is long) and shows the result; the
    // copy is kept for page setup, so the caller's report need not outlive the window (its
    // datasets must). False when preparation was cancelled.
    bool prepare(const Report &report);
    void setDocument(PreparedDocument doc);
    const PreparedDocument &document() const { return m_doc; }

    int currentPage() const; // 0-based
    void goToPage(int page);
    void setZoom(ZoomMode mode, int percent = 100);
    double pixelsPerMm() const;

    // Moves to the next text containing `text` (case-blind), wrapping round; false if none.
    bool findNext(const QString &text);
    int hitCount() const { return int(m_hits.size()); }

    bool saveTo(const QString &path);
    bool openFrom(const QString &path);
    bool exportTo(ExportFormat format, const QString &path);
    // Applies paper and margins and prepares the report again.
    bool applyPageSetup(const PageSetup &setup);

    QTreeWidget *outlineTree() const { return m_outline; }
    PageView *pageView() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void refreshPage();
    void updateZoom();
    void updateHighlights();
    void rebuildOutline();
    void onZoomChosen(int index);
    void onPrint();
    void onSave();
    void onOpen();
    void onExport(ExportFormat format);
    void onPageSetup();
    void warn(const QString &message);
    // Asks for a file through the modal runner; `chosen` runs with the file picked.
    void askFile(QFileDialog::AcceptMode mode, const QString &caption, const QString &name,
                 const QString &filter, std::function<void(const QString &)> chosen);
    // Prepares the kept report again (after page setup); false when cancelled.
    bool prepareCopy();

    PreparedDocument m_doc;
    std::unique_ptr<Report> m_report;

    QSplitter *m_splitter = nullptr;
    QTreeWidget *m_outline = nullptr;
    QScrollArea *m_scroll = nullptr;
    PageView *m_view = nullptr;
    QSpinBox *m_pageSpin = nullptr;
    QLabel *m_pageCount = nullptr;
    QComboBox *m_zoomCombo = nullptr;
    QLineEdit *m_findEdit = nullptr;
    QLabel *m_status = nullptr;
    QAction *m_first = nullptr, *m_prev = nullptr, *m_next = nullptr, *m_last = nullptr;
    QAction *m_pageSetup = nullptr;

    ZoomMode m_zoomMode = PageWidth;
    int m_zoomPercent = 100;
    QString m_findText;
    std::vector<SearchHit> m_hits;
    int m_currentHit = -1;
};

// Prepares the report and opens it in the preview through the modal runner (modal.h), so a
// window that prints is driven by a test without blocking. Nothing is printed without it.
// Returns false when preparation was cancelled. closed, when given, runs once the preview has
// closed.
bool showPreview(QWidget *parent, const Report &report, std::function<void()> closed = {});

} // namespace lumbara::printing
