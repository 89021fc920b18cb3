// Dataset, model and statement helpers against a real PostgreSQL database.
#include "common/testdb.h"
#include "data/datasetmodel.h"
#include "data/dberror.h"
#include "data/keptstatements.h"
#include "data/statements.h"
#include "data/unitofwork.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using namespace lumbara;
using lumbara::test::TestDatabase;

// Qt Test runs the private slots in the order they are declared, with init() before each test and
// again before each row of a _data() table. The tests share one database, and many leave their
// rows in it, so a new test should use keys and names that no other test uses, or count rows
// before and after its own work.
class TestData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void openBrowseAndNavigate();
    void appendPostsOnlySetColumns();
    void editPostsOnlyChangedColumns();
    void cancelRestoresRows();
    void rowsKeepTheirOwnValues();
    void removeInUseFailsWithServerMessage();
    void nextKeyTakesTheTableSequence();
    void writingNeedsAnExplicitTable();
    void searchTextReachesServerAsData_data();
    void searchTextReachesServerAsData();
    void transactionRollsBackOnError();
    void guardedShowsServerMessage();
    void errorBoxLeadsWithIndonesian_data();
    void errorBoxLeadsWithIndonesian();
    void sessionIdentityReachesTheAuditTrail();
    void dateHelpersBindParameters();
    void modelFormatsAndFollowsDataset();
    void modelCheckColumnPostsAtOnce();
    void keptStatementsSendValuesAsTheDriverDoes_data();
    void keptStatementsSendValuesAsTheDriverDoes();
    void keptStatementsArePreparedOncePerSession();
    void keptStatementsOutliveWhatTheServerForgot();
    void keptStatementsStayBounded();

private:
    // Reads the first value of a query as an integer. It serves for count(*) and equally for a
    // single numeric column, as in the checks on kodesekolah. A result that cannot be converted
    // reads as 0, so an expected 0 is weaker evidence than any other number.
    static qint64 count(const QString &sql) { return scalar(sql).toLongLong(); }
    // Held from initTestCase() to cleanupTestCase(). Tests that need a second session ask it for a
    // named connection, while plain statements run on the default one.
    std::unique_ptr<TestDatabase> m_db;
};

void TestData::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    m_db = std::make_unique<TestDatabase>(TestDatabase::Schema);
    // Later tests refer to these schools as kodesekolah 1 and 2, so their order matters. The tests
    // that need a missing school use 99.
    execSql(
        "insert into tmsekolah (sekolah, istampil) values ('SMA Satu', true), ('SMA Dua', true)");
    execSql("insert into tmthnpelajaran (thnpelajaran) values ('2026/2027')");
}

void TestData::cleanupTestCase()
{
    m_db.reset();
}

void TestData::init()
{
    // Some tests install a handler that captures a local list by reference. Clearing it before the
    // next test keeps a later error from writing into a list that no longer exists.
    setErrorHandler({});
}

void TestData::openBrowseAndNavigate()
{
    Dataset ds;
    QCOMPARE(ds.state(), Dataset::Inactive);
    QSignalSpy states(&ds, &Dataset::stateChanged);
    ds.open("select * from tmbulan where kode<>0 order by kode");
    QCOMPARE(ds.state(), Dataset::Browse);
    QCOMPARE(states.count(), 1);
    // The table holds 13 rows, and the filter leaves out the one that is not a month. The year
    // starts in July, so kode 1 is Juli and kode 12 is Juni, whose calendar number idbulan is 6.
    QCOMPARE(ds.recordCount(), 12);
    QCOMPARE(ds.value("bulan").toString(), QString("Juli"));
    ds.last();
    QCOMPARE(ds.value("bulan").toString(), QString("Juni"));
    QCOMPARE(ds.value("idbulan").toDouble(), 6.0);
    // Stepping past the last row is what sets eof(); standing on the last row is not checked as
    // the end.
    ds.next();
    QVERIFY(ds.eof());
    QVERIFY(ds.locate("bulan", "Maret"));
    // Maret is the ninth month counted from July, which shows that locate() moved the current row.
    // The sum covers every row wherever the current one stands: 1 + 2 + ... + 12 = 78.
    QCOMPARE(ds.value("kode").toLongLong(), 9);
    QCOMPARE(ds.sum("kode"), 78.0);

    // An empty result is still open, with no current row.
    ds.open("select * from tmbulan where kode=:k", {{"k", -1}});
    QCOMPARE(ds.state(), Dataset::Browse);
    QVERIFY(ds.isEmpty());
    QCOMPARE(ds.currentRow(), -1);
    QVERIFY(!ds.value("bulan").isValid());

    ds.close();
    QCOMPARE(ds.state(), Dataset::Inactive);

    // A bad statement raises the server's message and leaves the dataset closed.
    try {
        ds.open("select * from tidakada");
        // QFAIL marks the test as failed and returns from it, so this line is reached just when
        // open() raised nothing.
        QFAIL("expected an error");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains("tidakada"), qPrintable(e.text()));
    }
    QCOMPARE(ds.state(), Dataset::Inactive);
}

void TestData::appendPostsOnlySetColumns()
{
    Dataset ds;
    ds.setTableName("tmkelas");
    // No row has the key -1. The query opens the dataset with the table's columns but without
    // rows, so the appended row is the one that value() reads afterwards.
    ds.open("select * from tmkelas where kode=-1");
    ds.append();
    QCOMPARE(ds.state(), Dataset::Insert);
    ds.setValue("kodesekolah", 1);
    ds.setValue("kelas", "X");
    ds.post();
    QCOMPARE(ds.state(), Dataset::Browse);
    // The key came from the server's sequence and was read back.
    const qint64 kode = ds.value("kode").toLongLong();
    QVERIFY(kode > 0);
    QCOMPARE(count(QString("select count(*) from tmkelas where kode=%1 and kelas='X'").arg(kode)),
             1);

    // Columns left unset get the server's defaults: a new student has kitchen 0 and room 0,
    // a new enrolment is active and not picked, posted or alumni.
    Dataset siswa;
    siswa.setTableName("tsiswa");
    siswa.open("select * from tsiswa where kode=-1");
    siswa.append();
    // Here the client takes the key first and sends it along, unlike the class above, whose key
    // the server assigned during the insert.
    siswa.setValue("kode", nextKey("tsiswa"));
    siswa.setValue("kodesekolah", 1);
    siswa.setValue("nama", "Budi");
    siswa.post();
    QCOMPARE(siswa.value("kodedapur").toLongLong(), 0);
    QCOMPARE(siswa.value("kodekamar").toLongLong(), 0);
    Dataset periode;
    periode.setTableName("tperiode");
    periode.open("select * from tperiode where kode=-1");
    periode.append();
    periode.setValue("kodethnpelajaran", 1);
    periode.setValue("kodesekolah", 1);
    // The student must be posted before this line, because the enrolment refers to the stored
    // student by its key.
    periode.setValue("kodesiswa", siswa.value("kode"));
    periode.post();
    QCOMPARE(periode.value("isaktif").toBool(), true);
    QCOMPARE(periode.value("ispilih").toBool(), false);
    QCOMPARE(periode.value("ispost").toBool(), false);
    QCOMPARE(periode.value("isalumni").toBool(), false);
    QCOMPARE(periode.value("kodedapur").toLongLong(), 0);
}

void TestData::editPostsOnlyChangedColumns()
{
    execSql("insert into tmstatus (kode, status, warna) values (50, 'Lama', 'clWhite')");
    Dataset ds;
    ds.setTableName("tmstatus");
    ds.open("select * from tmstatus where kode=50");
    // The dataset read warna as clWhite when it was opened and still holds that value while the
    // other connection changes it.
    ds.edit();
    ds.setValue("status", "Baru");

    // Another workstation changes a column this window never touched.
    QSqlDatabase other = m_db->openConnection("other");
    execSql("update tmstatus set warna='clRed' where kode=50", {}, other);

    // Only status was set, so only status may be sent. An update of the whole row would write the
    // old clWhite over the other workstation's clRed.
    ds.post();
    // The check reads the table directly, since the dataset's own copy of warna could still be the
    // one read at the start.
    QSqlQuery q("select status, warna from tmstatus where kode=50");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("Baru"));
    QCOMPARE(q.value(1).toString(), QString("clRed"));

    // Setting a value in Browse puts the dataset into Edit.
    ds.setValue("status", "Lagi");
    QCOMPARE(ds.state(), Dataset::Edit);
    ds.post();
    QCOMPARE(scalar("select status from tmstatus where kode=50").toString(), QString("Lagi"));
}

void TestData::cancelRestoresRows()
{
    Dataset ds;
    ds.open("select * from tmbulan where kode between 1 and 3 order by kode");
    // Rows count from 0, so row 1 is kode 2, Agustus.
    ds.setCurrentRow(1);
    ds.edit();
    ds.setValue("bulan", "Diubah");
    ds.cancel();
    QCOMPARE(ds.value("bulan").toString(), QString("Agustus"));
    QCOMPARE(ds.state(), Dataset::Browse);

    QSignalSpy removed(&ds, &Dataset::rowRemoved);
    // The three rows read become four while the new one is being entered. Cancelling an insert has
    // to take the row out again and announce it once through rowRemoved, so that a view can
    // follow.
    ds.append();
    QCOMPARE(ds.recordCount(), 4);
    ds.cancel();
    QCOMPARE(ds.recordCount(), 3);
    QCOMPARE(removed.count(), 1);
    // Neither the edit nor the append was posted, so the server still has all 13 rows.
    QCOMPARE(count("select count(*) from tmbulan"), 13);
}

// Rows share one block of values: removing, appending and cancelling in the middle of a list
// leaves every other row's every field as it was, and as the server has it.
void TestData::rowsKeepTheirOwnValues()
{
    execSql("create table tuji_baris (kode bigserial primary key, nama text, besar float8, "
            "tgl date)");
    execSql("insert into tuji_baris (nama, besar, tgl) values ('A', 1, '2026-07-01'), "
            "('B', 2, '2026-07-02'), ('C', 3, '2026-07-03'), ('D', 4, null)");
    Dataset ds;
    ds.setTableName("tuji_baris");
    ds.open("select kode, nama, besar, tgl from tuji_baris order by kode");
    // The steps shift the row numbers. Removing row 1 turns A B C D into A C D, and the append
    // makes it A C D E. Row 0 is then A, whose edit is cancelled, and row 2 is D, whose besar goes
    // from 4 to 40.
    ds.setCurrentRow(1);
    ds.remove(); // B
    ds.append();
    ds.setValue("nama", "E");
    ds.setValue("besar", 5.0);
    ds.post();
    ds.setCurrentRow(0);
    ds.edit();
    ds.setValue("nama", "diubah");
    ds.setValue("tgl", QDate(2027, 1, 1));
    ds.cancel();
    ds.setCurrentRow(2);
    ds.edit();
    ds.setValue("besar", 40.0);
    ds.post();

    // The columns are nama, besar and tgl, without the key. D was inserted with a null date and E
    // was posted without one, so both expect an invalid QVariant.
    const QList<QVariantList> expected {{"A", 1.0, QDate(2026, 7, 1)},
                                        {"C", 3.0, QDate(2026, 7, 3)},
                                        {"D", 40.0, QVariant()},
                                        {"E", 5.0, QVariant()}};
    // A second dataset reads the table afresh. Comparing both with the same list shows that the
    // values in memory and the stored ones agree, not just that one of them is right.
    Dataset server;
    server.open("select kode, nama, besar, tgl from tuji_baris order by kode");
    for (const Dataset *d : {&ds, &server}) {
        QCOMPARE(d->recordCount(), int(expected.size()));
        for (int r = 0; r < d->recordCount(); ++r) {
            // The keys are compared with the server's instead of with fixed numbers. For E this
            // also checks that the key assigned during the insert was read back into the right
            // row.
            QCOMPARE(d->valueAt(r, "kode"), server.valueAt(r, "kode"));
            for (int c = 0; c < 3; ++c) {
                // Field 0 is kode, so expected column c lies in field c + 1.
                const QVariant v = d->valueAt(r, c + 1);
                const QVariant e = expected[r][c];
                // A null date from the database may be a typed null, which need not equal an
                // invalid QVariant. Nulls are therefore compared through isNull() and other values
                // through ==.
                QVERIFY2(
                    e.isNull() ? v.isNull() : v == e,
                    qPrintable(QString("row %1 field %2: %3").arg(r).arg(c + 1).arg(v.toString())));
            }
        }
    }
    execSql("drop table tuji_baris");
}

void TestData::removeInUseFailsWithServerMessage()
{
    // The section inserted next points to this class, and its foreign key is what makes the server
    // refuse the delete.
    execSql("insert into tmkelas (kodesekolah, kelas) values (2, 'XI')");
    const qint64 kelas = scalar("select kode from tmkelas where kelas='XI'").toLongLong();
    execSql("insert into tskelas (kode, kodesekolah, kodekelas) values (70, 2, :k)",
            {{"k", kelas}});

    Dataset ds;
    ds.setTableName("tmkelas");
    ds.open("select * from tmkelas where kode=:k", {{"k", kelas}});
    try {
        ds.remove();
        QFAIL("deleting a class still in use must fail");
    } catch (const DbError &e) {
        // 23503 is PostgreSQL's code for a foreign key violation. The message must also name the
        // table that still uses the row.
        QCOMPARE(e.nativeCode(), QString("23503"));
        QVERIFY2(e.text().contains("tskelas"), qPrintable(e.text()));
    }
    // The row may leave the dataset only after the server has deleted it. Were it dropped first,
    // the failed delete would hide a row that still exists.
    QCOMPARE(ds.recordCount(), 1);

    execSql("delete from tskelas where kode=70");
    // The same dataset can try again without being reopened once the section that used the class
    // is gone.
    ds.remove();
    QCOMPARE(ds.recordCount(), 0);
    QCOMPARE(count(QString("select count(*) from tmkelas where kode=%1").arg(kelas)), 0);
}

void TestData::nextKeyTakesTheTableSequence()
{
    // Keys come from the table's own sequence, one after the other, including for tables whose
    // keys the client assigns.
    const qint64 first = nextKey("tuser");
    QCOMPARE(nextKey("tuser"), first + 1);
    // The table name is accepted in either case and leads to the same sequence, so the count
    // simply goes on.
    QCOMPARE(nextKey("TUSER"), first + 2);
    // A key handed out is never handed out again, also when nothing was stored under it.
    execSql("insert into tuser (kode, usr, kodesekolah) values (:k, 'a', 1)", {{"k", first + 2}});
    QCOMPARE(nextKey("tuser"), first + 3);

    // A writer stored keys of its own ahead of the sequence: the restart moves the sequence past
    // them, and never back.
    execSql("insert into tsiswa (kode, kodesekolah, nama) values (900, 1, 'Manual')");
    // The stored key 900 lies ahead of the sequence, so the sequence moves up to 900 and the next
    // key is 901.
    QCOMPARE(syncKeySequence("tsiswa"), 900);
    QCOMPARE(nextKey("tsiswa"), 901);
    execSql("delete from tsiswa where kode=900");
    // With 900 deleted, the highest stored key is below the sequence, yet the result stays at 901.
    // Going back would hand out keys a second time.
    QCOMPARE(syncKeySequence("tsiswa"), 901);
    execSql("insert into tsiswa (kodesekolah, nama) values (1, 'Dari Urutan')");
    QCOMPARE(scalar("select kode from tsiswa where nama='Dari Urutan'").toLongLong(), 902);

    // The name is not a table, so nextKey() must raise an error. The count at the end confirms
    // that the second statement inside the name did not run and tuser still exists.
    QVERIFY_THROWS_EXCEPTION(DbError, nextKey("tuser; drop table tuser"));
    QVERIFY_THROWS_EXCEPTION(DbError, nextKey("qrkelas")); // a view has no keys of its own
    QCOMPARE(count("select count(*) from pg_tables where tablename='tuser'"), 1);
}

void TestData::writingNeedsAnExplicitTable()
{
    // The list of rooms with, before its own "from", a subquery over the classes: rooms and
    // classes share the key values and the column kodesekolah.
    execSql("insert into tmkelas (kode, kodesekolah, kelas) values (300, 1, 'Kelas 300')");
    execSql("insert into tmruang (kode, kodesekolah, ruang) values (300, 1, 'Ruang 300')");
    const QString sql = "select r.*, (select count(*) from tmkelas k where k.kodesekolah = "
                        "r.kodesekolah) as kelas_sekolah from tmruang r where r.kode=300";
    Dataset guessed;
    guessed.open(sql);
    // The dataset does not derive a table from the SQL text. Taking the first "from" would find
    // tmkelas, where key 300 exists too, and the wrong row would be changed without any error.
    QCOMPARE(guessed.tableName(), QString());
    guessed.setValue("kodesekolah", 2);
    // setValue() has already put the dataset into Edit, so the missing table name shows up only
    // when post() or remove() has to write.
    QVERIFY_THROWS_EXCEPTION(DbError, guessed.post());
    QVERIFY_THROWS_EXCEPTION(DbError, guessed.remove());
    QCOMPARE(count("select kodesekolah from tmkelas where kode=300"), 1);
    QCOMPARE(count("select kodesekolah from tmruang where kode=300"), 1);

    Dataset ruang;
    ruang.setTableName("tmruang");
    ruang.open(sql);
    // The result also contains the computed column kelas_sekolah, which tmruang does not have. The
    // post works because just the changed column is sent.
    ruang.setValue("kodesekolah", 2);
    ruang.post();
    QCOMPARE(count("select kodesekolah from tmruang where kode=300"), 2);
    QCOMPARE(count("select kodesekolah from tmkelas where kode=300"), 1);
    execSql("delete from tmruang where kode=300");
    execSql("delete from tmkelas where kode=300");
}

namespace {
// The actions of the error-box cases, each raising one kind of server error.
void raiseRowInUse()
{
    // This school is still referenced by other rows, so the server refuses and nothing is deleted.
    execSql("delete from tmsekolah where kode=0");
}
void raiseMissingReference()
{
    execSql("insert into tmruang (kodesekolah, ruang) values (99, 'R')");
}
void raiseValueTaken()
{
    execSql("insert into tmstatus (kode, status) values (0, 'Dobel')");
}
void raiseLostConnection()
{
    // The calling test must have opened this connection. The local handle is released when the
    // function is left by the error, before the caller removes the connection.
    QSqlDatabase victim = QSqlDatabase::database("victim");
    const QVariant pid = scalar("select pg_backend_pid()", {}, victim);
    // The default connection ends the victim's server process, so the victim learns of it only
    // when it sends its next statement.
    scalar("select pg_terminate_backend(:p)", {{"p", pid}});
    execSql("select 1", {}, victim);
}
void raiseLastingConflict()
{
    // Code 40001 marks a serialization failure, which runInTransaction() answers by running the
    // work again. This block fails on each run, so the attempts run out and the error reaches the
    // caller.
    runInTransaction([] {
        execSql("do $$ begin raise exception 'could not serialize access due to concurrent "
                "update' using errcode = '40001'; end $$");
    });
}
void raiseOther()
{
    execSql("select * from tidakada");
}
} // namespace

void TestData::errorBoxLeadsWithIndonesian_data()
{
    // Function pointers travel through the table as void *, a type Qt's meta-type system already
    // knows. The test casts them back to the same signature before calling.
    QTest::addColumn<void *>("action");
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QString>("server");
    QTest::newRow("row still in use")
        << reinterpret_cast<void *>(&raiseRowInUse)
        << "Data ini masih dipakai oleh data lain, sehingga tidak dapat dihapus atau diubah."
        << "update or delete on table \"tmsekolah\" violates foreign key constraint";
    QTest::newRow("reference gone")
        << reinterpret_cast<void *>(&raiseMissingReference)
        << "Data yang dirujuk tidak ada lagi; mungkin sudah dihapus di komputer lain."
        << "Key (kodesekolah)=(99) is not present in table \"tmsekolah\".";
    QTest::newRow("value taken")
        << reinterpret_cast<void *>(&raiseValueTaken)
        << "Nilai ini sudah dipakai oleh data lain; isikan nilai yang lain."
        << "duplicate key value violates unique constraint \"tmstatus_pkey\"";
    QTest::newRow("connection lost")
        << reinterpret_cast<void *>(&raiseLostConnection) << "Koneksi ke server Terputus!"
        << "terminating connection due to administrator command";
    QTest::newRow("conflict retried")
        << reinterpret_cast<void *>(&raiseLastingConflict)
        << "Data yang sama sedang diubah di komputer lain. Penyimpanan sudah dicoba 3 kali tanpa "
           "berhasil; silakan ulangi."
        << "could not serialize access due to concurrent update";
    QTest::newRow("other: the server's message alone")
        << reinterpret_cast<void *>(&raiseOther) << QString()
        << "relation \"tidakada\" does not exist";
}

void TestData::errorBoxLeadsWithIndonesian()
{
    QFETCH(void *, action);
    QFETCH(QString, lead);
    QFETCH(QString, server);
    // Opened for each row of the table, though just the lost-connection case uses it.
    m_db->openConnection("victim");
    QStringList shown;
    setErrorHandler([&](const QString &m) { shown << m; });
    const bool ok = guarded(reinterpret_cast<void (*)()>(action));
    // Removed before the checks, because a failing check returns from the test at once and would
    // leave the connection registered for the next row.
    QSqlDatabase::removeDatabase("victim");
    QVERIFY(!ok);
    QCOMPARE(shown.size(), 1);
    const QString text = shown.first();
    // An empty lead means the error has no Indonesian sentence, so the server's message has to be
    // at the very start of the text.
    if (lead.isEmpty()) {
        QVERIFY2(text.startsWith(server), qPrintable(text));
    } else {
        // The sentence, a blank line, then the server's message without "ERROR:" or the code.
        QVERIFY2(text.startsWith(lead + "\n\n"), qPrintable(text));
        QVERIFY2(text.contains(server), qPrintable(text));
    }
    // The pattern looks for five word characters in brackets at the end of the text, such as
    // (23503).
    QVERIFY2(!text.contains("ERROR:") && !text.contains(QRegularExpression(R"(\(\w{5}\)$)")),
             qPrintable(text));
}

void TestData::sessionIdentityReachesTheAuditTrail()
{
    // The audit trail names the person whose login the session is (here the suite's own
    // login stands for user 77); what a client sets about the user is not believed.
    execSql("insert into tuser (kode, usr, kodesekolah, peran) values (77, 'audit', 1, "
            "session_user)");
    execSql("insert into tmenu (kode, kodeuser, namamenu, captionmenu, lvl) values "
            "(770, 77, 'AdvPage2', 'MASTER', 0)");
    // The number 5 passed here and the 1 set in the next statement both differ from 77, so the
    // trail shows which source was used. Only the workstation name is taken from this call.
    identifySession(5, QStringLiteral("MEJA-KASIR-3"));
    // The last argument, false, makes the setting last for the session instead of the current
    // transaction, so it is still in force during the update.
    execSql("select set_config('lumbara.kodeuser', '1', false)");
    execSql("update tmenu set isstatus=true where kode=770");
    QSqlQuery q("select kodeuser, komputer, aksi, sebelum, sesudah, pengguna = session_user "
                "from taudit where tabel='tmenu' and kodedata=770");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), 77);
    QCOMPARE(q.value(1).toString(), QString("MEJA-KASIR-3"));
    QCOMPARE(q.value(2).toString(), QString("ubah hak akses"));
    // The flag goes from false to true, which the trail stores as the numbers 0 and 1.
    QCOMPARE(q.value(3).toDouble(), 0.0);
    QCOMPARE(q.value(4).toDouble(), 1.0);
    QVERIFY(q.value(5).toBool());
    // Another workstation is not affected by this one's workstation name.
    QSqlDatabase other = m_db->openConnection("other-desk");
    // With true as its second argument, current_setting() returns null for a setting the session
    // does not have, where it would otherwise raise an error.
    QVERIFY(
        scalar("select current_setting('lumbara.komputer', true)", {}, other).toString().isEmpty());
}

void TestData::searchTextReachesServerAsData_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("quote") << "o'br" << QStringList {"O'Brien"};
    QTest::newRow("quote closing the literal") << "' or ''='" << QStringList {};
    QTest::newRow("backslash") << "e\\f" << QStringList {"E\\F"};
    // The names come in pairs: c%d must find C%D but not cxd, and a_b must find A_B but not axb.
    // As wildcards, % and _ would match both names of a pair.
    QTest::newRow("percent is a character") << "c%d" << QStringList {"C%D"};
    QTest::newRow("underscore is a character") << "a_b" << QStringList {"A_B"};
    QTest::newRow("blanks stripped, case blind") << " a x b " << QStringList {"axb"};
    QTest::newRow("empty lists all")
        << "" << QStringList {"A_B", "axb", "C%D", "cxd", "E\\F", "O'Brien"};
}

void TestData::searchTextReachesServerAsData()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    // The first row of the table inserts the six names under keys 500 to 505, and later rows reuse
    // them. The test relies on no other test adding students to school 2.
    if (count("select count(*) from tsiswa where kodesekolah=2") == 0) {
        int k = 500;
        for (const char *n : {"O'Brien", "E\\F", "C%D", "cxd", "A_B", "axb"})
            execSql("insert into tsiswa (kode, kodesekolah, nama) values (:k, 2, :n)",
                    {{"k", k++}, {"n", QString::fromUtf8(n)}});
    }
    Dataset ds;
    // The column is put in upper case on the server, so searchPattern() has to deliver an
    // upper-case pattern for the match to ignore case.
    openQuery(ds,
              "select nama from tsiswa where kodesekolah=:s and upper(nama) like :p order by nama",
              {{"s", 2}, {"p", searchPattern(typed)}});
    QStringList names;
    for (int r = 0; r < ds.recordCount(); ++r)
        names << ds.valueAt(r, "nama").toString();
    // Both lists are sorted here by the same rule, since the order by follows the database's
    // collation, which may place signs and capitals differently.
    found.sort();
    names.sort();
    QCOMPARE(names, found);
    QCOMPARE(count("select count(*) from tsiswa where kodesekolah=2"), 6);
}

void TestData::transactionRollsBackOnError()
{
    const qint64 before = count("select count(*) from tmruang");
    try {
        // The first insert succeeds and the second fails, so commit() is not reached. Leaving the
        // block destroys the uncommitted transaction, which must take R1 back as well.
        Transaction tx;
        execSql("insert into tmruang (kodesekolah, ruang) values (1, 'R1')");
        execSql("insert into tmruang (kodesekolah, ruang) values (99, 'R2')"); // no such school
        tx.commit();
        QFAIL("expected an error");
    } catch (const DbError &) { }
    QCOMPARE(count("select count(*) from tmruang"), before);

    {
        Transaction tx;
        execSql("insert into tmruang (kodesekolah, ruang) values (1, 'R3')");
        tx.commit();
    }
    QCOMPARE(count("select count(*) from tmruang"), before + 1);
}

void TestData::guardedShowsServerMessage()
{
    QStringList shown;
    setErrorHandler([&](const QString &m) { shown << m; });
    bool after = false;
    const bool ok = guarded([&] {
        execSql("insert into tmkamar (kode, kodesekolah, kamar) values (0, 0, 'dup')");
        after = true;
    });
    QVERIFY(!ok);
    // The error leaves the action at the failing statement, so the line after it does not run.
    QVERIFY(!after);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains("tmkamar_pkey"), qPrintable(shown.first()));
    // An action without an error returns true and shows nothing, so the list stays at one message.
    QVERIFY(guarded([] {}));
    QCOMPARE(shown.size(), 1);
}

void TestData::dateHelpersBindParameters()
{
    execSql("insert into tguru (kodesekolah, nama, tgl_lahir) values "
            "(1, 'Awal', '2026-01-01'), (1, 'Tengah', '2026-06-15'), (1, 'Akhir', '2026-12-31')");
    Dataset ds;
    // Both ends of the range count: 1 January and 15 June are the first and last day asked for,
    // and both teachers are found.
    openQueryBetween(
        ds, "select nama from tguru where tgl_lahir>=:tgl1 and tgl_lahir<=:tgl2 order by tgl_lahir",
        QDate(2026, 1, 1), QDate(2026, 6, 15));
    QCOMPARE(ds.recordCount(), 2);
    // A range whose start lies after its end gives no rows; the two dates are not swapped.
    openQueryBetween(ds, "select nama from tguru where tgl_lahir>=:tgl1 and tgl_lahir<=:tgl2",
                     QDate(2026, 7, 1), QDate(2026, 1, 1));
    QCOMPARE(ds.recordCount(), 0);
    openQueryOnDate(ds, "select nama from tguru where tgl_lahir=:tgl1", QDate(2026, 12, 31));
    QCOMPARE(ds.value("nama").toString(), QString("Akhir"));

    execQuery(ds, "delete from tguru where nama=:n", {{"n", "Awal"}});
    // The dataset was open from the query before. A statement that returns no rows closes it, so
    // no old rows stay on show.
    QCOMPARE(ds.state(), Dataset::Inactive);
    QCOMPARE(count("select count(*) from tguru where nama='Awal'"), 0);
}

void TestData::modelFormatsAndFollowsDataset()
{
    Dataset ds;
    ds.open("select * from (values (1, 'SPP', 1200000::float8, date '2015-03-05'),"
            " (2, 'SPP', 350000::float8, date '2015-03-06'),"
            " (3, 'Gedung', 2500000::float8, date '2015-03-06')) t(kode, jenis, besar, tgl)");
    // The last flag on jenis leaves a value blank when it repeats the one in the row above. Row 1
    // therefore shows nothing for SPP, while its amount still counts in the sum: 1200000 + 350000
    // + 2500000 = 4050000.
    DatasetModel model(&ds,
                       {{"jenis", "Jenis", DisplayFormat::Text, false, true},
                        {"besar", "Besar", DisplayFormat::Money},
                        {"tgl", "Tanggal", DisplayFormat::Date}});
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("Jenis"));
    // Row headings count from 1, so section 2 reads 3.
    QCOMPARE(model.headerData(2, Qt::Vertical).toInt(), 3);
    QCOMPARE(model.data(model.index(0, 1)).toString(), QString("Rp1.200.000"));
    QCOMPARE(model.data(model.index(0, 2)).toString(), QString("05 Maret 2015"));
    QCOMPARE(model.data(model.index(0, 0)).toString(), QString("SPP"));
    QCOMPARE(model.data(model.index(1, 0)).toString(), QString()); // repeat left blank
    QCOMPARE(model.data(model.index(2, 0)).toString(), QString("Gedung"));
    QCOMPARE(model.columnSum(1), 4050000.0);
    QCOMPARE(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
             int(Qt::AlignRight));

    // Reopening through openQuery resets the model once, with the new rows.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // The new result has no kode, so besar moves from field 2 to field 1. Model column 1 still
    // shows it, because the columns are bound by field name.
    openQuery(ds, "select 'X' as jenis, 5::float8 as besar, current_date as tgl");
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0, 1)).toString(), QString("Rp5"));
}

void TestData::modelCheckColumnPostsAtOnce()
{
    execSql("insert into tuser (kode, usr, kodesekolah) values (60, 'hak', 1)");
    execSql(
        "insert into tmenu (kode, kodeuser, namamenu, captionmenu, lvl, isstatus) values "
        "(601, 60, 'AdvPage2', 'MASTER', 0, false), (602, 60, 'AdvToolBar5', 'Kelas', 1, false)");
    Dataset ds;
    ds.setTableName("tmenu");
    ds.open("select * from tmenu where kodeuser=60 order by kode");
    DatasetModel model(
        &ds, {{"captionmenu", "Nama Menu"}, {"isstatus", "Status", DisplayFormat::Check, true}});
    QSignalSpy toggled(&model, &DatasetModel::checkToggled);
    QVERIFY(model.flags(model.index(1, 1)) & Qt::ItemIsUserCheckable);
    QVERIFY(!(model.flags(model.index(1, 0)) & Qt::ItemIsEditable));
    // There is no call to post() in this test. Ticking the box makes row 1 current, sets the value
    // and posts it, so the dataset is back in Browse and the server already has the new value.
    QVERIFY(model.setData(model.index(1, 1), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(ds.currentRow(), 1);
    QCOMPARE(ds.state(), Dataset::Browse);
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(scalar("select isstatus from tmenu where kode=602").toBool(), true);
    QCOMPARE(model.data(model.index(1, 1), Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

// The macro needs only the class declaration above, so the tests defined after it run as well.
// Their order comes from the declaration.
QTEST_MAIN(TestData)
// What the server receives for a value is what the driver's own prepared query sends: every
// kind of value the windows bind, read back as the server took it.
void TestData::keptStatementsSendValuesAsTheDriverDoes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("text") << QVariant(QStringLiteral("SMA Satu"));
    QTest::newRow("quote") << QVariant(QStringLiteral("O'Brien'; drop table tuser; --"));
    QTest::newRow("backslash") << QVariant(QStringLiteral("C:\\data\\x"));
    QTest::newRow("trailing blanks") << QVariant(QStringLiteral("Budi  "));
    QTest::newRow("beyond ASCII") << QVariant(QStringLiteral("Nur \u2019Aini \u65e5\u672c"));
    // Empty text and null text must stay distinct: the second column of the test's query is false
    // for the first and true for the second.
    QTest::newRow("empty text") << QVariant(QStringLiteral(""));
    QTest::newRow("null text") << QVariant(QString());
    // Text that looks like a placeholder, a cast or a numbered parameter has to arrive as plain
    // text.
    QTest::newRow("colon inside") << QVariant(QStringLiteral(":kode :: '$1'"));
    // This is 2^53 + 1, which a double cannot hold. Sent by way of a double it would arrive as
    // 9007199254740992.
    QTest::newRow("whole number") << QVariant(qint64(9007199254740993));
    QTest::newRow("rupiah") << QVariant(1250000.0);
    QTest::newRow("negative") << QVariant(-3);
    QTest::newRow("flag") << QVariant(true);
    QTest::newRow("date") << QVariant(QDate(2026, 12, 15));
    QTest::newRow("no date") << QVariant(QDate());
    QTest::newRow("moment") << QVariant(QDateTime(QDate(2026, 12, 15), QTime(10, 30, 5)));
    QTest::newRow("bytes") << QVariant(QByteArray("a'b\\c"));
    QTest::newRow("no value") << QVariant();
}

void TestData::keptStatementsSendValuesAsTheDriverDoes()
{
    QFETCH(QVariant, value);
    // The statement mixes real placeholders with colons that are none: the ::text casts, 'x:y' and
    // '::'. It uses :v twice, and its third column must come out as x:y::w.
    const QString sql = QStringLiteral("select :v::text, :v::text is null, 'x:y' || '::' || :w");
    QSqlQuery driver;
    QVERIFY2(driver.prepare(sql), qPrintable(driver.lastError().text()));
    driver.bindValue(QStringLiteral(":v"), value);
    driver.bindValue(QStringLiteral(":w"), QStringLiteral("w"));
    QVERIFY2(driver.exec() && driver.next(), qPrintable(driver.lastError().text()));
    QSqlQuery kept;
    // One name is given without its colon and one with it; both forms must bind.
    runStatement(kept, sql, {{QStringLiteral("v"), value}, {QStringLiteral(":w"), "w"}});
    QVERIFY(kept.next());
    for (int i = 0; i < 3; ++i) {
        // Nulls are checked on their own, because a null string and an empty one compare as equal
        // in Qt.
        QCOMPARE(kept.value(i).isNull(), driver.value(i).isNull());
        QCOMPARE(kept.value(i), driver.value(i));
    }
}

namespace {
qint64 serverKept()
{
    // The view pg_prepared_statements lists the current session's statements only. The backslash
    // makes the underscore in the name a plain character, as it is otherwise a wildcard in like.
    return scalar(QStringLiteral(
                      "select count(*) from pg_prepared_statements where name like 'lumbara\\_%'"))
        .toLongLong();
}
} // namespace

void TestData::keptStatementsArePreparedOncePerSession()
{
    const QSqlDatabase db = QSqlDatabase::database();
    const qint64 before = serverKept();
    const int keptBefore = keptStatementCount(db);
    const QString sql = QStringLiteral("select count(*) from tmbulan where kode > :k");
    // Four runs with different bound values must use one prepared statement. The comparison
    // queries carry their number in the text and bind nothing, and the counts below show that they
    // are not kept.
    for (int k = 0; k < 4; ++k)
        QCOMPARE(scalar(sql, {{QStringLiteral("k"), k}}).toLongLong(),
                 count(QStringLiteral("select count(*) from tmbulan where kode > %1").arg(k)));
    // A data set's statement is the same statement.
    Dataset ds;
    openQuery(ds, sql, {{QStringLiteral("k"), 5}});
    QCOMPARE(ds.value(0).toLongLong(), count("select count(*) from tmbulan where kode > 5"));
    QCOMPARE(serverKept(), before + 1);
    QCOMPARE(keptStatementCount(db), keptBefore + 1);
    // A failing run leaves the statement kept and the next run right.
    QVERIFY_THROWS_EXCEPTION(DbError, scalar(sql, {{QStringLiteral("k"), "bukan angka"}}));
    // Only kode 12 is above 11. The right answer after the refused text value shows that the
    // failure left nothing behind in the kept statement.
    QCOMPARE(scalar(sql, {{QStringLiteral("k"), 11}}).toLongLong(), 1);
    QCOMPARE(serverKept(), before + 1);
}

void TestData::keptStatementsOutliveWhatTheServerForgot()
{
    const QString sql = QStringLiteral("select :a::int + 1");
    QCOMPARE(scalar(sql, {{QStringLiteral("a"), 1}}).toInt(), 2);
    // The server lost every name (as a connection opened again under the client would):
    // outside a transaction the statement is prepared again at once.
    execSql(QStringLiteral("deallocate all"));
    // Nothing else depends on the failed run here, so it can be repeated without the caller
    // noticing: 2 + 1 = 3.
    QCOMPARE(scalar(sql, {{QStringLiteral("a"), 2}}).toInt(), 3);
    // Inside a unit of work the first run is refused and aborts the transaction; the unit
    // runs again and prepares it anew.
    execSql(QStringLiteral("deallocate all"));
    int result = 0;
    // The work runs twice, so it has to be repeatable. This one only overwrites result, which ends
    // as 3 + 1 = 4.
    runInTransaction([&] { result = scalar(sql, {{QStringLiteral("a"), 3}}).toInt(); });
    QCOMPARE(result, 4);
    QCOMPARE(lastTransactionAttempts(), 2);
    // The connection closed and opened again: the same.
    QSqlDatabase db = QSqlDatabase::database();
    // Prepared statements belong to the server session and end with it, while the client may still
    // count them as kept. The next run has to notice this.
    db.close();
    QVERIFY(db.open());
    QCOMPARE(scalar(sql, {{QStringLiteral("a"), 4}}).toInt(), 5);
    // A view replaced with other columns under a kept statement.
    execSql(QStringLiteral("create view v_kept as select 1 as a"));
    Dataset ds;
    // The condition on :x is there to bind a value, which makes this one of the kept statements.
    openQuery(ds, QStringLiteral("select * from v_kept where :x = 1"), {{QStringLiteral("x"), 1}});
    QCOMPARE(ds.fieldCount(), 1);
    execSql(QStringLiteral("create or replace view v_kept as select 1 as a, 2 as b"));
    // PostgreSQL refuses a prepared statement whose result columns have changed. Two fields here
    // mean that the same text was prepared again and the new columns were read.
    openQuery(ds, QStringLiteral("select * from v_kept where :x = 1"), {{QStringLiteral("x"), 1}});
    QCOMPARE(ds.fieldCount(), 2);
    QCOMPARE(ds.value("b").toInt(), 2);
    execSql(QStringLiteral("drop view v_kept"));
}

void TestData::keptStatementsStayBounded()
{
    const QSqlDatabase db = QSqlDatabase::database();
    // The number is part of the text, so each round is a new statement, 30 more than may be kept.
    // The older ones have to make room while each result stays right: 1 + n.
    for (int n = 0; n < maxKeptStatements + 30; ++n)
        QCOMPARE(scalar(QStringLiteral("select :v::int + %1").arg(n), {{QStringLiteral("v"), 1}})
                     .toInt(),
                 n + 1);
    QCOMPARE(keptStatementCount(db), maxKeptStatements);
    // The server is asked as well, since dropping a statement only from the client's list would
    // let the session's prepared statements grow without limit.
    QVERIFY2(serverKept() <= maxKeptStatements, qPrintable(QString::number(serverKept())));
}

#include "tst_data.moc"
