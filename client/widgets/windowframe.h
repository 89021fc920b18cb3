#pragma once

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStyle>
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;
class QPushButton;
class QStackedWidget;

namespace lumbara {

class HeaderStrip;

// The row of buttons at the bottom of a window: buttons added at the left end in order, a
// gap, and the buttons added at the right end ("Keluar", "Batal" of a question window).
class ButtonRow : public QWidget
{
    Q_OBJECT
public:
    explicit ButtonRow(QWidget *parent = nullptr);

    // A themed push button at the left or the right end, after those already there.
    QPushButton *addButton(const char *objectName, const QString &text, const char *icon,
                           QStyle::StandardPixmap fallback);
    QPushButton *addRightButton(const char *objectName, const QString &text, const char *icon,
                                QStyle::StandardPixmap fallback);
    void addWidget(QWidget *widget);
    void addRightWidget(QWidget *widget);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_left;
    QHBoxLayout *m_right;
};

// The frame of every window: the header strip on top (icon, title, subtitle), the body, and
// the button row at the bottom, in the theme's colours. It fills the window it is made for;
// the window puts its inputs and grids into body() and its buttons into buttons().
//
// A window with pages whose tabs are hidden (a list page and an edit page) adds pages; each
// has a body and a button row of its own, and the window switches with setPage().
//
// Esc presses the window's cancel button ("Batal") while one is showing, so a row being added
// or edited is given up as "Batal" gives it up; with none showing Esc closes the window.
class WindowFrame : public QWidget
{
    Q_OBJECT
public:
    WindowFrame(QWidget *window, const QString &title, const QString &subtitle,
                const QIcon &icon = {});

    HeaderStrip *header() const { return m_header; }
    QWidget *body(int page = 0) const;
    ButtonRow *buttons(int page = 0) const;
    // Puts another button row (an editor button bar) in place of a page's own.
    void setButtons(ButtonRow *row, int page = 0);

    // Adds a page; answers its index.
    int addPage();
    void setPage(int page);
    int page() const;
    QStackedWidget *pages() const { return m_pages; }

    // A button that Esc presses while it is visible and enabled (several may be named: one
    // per page).
    void addCancelButton(QAbstractButton *button);

    // "Simpan" and "Batal" of an entry window, in the button row: "Batal" (and Esc) close the
    // window unsaved; the window connects "Simpan" (save()).
    void addSaveAndCancel();
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;

private:
    struct Page
    {
        QWidget *page;
        QWidget *body;
        ButtonRow *buttons;
    };

    HeaderStrip *m_header;
    QStackedWidget *m_pages;
    QList<Page> m_pageParts;
    QList<QPointer<QAbstractButton>> m_cancelButtons;
};

} // namespace lumbara
