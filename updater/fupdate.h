#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;

namespace lumbara {

// What the updater reads from the client's settings (settingsFiles), section "config".
struct UpdaterConfig
{
    QString host;
    QString port = QStringLiteral("5432");
    QString dbfile;
    QString pwd;
    // The client's own setting; the gate login when the file names none.
    QString user = QStringLiteral("lumbara_gate");
};

// How an installed workstation (the Debian package, whose folder its users cannot write) puts
// a new version in place: a program run with the newest package of the update folder as its
// last argument; pkexec with the package's root helper, which installs only a signed, newer
// lumbara-enterprise (packaging/install-update).
struct PackageInstaller
{
    QString program;
    QStringList arguments;
    bool isSet() const { return !program.isEmpty(); }
    // The package's helper when it is installed, else none (the client is copied).
    static PackageInstaller system();
    // Where system() looks for the helper (the tests point it elsewhere).
    static void setHelperFile(const QString &file);
};

// The updater's window "Update": connects with the client's configuration, reads the update
// folder from tlokasi row 1, and on "Update" puts the client from that folder's "update"
// subfolder in place of the one beside the updater (on an installed workstation, installs the
// folder's newest package) and starts it. "Batal" starts the client
// as it is. Either button ends the updater (finished()); closing the window ends it without
// starting the client.
class Tfupdate : public QDialog
{
    Q_OBJECT
public:
    // folder: the updater's own folder, which holds the client and "config".
    explicit Tfupdate(const QString &folder, QWidget *parent = nullptr);
    ~Tfupdate() override;

    static QString clientFileName();
    // The new client in the update folder; lokasi may end with a separator or not.
    static QString sourceFile(const QString &lokasi);
    QString targetFile() const;
    // The folder "update" of lokasi, which holds the new client or packages.
    static QString updateFolder(const QString &lokasi);
    // The update folder's "lumbara-enterprise_<version>_<arch>.deb" of the highest version;
    // empty when it holds none.
    static QString newestPackage(const QString &lokasi);
    void setInstaller(const PackageInstaller &installer) { m_installer = installer; }

    // Shows the window and runs the connection step once.
    void start();
    // false without a message when config/config.ini is missing; a read error is warned.
    bool readConfig(UpdaterConfig &config);
    bool connectDatabase(const UpdaterConfig &config);
    QSqlDatabase connection() const;
    const QString &lokasi() const { return m_lokasi; }

    // Copies source over target through a temporary file beside the target, renamed over it
    // only when the copy is whole and a whole client (isWholeClient): otherwise the target
    // stays as it was.
    static bool copyOver(const QString &source, const QString &target, QString *error);
    // Whether `copy` (of `source`, with that SHA-256) is a whole client: not empty, and
    // matching the checksum file "<source>.sha256" when there is one, else answering
    // "--version" with the client's name.
    static bool isWholeClient(const QString &copy, const QString &source, const QByteArray &sha256,
                              QString *error);
    // Whether a program started from the file is still running.
    static bool isRunning(const QString &file);

    void update();
    void batal();

    QPushButton *updateButton() const { return m_update; }
    QPushButton *batalButton() const { return m_batal; }
    QLabel *panel() const { return m_panel; }

signals:
    // The updater's work is done; the program ends.
    void finished();

private:
    void startClient();
    void waitForClientEnd();
    void installPackage();

    QString m_folder;
    QString m_lokasi;
    QLabel *m_panel;
    QPushButton *m_update;
    QPushButton *m_batal;
    PackageInstaller m_installer = PackageInstaller::system();
    bool m_cancelled = false;
};

} // namespace lumbara
