// The shared window pieces, driven offscreen over datasets of a real database.
#include "common/testdb.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/editorbuttonbar.h"
#include "widgets/fieldlink.h"
#include "widgets/headerstrip.h"
#include "widgets/lookupcombo.h"
#include "widgets/moneyedit.h"
#include "widgets/scriptedprompt.h"
#include "widgets/windowframe.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QClipboard>
#include <QDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace lumbara;
using lumbara::test::TestDatabase;

// Drives the shared widgets with key presses, clicks, pastes and dataset moves, then compares what
// they show with what the dataset, the database or the widget's value holds. One demo database is
// opened before the first test and released after the last, and the tests open their own datasets
// and build their own widgets over it. Table-driven tests come in pairs: the method ending in
// _data fills rows, and its partner runs once per row. Tests that expect message boxes first put a
// ScopedScriptedPrompt in place, so prompt() records the boxes and answers from a script. The
// metatype declaration lets Dataset::State travel as a column of such a table.
Q_DECLARE_METATYPE(lumbara::Dataset::State)

class TestWidgets : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: initTestCase runs once before the tests and
    // cleanupTestCase once after them. The rest run in the order declared here, except the _data
    // ones, which are called to supply rows for the slot they are named after.
    void initTestCase();
    void cleanupTestCase();

    void scriptedPromptRecordsAndAnswers();
    void passwordBoxSpeaksTheSystemsWords();
    void footerFigureIsNeverCut();
    void scriptedPromptHoldsTheTestToAccount();
    void errorsOfHandlersReachTheErrorBox();
    void editorStateTable_data();
    void editorStateTable();
    void editorBarDrivesPanelAndGrid();
    void gridLooksAndRowNumbers();
    void gridSelectionAndCurrentRowFollowEachOther();
    void gridBlanksRepeatsAndSumsFooter();
    void moneyEditTyping_data();
    void moneyEditTyping();
    void moneyEditKeepsCursorAmongDigits();
    void moneyEditPaste_data();
    void moneyEditPaste();
    void moneyEditRefusalKeepsWhatWasThere();
    void moneyEditPasteJoinsOnlyWhereItReads();
    void moneyEditEditingInTheMiddle_data();
    void moneyEditEditingInTheMiddle();
    void moneyEditFollowsTextSetElsewhere();
    void lookupComboMovesList();
    void lookupComboBoundToKey();
    void fieldLinkShowsAndWritesField();

    void frameHeaderBodyButtonsAndPages();
    void frameWindowTakesTheSizeOfItsContents();
    void escapePressesVisibleCancelElseCloses();
    void guardedConnectEndsInErrorBox();
    void clearedHighlightLeavesNoRow_data();
    void clearedHighlightLeavesNoRow();
    void spaceTicksRowFromAnyColumn();
    void spaceWhileSearchingDropDown();
    void multiLineBoxesLinkAndTabOut_data();
    void multiLineBoxesLinkAndTabOut();
    void questionAnswersFromKeyboard_data();
    void questionAnswersFromKeyboard();
    void footerRepaintsAfterNewDataset();
    void fittedColumnsShowWholeTexts();
    void groupedTitlesShareABand();

private:
    // Held for the whole run, because the tests call openQuery, execSql and scalar without naming
    // a database.
    std::unique_ptr<TestDatabase> m_db;
};

// Prepares what the tests share: the number format and the demo data.
void TestWidgets::initTestCase()
{
    // A default-constructed QLocale takes this locale from here on. Expected texts such as
    // "Rp5.250.000" are written out literally, so without it they would depend on the settings of
    // the machine running the tests.
    QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    m_db = std::make_unique<TestDatabase>(TestDatabase::Demo);
}

void TestWidgets::cleanupTestCase()
{
    // Releases the database while the test run is still going, rather than when the test object is
    // destroyed after it.
    m_db.reset();
}

// Asks each kind of question once more than it has answers for, to pin down both the scripted
// answer and the fallback when the script is used up.
void TestWidgets::scriptedPromptRecordsAndAnswers()
{
    ScopedScriptedPrompt p;
    // Answers are queued by kind, so the password waits untouched while the two confirms are
    // asked.
    p->answerConfirm(true);
    p->answerPassword(QStringLiteral("rahasia"));
    QVERIFY(prompt().confirm(QStringLiteral("Anda Ingin Hapus Data?")));
    QVERIFY(!prompt().confirm(QStringLiteral("Lagi?"))); // script ran dry: No
    bool ok = false;
    QCOMPARE(prompt().password(QStringLiteral("Password"), QStringLiteral("Password :"), &ok),
             QStringLiteral("rahasia"));
    QVERIFY(ok);
    // The returned text does not matter here. ok was true after the previous call, so finding it
    // false proves that this call wrote it, as for a cancelled box.
    prompt().password(QStringLiteral("Password"), QStringLiteral("Password :"), &ok);
    QVERIFY(!ok);
    prompt().warning(QStringLiteral("Isikan Dahulu Kelas"));
    QCOMPARE(p->texts(ScriptedPrompt::Confirm),
             QStringList({QStringLiteral("Anda Ingin Hapus Data?"), QStringLiteral("Lagi?")}));
    QCOMPARE(p->texts(ScriptedPrompt::Warning),
             QStringList {QStringLiteral("Isikan Dahulu Kelas")});
    // The count spans all kinds: two confirms, two passwords and one warning.
    QCOMPARE(p->count(), 5);
}

// Checks the bookkeeping of the scripted prompt: which error boxes and unused answers it reports,
// when it forgets them, and that the check at the end of a scope also runs. Failures raised on
// purpose are announced with QEXPECT_FAIL, so they count as passed.
void TestWidgets::scriptedPromptHoldsTheTestToAccount()
{
    ScopedScriptedPrompt p;
    p->answerConfirm(true);
    p->answerPassword(QStringLiteral("rahasia"));
    // Three boxes meet two declarations. "sudah ada" is found inside "Data sudah ada" and settles
    // one of the two equal boxes; "^Server" matches none. That leaves two boxes unexpected and one
    // declaration unmet.
    prompt().error(QStringLiteral("Koneksi gagal"));
    prompt().error(QStringLiteral("Data sudah ada"));
    prompt().error(QStringLiteral("Data sudah ada"));
    p->expectError(QStringLiteral("sudah ada")); // one declaration answers for one box
    p->expectError(QRegularExpression(QStringLiteral("^Server")));
    // The order is part of the contract: unexpected boxes first, then declarations without a box,
    // then answers nobody asked for.
    QCOMPARE(p->problems(),
             QStringList({QStringLiteral("error box not expected: \"Koneksi gagal\""),
                          QStringLiteral("error box not expected: \"Data sudah ada\""),
                          QStringLiteral("expected error box not shown: /^Server/"),
                          QStringLiteral("scripted answer not used: Ya"),
                          QStringLiteral("scripted answer not used: password \"rahasia\"")}));
    // check() fails the running test with them and starts afresh; were it to pass, the
    // verification below would be an unexpected pass.
    QEXPECT_FAIL("", "the prompt reports what the test left unaccounted for", Continue);
    p->check();
    // An empty list shows that check() cleared its records. Otherwise the scoped prompt would
    // report the same problems again when this method ends.
    QVERIFY(p->problems().isEmpty());

    // Errors shown before clear() still count, and so do answers it dropped unused; an error
    // the test takes over is its own affair.
    p->answerConfirm(false);
    prompt().error(QStringLiteral("Gagal simpan"));
    // clear() empties the list of recorded boxes, so the count drops to 0, but what the test still
    // has to account for survives it.
    p->clear();
    QCOMPARE(p->count(), 0);
    QCOMPARE(p->problems(),
             QStringList({QStringLiteral("error box not expected: \"Gagal simpan\""),
                          QStringLiteral("scripted answer not used: Tidak")}));
    // takeErrors() hands the error texts to the test and strikes them from the problems; the
    // unused answer is still listed afterwards.
    QCOMPARE(p->takeErrors(), QStringList {QStringLiteral("Gagal simpan")});
    QCOMPARE(p->problems(), QStringList {QStringLiteral("scripted answer not used: Tidak")});
    QVERIFY(!prompt().confirm(QStringLiteral("Lanjut?"))); // the dropped answer stays dropped
    QEXPECT_FAIL("", "the dropped answer is still reported", Continue);
    p->check();
    QVERIFY(p->problems().isEmpty());

    // Declarations met, whatever the order of boxes and declarations, leave nothing to
    // report: the broad one must not use up the box that only the narrow one matches.
    p->expectError(QStringLiteral("terkunci"));
    // Worked through: "terkunci" fits both boxes, "^Tabel" only "Tabel terkunci". Giving the broad
    // declaration the first box it fits would leave "^Tabel" unmet and "Baris terkunci"
    // unexpected, so the match has to pair the broad one with "Baris terkunci".
    prompt().error(QStringLiteral("Tabel terkunci"));
    prompt().error(QStringLiteral("Baris terkunci"));
    p->expectError(QRegularExpression(QStringLiteral("^Tabel")));
    QVERIFY(p->problems().isEmpty());

    // The scoped prompt checks on its way out and puts the previous prompt back.
    {
        // The check runs in the destructor at the closing brace, so the expected failure has to be
        // announced inside the block, before it.
        ScopedScriptedPrompt inner;
        prompt().error(QStringLiteral("Tidak terduga"));
        QEXPECT_FAIL("", "the scoped prompt reports when it ends", Continue);
    }
    // Compares addresses: prompt() must return the very object of the outer scope again, not
    // merely one that behaves alike.
    QCOMPARE(&prompt(), &*p);
}

// Follows a database error from a failing statement to the screen: guarded() runs the function,
// turns the error into a false result and passes it to the installed handler, which shows it
// through prompt().
void TestWidgets::errorsOfHandlersReachTheErrorBox()
{
    ScopedScriptedPrompt p;
    installStandardErrorBox();
    // Only the table name is required in the text, which leaves the wording of the server's
    // message free.
    p->expectError(QStringLiteral("tmkelas"));
    // A statement the server rejects, in a handler: the server's message, in the error box.
    const bool ok = guarded([] { execSql(QStringLiteral("delete from tmkelas where kode=1")); });
    QVERIFY(!ok);
    QCOMPARE(p->texts(ScriptedPrompt::Error).size(), 1);
    QVERIFY2(p->last().contains(QStringLiteral("tmkelas")), qPrintable(p->last()));
    // The handler is set for the whole program, not for this scope, so it is emptied again before
    // the next test.
    setErrorHandler({});
}

// Lists the button states per dataset state, connection and row count. For a button with two
// digits the first is visible, the second enabled.
void TestWidgets::editorStateTable_data()
{
    QTest::addColumn<Dataset::State>("state");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("rows");
    // panel, tambah visible/enabled, simpan, edit visible/enabled, batal, hapus visible/enabled,
    // keluar, grid
    QTest::addColumn<QString>("expected");

    // Read in groups: panel closed, Tambah visible but disabled, Simpan hidden, Edit visible but
    // disabled, Batal hidden, Hapus visible but disabled, Keluar visible, grid disabled.
    QTest::newRow("inactive") << Dataset::Inactive << true << 0 << "0 10 0 10 0 10 1 0";
    QTest::newRow("no connection, browse") << Dataset::Browse << false << 5 << "0 10 0 10 0 10 1 0";
    // Without a connection the dataset state no longer counts: even an insert in progress gives
    // the same picture as an inactive dataset.
    QTest::newRow("no connection, insert") << Dataset::Insert << false << 5 << "0 10 0 10 0 10 1 0";
    // Compared with the next row, only Edit and Hapus differ, because both need a row to work on,
    // while Tambah is usable on an empty table.
    QTest::newRow("browse, empty") << Dataset::Browse << true << 0 << "0 11 0 10 0 10 1 1";
    QTest::newRow("browse, rows") << Dataset::Browse << true << 3 << "0 11 0 11 0 11 1 1";
    // Insert and edit look the same: the panel opens, Simpan and Batal replace the other buttons,
    // and Keluar and the grid are out of reach until the edit ends.
    QTest::newRow("insert") << Dataset::Insert << true << 3 << "1 00 1 00 1 00 0 0";
    QTest::newRow("edit") << Dataset::Edit << true << 3 << "1 00 1 00 1 00 0 0";
}

// Writes the computed state as one line of digits and compares it whole, so a failure shows the
// complete picture at once.
void TestWidgets::editorStateTable()
{
    QFETCH(Dataset::State, state);
    QFETCH(bool, connected);
    QFETCH(int, rows);
    QFETCH(QString, expected);
    // The state is computed from these three inputs alone, so neither a widget nor a dataset is
    // needed here.
    const EditorButtonsState s = editorButtonsState(state, connected, rows);
    auto b = [](bool v) { return v ? u'1' : u'0'; };
    QString got;
    got += b(s.panelOpen);
    got += u' ';
    got += b(s.tambahVisible);
    // Enabled counts only together with visible. A hidden button therefore prints "00" whatever
    // its enabled flag says, and the table makes no demand on that flag.
    got += b(s.tambahEnabled && s.tambahVisible);
    got += u' ';
    got += b(s.simpanVisible);
    got += u' ';
    got += b(s.editVisible);
    got += b(s.editEnabled && s.editVisible);
    got += u' ';
    got += b(s.batalVisible);
    got += u' ';
    got += b(s.hapusVisible);
    got += b(s.hapusEnabled && s.hapusVisible);
    got += u' ';
    got += b(s.keluarVisible);
    got += u' ';
    got += b(s.gridEnabled);
    QCOMPARE(got, expected);
}

// Checks that the bar applies the computed states to real widgets: its own buttons, the edit panel
// it opens and closes, and the grid it locks.
void TestWidgets::editorBarDrivesPanelAndGrid()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *panel = new QWidget(&window);
    auto *grid = new QWidget(&window);
    auto *bar = new EditorButtonBar(&window);
    layout->addWidget(panel);
    layout->addWidget(grid);
    layout->addWidget(bar);
    // 73 is the height the panel gets when open; the checks below expect exactly this while
    // inserting and 0 while browsing.
    bar->setPanel(panel, 73);
    bar->setGrid(grid);
    window.show();

    // The state is passed in directly, so the bar is tested without a dataset behind it.
    bar->applyState(Dataset::Insert, true, 2);
    QCOMPARE(panel->height(), 73);
    QVERIFY(!grid->isEnabled());
    QVERIFY(bar->simpan()->isVisible() && !bar->tambah()->isVisible());
    QVERIFY(bar->batal()->isVisible() && !bar->edit()->isVisible());
    QVERIFY(!bar->keluar()->isVisible());
    // Each pair shares one slot: Simpan stands where Tambah stood.
    bar->applyState(Dataset::Browse, true, 2);
    // mapTo gives the button's corner in the bar's coordinates, so the two positions can be
    // compared even if the buttons sit in different containers inside the bar.
    const QPoint tambahAt = bar->tambah()->mapTo(bar, QPoint());
    bar->applyState(Dataset::Edit, true, 2);
    QCOMPARE(bar->simpan()->mapTo(bar, QPoint()), tambahAt);

    // Browsing with no rows: Edit and Hapus stay in view but are disabled, and Tambah remains the
    // way to get a first row.
    bar->applyState(Dataset::Browse, true, 0);
    QCOMPARE(panel->height(), 0);
    QVERIFY(panel->isHidden());
    QVERIFY(grid->isEnabled());
    QVERIFY(bar->tambah()->isEnabled());
    QVERIFY(bar->edit()->isVisible() && !bar->edit()->isEnabled());
    QVERIFY(bar->hapus()->isVisible() && !bar->hapus()->isEnabled());
    QCOMPARE(bar->tambah()->text(), QStringLiteral("Tambah"));
    QCOMPARE(bar->keluar()->text(), QStringLiteral("Keluar"));
}

// Pins the fixed look of the grid and the row numbers that its model supplies as vertical header
// data.
void TestWidgets::gridLooksAndRowNumbers()
{
    Dataset ds;
    openQuery(ds, QStringLiteral("select kode, kelas from tmkelas where kode<>0 order by kode"));
    DataGrid grid(&ds, {{QStringLiteral("kelas"), QStringLiteral("Kelas")}});
    grid.resize(400, 300);
    grid.show();
    // The checks below read the third row, so the demo data must have at least three.
    QVERIFY(ds.recordCount() >= 3);
    QCOMPARE(grid.model()->rowCount(), ds.recordCount());
    QCOMPARE(grid.model()->headerData(0, Qt::Vertical).toInt(), 1);
    // Header sections count from 0 but the numbers shown start at 1, so section 2 reads 3.
    QCOMPARE(grid.model()->headerData(2, Qt::Vertical).toInt(), 3);
    QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Kelas"));
    QCOMPARE(grid.rowHeight(0), 30);
    QCOMPARE(grid.rowHeight(2), 30);
    QVERIFY(grid.alternatingRowColors());
    QCOMPARE(grid.palette().color(QPalette::AlternateBase), QColor(0xDB, 0xDB, 0xDB));
    QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    // No key or click opens a cell editor, so the cells cannot be typed into.
    QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
}

// Moves the position from either side, by mouse, by keyboard and from the dataset, and checks that
// the other side follows.
void TestWidgets::gridSelectionAndCurrentRowFollowEachOther()
{
    Dataset ds;
    openQuery(ds, QStringLiteral("select kode, kelas from tmkelas where kode<>0 order by kode"));
    DataGrid grid(&ds, {{QStringLiteral("kelas"), QStringLiteral("Kelas")}});
    grid.resize(400, 400);
    grid.show();
    // The click below is aimed with visualRect, so the grid must be on screen and laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.currentIndex().row(), 0);

    // A click moves the dataset.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.model()->index(2, 0)).center());
    QCOMPARE(ds.currentRow(), 2);
    // The demo classes are numbered from 1, so row 2 in key order holds kode 3. This shows that
    // the dataset reads its values from the clicked row.
    QCOMPARE(ds.value("kode").toLongLong(), 3);
    // A move of the dataset moves the selection, whole row.
    ds.setCurrentRow(4);
    QCOMPARE(grid.currentIndex().row(), 4);
    // One selected row, not two: the row clicked earlier must lose its highlight when the dataset
    // moves on.
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(grid.selectionModel()->selectedRows().first().row(), 4);
    // Keyboard too.
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Up);
    QCOMPARE(ds.currentRow(), 3);
    // A double click on a row reports it after moving there.
    QSignalSpy activated(&grid, &DataGrid::rowActivated);
    const QPoint at = grid.visualRect(grid.model()->index(1, 0)).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(activated.size(), 1);
    // The signal carries the row's index in the dataset, counted from 0.
    QCOMPARE(activated.first().first().toInt(), 1);
    // Reopening puts both on the first row.
    openQuery(ds,
              QStringLiteral("select kode, kelas from tmkelas where kode<>0 order by kode desc"));
    // The order is reversed and the dataset stood on row 1 before, so landing on 0 shows that the
    // position is reset and not carried over.
    QCOMPARE(ds.currentRow(), 0);
    QCOMPARE(grid.currentIndex().row(), 0);
}

// Covers the blanking of repeated values in a column and the footer that shows a sum under one
// column and a fixed text under another.
void TestWidgets::gridBlanksRepeatsAndSumsFooter()
{
    Dataset ds;
    // Sorting by kodesekolah first puts equal values next to each other, which the blanking needs:
    // a value is left out when the row above has the same one.
    openQuery(ds,
              QStringLiteral("select kode, kodesekolah, kelas, kode * 250000.0::float8 as nominal "
                             "from tmkelas where kode<>0 order by kodesekolah, kode"));
    // The last flag of the first column turns the blanking on; the other columns leave it out and
    // show each value.
    DataGrid grid(&ds,
                  {{QStringLiteral("kodesekolah"), QStringLiteral("Sekolah"), DisplayFormat::Text,
                    false, true},
                   {QStringLiteral("kelas"), QStringLiteral("Kelas")},
                   {QStringLiteral("nominal"), QStringLiteral("Nominal"), DisplayFormat::Money}});
    GridFooter footer(&grid);
    footer.setSumField(QStringLiteral("nominal"));
    footer.setText(QStringLiteral("kelas"), QStringLiteral("Total"));
    grid.show();
    footer.show();

    // Demo classes: 1..3 in school 1, 4..6 in school 2.
    auto shown = [&](int row, int col) { return grid.model()->index(row, col).data().toString(); };
    // Row 0 shows school 1, rows 1 and 2 repeat it and stay empty, and row 3 shows 2 because the
    // school changes there.
    QCOMPARE(shown(0, 0), QStringLiteral("1"));
    QCOMPARE(shown(1, 0), QString());
    QCOMPARE(shown(2, 0), QString());
    QCOMPARE(shown(3, 0), QStringLiteral("2"));
    QCOMPARE(shown(4, 0), QString());
    QCOMPARE(shown(0, 2), QStringLiteral("Rp250.000"));
    // The database adds up the same rows on its own: 1+2+3+4+5+6 = 21, times 250000 gives 5250000.
    const qint64 total
        = scalar(QStringLiteral("select sum(kode) * 250000 from tmkelas where kode<>0"))
              .toLongLong();
    QCOMPARE(footer.text(QStringLiteral("nominal")),
             QLocale().toCurrencyString(double(total), QString(), 0));
    // The same figure written out, so that a wrong locale cannot slip through by changing both
    // sides of the comparison above.
    QCOMPARE(footer.text(QStringLiteral("nominal")), QStringLiteral("Rp5.250.000"));
    QCOMPARE(footer.text(QStringLiteral("kelas")), QStringLiteral("Total"));
    // A column with neither a sum nor a text set gives an empty string.
    QCOMPARE(footer.text(QStringLiteral("kodesekolah")), QString());
}

// Each row gives the keys typed, the text and value after the last key, how many keys were
// refused, and the text after Enter.
void TestWidgets::moneyEditTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("negatives");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("value");
    // Keys the box refused on the way (each one left the text as it was).
    QTest::addColumn<int>("refusals");
    // The text once editing finishes (Enter).
    QTest::addColumn<QString>("finished");
    QTest::newRow("millions") << "1200000" << false << "1.200.000" << 1200000.0 << 0 << "1.200.000";
    QTest::newRow("small") << "750" << false << "750" << 750.0 << 0 << "750";
    // A leading zero gives way once another digit follows, so 0001500 ends as 1.500 without a
    // refusal.
    QTest::newRow("leading zeros") << "0001500" << false << "1.500" << 1500.0 << 0 << "1.500";
    // Only the offending keys are lost: a and b are refused, and the digits around them go on to
    // form 1.234.
    QTest::newRow("letters refused") << "12a3b4" << false << "1.234" << 1234.0 << 2 << "1.234";
    QTest::newRow("typed separators")
        << "2.500.000" << false << "2.500.000" << 2500000.0 << 0 << "2.500.000";
    // Typed one key at a time a dot is only a separator: the box regroups at once.
    QTest::newRow("dot out of place") << "1.5" << false << "15" << 15.0 << 0 << "15";
    QTest::newRow("zero") << "0" << false << "0" << 0.0 << 0 << "0";
    // The minus is refused once and the digits after it are still taken, leaving a positive
    // amount.
    QTest::newRow("minus where not allowed")
        << "-5000" << false << "5.000" << 5000.0 << 1 << "5.000";
    QTest::newRow("minus allowed") << "-5000" << true << "-5.000" << -5000.0 << 0 << "-5.000";
    // A minus alone has to be tolerated, since it is the first step towards a negative amount. It
    // counts as 0 meanwhile and becomes "0" on Enter.
    QTest::newRow("lone minus") << "-" << true << "-" << 0.0 << 0 << "0";
    // After "-0" the 5 replaces the zero and the sign stays, giving -5 and not -05.
    QTest::newRow("minus then zero") << "-05" << true << "-5" << -5.0 << 0 << "-5";
    QTest::newRow("minus after digits") << "50-" << true << "50" << 50.0 << 1 << "50";
    // Zero decimals stay while typing and never become digits; they go when editing ends.
    QTest::newRow("zero decimals") << "1000,00" << false << "1.000,00" << 1000.0 << 0 << "1.000";
    QTest::newRow("Indonesian no-cents mark")
        << "1000,-" << false << "1.000,-" << 1000.0 << 0 << "1.000";
    // The comma and the first 0 are accepted, the 5 is refused. What remains, "1.000,0", still
    // means 1000 because the part after the comma holds only zeros.
    QTest::newRow("decimals that are not zero")
        << "1000,05" << false << "1.000,0" << 1000.0 << 1 << "1.000";
    // The second comma is refused but the 0 after it is accepted, so the text ends with two
    // decimals: "1.000,00".
    QTest::newRow("second comma") << "1000,0,0" << false << "1.000,00" << 1000.0 << 1 << "1.000";
    QTest::newRow("digit after no-cents mark")
        << "1000,-5" << false << "1.000,-" << 1000.0 << 1 << "1.000";
    // A comma needs a digit before it. It is refused on its own and the 5 then starts a new
    // amount.
    QTest::newRow("comma with nothing before") << ",5" << false << "5" << 5.0 << 1 << "5";
    // Fifteen digits are the limit. A double holds whole numbers of this length exactly, so
    // comparing as double loses nothing here.
    QTest::newRow("fifteen digits") << "123456789012345" << false << "123.456.789.012.345"
                                    << 123456789012345.0 << 0 << "123.456.789.012.345";
    QTest::newRow("sixteenth digit refused") << "1234567890123456" << false << "123.456.789.012.345"
                                             << 123456789012345.0 << 1 << "123.456.789.012.345";
    // A blank is dropped silently: it is neither shown nor counted as a refusal.
    QTest::newRow("blank typed at the end") << "12 3" << false << "123" << 123.0 << 0 << "123";
}

// Types the keys of one row into a fresh box, checks it while still being edited, then presses
// Enter and checks it again.
void TestWidgets::moneyEditTyping()
{
    QFETCH(QString, typed);
    QFETCH(bool, negatives);
    QFETCH(QString, shown);
    QFETCH(double, value);
    QFETCH(int, refusals);
    QFETCH(QString, finished);
    MoneyEdit edit;
    edit.setAllowNegative(negatives);
    QSignalSpy refused(&edit, &MoneyEdit::refused);
    edit.show();
    // With everything selected, the first key replaces whatever the fresh box shows.
    edit.selectAll();
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.text(), shown);
    QCOMPARE(edit.value().toDouble(), value);
    QCOMPARE(refused.size(), refusals);
    // Enter ends the editing. This may tidy the text, for instance from "1.000,00" to "1.000", but
    // must leave the value alone.
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(edit.text(), finished);
    QCOMPARE(edit.value().toDouble(), value);
}

// Regrouping rewrites the whole text after a key, so the box has to put the cursor back. It goes
// by the digits to its left, not by the character position alone.
void TestWidgets::moneyEditKeepsCursorAmongDigits()
{
    MoneyEdit edit;
    QSignalSpy edited(&edit, &MoneyEdit::valueEdited);
    edit.setValue(1000000);
    QCOMPARE(edit.text(), QStringLiteral("1.000.000"));
    QCOMPARE(edited.size(), 0); // programmatic changes are not edits
    edit.show();
    // The cursor stands after the 1 of "1.000.000". Typing 2 makes "12.000.000" with two digits to
    // the left, so position 2; typing 3 makes "123.000.000" and position 3.
    edit.setCursorPosition(1);
    QTest::keyClick(&edit, Qt::Key_2);
    QCOMPARE(edit.text(), QStringLiteral("12.000.000"));
    QCOMPARE(edit.cursorPosition(), 2);
    QTest::keyClick(&edit, Qt::Key_3);
    QCOMPARE(edit.text(), QStringLiteral("123.000.000"));
    QCOMPARE(edit.cursorPosition(), 3);
    // Deleting the separator's neighbour digit regroups.
    edit.setCursorPosition(edit.text().size());
    // Removing the last 0 of 123000000 leaves 12300000, and both dots move one place to give
    // "12.300.000".
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("12.300.000"));
    QCOMPARE(edit.value().toDouble(), 12300000.0);
    // The signal carries the amount itself, so a receiver need not read the text back.
    QCOMPARE(edited.last().first().value<Rupiah>().toDouble(), 12300000.0);
}

namespace {
// Pastes through the clipboard and Ctrl+V, as a cashier does.
void paste(MoneyEdit &edit, const QString &text)
{
    // Sending the key sequence exercises the box's own key handling. A direct call of the paste()
    // slot is tested separately, in moneyEditPasteJoinsOnlyWhereItReads.
    QApplication::clipboard()->setText(text);
    QTest::keySequence(&edit, QKeySequence::Paste);
}
} // namespace

// Splits into texts that are read and texts that are refused. Which case a row belongs to is told
// by its reason: empty means that the paste must succeed.
void TestWidgets::moneyEditPaste_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("negatives");
    // Empty when the paste is refused.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("value");
    // Refused: the reason given.
    QTest::addColumn<QString>("reason");
    // Three of the refusal texts. The first ends where the pasted text is quoted, so its rows
    // append that text.
    const QString unreadable = QStringLiteral("Besar tidak dapat dibaca: ");
    const QString whole = QStringLiteral("Besar harus rupiah utuh");
    const QString negative = QStringLiteral("Besar tidak boleh negatif");
    auto read = [](const char *name, const QString &pasted, bool negatives, const char *shown,
                   double value) {
        QTest::newRow(name) << pasted << negatives << QString::fromUtf8(shown) << value
                            << QString();
    };
    // The text and value columns are mere fillers for a refused paste. The test then compares with
    // the amount that was in the box before.
    auto refused
        = [](const char *name, const QString &pasted, bool negatives, const QString &reason) {
              QTest::newRow(name) << pasted << negatives << QString() << 0.0 << reason;
          };
    read("plain digits", "1250000", false, "1.250.000", 1250000);
    read("grouped", "1.250.000", false, "1.250.000", 1250000);
    read("small grouped", "2.500", false, "2.500", 2500);
    // The prefix and the zero decimals carry no amount and are dropped, leaving the same 1.250.000
    // as the plain forms.
    read("prefix and zero decimals", "Rp 1.250.000,00", false, "1.250.000", 1250000);
    read("prefix without blank", "Rp1.250.000", false, "1.250.000", 1250000);
    read("prefix with dot, lower case", "rp. 1.250.000", false, "1.250.000", 1250000);
    read("prefix upper case with dot", "RP.1.250.000", false, "1.250.000", 1250000);
    read("no-cents mark", "Rp 1.250.000,-", false, "1.250.000", 1250000);
    read("one zero decimal", "750,0", false, "750", 750);
    // The no-break space after "Rp" and the narrow no-break space at the end count as blanks, like
    // an ordinary space.
    read("no-break blanks", QStringLiteral("Rp\u00a01.250.000\u202f"), false, "1.250.000", 1250000);
    read("blanks and line end around", "  1.250.000\r\n", false, "1.250.000", 1250000);
    read("zero", "0", false, "0", 0);
    // Leading zeros are accepted in an ungrouped number. With a dot, as in "0.250" further down,
    // they are refused.
    read("leading zeros without dots", "007500", false, "7.500", 7500);
    read("fifteen digits", "123.456.789.012.345", false, "123.456.789.012.345", 123456789012345.0);
    read("minus allowed", "-5.000", true, "-5.000", -5000);
    read("minus before prefix", "-Rp 5.000", true, "-5.000", -5000);
    read("minus after prefix", "Rp -5.000", true, "-5.000", -5000);
    // Minus zero becomes a plain 0; the sign does not stay in the text.
    read("minus zero", "-0", true, "0", 0);

    // This text can be read, but it is not a whole amount, so it has a reason of its own instead
    // of being called unreadable.
    refused("decimals not zero", "Rp 1.250.000,50", false, whole);
    refused("decimal comma", "1,5", false, whole);
    // Comma and dot have their roles swapped here. Refusing it avoids guessing, since a lone comma
    // means decimals in this box.
    refused("English grouping", "1,250,000.50", false, unreadable + "1,250,000.50");
    refused("English grouping, whole", "1,250,000", false, unreadable + "1,250,000");
    refused("exponent", "1.5e6", false, unreadable + "1.5e6");
    // A dot only separates thousands and needs three digits after it, so "1.5" becomes neither 15
    // nor one and a half. Typed key by key the same text gives 15, as moneyEditTyping_data shows.
    refused("dot as decimal", "1.5", false, unreadable + "1.5");
    refused("groups not of three", "12.34.567", false, unreadable + "12.34.567");
    refused("group of four", "1.2500.000", false, unreadable + "1.2500.000");
    refused("zero before a group", "0.250", false, unreadable + "0.250");
    refused("leading dot", ".250", false, unreadable + ".250");
    refused("trailing dot", "1.250.", false, unreadable + "1.250.");
    // The amount is well formed, so the refusal names the sign and does not call the text
    // unreadable.
    refused("minus not allowed", "-5.000", false, negative);
    refused("minus not allowed, with prefix", "Rp -5.000", false, negative);
    // Negative amounts are allowed in this row, so it is the place of the minus that makes the
    // text unreadable.
    refused("minus at the end", "5.000-", true, unreadable + "5.000-");
    refused("two minus signs", "--5.000", true, unreadable + "--5.000");
    refused("plus sign", "+5.000", false, unreadable + "+5.000");
    refused("prefix alone", "Rp", false, unreadable + "Rp");
    refused("other currency", "IDR 5.000", false, unreadable + "IDR 5.000");
    refused("blank among digits", "1 250 000", false, unreadable + "1 250 000");
    // These are the Arabic-Indic digits for 500. Unicode classes them as digits, so a test with
    // QChar::isDigit alone would let them in.
    refused("other script's digits", QStringLiteral("\u0665\u0660\u0660"), false,
            unreadable + QStringLiteral("\u0665\u0660\u0660"));
    // One digit more than the limit, which is told to the user in a message of its own and not cut
    // down to fifteen.
    refused("sixteen digits", "1234567890123456", false,
            QStringLiteral("Besar tidak boleh lebih dari 15 angka"));
    refused("text", "lima ribu", false, unreadable + "lima ribu");
    // A whole paragraph on the clipboard: the reason quotes its start, on one line.
    refused("paragraph", "Pembayaran SPP bulan Juli\nsebesar Rp 1.250.000,00 lunas", false,
            unreadable + QStringLiteral("Pembayaran SPP bulan Juli sebesar Rp 1.2\u2026"));
}

// Pastes over a box holding 777. A readable text must replace that amount in one step, and a
// refused one must leave every trace of it in place.
void TestWidgets::moneyEditPaste()
{
    QFETCH(QString, pasted);
    QFETCH(bool, negatives);
    QFETCH(QString, shown);
    QFETCH(double, value);
    QFETCH(QString, reason);
    MoneyEdit edit;
    edit.setAllowNegative(negatives);
    // 777 appears in none of the pasted texts, so finding it afterwards proves that the old amount
    // survived.
    edit.setValue(777);
    edit.show();
    QSignalSpy edited(&edit, &MoneyEdit::valueEdited);
    QSignalSpy refused(&edit, &MoneyEdit::refused);
    edit.selectAll();
    paste(edit, pasted);
    if (reason.isEmpty()) {
        // value(0) gives a default item where the list is empty, so building the message does not
        // reach past the end of the spy when nothing was refused.
        QVERIFY2(refused.isEmpty(), qPrintable(refused.value(0).value(0).toString()));
        QCOMPARE(edit.text(), shown);
        QCOMPARE(edit.value().toDouble(), value);
        // The whole paste counts as one edit, however many characters it brought.
        QCOMPARE(edited.size(), 1);
        QCOMPARE(edit.cursorPosition(), edit.text().size());
    } else {
        QCOMPARE(refused.size(), 1);
        // For the paragraph row the quote stops after 40 characters and ends in an ellipsis, with
        // the line break turned into a blank.
        QCOMPARE(refused.first().first().toString(), reason);
        QCOMPARE(edit.text(), QStringLiteral("777"));
        QCOMPARE(edit.value().toDouble(), 777.0);
        QCOMPARE(edited.size(), 0);
    }
}

// Looks at what a refusal must leave untouched apart from the amount: the selection, the cursor
// and the ability to go on typing.
void TestWidgets::moneyEditRefusalKeepsWhatWasThere()
{
    MoneyEdit edit;
    edit.setValue(1250000);
    edit.show();
    QSignalSpy edited(&edit, &MoneyEdit::valueEdited);
    QSignalSpy refused(&edit, &MoneyEdit::refused);

    // A selection pasted over with nonsense: text, selection and value stay, the reason shows
    // at the box.
    edit.setSelection(6, 3);
    paste(edit, QStringLiteral("1.5e6"));
    QCOMPARE(edit.text(), QStringLiteral("1.250.000"));
    // In "1.250.000" the characters from position 6 on are the last group, so the same "000" must
    // still be selected after the refused paste.
    QCOMPARE(edit.selectionStart(), 6);
    QCOMPARE(edit.selectedText(), QStringLiteral("000"));
    QCOMPARE(edit.value().toDouble(), 1250000.0);
    QCOMPARE(refused.size(), 1);
    // The tooltip on screen carries the same text as the signal.
    QCOMPARE(QToolTip::text(), refused.last().first().toString());

    // The cursor without a selection stays where it was.
    edit.setCursorPosition(3);
    paste(edit, QStringLiteral("x"));
    QCOMPARE(edit.text(), QStringLiteral("1.250.000"));
    QCOMPARE(edit.cursorPosition(), 3);
    QCOMPARE(edit.selectedText(), QString());
    QCOMPARE(refused.size(), 2);

    // A refused key as well; the box then goes on as before.
    edit.setCursorPosition(0);
    // Negative amounts were not allowed for this box, so the minus is refused here even though it
    // stands at the front.
    QTest::keyClick(&edit, Qt::Key_Minus);
    QCOMPARE(edit.text(), QStringLiteral("1.250.000"));
    QCOMPARE(edit.cursorPosition(), 0);
    QCOMPARE(refused.last().first().toString(), QStringLiteral("Besar tidak boleh negatif"));
    // Three refusals so far, two pastes and a key, and none of them was reported as an edit.
    QCOMPARE(edited.size(), 0);
    // The next good key works on the old text: 9 before "1.250.000" gives "91.250.000" and the
    // first edit signal.
    QTest::keyClick(&edit, Qt::Key_9);
    QCOMPARE(edit.text(), QStringLiteral("91.250.000"));
    QCOMPARE(edit.value().toDouble(), 91250000.0);
    QCOMPARE(edited.size(), 1);
}

// Positions count characters of the grouped text, dots included: in "1.250.000" position 2 lies
// just after the first dot.
void TestWidgets::moneyEditEditingInTheMiddle_data()
{
    // The box is typed to `start`; then the cursor (or the selection start..start+length) is
    // set and `keys` typed, "<" standing for Backspace and ">" for Delete.
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("negatives");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<bool>("refused");
    // Turns the compact arguments into table columns. The cursor is the expected position after
    // the last key, and the final flag says whether one key is refused.
    auto row = [](const char *name, const char *start, bool negatives, int from, int length,
                  const char *keys, const char *shown, double value, int cursor, bool refused) {
        QTest::newRow(name) << QString::fromLatin1(start) << negatives << from << length
                            << QString::fromLatin1(keys) << QString::fromLatin1(shown) << value
                            << cursor << refused;
    };
    // Position 3 follows "1.2", so Backspace takes the 2. 150000 is regrouped as "150.000", and
    // with one digit left of the cursor it lands at 1.
    row("digit deleted, regrouped", "1250000", false, 3, 0, "<", "150.000", 150000, 1, false);
    // The character before position 2 is a dot. Removing it changes no digit, so it comes back
    // with the regrouping and only the cursor steps over it, to 1.
    row("backspace over a separator", "1250000", false, 2, 0, "<", "1.250.000", 1250000, 1, false);
    row("delete at the start", "1250000", false, 0, 0, ">", "250.000", 250000, 0, false);
    // Position 5 follows the digits 1250. With the 9 there are five digits to the left, which take
    // six characters in "12.509.000".
    row("digit typed in the middle", "1250000", false, 5, 0, "9", "12.509.000", 12509000, 6, false);
    // Backspace first leaves 125000, shown as "125.000" with the cursor after the 5. The 9 then
    // makes 1259000, and four digits to the left mean position 5.
    row("group of two for a moment", "1250000", false, 5, 0, "<9", "1.259.000", 1259000, 5, false);
    // The selection covers "250". The key takes its place between the 1 and the last three zeros:
    // 19000, cursor after the 9.
    row("selection replaced by a key", "1250000", false, 2, 3, "9", "19.000", 19000, 2, false);
    row("selection deleted", "1250000", false, 2, 3, "<", "1.000", 1000, 1, false);
    // With no digit left the box is empty and does not fall back to "0", though its value reads 0.
    row("every digit deleted", "750", false, 3, 0, "<<<", "", 0, 0, false);
    // The zeros after the comma must go along with it. Left behind, they would join the amount and
    // turn 1000 into 100000.
    row("decimal comma deleted: zeros go", "1000,00", false, 6, 0, "<", "1.000", 1000, 5, false);
    // Three presses take the two zeros and then the comma; the amount is 1000 at each stage.
    row("zeros deleted one by one", "1000,00", false, 8, 0, "<<<", "1.000", 1000, 5, false);
    row("comma deleted forward", "1000,00", false, 5, 0, ">", "1.000", 1000, 5, false);
    // The decimals stay while the part before them is edited: a 2 after the 1 gives 12000 and the
    // ",00" is kept.
    row("digit typed before the decimals", "1000,00", false, 1, 0, "2", "12.000,00", 12000, 2,
        false);
    // With the cursor before the last 0, a comma would turn that digit of the amount into a
    // decimal, so it is refused.
    row("comma typed among digits", "1000", false, 3, 0, ",", "1.000", 1000, 3, true);
    row("minus typed in front", "5000", true, 0, 0, "-", "-5.000", -5000, 1, false);
    row("minus typed in front, not allowed", "5000", false, 0, 0, "-", "5.000", 5000, 0, true);
    row("minus typed in the middle", "5000", true, 2, 0, "-", "5.000", 5000, 2, true);
    // Deleting the sign alone makes the amount positive; the digits and their grouping stay.
    row("minus deleted", "-5000", true, 1, 0, "<", "5.000", 5000, 0, false);
}

// Types the start text, places the cursor or selection, sends the keys one by one and checks text,
// value, cursor and refusals.
void TestWidgets::moneyEditEditingInTheMiddle()
{
    QFETCH(QString, start);
    QFETCH(bool, negatives);
    QFETCH(int, from);
    QFETCH(int, length);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(double, value);
    QFETCH(int, cursor);
    QFETCH(bool, refused);
    MoneyEdit edit;
    edit.setAllowNegative(negatives);
    edit.show();
    edit.selectAll();
    // The start is typed and not finished with Enter, so rows beginning with "1000,00" still show
    // their decimals when the editing begins.
    QTest::keyClicks(&edit, start);
    // Created only after the start text has been typed, so it counts refusals of the keys under
    // test alone.
    QSignalSpy refusals(&edit, &MoneyEdit::refused);
    if (length > 0)
        edit.setSelection(from, length);
    else
        edit.setCursorPosition(from);
    for (QChar k : keys) {
        // Backspace and Delete have no printable character, so the table uses these two signs for
        // them.
        if (k == u'<')
            QTest::keyClick(&edit, Qt::Key_Backspace);
        else if (k == u'>')
            QTest::keyClick(&edit, Qt::Key_Delete);
        else
            QTest::keyClicks(&edit, QString(k));
    }
    QCOMPARE(edit.text(), shown);
    QCOMPARE(edit.value().toDouble(), value);
    QCOMPARE(edit.cursorPosition(), cursor);
    QCOMPARE(refusals.size(), refused ? 1 : 0);
}

// Text can also change without typing or setValue(). The value must then follow the text, and
// typing must carry on from it.
void TestWidgets::moneyEditFollowsTextSetElsewhere()
{
    MoneyEdit edit;
    edit.setValue(1250000);
    edit.clear();
    QCOMPARE(edit.value().toDouble(), 0.0);
    edit.setText(QStringLiteral("2.500"));
    QCOMPARE(edit.value().toDouble(), 2500.0);
    edit.show();
    edit.setCursorPosition(edit.text().size());
    // A 0 after "2.500" gives 25000. Had the box kept an older amount of its own, the result would
    // not build on the text just set.
    QTest::keyClick(&edit, Qt::Key_0);
    QCOMPARE(edit.text(), QStringLiteral("25.000"));
    QCOMPARE(edit.value().toDouble(), 25000.0);
}

// Covers pastes without a selection, where the new text meets an amount already in the box.
void TestWidgets::moneyEditPasteJoinsOnlyWhereItReads()
{
    MoneyEdit edit;
    edit.show();
    QSignalSpy refused(&edit, &MoneyEdit::refused);
    // A box showing only its zero takes the pasted amount, wherever the cursor stood.
    for (int cursor : {0, 1}) {
        // Both cursor positions around the single 0 are tried. A plain insertion at position 1
        // would give "0Rp 1.250.000,00", which is no amount, so the zero has to be replaced.
        edit.setValue(0);
        edit.setCursorPosition(cursor);
        paste(edit, QStringLiteral("Rp 1.250.000,00"));
        QCOMPARE(edit.text(), QStringLiteral("1.250.000"));
        QCOMPARE(edit.value().toDouble(), 1250000.0);
    }
    // Into an amount a paste may bring digits only.
    edit.setValue(1000);
    edit.setCursorPosition(edit.text().size());
    // The same characters are accepted when typed at the end of an amount, but not when pasted
    // there.
    paste(edit, QStringLiteral(",00"));
    QCOMPARE(edit.text(), QStringLiteral("1.000"));
    QCOMPARE(refused.size(), 1);
    edit.setCursorPosition(0);
    // Only the pasted piece is quoted in the reason, not the amount it was to be joined to.
    paste(edit, QStringLiteral("25."));
    QCOMPARE(edit.text(), QStringLiteral("1.000"));
    QCOMPARE(refused.size(), 2);
    QCOMPARE(refused.last().first().toString(), QStringLiteral("Besar tidak dapat dibaca: 25."));
    // Digits alone join the digits around them.
    edit.setCursorPosition(edit.text().size());
    // 1000 followed by 500 reads 1000500, and the dots are set anew over the joined digits.
    paste(edit, QStringLiteral("500"));
    QCOMPARE(edit.text(), QStringLiteral("1.000.500"));
    QCOMPARE(edit.value().toDouble(), 1000500.0);
    QCOMPARE(edit.cursorPosition(), edit.text().size());
    // The box's own paste slot (the context menu) goes the same way.
    edit.selectAll();
    QApplication::clipboard()->setText(QStringLiteral("1.5"));
    // Called directly with everything selected: the refusal must keep the old amount here as well,
    // just as with the shortcut.
    edit.paste();
    QCOMPARE(edit.text(), QStringLiteral("1.000.500"));
    QCOMPARE(edit.value().toDouble(), 1000500.0);
    QCOMPARE(refused.last().first().toString(), QStringLiteral("Besar tidak dapat dibaca: 1.5"));
}

// The combo and its list dataset share a position: choosing an entry moves the dataset, and
// reopening the dataset empties the choice.
void TestWidgets::lookupComboMovesList()
{
    Dataset list;
    openQuery(list, QStringLiteral("select * from tmsekolah where istampil order by kode"));
    LookupCombo combo(&list, QStringLiteral("sekolah"));
    combo.show();
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.currentIndex(), -1); // nothing chosen yet, though the list stands on row 0
    QCOMPARE(combo.currentText(), QString());
    QCOMPARE(list.currentRow(), 0);

    QSignalSpy chosen(&combo, &LookupCombo::chosen);
    combo.setFocus();
    // The first Down goes from no choice to row 0 and the second to row 1, so two choices are
    // reported below.
    QTest::keyClick(&combo, Qt::Key_Down);
    QTest::keyClick(&combo, Qt::Key_Down);
    QCOMPARE(combo.currentText(), QStringLiteral("Pondok Pesantren Darul Lumbara"));
    QCOMPARE(list.currentRow(), 1);
    QCOMPARE(list.value("kode").toLongLong(), 2);
    // The key is the kode of the chosen row, not its position, which is 1 here.
    QCOMPARE(combo.currentKey().toLongLong(), 2);
    QCOMPARE(chosen.size(), 2);

    // Reopened by another window: the box is empty again.
    openQuery(list, QStringLiteral("select * from tmsekolah where istampil order by kode"));
    // An entry was chosen before the reopening, so -1 shows that it was dropped even though the
    // new rows are the same.
    QCOMPARE(combo.currentIndex(), -1);
    QCOMPARE(combo.currentText(), QString());
}

// Here the combo edits a field of a second dataset: it shows the class whose key stands in
// kodekelas and writes the key of the entry chosen.
void TestWidgets::lookupComboBoundToKey()
{
    Dataset classes;
    openQuery(classes,
              QStringLiteral("select * from tmkelas where kode=0 or kodesekolah=1 order by kode"));
    Dataset settings;
    openQuery(settings, QStringLiteral("select * from tskelas where kodesekolah=1 order by kode"));
    // Without a settings row there would be no key to show or change.
    QVERIFY(settings.recordCount() > 0);
    LookupCombo combo(&classes, QStringLiteral("kelas"));
    combo.bindKey(&settings, QStringLiteral("kodekelas"));
    combo.show();
    // The expected name is fetched straight from the database, so it does not depend on the combo
    // finding the right entry.
    const QString expected = scalar(QStringLiteral("select kelas from tmkelas where kode=:k"),
                                    {{QStringLiteral("k"), settings.value("kodekelas")}})
                                 .toString();
    QCOMPARE(combo.currentText(), expected);

    // Choosing writes the key into the edited row; the row is posted by the window.
    const int other = combo.currentIndex() == 1 ? 2 : 1;
    combo.choose(other);
    // The choice itself puts the settings row into edit state; no edit() is called here.
    QCOMPARE(settings.state(), Dataset::Edit);
    QCOMPARE(settings.value("kodekelas"), classes.valueAt(other, "kode"));
    settings.cancel();
    // Cancelling restores the old key in the dataset, and the combo has to go back to its entry.
    QCOMPARE(combo.currentText(), expected);
}

// Checks both directions of the link: the box follows the dataset's row, and typing changes the
// field.
void TestWidgets::fieldLinkShowsAndWritesField()
{
    Dataset ds;
    openQuery(ds, QStringLiteral("select * from tmkelas where kode<>0 order by kode"));
    QLineEdit edit;
    FieldLink::bind(&ds, QStringLiteral("kelas"), &edit);
    edit.show();
    QCOMPARE(edit.text(), ds.value("kelas").toString());
    ds.setCurrentRow(1);
    QCOMPARE(edit.text(), ds.value("kelas").toString());

    edit.setFocus();
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("XI IPA"));
    // The first key typed starts the edit, as the test never calls edit() itself.
    QCOMPARE(ds.state(), Dataset::Edit);
    QCOMPARE(ds.value("kelas").toString(), QStringLiteral("XI IPA"));
    QCOMPARE(edit.text(), QStringLiteral("XI IPA"));
    ds.cancel();
    QCOMPARE(edit.text(), ds.value("kelas").toString());
    // Guards the comparison above, which would also hold if box and field had both kept the typed
    // text.
    QVERIFY(edit.text() != QStringLiteral("XI IPA"));
}

namespace {
// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *w)
        : QObject(w)
    {
        // The filter sees the widget's events before the widget handles them.
        w->installEventFilter(this);
    }
    // Only grows, so a test takes a reading and later looks for a larger one.
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // false lets the event go on to the widget; true would swallow it, and the widget would
        // not be painted.
        return false;
    }
};

// Rows of a statement of its own, written to a temporary table of this connection.
void makeTickTable()
{
    // A temporary table lasts as long as its connection, which the tests share, so one left over
    // from an earlier call is removed first.
    execSql(QStringLiteral("drop table if exists tick"));
    execSql(QStringLiteral("create temp table tick (kode int primary key, nama text, "
                           "aktif boolean not null default false)"));
    // aktif is not given, so the three rows start with the column's default, unticked.
    execSql(QStringLiteral("insert into tick (kode, nama) values (1, 'Master'), (2, 'Kelas'), "
                           "(3, 'Jurusan')"));
}
} // namespace

// Builds a window with two pages and checks where the parts of the frame end up and what changes
// with the page.
void TestWidgets::frameHeaderBodyButtonsAndPages()
{
    QDialog window;
    auto *frame = new WindowFrame(&window, QStringLiteral("Master Kelas"),
                                  QStringLiteral("Isi Data Master Kelas"));
    auto *edit = new QLineEdit(frame->body());
    (new QVBoxLayout(frame->body()))->addWidget(edit);
    QPushButton *keluar = frame->buttons()->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    QPushButton *tambah = frame->buttons()->addButton("btnTambah", QStringLiteral("Tambah"),
                                                      "list-add", QStyle::SP_FileDialogNewFolder);
    // The returned index names the new page, and buttons(second) gives that page's own button row.
    // Without an index, buttons() gives the row of the first page.
    const int second = frame->addPage();
    QPushButton *simpan = frame->buttons(second)->addButton(
        "btnSimpan", QStringLiteral("Simpan"), "document-save", QStyle::SP_DialogSaveButton);
    window.resize(500, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(frame->header()->title(), QStringLiteral("Master Kelas"));
    QCOMPARE(frame->header()->subtitle(), QStringLiteral("Isi Data Master Kelas"));
    // The frame fills the whole window, although this test sets no layout on the dialog.
    QCOMPARE(frame->geometry(), window.rect());
    // Header on top, the body under it, the button row at the bottom; left and right ends.
    const auto top = [&](QWidget *w) { return w->mapTo(&window, QPoint()).y(); };
    QVERIFY(top(frame->header()) < top(edit));
    QVERIFY(top(edit) < top(tambah));
    // The lower edge of the button row meets the lower edge of the window, with no margin left
    // between them.
    QCOMPARE(top(frame->buttons()) + frame->buttons()->height(), window.height());
    // addButton fills the row from the left and addRightButton from the right, so the two buttons
    // lie in different halves.
    QVERIFY(tambah->mapTo(&window, QPoint()).x() < window.width() / 2);
    QVERIFY(keluar->mapTo(&window, QPoint()).x() > window.width() / 2);

    // Pages: the window switches, each page with its own body and buttons.
    QVERIFY(tambah->isVisible() && !simpan->isVisible());
    // Adding a page did not switch to it, so the move has to be made here.
    frame->setPage(second);
    QCOMPARE(frame->pages()->currentIndex(), second);
    QVERIFY(!tambah->isVisible() && simpan->isVisible());
    // The header is shared by the pages and stays in view after the switch.
    QVERIFY(frame->header()->isVisible());
}

void TestWidgets::frameWindowTakesTheSizeOfItsContents()
{
    // Contents put into the frame after it was made, and the window shown at its own size.
    QDialog window;
    auto *frame = new WindowFrame(&window, QStringLiteral("Login"),
                                  QStringLiteral("Untuk Login Ke Menu Software"));
    auto *form = new QFormLayout(frame->body());
    auto *wide = new QLineEdit(frame->body());
    // Forces the contents to need a known width, so that a window sized before they were added
    // would cut the field off.
    wide->setMinimumWidth(400);
    form->addRow(QStringLiteral("Sekolah :"), wide);
    for (const char *label : {"Tahun Pelajaran :", "User/Pengguna :", "Password :"})
        form->addRow(QString::fromLatin1(label), new QLineEdit(frame->body()));
    QPushButton *login = frame->buttons()->addRightButton(
        "btnLogin", QStringLiteral("Login"), "system-switch-user", QStyle::SP_DialogOkButton);
    // As it is shown, not only once the queued layout requests have been handled.
    window.show();
    // No events are processed between show() and this check, so the size must already be right at
    // that moment.
    QVERIFY2(window.width() >= window.minimumSizeHint().width()
                 && window.height() >= window.minimumSizeHint().height(),
             qPrintable(QStringLiteral("%1x%2").arg(window.width()).arg(window.height())));
    // The field's rectangle is taken into window coordinates and must lie wholly inside; a size
    // that looks right is not enough if the field is cut.
    QVERIFY(window.rect().contains(QRect(wide->mapTo(&window, QPoint()), wide->size())));
    QVERIFY(window.rect().contains(QRect(login->mapTo(&window, QPoint()), login->size())));
}

// Presses Esc three times with the cancel button usable, disabled and hidden, and counts button
// clicks against closings of the dialog.
void TestWidgets::escapePressesVisibleCancelElseCloses()
{
    QDialog window;
    auto *frame = new WindowFrame(&window, QStringLiteral("Otoritas User"), QString());
    auto *edit = new QLineEdit(frame->body());
    (new QVBoxLayout(frame->body()))->addWidget(edit);
    QPushButton *batal = frame->buttons()->addButton("btnBatal", QStringLiteral("Batal"),
                                                     "edit-undo", QStyle::SP_DialogCancelButton);
    // Ties Esc to this button; a button added in the ordinary way is not treated so by itself.
    frame->addCancelButton(batal);
    QSignalSpy cancelled(batal, &QPushButton::clicked);
    QSignalSpy rejected(&window, &QDialog::rejected);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();

    // An edit in progress ("Batal" showing): Esc gives the edit up, the window stays.
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(rejected.size(), 0);
    QVERIFY(window.isVisible());
    // A disabled or hidden "Batal" is not pressed: Esc closes the window as always.
    batal->setEnabled(false);
    // The button is still visible here, so being disabled is enough for Esc to pass it by.
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(rejected.size(), 1);
    // The previous Esc closed the dialog, so it is shown again for the last case.
    window.show();
    // Enabled again before it is hidden, so that being hidden is the only thing that rules the
    // button out.
    batal->setEnabled(true);
    batal->hide();
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(rejected.size(), 2);
}

namespace {
// Receiver for the guarded connections. It needs no Q_OBJECT, since its methods are handed over as
// member pointers and not looked up by name.
struct Handlers : QObject
{
    // Counts the handlers that ran to their end, not those that were started.
    int reached = 0;
    void failing()
    {
        // The server rejects this statement and execSql leaves by an exception, so the line after
        // it is not reached.
        execSql(QStringLiteral("delete from tmkelas where kode=1"));
        ++reached;
    }
    void working() { ++reached; }
};
} // namespace

// Clicks one button whose handler fails and one whose handler works, to show that an error ends in
// one box and does not disturb the next click.
void TestWidgets::guardedConnectEndsInErrorBox()
{
    ScopedScriptedPrompt p;
    installStandardErrorBox();
    p->expectError(QStringLiteral("tmkelas"));
    Handlers h;
    QPushButton failing, working;
    connectGuarded(&failing, &h, &Handlers::failing);
    connectGuarded(&working, &h, &Handlers::working);
    failing.click(); // nothing escapes into the event loop
    // 0 proves that the handler was left at the failing statement and did not carry on after it.
    QCOMPARE(h.reached, 0);
    QCOMPARE(p->texts(ScriptedPrompt::Error).size(), 1);
    QVERIFY2(p->last().contains(QStringLiteral("tmkelas")), qPrintable(p->last()));
    working.click();
    QCOMPARE(h.reached, 1);
    // Still one box: the handler that worked showed none.
    QCOMPARE(p->count(), 1);
    setErrorHandler({});
}

// Two ways for a user to take the highlight away, which must have the same result.
void TestWidgets::clearedHighlightLeavesNoRow_data()
{
    QTest::addColumn<bool>("ctrlClick");
    QTest::newRow("click below the last row") << false;
    QTest::newRow("ctrl+click on the highlighted row") << true;
}

// Makes sure that an action on the selected row finds none once the highlight is gone, and finds
// the right one when it is back.
void TestWidgets::clearedHighlightLeavesNoRow()
{
    QFETCH(bool, ctrlClick);
    Dataset ds;
    openQuery(ds, QStringLiteral("select kode, kelas from tmkelas where kode<>0 order by kode"));
    DataGrid grid(&ds, {{QStringLiteral("kelas"), QStringLiteral("Kelas")}});
    // Leaves room for three more rows than there are, so that the click below the last row still
    // falls inside the grid.
    grid.resize(400, 40 + DataGrid::RowHeight * (ds.recordCount() + 3));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QPoint third = grid.visualRect(grid.model()->index(2, 0)).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, third);
    QCOMPARE(grid.selectedRow(), 2);
    QVERIFY(grid.moveToSelectedRow());
    QCOMPARE(ds.currentRow(), 2);

    if (ctrlClick) {
        // In an ordinary extended selection, Ctrl+click on a highlighted row toggles it off.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, third);
    } else {
        // One row height under the lower edge of the last row is empty space that belongs to no
        // index.
        const QRect last = grid.visualRect(grid.model()->index(ds.recordCount() - 1, 0));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          QPoint(last.center().x(), last.bottom() + DataGrid::RowHeight));
    }
    // Nothing is highlighted, so there is no row to act on, wherever the dataset stands.
    QVERIFY(grid.selectionModel()->selectedRows().isEmpty());
    QCOMPARE(grid.selectedRow(), -1);
    // The result tells the caller whether there is a row to act on, so it has to be checked before
    // the dataset's current row is used.
    QVERIFY(!grid.moveToSelectedRow());

    // A row highlighted again (by key) is the row acted on.
    ds.setCurrentRow(0);
    grid.setFocus();
    // Down from row 0 highlights row 1, which the two calls must then agree on.
    QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(grid.selectedRow(), 1);
    QVERIFY(grid.moveToSelectedRow());
    QCOMPARE(ds.currentRow(), 1);
}

// Presses Space with the current cell in each of the two columns and checks that the tick of that
// row is flipped and stored.
void TestWidgets::spaceTicksRowFromAnyColumn()
{
    makeTickTable();
    Dataset ds;
    ds.setTableName(QStringLiteral("tick"));
    openQuery(ds, QStringLiteral("select * from tick order by kode"));
    DataGrid grid(
        &ds,
        {{QStringLiteral("nama"), QStringLiteral("Nama Menu")},
         {QStringLiteral("aktif"), QStringLiteral("Status"), DisplayFormat::Check, true}});
    // Listens to the model behind the grid, which is where the change of a tick is announced.
    QSignalSpy toggled(grid.datasetModel(), &DatasetModel::checkToggled);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Reads the tick with a statement of its own, so it shows what the table holds and not what
    // the dataset or grid has in memory.
    auto stored = [](int kode) {
        return scalar(QStringLiteral("select aktif from tick where kode=:k"),
                      {{QStringLiteral("k"), kode}})
            .toBool();
    };

    // From the caption's column, then from the tick's own: each Space flips the row's tick.
    for (int column : {0, 1}) {
        // Row 1 is the row with kode 2, since the rows are sorted by kode from 1.
        grid.setCurrentIndex(grid.model()->index(1, column));
        QCOMPARE(ds.currentRow(), 1);
        const bool before = stored(2);
        QTest::keyClick(&grid, Qt::Key_Space);
        // The first pass takes the tick from false to true, the second back to false.
        QCOMPARE(stored(2), !before);
        // Column 0 is the first pass and column 1 the second, so column + 1 is the number of
        // toggles expected so far: one per key press.
        QCOMPARE(toggled.size(), column + 1);
        QCOMPARE(toggled.last().at(0).toInt(), 1);
    }
    // The neighbouring rows keep their unticked start.
    QVERIFY(!stored(1) && !stored(3));
    execSql(QStringLiteral("drop table tick"));
}

// Space has two meanings in a drop-down, a character to search for or the key that opens the list.
// Which one applies depends on whether a search is going on.
void TestWidgets::spaceWhileSearchingDropDown()
{
    Dataset list;
    // The rows come from a literal list, so the texts can be chosen to fit the search.
    openQuery(list,
              QStringLiteral("select * from (values (1, 'SMA Lumbara'), (2, 'SMA Negeri'), "
                             "(3, 'SMP Lumbara')) t(kode, sekolah) order by kode"));
    LookupCombo combo(&list, QStringLiteral("sekolah"));
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    combo.setFocus();

    // A blank in the middle of a search is part of what is searched for.
    QTest::keyClicks(&combo, QStringLiteral("sma n"));
    // Two entries begin with "sma " and the first of them is SMA Lumbara. Only with the blank kept
    // and the n added does the search reach SMA Negeri.
    QVERIFY(!combo.view()->isVisible());
    QCOMPARE(combo.currentText(), QStringLiteral("SMA Negeri"));
    QCOMPARE(list.value("kode").toInt(), 2);

    // A blank on its own (no search going on) opens the list, as before.
    QTest::keyClick(&combo, Qt::Key_Tab); // any other key ends the search
    // Tab also moved the focus on, so it is brought back before Space is tried.
    combo.setFocus();
    QTest::keyClick(&combo, Qt::Key_Space);
    QVERIFY(combo.view()->isVisible());
    combo.hidePopup();
}

// The same checks run for both multi-line classes, which share no text interface that the test
// could use for both.
void TestWidgets::multiLineBoxesLinkAndTabOut_data()
{
    QTest::addColumn<bool>("plain");
    QTest::newRow("QPlainTextEdit") << true;
    QTest::newRow("QTextEdit") << false;
}

// Checks that a multi-line box is linked to its field like a single-line one, and that Tab leaves
// it and does not insert a tab character.
void TestWidgets::multiLineBoxesLinkAndTabOut()
{
    QFETCH(bool, plain);
    Dataset ds;
    openQuery(ds, QStringLiteral("select * from tmsekolah where kode<>0 order by kode"));
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *before = new QLineEdit(&window);
    // The two classes are unrelated enough that the conditional needs one common pointer type.
    QWidget *box = plain ? static_cast<QWidget *>(new QPlainTextEdit(&window))
                         : static_cast<QWidget *>(new QTextEdit(&window));
    auto *after = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(box);
    layout->addWidget(after);
    // The link is made for a particular class of box, so the pointer is cast back to what it was
    // created as.
    if (plain)
        FieldLink::bind(&ds, QStringLiteral("alamat"), static_cast<QPlainTextEdit *>(box));
    else
        FieldLink::bind(&ds, QStringLiteral("alamat"), static_cast<QTextEdit *>(box));
    // Reads the box through its real class, since QWidget has no text of its own.
    auto text = [&] {
        return plain ? static_cast<QPlainTextEdit *>(box)->toPlainText()
                     : static_cast<QTextEdit *>(box)->toPlainText();
    };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // QApplication::focusWidget() depends on the active window, and the Tab checks below rely on
    // it.
    QApplication::setActiveWindow(&window);

    QCOMPARE(text(), ds.value("alamat").toString());
    ds.setCurrentRow(1);
    QCOMPARE(text(), ds.value("alamat").toString());

    // Typed lines reach the row as one text with a line break.
    ds.edit();
    box->setFocus();
    // Ctrl+A selects the old address, so the typed lines replace it and are not added to it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("Jl. Kaliurang Km 9"));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QStringLiteral("Sleman"));
    // Return puts a line break into the box and does not finish the edit; the field gets it as a
    // single "\n".
    QCOMPARE(ds.value("alamat").toString(), QStringLiteral("Jl. Kaliurang Km 9\nSleman"));

    // Tab moves on to the next control, Shift+Tab back; neither types into the box.
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), after);
    box->setFocus();
    // With the keyboard, Shift+Tab arrives as the key Backtab with Shift held, so it is sent in
    // that form.
    QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), before);
    // The address is unchanged after both moves, so neither key left a character behind.
    QCOMPARE(ds.value("alamat").toString(), QStringLiteral("Jl. Kaliurang Km 9\nSleman"));
    ds.cancel();
    QCOMPARE(text(), ds.value("alamat").toString());
}

// Y stands for "Ya" and T for "Tidak", each alone and with Alt. Keys and modifiers are stored as
// int and turned back into Qt's types in the test.
void TestWidgets::questionAnswersFromKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Y") << int(Qt::Key_Y) << int(Qt::NoModifier) << true;
    QTest::newRow("T") << int(Qt::Key_T) << int(Qt::NoModifier) << false;
    QTest::newRow("Alt+Y") << int(Qt::Key_Y) << int(Qt::AltModifier) << true;
    QTest::newRow("Alt+T") << int(Qt::Key_T) << int(Qt::AltModifier) << false;
}

void TestWidgets::questionAnswersFromKeyboard()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, yes);
    // The box the real prompt runs, shown without running it.
    auto box = MessageBoxPrompt::makeBox(QMessageBox::Question,
                                         QStringLiteral("Anda Ingin Hapus Data?"), true, nullptr);
    // The ampersand marks a button's shortcut letter and is not shown, so it is taken out before
    // comparing.
    QCOMPARE(box->button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Ya"));
    QCOMPARE(box->button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Tidak"));
    // makeBox hands over an owning pointer; get() lends the box to the spy and to the key events
    // without giving it up.
    QSignalSpy clicked(box.get(), &QMessageBox::buttonClicked);
    box->show();
    QVERIFY(QTest::qWaitForWindowActive(box.get()));
    QTest::keyClick(box.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The click may follow the key with a short delay, so this waits for it while events are
    // processed.
    QTRY_COMPARE(clicked.size(), 1);
    // Asks for the role of the button pressed, which does not depend on its caption.
    QCOMPARE(box->standardButton(box->clickedButton()), yes ? QMessageBox::Yes : QMessageBox::No);
}

// Builds the password box without running it and reaches its parts by object name, so those names
// are part of what must stay stable.
void TestWidgets::passwordBoxSpeaksTheSystemsWords()
{
    // "Ok" and "Keluar" as the system has them, what the password is for, and Enter for "Ok".
    auto box = MessageBoxPrompt::makePasswordBox(
        QStringLiteral("Password"), QStringLiteral("Password :"),
        QStringLiteral("Batalkan : SPP Juli  Rp150.000"), nullptr);
    QCOMPARE(box->findChild<QPushButton *>(QStringLiteral("btnOk"))->text(), QStringLiteral("Ok"));
    QCOMPARE(box->findChild<QPushButton *>(QStringLiteral("btnKeluar"))->text(),
             QStringLiteral("Keluar"));
    QCOMPARE(box->findChild<QLabel *>(QStringLiteral("lblDetail"))->text(),
             QStringLiteral("Batalkan : SPP Juli  Rp150.000"));
    auto *edit = box->findChild<QLineEdit *>(QStringLiteral("edPassword"));
    // The typed characters must not be readable on screen.
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    box->show();
    QVERIFY(QTest::qWaitForWindowActive(box.get()));
    QTest::keyClicks(edit, QStringLiteral("rahasia"));
    QTest::keyClick(edit, Qt::Key_Return);
    // Enter in the field accepts the dialog without a click on the button.
    QCOMPARE(box->result(), int(QDialog::Accepted));
}

// Gives the grid another dataset and checks that the footer sums that one and watches it for
// changes.
void TestWidgets::footerRepaintsAfterNewDataset()
{
    // The two differ only in the amount per row, 1000 against 2000, so the sum tells which one the
    // footer is using.
    Dataset first, second;
    openQuery(first,
              QStringLiteral("select kode, kelas, 1000.0::float8 as nominal from tmkelas "
                             "where kode<>0 order by kode"));
    openQuery(second,
              QStringLiteral("select kode, kelas, 2000.0::float8 as nominal from tmkelas "
                             "where kode<>0 order by kode"));
    const QVector<ColumnSpec> columns {
        {QStringLiteral("kelas"), QStringLiteral("Kelas")},
        {QStringLiteral("nominal"), QStringLiteral("Nominal"), DisplayFormat::Money}};
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *grid = new DataGrid(&first, columns, &window);
    auto *footer = new GridFooter(grid, &window);
    footer->setSumField(QStringLiteral("nominal"));
    layout->addWidget(grid);
    layout->addWidget(footer);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Has the footer as parent but lives on the stack. Declared after the window, it is destroyed
    // first and takes itself off the footer, which therefore does not delete it again.
    PaintCounter counter(footer);

    grid->setDataset(&second, columns);
    const int rows = second.recordCount();
    QCOMPARE(footer->text(QStringLiteral("nominal")),
             QLocale().toCurrencyString(2000.0 * rows, QString(), 0));
    // Lets the paints caused by the switch happen now, so that they are not taken for the one the
    // change below has to cause.
    QApplication::processEvents();

    // A change in the new dataset shows in the footer: it is painted again.
    const int before = counter.paints;
    // One row goes from 2000 to 12000, which raises the sum by 10000.
    second.setValue(QStringLiteral("nominal"), 12000.0);
    QCOMPARE(footer->text(QStringLiteral("nominal")),
             QLocale().toCurrencyString(2000.0 * rows + 10000, QString(), 0));
    // Painting is only requested by the change and happens once events are processed, so this
    // waits for it.
    QTRY_VERIFY(counter.paints > before);
    second.cancel();
}

// A sum is usually longer than the amounts above it, so the footer has to be able to widen the
// column of its grid.
void TestWidgets::footerFigureIsNeverCut()
{
    // The balance sheet's total under a column sized for its rows: the column widens to it.
    Dataset ds;
    openQuery(ds, QStringLiteral("select 'Kas' as akun, 1228337500.0::float8 as saldo"));
    const QVector<ColumnSpec> columns {
        {QStringLiteral("saldo"), QStringLiteral("Saldo"), DisplayFormat::Money},
        {QStringLiteral("akun"), QStringLiteral("Akun")}};
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *grid = new DataGrid(&ds, columns, &window);
    // 40 pixels are far too few for the total, so the column can only pass the check if it was
    // widened afterwards.
    grid->setColumnWidth(0, 40);
    auto *footer = new GridFooter(grid, &window);
    footer->setSumField(QStringLiteral("saldo"));
    layout->addWidget(grid);
    layout->addWidget(footer);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The width is measured in bold, which needs more room than the plain font.
    QFont bold = footer->font();
    bold.setBold(true);
    const QString total = footer->text(QStringLiteral("saldo"));
    QCOMPARE(total, QLocale().toCurrencyString(1228337500.0, QString(), 0));
    // The figure needs its own width plus 8 pixels to spare; on failure the actual column width is
    // printed.
    QVERIFY2(grid->columnWidth(0) >= QFontMetrics(bold).horizontalAdvance(total) + 8,
             qPrintable(QString::number(grid->columnWidth(0))));
}

// With fitting switched on, the columns take their width from the rows and take it anew when the
// rows change.
void TestWidgets::fittedColumnsShowWholeTexts()
{
    Dataset ds;
    openQuery(ds,
              QStringLiteral("select 'Yayasan Pendidikan dan Dakwah Lumbara Nusantara Raya' "
                             "as nama, 'Jl. Merdeka 10' as alamat"));
    DataGrid grid(&ds,
                  {{QStringLiteral("nama"), QStringLiteral("Nama Yayasan")},
                   {QStringLiteral("alamat"), QStringLiteral("Alamat")}});
    grid.resize(700, 200);
    grid.setFitColumnsToContents(true);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const int needed = grid.fontMetrics().horizontalAdvance(ds.value("nama").toString());
    // Strictly wider than the bare text, since a cell also keeps some space around it.
    QVERIFY2(grid.columnWidth(0) > needed, qPrintable(QString::number(grid.columnWidth(0))));
    // The rows change: the widths follow.
    openQuery(ds, QStringLiteral("select 'SMA' as nama, 'Jl. Merdeka 10' as alamat"));
    // "SMA" is far shorter, so a column that only ever grew would fail here. No events are
    // processed in between, so the new width must apply at once.
    QVERIFY(grid.columnWidth(0) < needed);
}

// Columns whose titles start with the same words before a bar share a group title. Height, widths
// and the accessible name are each checked for the two levels.
void TestWidgets::groupedTitlesShareABand()
{
    Dataset ds;
    openQuery(ds, QStringLiteral("select 'SPP' as jenis, 150000 as besar, 5000 as potongan"));
    const QVector<ColumnSpec> banded {
        {QStringLiteral("jenis"), QStringLiteral("Jenis")},
        {QStringLiteral("besar"), QStringLiteral("Pembayaran|Besar")},
        {QStringLiteral("potongan"), QStringLiteral("Pembayaran|Potongan")}};
    // A grid with an ordinary title serves as the measure for the height of one title row.
    DataGrid plain(&ds, {{QStringLiteral("jenis"), QStringLiteral("Jenis")}});
    DataGrid grid(&ds, banded);
    grid.setFitColumnsToContents(true);
    for (DataGrid *g : {&plain, &grid}) {
        g->resize(500, 200);
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g));
    }
    // Two rows of titles: the group above, each column's own title below, nothing with a bar.
    QVERIFY(grid.horizontalHeader()->height() >= 2 * plain.horizontalHeader()->height() - 2);
    const QFontMetrics fm(grid.horizontalHeader()->font());
    // Narrower than the full text with the bar, which shows that the width was taken from the
    // column's own title and not from the group's as well.
    QVERIFY(grid.columnWidth(1) < fm.horizontalAdvance(QStringLiteral("Pembayaran|Besar")));
    QVERIFY(grid.columnWidth(1) >= fm.horizontalAdvance(QStringLiteral("Besar")));
    // A screen reader hears the two levels as words, not the bar between them.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&grid);
    // Both checks are needed: an interface may be missing, or be there without offering a table.
    QVERIFY(table && table->tableInterface());
    // Row -1 asks for the header of column 1. Where that gives nothing, the loop below looks
    // through the table's children for a column header whose name contains "Besar".
    QAccessibleInterface *head = table->tableInterface()->cellAt(-1, 1);
    if (!head) // the header row is the table's first child row
        for (int i = 0; i < table->childCount() && !head; ++i)
            if (QAccessibleInterface *c = table->child(i); c
                && c->role() == QAccessible::ColumnHeader
                && c->text(QAccessible::Name).contains("Besar"))
                head = c;
    QVERIFY(head);
    // The bar is replaced by a blank, so the group and the title are read as two words.
    QCOMPARE(head->text(QAccessible::Name), QStringLiteral("Pembayaran Besar"));
}

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
