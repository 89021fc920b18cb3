// Window titles as the X server shows them: exactly the titles the client sets, with nothing
// appended by Qt. Runs under a private X server (xvfb-run) on the xcb platform.
#include "shell/fconnection.h"
#include "shell/fmain.h"
#include "shell/fmodul.h"
#include "widgets/clientsetup.h"
#include "widgets/scriptedprompt.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace lumbara;

namespace {
// The window's _NET_WM_NAME, as a window manager or a task bar reads it.
QString titleOnTheServer(QWidget *w)
{
    // Null unless the application runs on the X11 platform; the empty title returned then fails
    // the comparison instead of crashing.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return {};
    xcb_connection_t *c = x11->connection();
    const char *name = "_NET_WM_NAME";
    // The 0 lets the server create the atom if it does not exist yet, and waiting for the reply
    // makes this a round trip.
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!atom)
        return {};
    // winId() creates the native window if there is none. The limit counts 32-bit units, so 4096
    // allows 16 KiB of title.
    xcb_get_property_reply_t *p
        = xcb_get_property_reply(c,
                                 xcb_get_property(c, 0, xcb_window_t(w->winId()), atom->atom,
                                                  XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
                                 nullptr);
    QString title;
    // The value has no terminating zero, so its length is passed along; a property that is not set
    // gives length 0 and an empty title.
    if (p)
        title = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(p)),
                                  xcb_get_property_value_length(p));
    // xcb replies are malloc'ed and belong to the caller; p may be null here, which free()
    // accepts.
    std::free(p);
    std::free(atom);
    return title;
}
} // namespace

class TestTitle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void titlesAsSet_data();
    void titlesAsSet();
};

void TestTitle::initTestCase()
{
    // A skip in initTestCase() skips both data rows too.
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        QSKIP("needs an X server: run with QT_QPA_PLATFORM=xcb under xvfb-run");
    QApplication::setApplicationName(QStringLiteral("LumbaraEnterprise"));
    setUpClient();
}

void TestTitle::titlesAsSet_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title");
    QTest::newRow("main window") << "fmain"
                                 << "Lumbara Enterprise Yayasan [Client]";
    QTest::newRow("dialog") << "fconnection"
                            << "Connect Database";
}

void TestTitle::titlesAsSet()
{
    QFETCH(QString, window);
    QFETCH(QString, title);
    ScopedScriptedPrompt prompt;
    QTemporaryDir dir; // no configuration: the main window starts without a connection
    Tfmodul modul;
    Tfmain main(modul, dir.path());
    main.start();
    // Declared after main, its parent, so it is destroyed first and main does not delete it a
    // second time.
    std::unique_ptr<Tfconnection> dialog;
    QWidget *w = &main;
    if (window == QStringLiteral("fconnection")) {
        dialog = std::make_unique<Tfconnection>(QString(), &main);
        dialog->show();
        w = dialog.get();
    }
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->windowTitle(), title);
    // windowTitle() is only the widget's own copy; a suffix added on the way to the server shows
    // up here alone.
    QTRY_COMPARE(titleOnTheServer(w), title);
    QCOMPARE(prompt->count(), 0);
}

QTEST_MAIN(TestTitle)
#include "tst_title.moc"
