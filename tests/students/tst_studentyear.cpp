// Transfers, promotion and graduation driven through their windows, against a real database.
#include "clientwindows.h"
#include "common/queries.h"
#include "common/readback.h"
#include "common/shellfixture.h"
#include "common/testdb.h"
#include "data/dataset.h"
#include "data/statements.h"
#include "people/fdtsiswa.h"
#include "printing/reportpreview.h"
#include "shell/fmain.h"
#include "students/fdaftardapursiswa.h"
#include "students/fdaftarsiswa.h"
#include "students/fdaftarsiswamutasi.h"
#include "students/fnaikkelas.h"
#include "students/fsdapur.h"
#include "suites.h"
#include "widgets/classfilter.h"
#include "widgets/datagrid.h"
#include "widgets/lookupcombo.h"
#include "widgets/scriptedprompt.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace lumbara;
using lumbara::test::button;
using lumbara::test::count;
using lumbara::test::ShellFixture;
using lumbara::test::sortedColumn;
using lumbara::test::TestDatabase;

namespace {

// Scans from row 0 and returns the first row whose field equals the value, or -1 when none does.
// The comparison is between QVariants, so a key is looked up as a number and a name as text.
int rowOf(Dataset *list, const QString &field, const QVariant &value)
{
    for (int r = 0; r < list->recordCount(); ++r)
        if (list->valueAt(r, field) == value)
            return r;
    return -1;
}

// Ticks or clears "Pilih" of a student as a click in the grid does.
void tick(DataGrid *grid, const QString &noinduk, bool on)
{
    // A missing student gives -1 and fails here with his number in the message. QVERIFY2 returns
    // from this helper only: the failure is recorded, but the calling test runs on to its next
    // check.
    const int row = rowOf(grid->dataset(), "noinduk", noinduk);
    QVERIFY2(row >= 0, qPrintable(noinduk));
    // The tick goes through the model's check-state role, so the model handles it as an edit
    // instead of the test writing the table itself. The tests count on that edit reaching
    // tperiode.ispilih, where another window can read it.
    DatasetModel *model = grid->datasetModel();
    QVERIFY(model->setData(model->index(row, model->columnOf("ispilih")),
                           on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
}

} // namespace

// Runs as one story on a single database: initTestCase seeds it once, while init and cleanup give
// each test a fresh client. Rows written by one test stay for the next. Graduation needs N03 and
// N05 left over from the promotion test, and the kitchen register needs the kitchens and rooms
// given out just before it. A test picked out by name, or moved, can therefore fail without any
// change in the windows.
class TestStudentYear : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test and init before each one, then runs the slots
    // below in the order they are declared here. That order is part of the tests' meaning.
    void initTestCase();
    void cleanupTestCase() { m_client.tearDownSuite(); }
    void init();
    void cleanup() { m_client.stopClient(); }

    // The two transfer tests work on T01 alone. The first leaves him active again with no month
    // and no note, which is the state the second starts from and checks at its end.
    void transferSwitchesTheEnrolmentOffWithItsNote();
    void transferWritesBothOrNeither();
    // Promotion takes N01, N02 and N04 out of class XB and leaves N03 and N05 for the graduation
    // test. The failing run between them uses a class of its own, so it does not disturb that
    // remainder.
    void promotionMovesTheTickedStudents();
    void failedRunLeavesNothing();
    void graduationAndASecondRunCreateNoSecondEnrolment();
    void promotionNeedsARealLaterYearAndReportsTheEnrolled();
    void kitchensOneByOneAndAllAtOnce();
    void kitchenRegisterWithEditDapur();

private:
    // Returns the key of the new tperiode row, not that of the student, so a caller can go on to
    // change that one enrolment.
    qint64 enrol(const QString &noinduk, const QString &nama, qint64 kodeskelas);
    Tfnaikkelas *openPromotion();
    void chooseClass(LookupCombo *box, qint64 kodeskelas);
    void chooseText(LookupCombo *box, const QString &field, const QString &text);

    ShellFixture m_client;
    // Keys from tskelas, filled in by initTestCase. X holds only T01, XB holds N01 to N05, and XI
    // starts empty as the class students are promoted into.
    qint64 m_classX = 0;
    qint64 m_classXI = 0;
    qint64 m_classXB = 0;
};

// Seeds one school, two school years, three classes and six enrolled students. Later tests add
// their own classes and students instead of changing this base.
void TestStudentYear::initTestCase()
{
    m_client.setUpSuite(TestDatabase::Schema);
    registerAllWindows();
    // The statements below use literal keys and so rely on the order of insertion: this school is
    // 1, 2026/2027 is year 1 and 2027/2028 is year 2. Another row inserted ahead of them would
    // shift the keys used throughout the tests.
    execSql("insert into tmsekolah (sekolah, istampil, kota) values ('SMA Satu', true, 'Sleman')");
    execSql("insert into tmthnpelajaran (thnpelajaran) values ('2026/2027'), ('2027/2028')");
    // X, XI and XB take keys 1, 2 and 3 in tmkelas, which the three inserts into tskelas then name
    // as kodekelas. Windows and enrolments use the tskelas key, hence the "returning kode".
    execSql("insert into tmkelas (kodesekolah, kelas) values (1, 'X'), (1, 'XI'), (1, 'XB')");
    m_classX = scalar("insert into tskelas (kodesekolah, kodekelas) values (1, 1) returning kode")
                   .toLongLong();
    m_classXI = scalar("insert into tskelas (kodesekolah, kodekelas) values (1, 2) returning kode")
                    .toLongLong();
    m_classXB = scalar("insert into tskelas (kodesekolah, kodekelas) values (1, 3) returning kode")
                    .toLongLong();
    // T01 sits alone in X, so transferring him never changes the list of XB. He also serves as the
    // ticked student of another class in the promotion test.
    enrol("T01", "Tono", m_classX);
    for (const auto &[noinduk, nama] :
         {std::pair {"N01", "Ani"}, std::pair {"N02", "Budi"}, std::pair {"N03", "Citra"},
          std::pair {"N04", "Dodi"}, std::pair {"N05", "Eka"}})
        enrol(noinduk, nama, m_classXB);
}

void TestStudentYear::init()
{
    m_client.startClient();
    // Set anew for each test, since every test starts its own client. The kitchen tests replace it
    // with {2, 1, 0} to work in the second school.
    m_client.main().session() = {1, 1, 0};
}

// Writes the student first, because the enrolment needs the key that insert returns. School and
// year are fixed at 1, so students of the second school are inserted by their own statements.
// Flags such as isaktif, ispilih and ispost are left to the column defaults.
qint64 TestStudentYear::enrol(const QString &noinduk, const QString &nama, qint64 kodeskelas)
{
    const qint64 siswa = scalar("insert into tsiswa (kodesekolah, barcode, noinduk, nama) "
                                "values (1, :n, :n, :nama) returning kode",
                                {{"n", noinduk}, {"nama", nama}})
                             .toLongLong();
    return scalar("insert into tperiode (kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas) "
                  "values (1, 1, :s, :k) returning kode",
                  {{"s", siswa}, {"k", kodeskelas}})
        .toLongLong();
}

// Takes T01 through a whole transfer: entry, saved result, reopening, cancelling and return. The
// enrolment in tperiode holds the active flag and the month, the student in tsiswa holds the note,
// and both are checked after each save.
void TestStudentYear::transferSwitchesTheEnrolmentOffWithItsNote()
{
    // The cast gives null if the command opens some other kind of window, so the next line also
    // proves that the command leads to the right one.
    auto *list = qobject_cast<PersonList *>(m_client.runCommand("AdvToolBar11"));
    QVERIFY(list);
    // The list holds only students who have left, and nobody has yet.
    QCOMPARE(list->list()->recordCount(), 0);

    // "Tambah", then the student from the picker.
    button(list, "btnTambah")->click();
    auto *entry = qobject_cast<Tfinputsiswamutasi *>(m_client.lastOpened());
    QVERIFY(entry);
    // Nothing picked: "Simpan" writes nothing and stays.
    button(entry, "btnSimpan")->click();
    QVERIFY(entry->isVisible());
    entry->pickButton()->click();
    auto *picker = qobject_cast<Tfdtsiswa *>(m_client.lastOpened());
    QVERIFY(picker);
    // The picker is driven by its cursor: the selected row is the student that "Ok" hands back to
    // the entry.
    picker->grid()->selectRow(rowOf(picker->list(), "noinduk", "T01"));
    button(picker, "btnOk")->click();
    QCOMPARE(entry->field("nama")->text(), QString("Tono"));
    QCOMPARE(entry->field("skelas")->text(), QString("X"));
    QVERIFY(entry->activeBox()->isChecked());
    QCOMPARE(entry->noteBox()->toPlainText(), QString());

    // The month he left: this month unless the user says otherwise (a December departure
    // entered in January stays December); asked for only once "Aktif" is off.
    const QString thisMonth = scalar("select bulan from tmbulan where kode<>0 and "
                                     "idbulan=extract(month from current_date)")
                                  .toString();
    QCOMPARE(entry->monthBox()->currentText(), thisMonth);
    QVERIFY(!entry->monthBox()->isEnabled());
    entry->activeBox()->setChecked(false);
    QVERIFY(entry->monthBox()->isEnabled());
    // Takes a month that is certainly not the default. In January, for instance, this is the
    // lowest key whose idbulan is not 1. If the entry ignored the choice and saved the current
    // month, the checks below would fail.
    const QString month = scalar("select bulan from tmbulan where kode<>0 and "
                                 "idbulan<>extract(month from current_date) order by kode limit 1")
                              .toString();
    entry->monthBox()->choose(rowOf(entry->monthBox()->list(), "bulan", month));
    // The blanks and the line break around the text are deliberate: the query below compares the
    // stored note exactly, so it matches only if the note was trimmed before saving.
    entry->noteBox()->setPlainText("  Pindah ke SMA Dua, Bantul \n ");
    button(entry, "btnSimpan")->click();
    QVERIFY(!entry->isVisible());
    // Covers the earlier "Simpan" without a student as well: neither that refusal nor the
    // successful save shows a message.
    QCOMPARE(m_client.prompt().count(), 0);

    // One save must have changed both tables, so the join counts T01 only if his enrolment is off
    // and his note is stored.
    QCOMPARE(count("select count(*) from tperiode p join tsiswa s on s.kode=p.kodesiswa where "
                   "s.noinduk='T01' and not p.isaktif and s.ketmutasi='Pindah ke SMA Dua, Bantul'"),
             1);
    // The list was opened before the save and is not reopened by the test, so the new row shows
    // that the window refreshed itself.
    QCOMPARE(sortedColumn(list->list(), "nama"), QStringList {"Tono"});
    QCOMPARE(list->list()->value("bulanmutasi").toString(), month);
    // The student list and its register mark him.
    auto *daftar = qobject_cast<Tfdaftarsiswa *>(m_client.runCommand("AdvToolBar10"));
    QVERIFY(daftar);
    // A departed student shows "Mutasi " and his month, while one who is still here shows "-". N01
    // is checked too, so that a mark put on everybody would not pass.
    QCOMPARE(daftar->list()->valueAt(rowOf(daftar->list(), "noinduk", "T01"), "statusmutasi"),
             QVariant("Mutasi " + month));
    QCOMPARE(daftar->list()->valueAt(rowOf(daftar->list(), "noinduk", "N01"), "statusmutasi"),
             QVariant("-"));
    daftar->close();
    // Opened again, the entry shows the month given.
    list->grid()->selectRow(0);
    button(list, "btnEdit")->click();
    entry = qobject_cast<Tfinputsiswamutasi *>(m_client.lastOpened());
    // On reopening, the stored month must win over the default of the current month. Otherwise,
    // saving an old entry again would silently move the departure.
    QCOMPARE(entry->monthBox()->currentText(), month);
    button(entry, "btnBatal")->click();

    // Edit: "Batal" writes nothing; ticking "Aktif" again brings him back and clears the month.
    list->grid()->selectRow(0);
    button(list, "btnEdit")->click();
    entry = qobject_cast<Tfinputsiswamutasi *>(m_client.lastOpened());
    QCOMPARE(entry->noteBox()->toPlainText(), QString("Pindah ke SMA Dua, Bantul"));
    QVERIFY(!entry->activeBox()->isChecked());
    entry->activeBox()->setChecked(true);
    button(entry, "btnBatal")->click();
    // "Aktif" was ticked before "Batal", so T01 would have gone from this view had the tick been
    // written at once.
    QCOMPARE(count("select count(*) from qrdaftarsiswamutasi where noinduk='T01'"), 1);

    button(list, "btnEdit")->click();
    entry = qobject_cast<Tfinputsiswamutasi *>(m_client.lastOpened());
    entry->activeBox()->setChecked(true);
    // A note of blanks only must be stored as an empty one, which the query below asks for
    // together with month 0 and the active flag.
    entry->noteBox()->setPlainText("   ");
    button(entry, "btnSimpan")->click();
    QCOMPARE(count("select count(*) from tperiode p join tsiswa s on s.kode=p.kodesiswa where "
                   "s.noinduk='T01' and p.isaktif and p.kodebulanmutasi=0 and s.ketmutasi=''"),
             1);
    // T01 is active again and drops out of the list. The next test relies on this, since it enters
    // his transfer from the beginning.
    QCOMPARE(list->list()->recordCount(), 0);
}

// Makes the second half of a transfer fail on purpose and checks that the first half is undone
// with it. Without one transaction around both writes, a student could end up switched off with no
// note.
void TestStudentYear::transferWritesBothOrNeither()
{
    // The note cannot be written: the enrolment must not be switched off either.
    // (The tables' owner's doing: the fixture's own connection.)
    const QSqlDatabase owner = m_client.db().fixture();
    execSql("create function test_refuse() returns trigger language plpgsql as "
            "$$ begin raise exception 'catatan ditolak'; end $$",
            {}, owner);
    // "before update of ketmutasi" fires only for an update that sets that column. The write to
    // tperiode is therefore untouched, and just the note is refused.
    execSql("create trigger test_refuse before update of ketmutasi on tsiswa for each row "
            "execute function test_refuse()",
            {}, owner);
    // The guard also runs when a failing QVERIFY leaves the test early, so the refusal cannot
    // spill over into later tests. The trigger goes first, because PostgreSQL does not drop a
    // function that a trigger still uses.
    auto undo = qScopeGuard([owner] {
        execSql("drop trigger test_refuse on tsiswa", {}, owner);
        execSql("drop function test_refuse()", {}, owner);
    });
    auto *list = qobject_cast<PersonList *>(m_client.runCommand("AdvToolBar11"));
    button(list, "btnTambah")->click();
    auto *entry = qobject_cast<Tfinputsiswamutasi *>(m_client.lastOpened());
    entry->pickButton()->click();
    auto *picker = qobject_cast<Tfdtsiswa *>(m_client.lastOpened());
    picker->grid()->selectRow(rowOf(picker->list(), "noinduk", "T01"));
    button(picker, "btnOk")->click();
    entry->activeBox()->setChecked(false);
    entry->noteBox()->setPlainText("Pindah");
    // The error has to be announced before the click that causes it, since the prompt appears
    // while the click is being handled.
    m_client.prompt().expectError(QStringLiteral("catatan ditolak"));
    button(entry, "btnSimpan")->click();

    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Error).size(), 1);
    QVERIFY(m_client.prompt().last().contains("catatan ditolak"));
    // The entry stays open after the failure, so the user's input is still there for another try.
    QVERIFY(entry->isVisible());
    // Both the flag and the month must be as before: a half-written transfer would show in either
    // of them.
    QCOMPARE(count("select count(*) from tperiode p join tsiswa s on s.kode=p.kodesiswa where "
                   "s.noinduk='T01' and p.isaktif and p.kodebulanmutasi=0"),
             1);
}

// Returns null if the command opens another kind of window. The graduation test calls this twice
// to have two promotion windows open at once.
Tfnaikkelas *TestStudentYear::openPromotion()
{
    return qobject_cast<Tfnaikkelas *>(m_client.runCommand("AdvToolBar52"));
}

// Picks a class by its tskelas key, so classes with similar names cannot be confused. Key 0 is a
// valid argument too: the box has a row for it, which stands for no class chosen.
void TestStudentYear::chooseClass(LookupCombo *box, qint64 kodeskelas)
{
    const int row = rowOf(box->list(), "kode", kodeskelas);
    QVERIFY(row >= 0);
    box->choose(row);
}

// Follows one promotion from ticking to the finished run, with each refusal on the way. Of the
// five students in XB, three move to XI in 2027/2028 and two stay for the graduation test.
void TestStudentYear::promotionMovesTheTickedStudents()
{
    Tfnaikkelas *window = openPromotion();
    QVERIFY(window);
    QCOMPARE(window->page(), int(Tfnaikkelas::Selection));
    // "Ok" without a class lists nothing.
    button(window, "btnOk")->click();
    // Either state is accepted, a list never opened or one opened without rows, as both show the
    // user nothing.
    QVERIFY(!window->list()->isOpen() || window->list()->isEmpty());

    chooseClass(window->classBox(), m_classXB);
    button(window, "btnOk")->click();
    QCOMPARE(sortedColumn(window->list(), "noinduk"),
             (QStringList {"N01", "N02", "N03", "N04", "N05"}));
    // "Pilih Semua" ticks the whole class in one press, and a second press clears it.
    button(window, "btnPilihSemua")->click();
    QCOMPARE(sortedColumn(window->list(), "ispilih"), QStringList(5, "true"));
    // The ticks are counted in the table as well, because they have to be stored at once: the next
    // page and other windows read them from there, not from this grid.
    QCOMPARE(
        count("select count(*) from tperiode where kodeskelas=:k and ispilih", {{"k", m_classXB}}),
        5);
    button(window, "btnPilihSemua")->click();
    QCOMPARE(sortedColumn(window->list(), "ispilih"), QStringList(5, "false"));
    // Two students are left unticked on purpose, N03 and N05. They show that the run takes only
    // the ticked ones, and the graduation test needs them later.
    for (const char *n : {"N01", "N02", "N04"})
        tick(window->grid(Tfnaikkelas::Selection), n, true);
    // A tick in another class is not processed with this one.
    execSql("update tperiode set ispilih=true where kodeskelas=:k", {{"k", m_classX}});

    button(window, "btnNaikKelas")->click();
    QCOMPARE(window->page(), int(Tfnaikkelas::Promotion));
    QCOMPARE(sortedColumn(window->list(), "noinduk"), (QStringList {"N01", "N02", "N04"}));
    // Both choices are needed; the current year as target does nothing.
    button(window, "btnPost")->click();
    // The year is asked for before the class: with both missing, only this one warning appears.
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Warning),
             QStringList {"Pilih Dahulu Thn Pelajaran"});
    // Key 1 is 2026/2027, the year the students are already enrolled in. Choosing it gets past the
    // check for an empty box but must still be refused later.
    window->yearBox(Tfnaikkelas::Promotion)
        ->choose(rowOf(window->yearBox(Tfnaikkelas::Promotion)->list(), "kode", 1));
    button(window, "btnPost")->click();
    QCOMPARE(m_client.prompt().last(), QString("Pilih Dahulu Kelas Baru"));
    chooseClass(window->newClassBox(), m_classXI);
    const qint64 before = count("select count(*) from tperiode");
    // Asked first with the number of students; the server then refuses the current year.
    m_client.prompt().answerConfirm(true);
    const QString notLater = "Tahun pelajaran tujuan harus sesudah tahun pelajaran sekarang";
    m_client.prompt().expectError(notLater);
    button(window, "btnPost")->click();
    QCOMPARE(count("select count(*) from tperiode"), before);
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Confirm),
             QStringList {"Proses 3 siswa menjadi kelas XI Thn Pelajaran 2026/2027?"});
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Error), QStringList {notLater});
    // After a refusal, the page and its choices remain, so only the year has to be corrected.
    QCOMPARE(window->page(), int(Tfnaikkelas::Promotion));

    window->yearBox(Tfnaikkelas::Promotion)
        ->choose(rowOf(window->yearBox(Tfnaikkelas::Promotion)->list(), "kode", 2));
    // The next key the sequence will hand out. It is read after the refused run, so keys that run
    // may have used up do not matter. With a last_value of 6, the three new enrolments must get 7,
    // 8 and 9.
    const qint64 firstKey = count("select last_value from tperiode_kode_seq") + 1;
    m_client.prompt().answerConfirm(true);
    button(window, "btnPost")->click();
    QCOMPARE(m_client.prompt().last(), QString("Periode Sip"));
    QCOMPARE(window->page(), int(Tfnaikkelas::Selection));

    // Three active enrolments with consecutive keys in the new class and year.
    QCOMPARE(count("select count(*) from tperiode p join tsiswa s on s.kode=p.kodesiswa where "
                   "p.kodethnpelajaran=2 and p.kodeskelas=:k and p.isaktif and not p.isalumni "
                   "and not p.ispost and not p.ispilih and s.noinduk in ('N01','N02','N04') "
                   "and p.kode between :a and :b",
                   {{"k", m_classXI}, {"a", firstKey}, {"b", firstKey + 2}}),
             3);
    // The old enrolments are kept and marked with ispost, so the history of the old year stays and
    // a later run can tell who is done.
    QCOMPARE(count("select count(*) from tperiode where kodethnpelajaran=1 and ispost"), 3);
    // T01 was ticked in class X but did not belong to the chosen class, so he must not be marked.
    QCOMPARE(
        count("select count(*) from tperiode where kodeskelas=:k and ispost", {{"k", m_classX}}),
        0);
    // "Ok" on the old class lists the students not ticked.
    chooseClass(window->classBox(), m_classXB);
    button(window, "btnOk")->click();
    // "Ok" leaves out processed enrolments, so the three who moved are gone although their old
    // rows still belong to XB.
    QCOMPARE(sortedColumn(window->list(), "noinduk"), (QStringList {"N03", "N05"}));
    // Takes back the extra tick on T01, so that it does not carry over into the tests that follow.
    execSql("update tperiode set ispilih=false where kodeskelas=:k", {{"k", m_classX}});
}

// Checks that a large promotion is all or nothing: 449 students could be enrolled, the last is
// refused, and none may remain.
void TestStudentYear::failedRunLeavesNothing()
{
    // A class larger than one step of the run, every student ticked; the server refuses the
    // enrolment of the last one.
    execSql("insert into tmkelas (kodesekolah, kelas) values (1, 'XC')");
    const qint64 classXC = scalar("insert into tskelas (kodesekolah, kodekelas) select 1, kode "
                                  "from tmkelas where kelas='XC' returning kode")
                               .toLongLong();
    // lpad gives C001 to C450, all equally long, so C450 also comes last when sorted as text.
    // Unpadded numbers would sort "C99" behind "C450".
    execSql("insert into tsiswa (kodesekolah, barcode, noinduk, nama) select 1, n, n, 'Siswa ' "
            "|| n from (select 'C' || lpad(i::text, 3, '0') as n from generate_series(1, 450) i) "
            "x");
    execSql("insert into tperiode (kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas, "
            "ispilih) select 1, 1, kode, :k, true from tsiswa where noinduk like 'C%'",
            {{"k", classXC}});
    // Raises only for C450 and returns the row unchanged for all others. The run thus gets past
    // its earlier inserts before it fails.
    execSql("create function test_refuse() returns trigger language plpgsql as $$ begin "
            "if (select noinduk from tsiswa where kode=new.kodesiswa)='C450' then "
            "raise exception 'kelas penuh'; end if; return new; end $$",
            {}, m_client.db().fixture());
    // Created after the class has been enrolled above, as otherwise the insert of C450's present
    // enrolment would already be refused.
    execSql("create trigger test_refuse before insert on tperiode for each row "
            "execute function test_refuse()",
            {}, m_client.db().fixture());
    auto undo = qScopeGuard([this] {
        execSql("drop trigger test_refuse on tperiode", {}, m_client.db().fixture());
        execSql("drop function test_refuse()", {}, m_client.db().fixture());
    });
    // Counted after the setup, so the 450 enrolments of class XC are part of the base and only
    // rows from the run could change it.
    const qint64 before = count("select count(*) from tperiode");
    Tfnaikkelas *window = openPromotion();
    chooseClass(window->classBox(), classXC);
    // "Ok" is not needed first: the class and the stored ticks are enough for the promotion page
    // to fill its list.
    button(window, "btnNaikKelas")->click();
    QCOMPARE(window->list()->recordCount(), 450);
    LookupCombo *year = window->yearBox(Tfnaikkelas::Promotion);
    year->choose(rowOf(year->list(), "kode", 2));
    chooseClass(window->newClassBox(), m_classXI);
    m_client.prompt().answerConfirm(true);
    m_client.prompt().expectError(QStringLiteral("kelas penuh"));
    button(window, "btnPost")->click();

    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Error).size(), 1);
    QVERIFY(m_client.prompt().last().contains("kelas penuh"));
    // No new enrolment and no ispost mark may survive. Marks without enrolments would be worse
    // than a plain failure, since "Ok" would then hide students who never moved.
    QCOMPARE(count("select count(*) from tperiode"), before);
    QCOMPARE(
        count("select count(*) from tperiode where kodeskelas=:k and ispost", {{"k", classXC}}), 0);
    // The window still shows them, to run again once the cause is gone.
    QCOMPARE(window->page(), int(Tfnaikkelas::Promotion));
    QCOMPARE(window->list()->recordCount(), 450);
}

// Graduates N03 and N05 in one window while a second still lists them, then runs the second as
// well. The stored ispost mark, not the list on the screen, must decide who is still to be
// processed.
void TestStudentYear::graduationAndASecondRunCreateNoSecondEnrolment()
{
    // Two windows list the same ticked students (two administrators, or a list left open).
    Tfnaikkelas *first = openPromotion();
    chooseClass(first->classBox(), m_classXB);
    button(first, "btnOk")->click();
    // Only these two are left because the promotion test has already processed the other three.
    QCOMPARE(sortedColumn(first->list(), "noinduk"), (QStringList {"N03", "N05"}));
    tick(first->grid(Tfnaikkelas::Selection), "N03", true);
    tick(first->grid(Tfnaikkelas::Selection), "N05", true);
    button(first, "btnAlumni")->click();
    QCOMPARE(first->page(), int(Tfnaikkelas::Graduation));
    QCOMPARE(sortedColumn(first->list(), "noinduk"), (QStringList {"N03", "N05"}));
    Tfnaikkelas *second = openPromotion();
    chooseClass(second->classBox(), m_classXB);
    button(second, "btnAlumni")->click();
    // The second window never ticked anybody: it finds both students through the ticks the first
    // one stored.
    QCOMPARE(second->list()->recordCount(), 2);

    button(first, "btnPost")->click();
    // Graduation asks for a year but not for a new class, so this is the only choice that can be
    // missing.
    QCOMPARE(m_client.prompt().last(), QString("Pilih Dahulu Thn Pelajaran"));
    first->yearBox(Tfnaikkelas::Graduation)
        ->choose(rowOf(first->yearBox(Tfnaikkelas::Graduation)->list(), "kode", 2));
    const qint64 before = count("select count(*) from tperiode");
    m_client.prompt().answerConfirm(true);
    button(first, "btnPost")->click();
    // The two prompts are the warning about the year and the question. Unlike a promotion, a
    // graduation shows no closing message.
    QCOMPARE(m_client.prompt().count(), 2);
    QCOMPARE(m_client.prompt().last(),
             QString("Proses 2 siswa menjadi alumni Thn Pelajaran 2027/2028?"));
    QCOMPARE(count("select count(*) from tperiode"), before + 2);
    // The alumni rows keep the old class XB but lie in the new year, inactive and with isalumni
    // set.
    QCOMPARE(count("select count(*) from tperiode p join tsiswa s on s.kode=p.kodesiswa where "
                   "p.kodethnpelajaran=2 and p.kodeskelas=:k and not p.isaktif and p.isalumni "
                   "and s.noinduk in ('N03','N05')",
                   {{"k", m_classXB}}),
             2);
    // Three from the promotion test and two from this one. The refused class XC adds nothing.
    QCOMPARE(count("select count(*) from tperiode where kodethnpelajaran=1 and ispost"), 5);
    // The alumni are no students of the new year.
    QCOMPARE(count("select count(*) from qrdaftarsiswa where kodethnpelajaran=2 and "
                   "noinduk in ('N03','N05')"),
             0);

    // The other window's run finds them processed: nothing is created or changed.
    second->yearBox(Tfnaikkelas::Graduation)
        ->choose(rowOf(second->yearBox(Tfnaikkelas::Graduation)->list(), "kode", 2));
    m_client.prompt().answerConfirm(true);
    button(second, "btnPost")->click();
    // The total is still before + 2, so the second run added nobody. It also ends without an
    // error, because finding nothing left to do is not a failure.
    QCOMPARE(count("select count(*) from tperiode"), before + 2);
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Error), QStringList {});

    // "Batal" lists the class's active enrolments, processed ones included.
    button(first, "btnAlumni")->click();
    // Both ticked students are processed by now, so the graduation page has nobody left to list.
    QCOMPARE(first->list()->recordCount(), 0);
    button(first, "btnBatal")->click();
    QCOMPARE(first->page(), int(Tfnaikkelas::Selection));
    // All five appear here, while "Ok" would leave out the processed ones. Their old enrolments
    // are still active, as a run marks them with ispost and does not switch them off.
    QCOMPARE(sortedColumn(first->list(), "noinduk"),
             (QStringList {"N01", "N02", "N03", "N04", "N05"}));
}

// Tries three targets that must be refused without a trace, then a valid one in which one of three
// students is already enrolled.
void TestStudentYear::promotionNeedsARealLaterYearAndReportsTheEnrolled()
{
    // A class of its own: D02 is already enrolled in 2027/2028.
    execSql("insert into tmkelas (kodesekolah, kelas) values (1, 'XD')");
    const qint64 classXD = scalar("insert into tskelas (kodesekolah, kodekelas) select 1, kode "
                                  "from tmkelas where kelas='XD' returning kode")
                               .toLongLong();
    // enrol returns the key of the enrolment, so the tick is set on exactly that row.
    for (const char *n : {"D01", "D02", "D03"})
        execSql("update tperiode set ispilih=true where kode=:p",
                {{"p", enrol(n, QString("Siswa ") + n, classXD)}});
    // D02 now has a row in year 2 while his ticked one in year 1 is unprocessed. Promoting him too
    // would enrol him twice in the same year.
    execSql("insert into tperiode (kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas) select "
            "2, 1, kode, :k from tsiswa where noinduk='D02'",
            {{"k", m_classXI}});
    // Inserted last, this earlier year gets a higher key than 2026/2027. A check that compared
    // keys instead of the years themselves would wrongly take it for a later one.
    execSql("insert into tmthnpelajaran (thnpelajaran) values ('2025/2026')");
    const qint64 pastYear
        = scalar("select kode from tmthnpelajaran where thnpelajaran='2025/2026'").toLongLong();

    Tfnaikkelas *window = openPromotion();
    chooseClass(window->classBox(), classXD);
    button(window, "btnNaikKelas")->click();
    QCOMPARE(window->list()->recordCount(), 3);
    LookupCombo *year = window->yearBox(Tfnaikkelas::Promotion);
    const qint64 before = count("select count(*) from tperiode");
    const struct
    {
        qint64 year;
        qint64 kelas;
        // The text expected as an error. In the promotion test, untouched boxes brought a warning
        // with the same words, while here the rows with key 0 are chosen explicitly and the
        // refusal arrives as an error.
        QString error;
    } refused[]
        = {{0, m_classXI, "Pilih Dahulu Thn Pelajaran"},
           {pastYear, m_classXI, "Tahun pelajaran tujuan harus sesudah tahun pelajaran sekarang"},
           {2, 0, "Pilih Dahulu Kelas Baru"}};
    for (const auto &r : refused) {
        // Empties the record of the round before, so the comparison below sees only the error of
        // this round.
        m_client.prompt().clear();
        year->choose(rowOf(year->list(), "kode", r.year));
        chooseClass(window->newClassBox(), r.kelas);
        m_client.prompt().answerConfirm(true);
        m_client.prompt().expectError(r.error);
        button(window, "btnPost")->click();
        QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Error), QStringList {r.error});
        QCOMPARE(count("select count(*) from tperiode"), before);
        // A refused run must not mark anybody either, or the next round would start from a shorter
        // list.
        QCOMPARE(
            count("select count(*) from tperiode where kodeskelas=:k and ispost", {{"k", classXD}}),
            0);
    }

    // Into 2027/2028: D01 and D03 move; D02 is reported, and stays in the list unmarked.
    m_client.prompt().clear();
    year->choose(rowOf(year->list(), "kode", 2));
    chooseClass(window->newClassBox(), m_classXI);
    m_client.prompt().answerConfirm(true);
    button(window, "btnPost")->click();
    // The student left out is named with number and name, so the user knows whom to look up. The
    // other two are still processed, which the closing message confirms.
    QCOMPARE(m_client.prompt().texts(ScriptedPrompt::Warning),
             QStringList {"1 siswa sudah terdaftar di Thn Pelajaran tujuan dan tidak "
                          "diproses:\nD02 Siswa D02"});
    QCOMPARE(m_client.prompt().last(), QString("Periode Sip"));
    QCOMPARE(count("select count(*) from tperiode"), before + 2);
    chooseClass(window->classBox(), classXD);
    button(window, "btnOk")->click();
    // D02 was not marked, so "Ok" still lists him, while D01 and D03 are gone.
    QCOMPARE(sortedColumn(window->list(), "noinduk"), QStringList {"D02"});
    QCOMPARE(count("select count(*) from tperiode p join tsiswa s on s.kode=p.kodesiswa where "
                   "p.kodeskelas=:k and p.ispost",
                   {{"k", classXD}}),
             2);
    execSql("update tperiode set ispilih=false where kodeskelas=:k", {{"k", classXD}});
}

// The counterpart of chooseClass for boxes where the test knows the visible text and not the key.
// The field names the column to search, such as "dapur" or "kamar".
void TestStudentYear::chooseText(LookupCombo *box, const QString &field, const QString &text)
{
    const int row = rowOf(box->list(), field, text);
    QVERIFY2(row >= 0, qPrintable(text));
    box->choose(row);
}

namespace {
// Opens or moves a student the way a user does. visualRect gives viewport coordinates, so the
// events are sent to the viewport and not to the grid itself.
void doubleClick(DataGrid *grid, const QString &noinduk)
{
    const int row = rowOf(grid->dataset(), "noinduk", noinduk);
    QVERIFY2(row >= 0, qPrintable(noinduk));
    const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}
} // namespace

// Fills two kitchens in the second school, first one student at a time and then all those listed,
// and sets a room from the kitchen's list. Its end state, K1 and K4 in Dapur Putri and K2 and K3
// in Dapur Putra, is where the next test begins.
void TestStudentYear::kitchensOneByOneAndAllAtOnce()
{
    // The boarding school: two kitchens, two rooms, four students.
    execSql("insert into tmsekolah (sekolah, istampil, kota) values ('Pondok Dua', true, 'Kudus')");
    // The third kitchen belongs to school 1. It is there to show that the window offers only the
    // kitchens of the session's school.
    execSql("insert into tmdapur (kodesekolah, dapur) values (2, 'Dapur Putra'), "
            "(2, 'Dapur Putri'), (1, 'Dapur Sekolah Lain')");
    // The rooms get fixed keys, 21 and 22, so that later checks can compare kodekamar with a plain
    // number.
    execSql("insert into tmkamar (kode, kodesekolah, kamar) values (21, 2, 'Kamar A'), "
            "(22, 2, 'Kamar B')");
    execSql("insert into tmkelas (kodesekolah, kelas) values (2, 'VII')");
    const qint64 kelas = scalar("insert into tskelas (kodesekolah, kodekelas) select 2, kode "
                                "from tmkelas where kelas='VII' returning kode")
                             .toLongLong();
    for (const char *n : {"K1", "K2", "K3", "K4", "K6"}) {
        const qint64 s = scalar("insert into tsiswa (kodesekolah, barcode, noinduk, nama, wali) "
                                "values (2, :n, :n, 'Santri ' || :n, 'Wali ' || :n) "
                                "returning kode",
                                {{"n", n}})
                             .toLongLong();
        execSql("insert into tperiode (kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas) "
                "values (1, 2, :s, :k)",
                {{"s", s}, {"k", kelas}});
    }
    // K5 left the school: he is no kitchen's to take.
    execSql("with s as (insert into tsiswa (kodesekolah, barcode, noinduk, nama) values "
            "(2, 'K5', 'K5', 'Santri K5') returning kode) insert into tperiode "
            "(kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas, isaktif) select 1, 2, kode, "
            ":k, false from s",
            {{"k", kelas}});
    // Has to come before the window is opened, so that the window starts in the second school. The
    // rows above already carry kodesekolah 2.
    m_client.main().session() = {2, 1, 0};
    // Reads the kitchen straight from the tables, independent of what the window shows. The left
    // join keeps a student without a kitchen in the result, and coalesce turns his missing name
    // into an empty text.
    auto kitchenOf = [](const char *n) {
        return scalar("select coalesce(d.dapur, '') from tperiode p join tsiswa s on "
                      "s.kode=p.kodesiswa left join tmdapur d on d.kode=p.kodedapur and "
                      "p.kodedapur<>0 where s.noinduk=:n",
                      {{"n", QString(n)}})
            .toString();
    };

    auto *window = qobject_cast<Tfsdapur *>(m_client.runCommand("AdvToolBar46"));
    QVERIFY(window);
    QCOMPARE(sortedColumn(window->kitchenBox()->list(), "dapur"),
             (QStringList {"-", "Dapur Putra", "Dapur Putri"}));
    // No kitchen chosen: nothing is written.
    window->findChild<QPushButton *>("btnMasukkanSemua")->click();
    QCOMPARE(count("select count(*) from tperiode where kodesekolah=2 and kodedapur<>0"), 0);

    chooseText(window->kitchenBox(), "dapur", "Dapur Putra");
    // K5 is missing although he has no kitchen, because his enrolment is inactive.
    QCOMPARE(sortedColumn(window->free(), "noinduk"), (QStringList {"K1", "K2", "K3", "K4", "K6"}));
    QCOMPARE(window->members()->recordCount(), 0);
    doubleClick(window->freeGrid(), "K2");
    QCOMPARE(sortedColumn(window->free(), "noinduk"), (QStringList {"K1", "K3", "K4", "K6"}));
    QCOMPARE(sortedColumn(window->members(), "noinduk"), QStringList {"K2"});

    // "Masukkan Semua" takes the students listed: after a search, only those found.
    window->searchBox()->setText("k3");
    QTest::keyClick(window->searchBox(), Qt::Key_Return);
    QCOMPARE(sortedColumn(window->free(), "noinduk"), QStringList {"K3"});
    window->findChild<QPushButton *>("btnMasukkanSemua")->click();
    QCOMPARE(sortedColumn(window->members(), "noinduk"), (QStringList {"K2", "K3"}));
    chooseText(window->kitchenBox(), "dapur", "Dapur Putri");
    // Choosing another kitchen drops the search for "k3" and lists everybody still free. K2 and K3
    // have a kitchen and are no longer offered.
    QCOMPARE(sortedColumn(window->free(), "noinduk"), (QStringList {"K1", "K4", "K6"}));
    // K6 leaves on another workstation meanwhile: "Masukkan Semua" leaves him out.
    execSql("update tperiode set isaktif=false where kodesiswa=(select kode from tsiswa where "
            "noinduk='K6')");
    // Wherever the cursor stands.
    window->freeGrid()->selectRow(1);
    window->findChild<QPushButton *>("btnMasukkanSemua")->click();
    QCOMPARE(window->free()->recordCount(), 0);
    QCOMPARE(sortedColumn(window->members(), "noinduk"), (QStringList {"K1", "K4"}));
    QCOMPARE(kitchenOf("K1"), QString("Dapur Putri"));
    // K2 and K3 keep their kitchen: taking in all free students must not move those who already
    // have one.
    QCOMPARE(kitchenOf("K2"), QString("Dapur Putra"));
    QCOMPARE(kitchenOf("K3"), QString("Dapur Putra"));
    QCOMPARE(kitchenOf("K5"), QString());
    QCOMPARE(kitchenOf("K6"), QString());
    // One who leaves keeps his kitchen row, marked.
    execSql("update tperiode set isaktif=false, kodebulanmutasi=(select min(kode) from tmbulan "
            "where kode<>0) where kodesiswa=(select kode from tsiswa where noinduk='K1')");
    chooseText(window->kitchenBox(), "dapur", "Dapur Putri");
    QCOMPARE(window->members()->valueAt(rowOf(window->members(), "noinduk", "K1"), "statusmutasi"),
             QVariant("Mutasi "
                      + scalar("select bulan from tmbulan where kode<>0 order by kode "
                               "limit 1")
                            .toString()));
    // Makes K1 active again, as the next test expects him in the lists of the kitchen and of the
    // class.
    execSql("update tperiode set isaktif=true where kodesiswa=(select kode from tsiswa where "
            "noinduk='K1')");
    chooseText(window->kitchenBox(), "dapur", "Dapur Putri");

    // The room of K4, from the kitchen's list; "Setting Kamar" starts on his room.
    doubleClick(window->kitchenGrid(), "K4");
    auto *kamar = qobject_cast<Tfskamar *>(m_client.lastOpened());
    QVERIFY(kamar);
    QCOMPARE(kamar->roomBox()->currentText(), QString("-"));
    chooseText(kamar->roomBox(), "kamar", "Kamar B");
    kamar->findChild<QPushButton *>("btnSimpan")->click();
    // The room is stored with the student in tsiswa, whereas the kitchen belongs to his enrolment
    // in tperiode.
    QCOMPARE(count("select kodekamar from tsiswa where noinduk='K4'"), 22);
    // The kitchen's list must show the new room without being chosen again, as the test does not
    // reload it.
    QCOMPARE(window->members()->valueAt(rowOf(window->members(), "noinduk", "K4"), "kamar"),
             QVariant("Kamar B"));
    doubleClick(window->kitchenGrid(), "K4");
    kamar = qobject_cast<Tfskamar *>(m_client.lastOpened());
    QCOMPARE(kamar->roomBox()->currentText(), QString("Kamar B"));
    kamar->findChild<QPushButton *>("btnKeluar")->click();
    QCOMPARE(m_client.prompt().count(), 0);
}

// Goes from the kitchen register through editing and filtering to the printed report. It adds no
// students of its own and builds on the kitchens and rooms left by the test before.
void TestStudentYear::kitchenRegisterWithEditDapur()
{
    m_client.main().session() = {2, 1, 0};
    // Both datasets are opened by hand before anything is printed. The report is later checked for
    // the name of the school, "Pondok Dua", and for "Administrator" as its last text.
    openQuery(*m_client.main().frxkop, "select * from qrkop where kode=2");
    openQuery(*m_client.main().frxuser, "select * from tuser where kode=0");
    auto *window = qobject_cast<Tfdaftardapursiswa *>(m_client.runCommand("AdvToolBar43"));
    QVERIFY(window);
    // The register starts without rows and fills only after a kitchen is chosen and "Tampilkan" is
    // pressed.
    QVERIFY(!window->list()->isOpen() || window->list()->isEmpty());
    chooseText(window->kitchenBox(), "dapur", "Dapur Putri");
    window->findChild<QPushButton *>("btnTampilkan")->click();
    QCOMPARE(sortedColumn(window->list(), "noinduk"), (QStringList {"K1", "K4"}));

    // "Edit Dapur" starts on his kitchen and room; "Ok" writes both.
    doubleClick(window->grid(), "K4");
    auto *edit = qobject_cast<Tfeditdapur *>(m_client.lastOpened());
    QVERIFY(edit);
    QCOMPARE(edit->kitchenBox()->currentText(), QString("Dapur Putri"));
    QCOMPARE(edit->roomBox()->currentText(), QString("Kamar B"));
    chooseText(edit->roomBox(), "kamar", "Kamar A");
    edit->findChild<QPushButton *>("btnOk")->click();
    // Only the room was changed, from 22 to 21. The next check makes sure that saving both values
    // left the kitchen as it was.
    QCOMPARE(count("select kodekamar from tsiswa where noinduk='K4'"), 21);
    QCOMPARE(count("select count(*) from qrdaftardapursiswa where noinduk='K4' and "
                   "dapur='Dapur Putri'"),
             1);
    doubleClick(window->grid(), "K1");
    edit = qobject_cast<Tfeditdapur *>(m_client.lastOpened());
    chooseText(edit->kitchenBox(), "dapur", "Dapur Putra");
    edit->findChild<QPushButton *>("btnBatal")->click();
    // Another kitchen was chosen before "Batal", so finding K1 still in Dapur Putri shows that the
    // choice alone writes nothing.
    QCOMPARE(count("select count(*) from qrdaftardapursiswa where noinduk='K1' and "
                   "dapur='Dapur Putri'"),
             1);

    // The class filter lists the whole class with kitchens and rooms.
    window->findChild<QPushButton *>("btnFilter")->click();
    auto *filter = qobject_cast<ClassFilter *>(m_client.lastOpened());
    QVERIFY(filter);
    QCOMPARE(filter->objectName(), QString("ffilter_dapursiswa"));
    chooseText(filter->classBox(), "skelas", "VII");
    filter->findChild<QPushButton *>("btnOk")->click();
    // The filter replaces the choice of kitchen: K2 and K3 appear although they eat in Dapur
    // Putra. K5 and K6 are in the same class but inactive, so they are left out.
    QCOMPARE(sortedColumn(window->list(), "noinduk"), (QStringList {"K1", "K2", "K3", "K4"}));

    window->findChild<QPushButton *>("btnPrint")->click();
    auto *preview = qobject_cast<printing::ReportPreview *>(m_client.lastOpened());
    QVERIFY(preview);
    // Collects the texts of all pages in drawing order, so the checks do not depend on where a
    // page breaks.
    QStringList texts;
    for (const auto &page : preview->document().pages)
        for (const auto &t : page.texts)
            texts << t.text().toString();
    // Exactly one title in the whole document, neither missing nor repeated.
    QCOMPARE(texts.count("DAFTAR DAPUR SISWA"), 1);
    for (const char *t : {"Nama Dapur", "Kamar", "Santri K4", "Wali K4", "Kamar A", "Dapur Putri",
                          "Dapur Putra", "Pondok Dua", "Petugas "})
        QVERIFY2(texts.contains(QLatin1String(t)), t);
    QCOMPARE(texts.last(), QString("Administrator"));
    QTemporaryDir dir;
    // The blanks in the file name are deliberate, so the export is also tried with a path that
    // contains spaces.
    const QString pdf = dir.filePath("daftar dapur siswa.pdf");
    QVERIFY(preview->exportTo(printing::ReportPreview::Pdf, pdf));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A PDF file begins with these characters, so an empty file or one in another format fails
    // here.
    QVERIFY(file.readAll().startsWith("%PDF"));
    // The temporary directory is deleted at the end of the test. Setting this variable to a path
    // keeps a copy to look at, though QFile::copy does not overwrite a file that already exists
    // there.
    if (qEnvironmentVariableIsSet("LUMBARA_KEEP_KITCHEN_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("LUMBARA_KEEP_KITCHEN_PDF"));
}

// Entry point for the program that runs several suites. It returns the result of qExec, which is 0
// when every test passed, so the caller can combine it with those of other suites.
int runYearSuites(int argc, char **argv)
{
    TestStudentYear year;
    return QTest::qExec(&year, argc, argv);
}

#include "tst_studentyear.moc"
