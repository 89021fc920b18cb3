// The updater against the test server: its configuration, its connection and the update
// folder of tlokasi, and the copy that puts the new client in place.
#include "common/testdb.h"
#include "fupdate.h"
#include "widgets/clientsetup.h"
#include "widgets/scriptedprompt.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace lumbara;
using lumbara::test::TestDatabase;

class TestUpdater : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScopedScriptedPrompt> m_prompt;

    QString folder() const { return m_dir->path(); }
    QString path(const QString &name) const { return QDir(folder()).filePath(name); }
    QStringList folderFiles() const
    {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    }

    void writeFile(const QString &file, const QByteArray &bytes, bool program = false)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        if (program)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    // A process that has not ended (an ended one may linger unreaped as a zombie).
    static bool processAlive(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        return close > 0 && close + 2 < line.size() && line.at(close + 2) != 'Z';
    }
    static QByteArray readFile(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<tidak ada>");
    }
    // The configuration file the client and the updater share.
    void writeConfig(const QByteArray &lines)
    {
        writeFile(path(QStringLiteral("config/config.ini")), "[config]\n" + lines);
    }
    QByteArray serverConfig() const
    {
        return "host=" + TestDatabase::host().toUtf8()
            + "\nport=" + QByteArray::number(TestDatabase::port())
            + "\ndbfile=" + m_db->name().toUtf8() + "\nuser=" + TestDatabase::gateUser().toUtf8()
            + "\npwd=" + TestDatabase::gatePassword().toUtf8() + "\n";
    }
    // A client that names itself when asked, and records that it was started and which one
    // it was.
    static QByteArray client(const char *version)
    {
        return QByteArray("#!/bin/sh\n[ \"$1\" = --version ] && { echo LumbaraEnterprise ")
            + version + "; exit 0; }\necho " + version
            + " > \"$(dirname \"$0\")/berjalan\"\nexit 0\n";
    }
    void setLokasi(const QString &lokasi)
    {
        QSqlQuery q(m_db->db());
        q.prepare(QStringLiteral("update tlokasi set lokasi=:l where kode=1"));
        q.bindValue(QStringLiteral(":l"), lokasi);
        QVERIFY(q.exec());
    }

private slots:
    void initTestCase()
    {
        setUpClient();
        // A developer's machine may have the package installed: the copy is tested here.
        PackageInstaller::setHelperFile(QStringLiteral("/nonexistent/install-update"));
        m_db = std::make_unique<TestDatabase>(TestDatabase::Schema);
    }
    void cleanupTestCase() { m_db.reset(); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_prompt = std::make_unique<ScopedScriptedPrompt>();
    }
    void cleanup()
    {
        m_prompt.reset();
        m_dir.reset();
    }

    void updateFolderIsJoined_data()
    {
        QTest::addColumn<QString>("lokasi");
        QTest::newRow("with separator") << QStringLiteral("/srv/lumbara/");
        QTest::newRow("without separator") << QStringLiteral("/srv/lumbara");
        QTest::newRow("Windows separator") << QStringLiteral("/srv/lumbara\\");
        QTest::newRow("blanks around") << QStringLiteral("  /srv/lumbara/  ");
    }
    void updateFolderIsJoined()
    {
        QFETCH(QString, lokasi);
        QCOMPARE(Tfupdate::sourceFile(lokasi),
                 QStringLiteral("/srv/lumbara/update/") + Tfupdate::clientFileName());
    }

    // The start: which configurations connect, and what is said when one does not.
    void connectionStep_data()
    {
        QTest::addColumn<QByteArray>("config"); // empty: no config folder at all
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("warning");
        const QByteArray db = "dbfile=" + m_db->name().toUtf8() + "\n";
        const QByteArray pwd = "user=" + TestDatabase::gateUser().toUtf8()
            + "\npwd=" + TestDatabase::gatePassword().toUtf8() + "\n";
        const QByteArray host = "host=" + TestDatabase::host().toUtf8() + "\n";
        const QByteArray port = "port=" + QByteArray::number(TestDatabase::port()) + "\n";
        QTest::newRow("complete") << host + port + db + pwd << true << TestDatabase::port()
                                  << QString();
        QTest::newRow("no configuration") << QByteArray() << false << 0 << QString();
        // Port 5432 is tried (no test server listens there): the driver's refusal is warned.
        QTest::newRow("no port") << host + db + pwd << false << 5432 << QStringLiteral("5432");
        QTest::newRow("port not a number") << host + "port=54x29\n" + db
                + pwd << false << 0 << QStringLiteral("Port server \"54x29\" bukan nomor port");
        QTest::newRow("blank host")
            << "host=   \n" + port + db + pwd << false << 0
            << QStringLiteral("Peringatan !\r\nAlamat IP Server kosong ! \r\nMohon cek kembali "
                              "alamat ip server postgresql di Menu KoneksiDB.");
        QTest::newRow("wrong password")
            << host + port + db + "pwd=salah\n"
            << false << TestDatabase::port() << QStringLiteral("password authentication failed");
    }
    void connectionStep()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, connected);
        QFETCH(int, port);
        QFETCH(QString, warning);
        if (!config.isEmpty())
            writeConfig(config);
        Tfupdate w(folder());
        w.start();
        QCOMPARE(w.updateButton()->isEnabled(), connected);
        QVERIFY(w.batalButton()->isEnabled());
        if (port != 0)
            QCOMPARE(w.connection().port(), port);
        const QStringList warnings = (*m_prompt)->texts(ScriptedPrompt::Warning);
        if (warning.isEmpty()) {
            QCOMPARE(warnings, QStringList());
        } else {
            QCOMPARE(warnings.size(), 1);
            QVERIFY2(warnings.first().startsWith(QStringLiteral("Peringatan !\r\n"))
                         && warnings.first().contains(warning),
                     qPrintable(warnings.first()));
        }
        if (connected)
            QCOMPARE(w.lokasi(), QString());
    }

    // "Update" puts the update folder's client in place byte for byte and starts it; the
    // update folder is found with or without a final separator.
    void updateReplacesTheClient_data()
    {
        QTest::addColumn<bool>("separator");
        QTest::newRow("lokasi ends with /") << true;
        QTest::newRow("lokasi without /") << false;
    }
    void updateReplacesTheClient()
    {
        QFETCH(bool, separator);
        QTemporaryDir share;
        QByteArray fresh = client("baru");
        // Bytes of every value, so that nothing is translated on the way.
        for (int i = 0; i < 256; ++i)
            fresh += char(i);
        writeFile(
            QDir(share.path()).filePath(QStringLiteral("update/") + Tfupdate::clientFileName()),
            fresh);
        setLokasi(share.path() + (separator ? QStringLiteral("/") : QString()));
        writeConfig(serverConfig());
        writeFile(path(Tfupdate::clientFileName()), client("lama"), true);
        Tfupdate w(folder());
        w.start();
        QVERIFY(w.updateButton()->isEnabled());
        QSignalSpy finished(&w, &Tfupdate::finished);
        w.updateButton()->click();
        QCOMPARE(finished.count(), 1);
        QVERIFY2((*m_prompt)->texts(ScriptedPrompt::Warning).isEmpty(),
                 qPrintable((*m_prompt)->texts(ScriptedPrompt::Warning).join(u'\n')));
        QCOMPARE(readFile(path(Tfupdate::clientFileName())), fresh);
        QVERIFY(QFileInfo(path(Tfupdate::clientFileName())).isExecutable());
        QTRY_COMPARE(readFile(path(QStringLiteral("berjalan"))), QByteArray("baru\n"));
        QCOMPARE((*m_prompt)->count(), 0);
        // Nothing but the client, its configuration and what it wrote.
        QCOMPARE(folderFiles(),
                 (QStringList {QStringLiteral("berjalan"), Tfupdate::clientFileName()}));
    }

    // A copy that cannot be made is reported; the client that is there stays whole and is
    // started. A source that fails while it is read (the kernel refuses to read this one)
    // shows a copy that breaks halfway.
    void failedCopyKeepsTheClient_data()
    {
        QTest::addColumn<QString>("source"); // what update/<client> is: missing or unreadable
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QString() << QStringLiteral("tidak ditemukan");
        QTest::newRow("read fails")
            << QStringLiteral("/proc/self/mem") << QStringLiteral("tidak dapat dibaca");
    }
    void failedCopyKeepsTheClient()
    {
        QFETCH(QString, source);
        QFETCH(QString, reason);
        QTemporaryDir share;
        QDir(share.path()).mkpath(QStringLiteral("update"));
        if (!source.isEmpty())
            QVERIFY(
                QFile::link(source,
                            QDir(share.path())
                                .filePath(QStringLiteral("update/") + Tfupdate::clientFileName())));
        setLokasi(share.path());
        writeConfig(serverConfig());
        const QByteArray old = client("lama");
        writeFile(path(Tfupdate::clientFileName()), old, true);
        Tfupdate w(folder());
        w.start();
        w.updateButton()->click();
        const QStringList warnings = (*m_prompt)->texts(ScriptedPrompt::Warning);
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().startsWith(QStringLiteral("Update gagal: "))
                     && warnings.first().contains(reason),
                 qPrintable(warnings.first()));
        QCOMPARE(readFile(path(Tfupdate::clientFileName())), old);
        QTRY_COMPARE(readFile(path(QStringLiteral("berjalan"))), QByteArray("lama\n"));
        QCOMPARE(folderFiles(),
                 (QStringList {QStringLiteral("berjalan"), Tfupdate::clientFileName()}));
    }

    // Only a whole client replaces the one there: an empty file, a file that does not name
    // itself as the client, or one that does not match the checksum beside it is refused with
    // its reason, and the old client is started. An empty update folder setting says so.
    void onlyAWholeClientReplacesTheClient_data()
    {
        QTest::addColumn<QByteArray>("fresh"); // update/<client>
        QTest::addColumn<QByteArray>("checksum"); // update/<client>.sha256; "-": none
        QTest::addColumn<bool>("lokasi"); // false: the setting is empty
        QTest::addColumn<QString>("reason"); // empty: replaced
        const QByteArray good = client("baru");
        const QByteArray sum
            = QCryptographicHash::hash(good, QCryptographicHash::Sha256).toHex() + "  x\n";
        QTest::newRow("empty file")
            << QByteArray() << QByteArray("-") << true << QStringLiteral("kosong");
        QTest::newRow("not the client")
            << QByteArray("#!/bin/sh\necho halo\nexit 0\n") << QByteArray("-") << true
            << QStringLiteral("bukan program Lumbara Enterprise yang utuh");
        QTest::newRow("cut short") << good.left(20) << QByteArray("-") << true
                                   << QStringLiteral("bukan program Lumbara Enterprise");
        QTest::newRow("checksum matches") << good << sum << true << QString();
        QTest::newRow("checksum differs") << good << QByteArray(64, 'a') << true
                                          << QStringLiteral("tidak sesuai dengan checksum");
        QTest::newRow("no update folder set")
            << good << QByteArray("-") << false << QStringLiteral("folder update belum diisi");
    }
    void onlyAWholeClientReplacesTheClient()
    {
        QFETCH(QByteArray, fresh);
        QFETCH(QByteArray, checksum);
        QFETCH(bool, lokasi);
        QFETCH(QString, reason);
        QTemporaryDir share;
        const QString source
            = QDir(share.path()).filePath(QStringLiteral("update/") + Tfupdate::clientFileName());
        writeFile(source, fresh, true);
        if (checksum != "-")
            writeFile(source + QStringLiteral(".sha256"), checksum);
        setLokasi(lokasi ? share.path() : QString());
        writeConfig(serverConfig());
        const QByteArray old = client("lama");
        writeFile(path(Tfupdate::clientFileName()), old, true);
        Tfupdate w(folder());
        w.start();
        w.updateButton()->click();
        const QStringList warnings = (*m_prompt)->texts(ScriptedPrompt::Warning);
        if (reason.isEmpty()) {
            QCOMPARE(warnings, QStringList());
            QCOMPARE(readFile(path(Tfupdate::clientFileName())), fresh);
            QTRY_COMPARE(readFile(path(QStringLiteral("berjalan"))), QByteArray("baru\n"));
        } else {
            QCOMPARE(warnings.size(), 1);
            QVERIFY2(warnings.first().startsWith(QStringLiteral("Update gagal: "))
                         && warnings.first().contains(reason),
                     qPrintable(warnings.first()));
            QCOMPARE(readFile(path(Tfupdate::clientFileName())), old);
            QTRY_COMPARE(readFile(path(QStringLiteral("berjalan"))), QByteArray("lama\n"));
        }
        // No half copy is left beside the client.
        QCOMPARE(folderFiles(),
                 (QStringList {QStringLiteral("berjalan"), Tfupdate::clientFileName()}));
    }

    // "Batal" starts the client as it is, also without any configuration.
    void batalStartsTheClient()
    {
        writeFile(path(Tfupdate::clientFileName()), client("lama"), true);
        Tfupdate w(folder());
        w.start();
        QVERIFY(!w.updateButton()->isEnabled());
        QSignalSpy finished(&w, &Tfupdate::finished);
        w.batalButton()->click();
        QCOMPARE(finished.count(), 1);
        QTRY_COMPARE(readFile(path(QStringLiteral("berjalan"))), QByteArray("lama\n"));
    }

    // A client still running from the folder is waited for: nothing is copied until it ended.
    void updateWaitsForTheClient()
    {
        QTemporaryDir share;
        const QByteArray fresh = client("baru");
        writeFile(
            QDir(share.path()).filePath(QStringLiteral("update/") + Tfupdate::clientFileName()),
            fresh);
        setLokasi(share.path());
        writeConfig(serverConfig());
        // A real program under the client's name, that runs until it is ended.
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), path(Tfupdate::clientFileName())));
        QProcess running;
        running.start(path(Tfupdate::clientFileName()), {QStringLiteral("600")});
        QVERIFY(running.waitForStarted());
        QVERIFY(Tfupdate::isRunning(path(Tfupdate::clientFileName())));
        Tfupdate w(folder());
        w.start();
        // Ended a moment after "Update" was pressed; the copy must come after that.
        QTimer::singleShot(300, &running, [&] { running.kill(); });
        const qint64 pid = running.processId();
        bool aliveWhenDone = true;
        connect(&w, &Tfupdate::finished, this, [&] { aliveWhenDone = processAlive(pid); });
        w.updateButton()->click();
        QVERIFY(!aliveWhenDone);
        QCOMPARE(readFile(path(Tfupdate::clientFileName())), fresh);
        QTRY_COMPARE(readFile(path(QStringLiteral("berjalan"))), QByteArray("baru\n"));
        running.waitForFinished();
    }

    // An installed workstation gives the update folder's newest package to its installer
    // (pkexec with the package's helper; here a script in its place) and starts the client
    // whatever came of it; the installer's reason for a refusal is shown.
    void installedWorkstationInstallsTheNewestPackage_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said"); // what the installer writes to its standard error
        QTest::addColumn<QString>("warning"); // part of the one warning; empty: none
        QTest::addColumn<QString>("information");
        QTest::newRow("installed") << 0 << QString() << QString() << QString();
        QTest::newRow("refused by its signature")
            << 2 << QStringLiteral("Tanda tangan paket tidak sah")
            << QStringLiteral("Tanda tangan paket tidak sah") << QString();
        QTest::newRow("this version is installed")
            << 3 << QStringLiteral("Versi 1.10.0 sudah terpasang") << QString()
            << QStringLiteral("Program sudah versi terbaru.\r\nVersi 1.10.0 sudah terpasang");
        QTest::newRow("not in the group")
            << 127 << QStringLiteral("Not authorized")
            << QStringLiteral("harus anggota grup lumbara") << QString();
    }
    void installedWorkstationInstallsTheNewestPackage()
    {
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QFETCH(QString, warning);
        QFETCH(QString, information);
        QTemporaryDir share;
        // Versions compared as numbers (1.10 after 1.9), other files ignored.
        for (const char *name :
             {"lumbara-enterprise_1.2.0_amd64.deb", "lumbara-enterprise_1.10.0_amd64.deb",
              "lumbara-enterprise_1.9.3_amd64.deb", "lumbara-enterprise_2.0.0_amd64.deb.sig",
              "lain_9.0.0_amd64.deb", "LumbaraEnterprise"})
            writeFile(QDir(share.path()).filePath(QStringLiteral("update/") + QLatin1String(name)),
                      "x");
        QCOMPARE(Tfupdate::newestPackage(share.path()),
                 QDir(share.path())
                     .filePath(QStringLiteral("update/lumbara-enterprise_1.10.0_amd64.deb")));
        setLokasi(share.path());
        writeConfig(serverConfig());
        writeFile(path(Tfupdate::clientFileName()), client("lama"), true);
        const QString installer = path(QStringLiteral("installer"));
        writeFile(installer,
                  "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/dipasang\"\necho '" + said.toUtf8()
                      + "' >&2\nexit " + QByteArray::number(exitCode) + "\n",
                  true);
        Tfupdate w(folder());
        w.setInstaller({installer, {QStringLiteral("--helper")}});
        w.start();
        QSignalSpy finished(&w, &Tfupdate::finished);
        w.updateButton()->click();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(readFile(path(QStringLiteral("dipasang"))),
                 "--helper " + Tfupdate::newestPackage(share.path()).toUtf8() + "\n");
        const QStringList warnings = (*m_prompt)->texts(ScriptedPrompt::Warning);
        QCOMPARE(warnings.size(), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty())
            QVERIFY2(warnings.first().startsWith(QStringLiteral("Update gagal: "))
                         && warnings.first().contains(warning),
                     qPrintable(warnings.first()));
        QCOMPARE((*m_prompt)->texts(ScriptedPrompt::Information),
                 information.isEmpty() ? QStringList() : QStringList {information});
        // The client the installer left (here the old one) is started in every case.
        QTRY_COMPARE(readFile(path(QStringLiteral("berjalan"))), QByteArray("lama\n"));
    }

    // A folder without a package is said, and the client starts as it is.
    void installedWorkstationWithoutAPackage()
    {
        QTemporaryDir share;
        writeFile(QDir(share.path()).filePath(QStringLiteral("update/LumbaraEnterprise")), "x");
        setLokasi(share.path());
        writeConfig(serverConfig());
        writeFile(path(Tfupdate::clientFileName()), client("lama"), true);
        Tfupdate w(folder());
        w.setInstaller({QStringLiteral("/bin/false"), {}});
        w.start();
        w.updateButton()->click();
        const QStringList warnings = (*m_prompt)->texts(ScriptedPrompt::Warning);
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(
                     QStringLiteral("tidak berisi paket lumbara-enterprise_*.deb")),
                 qPrintable(warnings.first()));
        QTRY_COMPARE(readFile(path(QStringLiteral("berjalan"))), QByteArray("lama\n"));
    }
};

QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
