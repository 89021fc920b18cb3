// The client's start-up as a user meets it, to the Login window ready for typing: what main()
// does (allocator, application, client set-up, every window registered, the data module and the
// main window, connecting to the server), the SMS question answered "Tidak", then "Login"
// pressed and its window shown on the screen; the process then ends. Timed from outside against
// bench_bare_window (farm-bench --vs, bench/README.md), so that both pay the same process
// start.
// The database is LUMBARA_BENCH_DB (default lumbara_bench_startup) on the server the PG*
// variables name, through the gate login LUMBARA_TEST_PASSWORD opens (scripts/pgserver env).
#include "clientwindows.h"
#include "data/allocatorsetting.h"
#include "shell/fmain.h"
#include "shell/fmodul.h"
#include "widgets/clientsetup.h"
#include "widgets/modal.h"
#include "widgets/prompt.h"

#include "quitwhenexposed.h"
#include <QAbstractButton>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace lumbara;

// The SMS question answered "Tidak"; anything else the start-up asks is a failure.
class StartupPrompt : public Prompt
{
public:
    void warning(const QString &text) override { fail(text); }
    void information(const QString &text) override { fail(text); }
    bool confirm(const QString &) override { return false; }
    void error(const QString &text) override { fail(text); }
    QString password(const QString &, const QString &, bool *ok, const QString &) override
    {
        *ok = false;
        return {};
    }

private:
    static void fail(const QString &text)
    {
        std::fprintf(stderr, "bench_startup: %s\n", qPrintable(text));
        std::exit(1);
    }
};

} // namespace

int main(int argc, char **argv)
{
    setUpAllocator();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LumbaraEnterprise"));
    setUpClient();
    registerAllWindows();

    // The workstation: its config.ini names the database, the gate login reaches the server.
    QTemporaryDir folder;
    const QString config = Tfmodul::configFile(folder.path());
    QDir().mkpath(QFileInfo(config).path());
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(
        "[config]\ndbfile="
        + qgetenv("LUMBARA_BENCH_DB")
              .append(qEnvironmentVariableIsSet("LUMBARA_BENCH_DB") ? "" : "lumbara_bench_startup")
        + "\n");
    file.close();
    ConnectionSettings server;
    server.host = qEnvironmentVariable("PGHOST", QStringLiteral("localhost"));
    server.port = qEnvironmentVariable("PGPORT", QStringLiteral("5432"));
    server.user = QStringLiteral("lumbara_gate");
    server.password = qEnvironmentVariable("LUMBARA_TEST_PASSWORD");
    Tfmodul::setDefaultSettings(server);
    installPrompt(std::make_unique<StartupPrompt>());

    QuitWhenExposed quit;
    app.installEventFilter(&quit);
    setModalRunner([&](QDialog *dialog) {
        quit.window = dialog;
        dialog->show();
    });
    Tfmodul modul;
    Tfmain fmain(modul, folder.path());
    fmain.start();
    QAbstractButton *login = fmain.commandButton(QStringLiteral("AdvToolBar3"));
    if (!login || !login->isEnabled()) {
        std::fprintf(stderr, "bench_startup: not connected, no Login\n");
        return 1;
    }
    login->click();
    return app.exec();
}
