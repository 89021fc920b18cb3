// Backup and restore with the server's own tools, driven through the real windows against the
// test server, and the audit trail window.
#include "base/inifile.h"
#include "clientwindows.h"
#include "common/shellfixture.h"
#include "common/testdb.h"
#include "context/commands.h"
#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "maintenance/fbackup.h"
#include "maintenance/fjejakaudit.h"
#include "maintenance/frestore.h"
#include "maintenance/toolrunner.h"
#include "printing/reportpreview.h"
#include "shell/flogin.h"
#include "shell/fmain.h"
#include "shell/fmodul.h"
#include "shell/fotoritasuser.h"
#include "widgets/dateedit.h"
#include "widgets/lookupcombo.h"
#include "widgets/scriptedprompt.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <QtTest>

#include <memory>

using namespace lumbara;
using lumbara::test::ShellFixture;
using lumbara::test::TestDatabase;

namespace {

// The client's context with other server settings: the windows take the server from their
// context only, so a wrong password or database is given to them this way.
class OtherServerContext : public WindowContext
{
public:
    OtherServerContext(WindowContext &real, ServerSettings server)
        : m_real(real)
        , m_server(std::move(server))
    { }
    const SessionContext &session() const override { return m_real.session(); }
    SharedLists &lists() override { return m_real.lists(); }
    Dataset &reportUser() override { return m_real.reportUser(); }
    Dataset &reportLetterhead() override { return m_real.reportLetterhead(); }
    void sendSms(const QString &text) override { m_real.sendSms(text); }
    bool runCommand(const QString &command) override { return m_real.runCommand(command); }
    bool isConnected() override { return m_real.isConnected(); }
    QString exeFolder() const override { return m_real.exeFolder(); }
    ServerSettings server() const override { return m_server; }

private:
    WindowContext &m_real;
    ServerSettings m_server;
};

// A connection to database as the fixture login, or as the login given.
QSqlDatabase connectTo(const QString &database, const QString &user = TestDatabase::user(),
                       const QString &password = TestDatabase::password())
{
    const QString name = QStringLiteral("cek_") + database;
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase("QPSQL", name);
    if (db.isOpen() && db.userName() != user)
        db.close();
    db.setHostName(TestDatabase::host());
    db.setPort(TestDatabase::port());
    db.setUserName(user);
    db.setPassword(password);
    db.setDatabaseName(database);
    if (!db.isOpen() && !db.open())
        qFatal("cannot open %s: %s", qPrintable(database), qPrintable(db.lastError().text()));
    return db;
}

void closeConnectionTo(const QString &database)
{
    const QString name = QStringLiteral("cek_") + database;
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

QMap<QString, QString> checksumsOn(const QSqlDatabase &db)
{
    QStringList tables;
    {
        QSqlQuery q(db);
        q.exec(
            QStringLiteral("select table_name from information_schema.tables "
                           "where table_schema='public' and table_type='BASE TABLE' order by 1"));
        while (q.next())
            tables << q.value(0).toString();
    }
    QMap<QString, QString> sums;
    for (const QString &t : tables) {
        QSqlQuery q(db);
        // Names come from the catalog, quoted as identifiers.
        if (!q.exec(QStringLiteral("select count(*) || ' ' || md5(coalesce(string_agg(x::text, "
                                   "E'\\n' order by x::text), '')) from public.\"%1\" x")
                        .arg(t))
            || !q.next())
            qFatal("%s", qPrintable(q.lastError().text()));
        sums.insert(t, q.value(0).toString());
    }
    return sums;
}

// Every base table of a database: its row count and a checksum of its rows in a fixed order.
// As the fixture login, or as the login given: a restored copy belongs to its restorer, whose
// row security there is the super-user's (every school).
QMap<QString, QString> tableChecksums(const QString &database, const QString &user = QString(),
                                      const QString &password = QString())
{
    QMap<QString, QString> sums;
    {
        QSqlDatabase db
            = user.isEmpty() ? connectTo(database) : connectTo(database, user, password);
        sums = checksumsOn(db);
    }
    closeConnectionTo(database);
    return sums;
}

// Drops the database as its owner: the fixture login, or the restoring login given.
void dropDatabase(const QString &name, const QString &restorer = QString(),
                  const QString &restorerPassword = QString())
{
    closeConnectionTo(name);
    {
        QSqlQuery q(TestDatabase::server());
        q.exec(QStringLiteral("drop database if exists \"%1\" with (force)").arg(name));
    }
    if (restorer.isEmpty())
        return;
    QSqlQuery q(connectTo(QStringLiteral("postgres"), restorer, restorerPassword));
    q.exec(QStringLiteral("drop database if exists \"%1\" with (force)").arg(name));
    closeConnectionTo(QStringLiteral("postgres"));
}

QStringList procList(qint64 pid, const char *what)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(what)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList parts;
    for (const QByteArray &p : f.readAll().split('\0'))
        if (!p.isEmpty())
            parts << QString::fromLocal8Bit(p);
    return parts;
}

// Waits until a session of `db`'s database waits for a lock on `table` (the tool, held up by
// the test), or until the process `pid` has ended; true in the first case. A process is
// reported started as soon as its exec begins, before the kernel has set up the new program's
// arguments and environment: until then /proc shows them empty. A tool at the server has got
// past that.
bool waitUntilWaitingForLock(const QSqlDatabase &db, const QString &table, qint64 pid)
{
    QSqlQuery q(db);
    for (;;) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        // The state follows the parenthesised command name: Z or X once it has ended.
        const QByteArray fields = stat.readAll();
        const qsizetype close = fields.lastIndexOf(')');
        if (close < 0 || close + 2 >= fields.size() || fields[close + 2] == 'Z'
            || fields[close + 2] == 'X')
            return false;
        if (!q.exec(QStringLiteral("select count(*) from pg_locks where not granted and "
                                   "relation = to_regclass('%1') and database = "
                                   "(select oid from pg_database where datname = "
                                   "current_database())")
                        .arg(table)))
            qFatal("%s", qPrintable(q.lastError().text()));
        if (q.next() && q.value(0).toInt() > 0)
            return true;
        QThread::msleep(10);
    }
}

// Runs the statement that a query of `format` makes: names and literals that cannot be bound
// are quoted by the server from bound values.
void execFormatted(const QString &formatQuery, const Params &params, const QSqlDatabase &db)
{
    execSql(scalar(formatQuery, params, db).toString(), {}, db);
}

// The databases of the server that a role owns.
QStringList databasesOwnedBy(const QString &role)
{
    QSqlQuery q(TestDatabase::server());
    q.prepare(QStringLiteral("select datname from pg_database "
                             "where datdba = (select oid from pg_roles where rolname = :rolle) "
                             "order by 1"));
    q.bindValue(QStringLiteral(":rolle"), role);
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Files under a folder whose bytes hold the text.
QStringList filesHolding(const QString &folder, const QByteArray &text)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
            found << f.fileName();
    }
    return found;
}

} // namespace

class TestMaintenance : public QObject
{
    Q_OBJECT

private:
    ShellFixture m_client;
    // A login as the restore is meant to run: it may create databases and read every table,
    // but it is no server superuser.
    QString m_restorer;
    QString m_restorerPassword;

    template<typename Window> Window *open(const char *command)
    {
        QDialog *d = m_client.runCommand(QString::fromLatin1(command));
        auto *w = qobject_cast<Window *>(d);
        if (!w)
            qFatal("command %s opened no window of the expected kind", command);
        return w;
    }
    // Writes keys of the client's configuration and reconnects.
    void configure(const QMap<QString, QString> &values)
    {
        for (auto v = values.begin(); v != values.end(); ++v) {
            QString error;
            QVERIFY2(writeIniValue(Tfmodul::configFile(m_client.folder()), QStringLiteral("config"),
                                   v.key(), v.value(), &error),
                     qPrintable(error));
        }
        m_client.main().tryConnect();
        QVERIFY(m_client.main().isConnected());
        m_client.logInAsSuperUser();
        m_client.prompt().clear();
    }
    void setRestoreTarget(const QString &name) { configure({{QStringLiteral("dbrestore"), name}}); }
    // The client logs in to the server as the restore login.
    // The super-user logged in restores: their own login, which may create databases.
    void loginAsRestorer()
    {
        m_restorer = m_client.modul().person().role;
        m_restorerPassword = m_client.modul().connection().password();
        QCOMPARE(m_client.main().server().user, m_restorer);
    }
    // A stand-in for a tool in the client's folder (found before the installed one): prints the
    // file "keluaran" of that folder and ends with the code in "kode".
    void fakeTool(const QString &tool, const QByteArray &output, int exitCode)
    {
        const QDir dir(m_client.folder());
        QFile out(dir.filePath(QStringLiteral("keluaran")));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(output);
        out.close();
        QFile script(dir.filePath(tool));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\ncat \"$(dirname \"$0\")/keluaran\"\nexit %1\n")
                         .arg(exitCode)
                         .toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }

private slots:
    void initTestCase()
    {
        registerAllWindows();
        m_client.setUpSuite(TestDatabase::Demo);
    }
    void cleanupTestCase()
    {
        if (!m_restorer.isEmpty())
            for (const QString &name : databasesOwnedBy(m_restorer))
                dropDatabase(name, m_restorer, m_restorerPassword);
        m_client.tearDownSuite();
    }
    void init()
    {
        m_client.startClient();
        loginAsRestorer();
    }
    void cleanup() { m_client.stopClient(); }

    void proposedBackupFile()
    {
        QCOMPARE(Tfbackup::proposedFile(QStringLiteral("/srv/cadangan"), QDate(2015, 3, 5)),
                 QStringLiteral("/srv/cadangan/backup_05-03-15"));
        // A client installed where its user cannot write proposes the user's documents; the
        // setting "backupdir" wins over both.
        QCOMPARE(Tfbackup::proposedFolder(QStringLiteral("/tidak/ada/lumbara"), QString()),
                 QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                     .filePath(QStringLiteral("Backup Lumbara")));
        QCOMPARE(Tfbackup::proposedFolder(m_client.folder(), QStringLiteral(" /srv/cadangan/ ")),
                 QStringLiteral("/srv/cadangan"));
        // "Browse" proposes today's file in the folder "backup" beside a client that can write
        // there; the dialog adds the extension.
        auto *w = open<Tfbackup>(QuickBackup);
        QVERIFY(w->output()->toPlainText().isEmpty());
        w->browseButton()->click();
        auto *dialog = qobject_cast<QFileDialog *>(m_client.lastOpened());
        QVERIFY(dialog);
        const QString folder = QDir(m_client.folder()).filePath(QStringLiteral("backup"));
        QCOMPARE(QDir(dialog->directory()).absolutePath(), QDir(folder).absolutePath());
        static_cast<QDialog *>(dialog)->accept();
        QCOMPARE(w->location()->text(),
                 QDir(folder).filePath(QStringLiteral("backup_")
                                       + QDate::currentDate().toString(QStringLiteral("dd-MM-yy"))
                                       + QStringLiteral(".backup")));
    }

    // The demo database backed up to a path with blanks and restored into a new database holds
    // the same rows in every table. While pg_dump runs its command line holds no password and
    // no "-i", and the path is one argument. The restore runs as a login that is no server
    // superuser.
    void backupAndRestoreKeepEveryRow()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path())
                                 .filePath(QStringLiteral("cadangan sekolah/demo "
                                                          "lumbara.backup"));
        const QString target = m_client.db().name() + QStringLiteral("_pulih");
        dropDatabase(target, m_restorer, m_restorerPassword);
        auto dropAfter = qScopeGuard([&] { dropDatabase(target, m_restorer, m_restorerPassword); });
        setRestoreTarget(target);

        auto *w = open<Tfbackup>(QuickBackup);
        w->location()->setText(path);
        // pg_dump waits for this lock, so it is still running while its command line is read.
        QSqlDatabase holder = m_client.db().openConnection(QStringLiteral("penahan"));
        QSqlQuery lock(holder);
        QVERIFY(holder.transaction());
        QVERIFY(lock.exec(QStringLiteral("lock table tsiswa in access exclusive mode")));
        QStringList cmdline, environ;
        bool buttonsEnabled = true, waited = false;
        connect(&w->runner(), &ToolRunner::started, this, [&](qint64 pid) {
            waited
                = waitUntilWaitingForLock(m_client.db().fixture(), QStringLiteral("tsiswa"), pid);
            cmdline = procList(pid, "cmdline");
            environ = procList(pid, "environ");
            buttonsEnabled = w->actionButton()->isEnabled() || w->exitButton()->isEnabled()
                || w->browseButton()->isEnabled();
            holder.rollback();
        });
        w->actionButton()->click();
        QVERIFY2(waited, qPrintable(w->output()->toPlainText()));
        QVERIFY(!cmdline.isEmpty());
        QVERIFY2(w->output()->toPlainText().endsWith(QStringLiteral("\nBackup Sukses ......!")),
                 qPrintable(w->output()->toPlainText()));
        QVERIFY(!buttonsEnabled);
        QVERIFY(w->actionButton()->isEnabled());
        // The tool runs as the super-user logged in, with their login's password.
        const QString password = m_client.modul().connection().password();
        QVERIFY(!password.isEmpty());
        QVERIFY2(cmdline.contains(m_client.modul().person().role), qPrintable(cmdline.join(u' ')));
        QVERIFY2(!cmdline.join(u' ').contains(password), qPrintable(cmdline.join(u' ')));
        QVERIFY(!cmdline.contains(QStringLiteral("-i")));
        // The archive is written under a temporary name beside the chosen file, one argument.
        const QString partPrefix
            = QFileInfo(path).absolutePath() + QStringLiteral("/.demo lumbara.backup.");
        QVERIFY2(std::any_of(cmdline.begin(), cmdline.end(),
                             [&](const QString &a) { return a.startsWith(partPrefix); }),
                 qPrintable(cmdline.join(u'|')));
        QVERIFY(environ.contains(QStringLiteral("PGPASSWORD=") + password));
        QVERIFY(w->output()->toPlainText().contains(QStringLiteral("pg_dump: ")));
        // Only the finished archive is left, and no file anywhere in reach holds the password.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList {QStringLiteral("demo lumbara.backup")});
        QCOMPARE(filesHolding(dir.path(), password.toUtf8()), QStringList());
        QCOMPARE(filesHolding(m_client.folder(), password.toUtf8()), QStringList());
        w->exitButton()->click();

        loginAsRestorer();
        auto *r = open<Tfrestore>(QuickRestore);
        r->location()->setText(path);
        r->actionButton()->click();
        QVERIFY2(r->output()->toPlainText().endsWith(QStringLiteral("\nRestore Sukses ......!")),
                 qPrintable(r->output()->toPlainText()));
        // A new target is made without a question.
        QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Confirm), QStringList());
        const QMap<QString, QString> original = tableChecksums(m_client.db().name());
        QVERIFY(original.size() > 30);
        QVERIFY(!original.value(QStringLiteral("tsiswa")).startsWith(QStringLiteral("0 ")));
        QCOMPARE(tableChecksums(target, m_restorer, m_restorerPassword), original);

        // The target now exists: the window asks first, and "No" leaves it as it is.
        {
            QSqlQuery change(connectTo(target, m_restorer, m_restorerPassword));
            QVERIFY(change.exec(QStringLiteral("update tsiswa set nama = 'DIUBAH' where kode = "
                                               "(select min(kode) from tsiswa where kode > 0)")));
        }
        closeConnectionTo(target);
        const QMap<QString, QString> changed
            = tableChecksums(target, m_restorer, m_restorerPassword);
        QVERIFY(changed != original);
        m_client.prompt().answerConfirm(false);
        r->actionButton()->click();
        QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Confirm),
                 QStringList {QStringLiteral("Database %1 sudah ada. Isinya akan diganti dengan "
                                             "isi file backup. Lanjutkan?")
                                  .arg(target)});
        QCOMPARE(r->output()->toPlainText(), QString());
        QCOMPARE(tableChecksums(target, m_restorer, m_restorerPassword), changed);

        // "Yes" replaces it cleanly: no error from the tool, the rows of the backup again.
        m_client.prompt().answerConfirm(true);
        r->actionButton()->click();
        const QString out = r->output()->toPlainText();
        QVERIFY2(out.endsWith(QStringLiteral("\nRestore Sukses ......!")), qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("error"), Qt::CaseInsensitive), qPrintable(out));
        QCOMPARE(tableChecksums(target, m_restorer, m_restorerPassword), original);
        // The old target and the database the archive went into first are gone.
        QCOMPARE(databasesOwnedBy(m_restorer), QStringList {target});
    }

    // A backup file is not trusted. A file that is no archive is refused before the server is
    // asked anything; an archive whose restore fails, or that cannot take the place of a target
    // in use, leaves the target with its rows and no database of the restore behind. A hostile
    // archive (a materialized view whose refresh runs a program on the server) runs nothing,
    // since the restore runs as the configured login, no server superuser.
    void badBackupsLeaveTheTargetAlone_data()
    {
        QTest::addColumn<QString>("format"); // pg_dump's format of the file
        QTest::addColumn<bool>("hostile");
        QTest::addColumn<bool>("targetInUse");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not an archive")
            << QStringLiteral("p") << false << false << false
            << QStringLiteral("input file appears to be a text format dump");
        QTest::newRow("hostile archive") << QStringLiteral("c") << true << false << true
                                         << QStringLiteral("pg_execute_server_program");
        // The note ends its line: the output of the tool that drops the new copy follows below.
        QTest::newRow("target in use")
            << QStringLiteral("c") << false << true << true
            << QStringLiteral("sedang dipakai, isinya tidak diganti. Tutup semua koneksi ke "
                              "database itu, lalu ulangi restore.\n");
    }
    void badBackupsLeaveTheTargetAlone()
    {
        QFETCH(QString, format);
        QFETCH(bool, hostile);
        QFETCH(bool, targetInUse);
        QFETCH(bool, asked);
        QFETCH(QString, reason);
        const QString source = m_client.db().name() + QStringLiteral("_sumber");
        const QString target = m_client.db().name() + QStringLiteral("_sasaran");
        dropDatabase(source);
        dropDatabase(target, m_restorer, m_restorerPassword);
        auto dropAfter = qScopeGuard([&] {
            dropDatabase(source);
            dropDatabase(target, m_restorer, m_restorerPassword);
        });
        const QSqlDatabase server = TestDatabase::server();

        // The server may run as another user of this machine: the folder is open to it.
        QTemporaryDir dir;
        QVERIFY(QFile::setPermissions(
            dir.path(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
        const QString marker = QDir(dir.path()).filePath(QStringLiteral("tersentuh"));

        execFormatted(QStringLiteral("select format('create database %I template template0', "
                                     "cast(:nama as text))"),
                      {{QStringLiteral("nama"), source}}, server);
        {
            const QSqlDatabase db = connectTo(source);
            execSql(QStringLiteral("create table catatan (isi text)"), {}, db);
            execSql(QStringLiteral("insert into catatan values ('dari backup')"), {}, db);
            if (hostile) {
                // A view filled from a function that, by the time the file is written, runs
                // a program: restoring the view's rows would run it as the restoring login.
                execSql(QStringLiteral("create function jejak() returns int language sql as "
                                       "'select 1'"),
                        {}, db);
                execSql(QStringLiteral("create materialized view vjejak as select jejak() as x"),
                        {}, db);
                execFormatted(
                    QStringLiteral(
                        "select format('create or replace function jejak() returns int "
                        "language plpgsql as %L', format('begin copy (select 1) to "
                        "program %L; return 1; end', 'touch ' || cast(:penanda as text)))"),
                    {{QStringLiteral("penanda"), marker}}, db);
            }
        }
        closeConnectionTo(source);
        QVERIFY(!QFileInfo::exists(marker));
        const QString path = QDir(dir.path()).filePath(QStringLiteral("cadangan.backup"));
        QString dumped;
        ToolRunner dump;
        QVERIFY2(dump.run(QStringLiteral("pg_dump"),
                          {QStringLiteral("-h"), TestDatabase::host(), QStringLiteral("-p"),
                           QString::number(TestDatabase::port()), QStringLiteral("-U"),
                           TestDatabase::user(), QStringLiteral("-F"), format, QStringLiteral("-f"),
                           path, QStringLiteral("--"), source},
                          QString(), TestDatabase::password(),
                          [&](const QString &chunk) { dumped += chunk; }),
                 qPrintable(dumped));

        // The target holds a row of its own; it belongs to the restoring login, which could
        // replace it.
        execFormatted(QStringLiteral("select format('create database %I template template0', "
                                     "cast(:nama as text))"),
                      {{QStringLiteral("nama"), target}},
                      connectTo(QStringLiteral("postgres"), m_restorer, m_restorerPassword));
        closeConnectionTo(QStringLiteral("postgres"));
        const QSqlDatabase own = connectTo(target, m_restorer, m_restorerPassword);
        execSql(QStringLiteral("create table penanda (isi text)"), {}, own);
        execSql(QStringLiteral("insert into penanda values ('tetap')"), {}, own);
        if (!targetInUse)
            closeConnectionTo(target);

        configure({{QStringLiteral("dbrestore"), target}});
        const QStringList owned = databasesOwnedBy(m_restorer);
        QVERIFY(owned.contains(target));
        if (asked)
            m_client.prompt().answerConfirm(true);
        auto *r = open<Tfrestore>(QuickRestore);
        r->location()->setText(path);
        r->actionButton()->click();
        closeConnectionTo(target);

        const QString out = r->output()->toPlainText();
        QVERIFY2(out.endsWith(QStringLiteral("\nRestore Gagal ......!")), qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("Sukses")), qPrintable(out));
        QVERIFY2(out.contains(reason), qPrintable(out));
        QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Confirm),
                 asked ? QStringList {QStringLiteral("Database %1 sudah ada. Isinya akan diganti "
                                                     "dengan isi file backup. Lanjutkan?")
                                          .arg(target)}
                       : QStringList());
        QVERIFY(!QFileInfo::exists(marker));
        QCOMPARE(databasesOwnedBy(m_restorer), owned);
        QCOMPARE(scalar(QStringLiteral("select string_agg(isi, ',') from penanda"), {},
                        connectTo(target))
                     .toString(),
                 QStringLiteral("tetap"));
        closeConnectionTo(target);
    }

    // A folder that cannot be made is named with the reason, before the server is asked.
    void unwritableFolderSaysWhy()
    {
        auto *w = open<Tfbackup>(QuickBackup);
        QTemporaryDir dir;
        const QString blocker = QDir(dir.path()).filePath(QStringLiteral("berkas"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        w->location()->setText(QDir(blocker).filePath(QStringLiteral("cadangan/hari_ini.backup")));
        w->actionButton()->click();
        const QString out = w->output()->toPlainText();
        QVERIFY2(out.startsWith(QStringLiteral("Folder ") + QDir(blocker).filePath("cadangan")
                                + QStringLiteral(" tidak dapat dibuat: ")),
                 qPrintable(out));
        QVERIFY2(out.endsWith(QStringLiteral("\nBackup Gagal ......!")), qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("pg_dump")), qPrintable(out));
    }

    // A tool that fails is reported as a failure, and an older backup of the chosen name stays
    // as it was.
    void failedBackupsAreFailures_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << QStringLiteral("bukan-sandinya") << QString()
                                        << QStringLiteral("password authentication failed");
        QTest::newRow("unknown database")
            << QString() << QStringLiteral("tidak_ada_database_ini")
            << QStringLiteral("database \"tidak_ada_database_ini\" does not exist");
    }
    void failedBackupsAreFailures()
    {
        QFETCH(QString, password);
        QFETCH(QString, database);
        QFETCH(QString, message);
        ServerSettings s = m_client.main().server();
        if (!password.isEmpty())
            s.password = password;
        if (!database.isEmpty())
            s.database = database;
        OtherServerContext context(m_client.main(), s);
        Tfbackup w(context);
        w.show();
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("lama.backup"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("cadangan kemarin");
        old.close();
        w.location()->setText(path);
        w.actionButton()->click();
        const QString out = w.output()->toPlainText();
        QVERIFY2(out.contains(message), qPrintable(out));
        QVERIFY2(out.endsWith(QStringLiteral("\nBackup Gagal ......!")), qPrintable(out));
        QVERIFY(!out.contains(QStringLiteral("Sukses")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList {QStringLiteral("lama.backup")});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("cadangan kemarin"));
    }

    // The tool's output reaches the box in pieces of at most 255 bytes, in order, with nothing
    // added between them (a character split between two pieces included); success follows the
    // exit code only.
    void outputArrivesInOrder_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("closing");
        QTest::newRow("exit 0") << 0 << QStringLiteral("Backup Sukses ......!");
        QTest::newRow("exit 3") << 3 << QStringLiteral("Backup Gagal ......!");
    }
    void outputArrivesInOrder()
    {
        QFETCH(int, exitCode);
        QFETCH(QString, closing);
        QString expected = QString(254, u'a') + QStringLiteral("—Rp1.200.000 ");
        for (int i = 1; i <= 60; ++i)
            expected += QStringLiteral("pg_dump: membaca tabel ke-%1 — ").arg(i);
        expected += QStringLiteral("tanpa baris baru di akhir");
        fakeTool(QStringLiteral("pg_dump"), expected.toUtf8(), exitCode);
        auto *w = open<Tfbackup>(QuickBackup);
        int pieces = 0;
        connect(w->output()->document(), &QTextDocument::contentsChanged, this, [&] { ++pieces; });
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("x.backup"));
        w->location()->setText(path);
        w->actionButton()->click();
        QCOMPARE(w->output()->toPlainText(), expected + u'\n' + closing);
        // 2000 bytes and more cannot come in fewer than eight pieces.
        QVERIFY2(pieces >= expected.toUtf8().size() / ToolRunner::ChunkSize,
                 qPrintable(QString::number(pieces)));
        QCOMPARE(QFileInfo::exists(path), exitCode == 0);
    }

    void auditTrailFilters_data();
    void auditTrailFilters();
    void auditTrailShowsRightsAndAmounts();
    void auditRightForOlderUsers();

    void runnerReportsToolsThatDoNotStart()
    {
        ToolRunner runner;
        QString out;
        QVERIFY(!runner.run(QStringLiteral("alat-yang-tidak-ada"), {}, m_client.folder(), QString(),
                            [&](const QString &c) { out += c; }));
        QCOMPARE(out, QStringLiteral("Failed."));
        // No file chosen: the button does nothing.
        auto *w = open<Tfbackup>(QuickBackup);
        w->output()->setPlainText(QStringLiteral("sebelumnya"));
        w->location()->setText(QStringLiteral("   "));
        w->actionButton()->click();
        QCOMPARE(w->output()->toPlainText(), QStringLiteral("sebelumnya"));
    }
};

// The audit trail of a few days, written as the database writes it (the trail takes no
// updates, so the rows are made with their times).
const char *AuditFixture = R"(
insert into taudit (waktu, kodeuser, komputer, aksi, tabel, kodedata, sebelum, sesudah, keterangan)
values (current_date + time '08:00', 1, 'KASIR-1', 'batal transaksi', 'tdtransaksi', 501, 150000, 0, :tag || 'a'),
       (current_date + time '09:30', 0, 'TU-1', 'ubah potongan', 'tspembayaranpersiswa', 77, 0, 25000, :tag || 'b'),
       (current_date - 10 + time '10:00', 3, 'KASIR-2', 'tarik tabungan', 'ttabungan', 12, 90000, 40000, :tag || 'c'),
       (current_date - 40 + time '11:00', 1, 'KASIR-1', 'batal transaksi', 'tdtransaksi', 400, 1000, 0, :tag || 'd'))";

void TestMaintenance::auditTrailFilters_data()
{
    QTest::addColumn<int>("fromDaysAgo");
    QTest::addColumn<QString>("user"); // the entry of the user box, "" for all
    QTest::addColumn<QString>("kind"); // the entry of the kind box, "" for all
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("today") << 0 << QString() << QString() << QStringList {"a", "b"};
    QTest::newRow("a month") << 30 << QString() << QString() << QStringList {"c", "a", "b"};
    QTest::newRow("two months") << 60 << QString() << QString() << QStringList {"d", "c", "a", "b"};
    QTest::newRow("one user") << 60 << QStringLiteral("kasir - ") << QString()
                              << QStringList {"d", "a"};
    QTest::newRow("super-user") << 60 << QStringLiteral("Administrator") << QString()
                                << QStringList {"b"};
    QTest::newRow("one kind") << 60 << QString() << QStringLiteral("tarik tabungan")
                              << QStringList {"c"};
    QTest::newRow("user and kind") << 30 << QStringLiteral("kasir - ")
                                   << QStringLiteral("batal transaksi") << QStringList {"a"};
}

void TestMaintenance::auditTrailFilters()
{
    QFETCH(int, fromDaysAgo);
    QFETCH(QString, user);
    QFETCH(QString, kind);
    QFETCH(QStringList, expected);
    // Each case writes its own rows, told apart by their note.
    const QString tag
        = QStringLiteral("jejak-%1-").arg(QString::fromLatin1(QTest::currentDataTag()));
    execSql(QString::fromLatin1(AuditFixture), {{QStringLiteral("tag"), tag}},
            m_client.db().fixture());
    auto *w = qobject_cast<Tfjejakaudit *>(
        m_client.main().runCommand(QStringLiteral("AdvToolBar53")) ? m_client.lastOpened()
                                                                   : nullptr);
    QVERIFY(w);
    w->firstDate()->setDate(QDate::currentDate().addDays(-fromDaysAgo));
    if (!user.isEmpty()) {
        const int row = w->userBox()->findText(user, Qt::MatchStartsWith);
        QVERIFY2(row > 0, qPrintable(user));
        w->userBox()->setCurrentIndex(row);
    }
    if (!kind.isEmpty()) {
        const int row = w->kindBox()->findText(kind);
        QVERIFY2(row > 0, qPrintable(kind));
        w->kindBox()->setCurrentIndex(row);
    }
    w->showButton()->click();
    QStringList shown;
    for (int r = 0; r < w->adoaudit().recordCount(); ++r)
        if (w->adoaudit().valueAt(r, "keterangan").toString().startsWith(tag))
            shown << w->adoaudit().valueAt(r, "keterangan").toString().mid(tag.size());
    QCOMPARE(shown, expected);

    // Printed through the report engine: one line per row shown, with the amounts.
    w->printButton()->click();
    auto *preview = qobject_cast<printing::ReportPreview *>(m_client.lastOpened());
    QVERIFY(preview);
    const QString text = preview->document().dump(false);
    for (const QString &k : expected)
        QVERIFY2(text.contains(tag + k), qPrintable(k));
    QVERIFY(text.contains(QStringLiteral("JEJAK AUDIT")));
}

// A right ticked or cleared reads "Ya" / "Tidak", named by its user and its page's caption;
// amounts read as rupiah.
void TestMaintenance::auditTrailShowsRightsAndAmounts()
{
    execSql(QStringLiteral("update tmenu set isstatus = not isstatus where kodeuser = 1 and "
                           "namamenu = 'AdvToolBar13'"),
            {}, m_client.db().fixture());
    execSql(QStringLiteral("select debettabungan(func_ensure_savings_header(2, 2, (select "
                           "min(kodesiswa) from tperiode where kodesekolah = 2 and kode <> 0), "
                           "current_date, 9), 0, 12500)"),
            {}, m_client.db().fixture());
    auto *w = qobject_cast<Tfjejakaudit *>(
        m_client.main().runCommand(QStringLiteral("AdvToolBar53")) ? m_client.lastOpened()
                                                                   : nullptr);
    QVERIFY(w);
    w->showButton()->click();
    const Dataset &a = w->adoaudit();
    const QString kasir = scalar(QStringLiteral("select nama from tuser where kode = 1"), {},
                                 m_client.db().fixture())
                              .toString();
    bool right = false, deposit = false;
    for (int r = 0; r < a.recordCount(); ++r) {
        const QString aksi = a.valueAt(r, "aksi").toString();
        if (aksi == QLatin1String("ubah hak akses")
            && a.valueAt(r, "keterangan").toString()
                == kasir + QStringLiteral(": Laporan Pembayaran")) {
            QStringList flags {a.valueAt(r, "sebelum").toString(),
                               a.valueAt(r, "sesudah").toString()};
            flags.sort();
            QCOMPARE(flags, (QStringList {QStringLiteral("Tidak"), QStringLiteral("Ya")}));
            right = true;
        }
        if (aksi == QLatin1String("setoran tabungan")
            && a.valueAt(r, "sesudah").toString().endsWith(QStringLiteral(".500"))) {
            QVERIFY(a.valueAt(r, "sesudah").toString().startsWith(QStringLiteral("Rp")));
            deposit = true;
        }
    }
    QVERIFY(right);
    QVERIFY(deposit);
}

// A user made before "Jejak Audit" existed has no rights row for it: after login he does not
// see it, and "Otoritas User" gives him the row, cleared, so that it can be granted.
void TestMaintenance::auditRightForOlderUsers()
{
    execSql(QStringLiteral("delete from tmenu where kodeuser=2 and namamenu='AdvToolBar53'"), {},
            m_client.db().fixture());
    auto *login = qobject_cast<Tflogin *>(m_client.runCommand(QStringLiteral("AdvToolBar3")));
    QVERIFY(login);
    auto *school = login->findChild<LookupCombo *>(QStringLiteral("cbSekolah"));
    school->choose(school->findText(QStringLiteral("SMA Lumbara Nusantara")));
    login->yearBox()->choose(login->yearBox()->count() - 1); // the newest year
    QTest::keyClicks(login->findChild<QLineEdit *>(QStringLiteral("edUser")), "tu");
    QTest::keyClicks(login->findChild<QLineEdit *>(QStringLiteral("edPassword")), "tu");
    login->findChild<QPushButton *>(QStringLiteral("btnLogin"))->click();
    QVERIFY(m_client.main().isLoggedIn());
    QVERIFY(!m_client.main()
                 .toolBar(QStringLiteral("AdvToolBar53"))
                 ->isVisibleTo(m_client.main().page(QStringLiteral("AdvPage8"))));
    // Another toolbar of the page, granted to him, shows.
    QVERIFY(m_client.main()
                .toolBar(QStringLiteral("AdvToolBar51"))
                ->isVisibleTo(m_client.main().page(QStringLiteral("AdvPage8"))));
    auto *rights
        = qobject_cast<Tfotoritasuser *>(m_client.runCommand(QStringLiteral("AdvToolBar51")));
    QVERIFY(rights);
    QVERIFY(rights->users()->locate("kode", 2));
    rights->findChild<QPushButton *>(QStringLiteral("btnEdit"))->click();
    QVERIFY(rights->rights()->locate("namamenu", "AdvToolBar53"));
    QCOMPARE(scalar(QStringLiteral("select isstatus from tmenu where kodeuser=2 and "
                                   "namamenu='AdvToolBar53'"))
                 .toBool(),
             false);
    QVERIFY(scalar(QStringLiteral("select kode from tmenu where kodeuser=2 and "
                                  "namamenu='AdvToolBar53'"))
                .isValid());
}

QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
