// Dataset, model and statement helpers against a real PostgreSQL database.
#include "common/testdb.h"
#include "data/datasetmodel.h"
#include "data/dberror.h"
#include "data/statements.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using namespace lumbara;
using lumbara::test::TestDatabase;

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
    void removeInUseFailsWithServerMessage();
    void nextKeyAndSequenceRestart();
    void searchTextReachesServerAsData_data();
    void searchTextReachesServerAsData();
    void transactionRollsBackOnError();
    void guardedShowsServerMessage();
    void dateHelpersBindParameters();
    void modelFormatsAndFollowsDataset();
    void modelCheckColumnPostsAtOnce();

private:
    static qint64 count(const QString &sql) { return scalar(sql).toLongLong(); }
    std::unique_ptr<TestDatabase> m_db;
};

void TestData::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    m_db = std::make_unique<TestDatabase>(TestDatabase::Schema);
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
    QCOMPARE(ds.recordCount(), 12);
    QCOMPARE(ds.value("bulan").toString(), QString("Juli"));
    ds.last();
    QCOMPARE(ds.value("bulan").toString(), QString("Juni"));
    QCOMPARE(ds.value("idbulan").toDouble(), 6.0);
    ds.next();
    QVERIFY(ds.eof());
    QVERIFY(ds.locate("bulan", "Maret"));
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
        QFAIL("expected an error");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains("tidakada"), qPrintable(e.text()));
    }
    QCOMPARE(ds.state(), Dataset::Inactive);
}

void TestData::appendPostsOnlySetColumns()
{
    Dataset ds;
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
    siswa.open("select * from tsiswa where kode=-1");
    siswa.append();
    siswa.setValue("kode", nextKey("tsiswa"));
    siswa.setValue("kodesekolah", 1);
    siswa.setValue("nama", "Budi");
    siswa.post();
    QCOMPARE(siswa.value("kodedapur").toLongLong(), 0);
    QCOMPARE(siswa.value("kodekamar").toLongLong(), 0);
    Dataset periode;
    periode.open("select * from tperiode where kode=-1");
    periode.append();
    periode.setValue("kodethnpelajaran", 1);
    periode.setValue("kodesekolah", 1);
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
    ds.open("select * from tmstatus where kode=50");
    ds.edit();
    ds.setValue("status", "Baru");

    // Another workstation changes a column this window never touched.
    QSqlDatabase other = m_db->openConnection("other");
    execSql("update tmstatus set warna='clRed' where kode=50", {}, other);

    ds.post();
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
    ds.setCurrentRow(1);
    ds.edit();
    ds.setValue("bulan", "Diubah");
    ds.cancel();
    QCOMPARE(ds.value("bulan").toString(), QString("Agustus"));
    QCOMPARE(ds.state(), Dataset::Browse);

    QSignalSpy removed(&ds, &Dataset::rowRemoved);
    ds.append();
    QCOMPARE(ds.recordCount(), 4);
    ds.cancel();
    QCOMPARE(ds.recordCount(), 3);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(count("select count(*) from tmbulan"), 13);
}

void TestData::removeInUseFailsWithServerMessage()
{
    execSql("insert into tmkelas (kodesekolah, kelas) values (2, 'XI')");
    const qint64 kelas = scalar("select kode from tmkelas where kelas='XI'").toLongLong();
    execSql("insert into tskelas (kode, kodesekolah, kodekelas) values (70, 2, :k)",
            {{"k", kelas}});

    Dataset ds;
    ds.open("select * from tmkelas where kode=:k", {{"k", kelas}});
    try {
        ds.remove();
        QFAIL("deleting a class still in use must fail");
    } catch (const DbError &e) {
        QCOMPARE(e.nativeCode(), QString("23503"));
        QVERIFY2(e.text().contains("tskelas"), qPrintable(e.text()));
    }
    QCOMPARE(ds.recordCount(), 1);

    execSql("delete from tskelas where kode=70");
    ds.remove();
    QCOMPARE(ds.recordCount(), 0);
    QCOMPARE(count(QString("select count(*) from tmkelas where kode=%1").arg(kelas)), 0);
}

void TestData::nextKeyAndSequenceRestart()
{
    // The first key of an empty table is 1.
    QCOMPARE(count("select count(*) from tmenu"), 0);
    QCOMPARE(nextKey("tmenu"), 1);
    // Otherwise max+1 over all schools.
    execSql("insert into tuser (kode, usr, kodesekolah) values (41, 'a', 1), (7, 'b', 2)");
    QCOMPARE(nextKey("tuser"), 42);

    // A writer set max+1 itself; the sequence is moved past it so a default key is free.
    execSql("insert into tsiswa (kode, kodesekolah, nama) values (900, 1, 'Manual')");
    const qint64 k = nextKey("tsiswa");
    QCOMPARE(k, 901);
    execSql("insert into tsiswa (kodesekolah, nama) values (1, 'Dari Urutan')");
    QCOMPARE(scalar("select kode from tsiswa where nama='Dari Urutan'").toLongLong(), 901);

    for (const char *t : {"tsiswa", "tperiode", "tspembayaran", "tspembayaranpersiswa"})
        QCOMPARE(
            count(
                QString("select count(*) from pg_class where relkind='S' and relname='%1_kode_seq'")
                    .arg(t)),
            1);
    QVERIFY_THROWS_EXCEPTION(DbError, nextKey("tuser; drop table tuser"));
}

void TestData::searchTextReachesServerAsData_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("quote") << "o'br" << QStringList {"O'Brien"};
    QTest::newRow("quote closing the literal") << "' or ''='" << QStringList {};
    QTest::newRow("backslash") << "e\\f" << QStringList {"E\\F"};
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
    if (count("select count(*) from tsiswa where kodesekolah=2") == 0) {
        int k = 500;
        for (const char *n : {"O'Brien", "E\\F", "C%D", "cxd", "A_B", "axb"})
            execSql("insert into tsiswa (kode, kodesekolah, nama) values (:k, 2, :n)",
                    {{"k", k++}, {"n", QString::fromUtf8(n)}});
    }
    Dataset ds;
    openQuery(ds,
              "select nama from tsiswa where kodesekolah=:s and upper(nama) like :p order by nama",
              {{"s", 2}, {"p", searchPattern(typed)}});
    QStringList names;
    for (int r = 0; r < ds.recordCount(); ++r)
        names << ds.valueAt(r, "nama").toString();
    found.sort();
    names.sort();
    QCOMPARE(names, found);
    QCOMPARE(count("select count(*) from tsiswa where kodesekolah=2"), 6);
}

void TestData::transactionRollsBackOnError()
{
    const qint64 before = count("select count(*) from tmruang");
    try {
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
    QVERIFY(!after);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains("tmkamar_pkey"), qPrintable(shown.first()));
    QVERIFY(guarded([] {}));
    QCOMPARE(shown.size(), 1);
}

void TestData::dateHelpersBindParameters()
{
    execSql("insert into tguru (kodesekolah, nama, tgl_lahir) values "
            "(1, 'Awal', '2026-01-01'), (1, 'Tengah', '2026-06-15'), (1, 'Akhir', '2026-12-31')");
    Dataset ds;
    openQueryBetween(
        ds, "select nama from tguru where tgl_lahir>=:tgl1 and tgl_lahir<=:tgl2 order by tgl_lahir",
        QDate(2026, 1, 1), QDate(2026, 6, 15));
    QCOMPARE(ds.recordCount(), 2);
    openQueryBetween(ds, "select nama from tguru where tgl_lahir>=:tgl1 and tgl_lahir<=:tgl2",
                     QDate(2026, 7, 1), QDate(2026, 1, 1));
    QCOMPARE(ds.recordCount(), 0);
    openQueryOnDate(ds, "select nama from tguru where tgl_lahir=:tgl1", QDate(2026, 12, 31));
    QCOMPARE(ds.value("nama").toString(), QString("Akhir"));

    execQuery(ds, "delete from tguru where nama=:n", {{"n", "Awal"}});
    QCOMPARE(ds.state(), Dataset::Inactive);
    QCOMPARE(count("select count(*) from tguru where nama='Awal'"), 0);
}

void TestData::modelFormatsAndFollowsDataset()
{
    Dataset ds;
    ds.open("select * from (values (1, 'SPP', 1200000::float8, date '2015-03-05'),"
            " (2, 'SPP', 350000::float8, date '2015-03-06'),"
            " (3, 'Gedung', 2500000::float8, date '2015-03-06')) t(kode, jenis, besar, tgl)");
    DatasetModel model(&ds,
                       {{"jenis", "Jenis", DisplayFormat::Text, false, true},
                        {"besar", "Besar", DisplayFormat::Money},
                        {"tgl", "Tanggal", DisplayFormat::Date}});
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("Jenis"));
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
    ds.open("select * from tmenu where kodeuser=60 order by kode");
    DatasetModel model(
        &ds, {{"captionmenu", "Nama Menu"}, {"isstatus", "Status", DisplayFormat::Check, true}});
    QSignalSpy toggled(&model, &DatasetModel::checkToggled);
    QVERIFY(model.flags(model.index(1, 1)) & Qt::ItemIsUserCheckable);
    QVERIFY(!(model.flags(model.index(1, 0)) & Qt::ItemIsEditable));
    QVERIFY(model.setData(model.index(1, 1), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(ds.currentRow(), 1);
    QCOMPARE(ds.state(), Dataset::Browse);
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(scalar("select isstatus from tmenu where kode=602").toBool(), true);
    QCOMPARE(model.data(model.index(1, 1), Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

QTEST_MAIN(TestData)
#include "tst_data.moc"
