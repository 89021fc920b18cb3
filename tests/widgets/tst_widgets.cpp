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
#include <QDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace lumbara;
using lumbara::test::TestDatabase;

Q_DECLARE_METATYPE(lumbara::Dataset::State)

class TestWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void scriptedPromptRecordsAndAnswers();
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
    std::unique_ptr<TestDatabase> m_db;
};

void TestWidgets::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    m_db = std::make_unique<TestDatabase>(TestDatabase::Demo);
}

void TestWidgets::cleanupTestCase()
{
    m_db.reset();
}

void TestWidgets::scriptedPromptRecordsAndAnswers()
{
    ScopedScriptedPrompt p;
    p->answerConfirm(true);
    p->answerPassword(QStringLiteral("rahasia"));
    QVERIFY(prompt().confirm(QStringLiteral("Anda Ingin Hapus Data?")));
    QVERIFY(!prompt().confirm(QStringLiteral("Lagi?"))); // script ran dry: No
    bool ok = false;
    QCOMPARE(prompt().password(QStringLiteral("Password"), QStringLiteral("Password :"), &ok),
             QStringLiteral("rahasia"));
    QVERIFY(ok);
    prompt().password(QStringLiteral("Password"), QStringLiteral("Password :"), &ok);
    QVERIFY(!ok);
    prompt().warning(QStringLiteral("Isikan Dahulu Kelas"));
    QCOMPARE(p->texts(ScriptedPrompt::Confirm),
             QStringList({QStringLiteral("Anda Ingin Hapus Data?"), QStringLiteral("Lagi?")}));
    QCOMPARE(p->texts(ScriptedPrompt::Warning),
             QStringList {QStringLiteral("Isikan Dahulu Kelas")});
    QCOMPARE(p->count(), 5);
}

void TestWidgets::errorsOfHandlersReachTheErrorBox()
{
    ScopedScriptedPrompt p;
    installStandardErrorBox();
    // A statement the server rejects, in a handler: the server's message, in the error box.
    const bool ok = guarded([] { execSql(QStringLiteral("delete from tmkelas where kode=1")); });
    QVERIFY(!ok);
    QCOMPARE(p->texts(ScriptedPrompt::Error).size(), 1);
    QVERIFY2(p->last().contains(QStringLiteral("tmkelas")), qPrintable(p->last()));
    setErrorHandler({});
}

void TestWidgets::editorStateTable_data()
{
    QTest::addColumn<Dataset::State>("state");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("rows");
    // panel, tambah visible/enabled, simpan, edit visible/enabled, batal, hapus visible/enabled,
    // keluar, grid
    QTest::addColumn<QString>("expected");

    QTest::newRow("inactive") << Dataset::Inactive << true << 0 << "0 10 0 10 0 10 1 0";
    QTest::newRow("no connection, browse") << Dataset::Browse << false << 5 << "0 10 0 10 0 10 1 0";
    QTest::newRow("no connection, insert") << Dataset::Insert << false << 5 << "0 10 0 10 0 10 1 0";
    QTest::newRow("browse, empty") << Dataset::Browse << true << 0 << "0 11 0 10 0 10 1 1";
    QTest::newRow("browse, rows") << Dataset::Browse << true << 3 << "0 11 0 11 0 11 1 1";
    QTest::newRow("insert") << Dataset::Insert << true << 3 << "1 00 1 00 1 00 0 0";
    QTest::newRow("edit") << Dataset::Edit << true << 3 << "1 00 1 00 1 00 0 0";
}

void TestWidgets::editorStateTable()
{
    QFETCH(Dataset::State, state);
    QFETCH(bool, connected);
    QFETCH(int, rows);
    QFETCH(QString, expected);
    const EditorButtonsState s = editorButtonsState(state, connected, rows);
    auto b = [](bool v) { return v ? u'1' : u'0'; };
    QString got;
    got += b(s.panelOpen);
    got += u' ';
    got += b(s.tambahVisible);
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
    bar->setPanel(panel, 73);
    bar->setGrid(grid);
    window.show();

    bar->applyState(Dataset::Insert, true, 2);
    QCOMPARE(panel->height(), 73);
    QVERIFY(!grid->isEnabled());
    QVERIFY(bar->simpan()->isVisible() && !bar->tambah()->isVisible());
    QVERIFY(bar->batal()->isVisible() && !bar->edit()->isVisible());
    QVERIFY(!bar->keluar()->isVisible());
    // Each pair shares one slot: Simpan stands where Tambah stood.
    bar->applyState(Dataset::Browse, true, 2);
    const QPoint tambahAt = bar->tambah()->mapTo(bar, QPoint());
    bar->applyState(Dataset::Edit, true, 2);
    QCOMPARE(bar->simpan()->mapTo(bar, QPoint()), tambahAt);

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

void TestWidgets::gridLooksAndRowNumbers()
{
    Dataset ds;
    openQuery(ds, QStringLiteral("select kode, kelas from tmkelas where kode<>0 order by kode"));
    DataGrid grid(&ds, {{QStringLiteral("kelas"), QStringLiteral("Kelas")}});
    grid.resize(400, 300);
    grid.show();
    QVERIFY(ds.recordCount() >= 3);
    QCOMPARE(grid.model()->rowCount(), ds.recordCount());
    QCOMPARE(grid.model()->headerData(0, Qt::Vertical).toInt(), 1);
    QCOMPARE(grid.model()->headerData(2, Qt::Vertical).toInt(), 3);
    QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Kelas"));
    QCOMPARE(grid.rowHeight(0), 30);
    QCOMPARE(grid.rowHeight(2), 30);
    QVERIFY(grid.alternatingRowColors());
    QCOMPARE(grid.palette().color(QPalette::AlternateBase), QColor(0xDB, 0xDB, 0xDB));
    QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
}

void TestWidgets::gridSelectionAndCurrentRowFollowEachOther()
{
    Dataset ds;
    openQuery(ds, QStringLiteral("select kode, kelas from tmkelas where kode<>0 order by kode"));
    DataGrid grid(&ds, {{QStringLiteral("kelas"), QStringLiteral("Kelas")}});
    grid.resize(400, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.currentIndex().row(), 0);

    // A click moves the dataset.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.model()->index(2, 0)).center());
    QCOMPARE(ds.currentRow(), 2);
    QCOMPARE(ds.value("kode").toLongLong(), 3);
    // A move of the dataset moves the selection, whole row.
    ds.setCurrentRow(4);
    QCOMPARE(grid.currentIndex().row(), 4);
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
    QCOMPARE(activated.first().first().toInt(), 1);
    // Reopening puts both on the first row.
    openQuery(ds,
              QStringLiteral("select kode, kelas from tmkelas where kode<>0 order by kode desc"));
    QCOMPARE(ds.currentRow(), 0);
    QCOMPARE(grid.currentIndex().row(), 0);
}

void TestWidgets::gridBlanksRepeatsAndSumsFooter()
{
    Dataset ds;
    openQuery(ds,
              QStringLiteral("select kode, kodesekolah, kelas, kode * 250000.0::float8 as nominal "
                             "from tmkelas where kode<>0 order by kodesekolah, kode"));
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
    QCOMPARE(shown(0, 0), QStringLiteral("1"));
    QCOMPARE(shown(1, 0), QString());
    QCOMPARE(shown(2, 0), QString());
    QCOMPARE(shown(3, 0), QStringLiteral("2"));
    QCOMPARE(shown(4, 0), QString());
    QCOMPARE(shown(0, 2), QStringLiteral("Rp250.000"));
    const qint64 total
        = scalar(QStringLiteral("select sum(kode) * 250000 from tmkelas where kode<>0"))
              .toLongLong();
    QCOMPARE(footer.text(QStringLiteral("nominal")),
             QLocale().toCurrencyString(double(total), QString(), 0));
    QCOMPARE(footer.text(QStringLiteral("nominal")), QStringLiteral("Rp5.250.000"));
    QCOMPARE(footer.text(QStringLiteral("kelas")), QStringLiteral("Total"));
    QCOMPARE(footer.text(QStringLiteral("kodesekolah")), QString());
}

void TestWidgets::moneyEditTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("value");
    QTest::newRow("millions") << "1200000"
                              << "1.200.000" << 1200000.0;
    QTest::newRow("small") << "750"
                           << "750" << 750.0;
    QTest::newRow("leading zeros") << "0001500"
                                   << "1.500" << 1500.0;
    QTest::newRow("letters dropped") << "12a3b4"
                                     << "1.234" << 1234.0;
    QTest::newRow("typed separators") << "2.500.000"
                                      << "2.500.000" << 2500000.0;
    QTest::newRow("zero") << "0"
                          << "0" << 0.0;
}

void TestWidgets::moneyEditTyping()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, value);
    MoneyEdit edit;
    edit.show();
    edit.selectAll();
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.text(), shown);
    QCOMPARE(edit.value(), value);
}

void TestWidgets::moneyEditKeepsCursorAmongDigits()
{
    MoneyEdit edit;
    QSignalSpy edited(&edit, &MoneyEdit::valueEdited);
    edit.setValue(1000000);
    QCOMPARE(edit.text(), QStringLiteral("1.000.000"));
    QCOMPARE(edited.size(), 0); // programmatic changes are not edits
    edit.show();
    edit.setCursorPosition(1);
    QTest::keyClick(&edit, Qt::Key_2);
    QCOMPARE(edit.text(), QStringLiteral("12.000.000"));
    QCOMPARE(edit.cursorPosition(), 2);
    QTest::keyClick(&edit, Qt::Key_3);
    QCOMPARE(edit.text(), QStringLiteral("123.000.000"));
    QCOMPARE(edit.cursorPosition(), 3);
    // Deleting the separator's neighbour digit regroups.
    edit.setCursorPosition(edit.text().size());
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("12.300.000"));
    QCOMPARE(edit.value(), 12300000.0);
    QCOMPARE(edited.last().first().toDouble(), 12300000.0);
}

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
    QTest::keyClick(&combo, Qt::Key_Down);
    QTest::keyClick(&combo, Qt::Key_Down);
    QCOMPARE(combo.currentText(), QStringLiteral("Pondok Pesantren Darul Lumbara"));
    QCOMPARE(list.currentRow(), 1);
    QCOMPARE(list.value("kode").toLongLong(), 2);
    QCOMPARE(combo.currentKey().toLongLong(), 2);
    QCOMPARE(chosen.size(), 2);

    // Reopened by another window: the box is empty again.
    openQuery(list, QStringLiteral("select * from tmsekolah where istampil order by kode"));
    QCOMPARE(combo.currentIndex(), -1);
    QCOMPARE(combo.currentText(), QString());
}

void TestWidgets::lookupComboBoundToKey()
{
    Dataset classes;
    openQuery(classes,
              QStringLiteral("select * from tmkelas where kode=0 or kodesekolah=1 order by kode"));
    Dataset settings;
    openQuery(settings, QStringLiteral("select * from tskelas where kodesekolah=1 order by kode"));
    QVERIFY(settings.recordCount() > 0);
    LookupCombo combo(&classes, QStringLiteral("kelas"));
    combo.bindKey(&settings, QStringLiteral("kodekelas"));
    combo.show();
    const QString expected = scalar(QStringLiteral("select kelas from tmkelas where kode=:k"),
                                    {{QStringLiteral("k"), settings.value("kodekelas")}})
                                 .toString();
    QCOMPARE(combo.currentText(), expected);

    // Choosing writes the key into the edited row; the row is posted by the window.
    const int other = combo.currentIndex() == 1 ? 2 : 1;
    combo.choose(other);
    QCOMPARE(settings.state(), Dataset::Edit);
    QCOMPARE(settings.value("kodekelas"), classes.valueAt(other, "kode"));
    settings.cancel();
    QCOMPARE(combo.currentText(), expected);
}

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
    QCOMPARE(ds.state(), Dataset::Edit);
    QCOMPARE(ds.value("kelas").toString(), QStringLiteral("XI IPA"));
    QCOMPARE(edit.text(), QStringLiteral("XI IPA"));
    ds.cancel();
    QCOMPARE(edit.text(), ds.value("kelas").toString());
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
        w->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Rows of a statement of its own, written to a temporary table of this connection.
void makeTickTable()
{
    execSql(QStringLiteral("drop table if exists tick"));
    execSql(QStringLiteral("create temp table tick (kode int primary key, nama text, "
                           "aktif boolean not null default false)"));
    execSql(QStringLiteral("insert into tick (kode, nama) values (1, 'Master'), (2, 'Kelas'), "
                           "(3, 'Jurusan')"));
}
} // namespace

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
    const int second = frame->addPage();
    QPushButton *simpan = frame->buttons(second)->addButton(
        "btnSimpan", QStringLiteral("Simpan"), "document-save", QStyle::SP_DialogSaveButton);
    window.resize(500, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(frame->header()->title(), QStringLiteral("Master Kelas"));
    QCOMPARE(frame->header()->subtitle(), QStringLiteral("Isi Data Master Kelas"));
    QCOMPARE(frame->geometry(), window.rect());
    // Header on top, the body under it, the button row at the bottom; left and right ends.
    const auto top = [&](QWidget *w) { return w->mapTo(&window, QPoint()).y(); };
    QVERIFY(top(frame->header()) < top(edit));
    QVERIFY(top(edit) < top(tambah));
    QCOMPARE(top(frame->buttons()) + frame->buttons()->height(), window.height());
    QVERIFY(tambah->mapTo(&window, QPoint()).x() < window.width() / 2);
    QVERIFY(keluar->mapTo(&window, QPoint()).x() > window.width() / 2);

    // Pages: the window switches, each page with its own body and buttons.
    QVERIFY(tambah->isVisible() && !simpan->isVisible());
    frame->setPage(second);
    QCOMPARE(frame->pages()->currentIndex(), second);
    QVERIFY(!tambah->isVisible() && simpan->isVisible());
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
    wide->setMinimumWidth(400);
    form->addRow(QStringLiteral("Sekolah :"), wide);
    for (const char *label : {"Tahun Pelajaran :", "User/Pengguna :", "Password :"})
        form->addRow(QString::fromLatin1(label), new QLineEdit(frame->body()));
    QPushButton *login = frame->buttons()->addRightButton(
        "btnLogin", QStringLiteral("Login"), "system-switch-user", QStyle::SP_DialogOkButton);
    // As it is shown, not only once the queued layout requests have been handled.
    window.show();
    QVERIFY2(window.width() >= window.minimumSizeHint().width()
                 && window.height() >= window.minimumSizeHint().height(),
             qPrintable(QStringLiteral("%1x%2").arg(window.width()).arg(window.height())));
    QVERIFY(window.rect().contains(QRect(wide->mapTo(&window, QPoint()), wide->size())));
    QVERIFY(window.rect().contains(QRect(login->mapTo(&window, QPoint()), login->size())));
}

void TestWidgets::escapePressesVisibleCancelElseCloses()
{
    QDialog window;
    auto *frame = new WindowFrame(&window, QStringLiteral("Otoritas User"), QString());
    auto *edit = new QLineEdit(frame->body());
    (new QVBoxLayout(frame->body()))->addWidget(edit);
    QPushButton *batal = frame->buttons()->addButton("btnBatal", QStringLiteral("Batal"),
                                                     "edit-undo", QStyle::SP_DialogCancelButton);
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
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(rejected.size(), 1);
    window.show();
    batal->setEnabled(true);
    batal->hide();
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(rejected.size(), 2);
}

namespace {
struct Handlers : QObject
{
    int reached = 0;
    void failing()
    {
        execSql(QStringLiteral("delete from tmkelas where kode=1"));
        ++reached;
    }
    void working() { ++reached; }
};
} // namespace

void TestWidgets::guardedConnectEndsInErrorBox()
{
    ScopedScriptedPrompt p;
    installStandardErrorBox();
    Handlers h;
    QPushButton failing, working;
    connectGuarded(&failing, &h, &Handlers::failing);
    connectGuarded(&working, &h, &Handlers::working);
    failing.click(); // nothing escapes into the event loop
    QCOMPARE(h.reached, 0);
    QCOMPARE(p->texts(ScriptedPrompt::Error).size(), 1);
    QVERIFY2(p->last().contains(QStringLiteral("tmkelas")), qPrintable(p->last()));
    working.click();
    QCOMPARE(h.reached, 1);
    QCOMPARE(p->count(), 1);
    setErrorHandler({});
}

void TestWidgets::clearedHighlightLeavesNoRow_data()
{
    QTest::addColumn<bool>("ctrlClick");
    QTest::newRow("click below the last row") << false;
    QTest::newRow("ctrl+click on the highlighted row") << true;
}

void TestWidgets::clearedHighlightLeavesNoRow()
{
    QFETCH(bool, ctrlClick);
    Dataset ds;
    openQuery(ds, QStringLiteral("select kode, kelas from tmkelas where kode<>0 order by kode"));
    DataGrid grid(&ds, {{QStringLiteral("kelas"), QStringLiteral("Kelas")}});
    grid.resize(400, 40 + DataGrid::RowHeight * (ds.recordCount() + 3));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QPoint third = grid.visualRect(grid.model()->index(2, 0)).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, third);
    QCOMPARE(grid.selectedRow(), 2);
    QVERIFY(grid.moveToSelectedRow());
    QCOMPARE(ds.currentRow(), 2);

    if (ctrlClick) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, third);
    } else {
        const QRect last = grid.visualRect(grid.model()->index(ds.recordCount() - 1, 0));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          QPoint(last.center().x(), last.bottom() + DataGrid::RowHeight));
    }
    // Nothing is highlighted, so there is no row to act on, wherever the dataset stands.
    QVERIFY(grid.selectionModel()->selectedRows().isEmpty());
    QCOMPARE(grid.selectedRow(), -1);
    QVERIFY(!grid.moveToSelectedRow());

    // A row highlighted again (by key) is the row acted on.
    ds.setCurrentRow(0);
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(grid.selectedRow(), 1);
    QVERIFY(grid.moveToSelectedRow());
    QCOMPARE(ds.currentRow(), 1);
}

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
    QSignalSpy toggled(grid.datasetModel(), &DatasetModel::checkToggled);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    auto stored = [](int kode) {
        return scalar(QStringLiteral("select aktif from tick where kode=:k"),
                      {{QStringLiteral("k"), kode}})
            .toBool();
    };

    // From the caption's column, then from the tick's own: each Space flips the row's tick.
    for (int column : {0, 1}) {
        grid.setCurrentIndex(grid.model()->index(1, column));
        QCOMPARE(ds.currentRow(), 1);
        const bool before = stored(2);
        QTest::keyClick(&grid, Qt::Key_Space);
        QCOMPARE(stored(2), !before);
        QCOMPARE(toggled.size(), column + 1);
        QCOMPARE(toggled.last().at(0).toInt(), 1);
    }
    QVERIFY(!stored(1) && !stored(3));
    execSql(QStringLiteral("drop table tick"));
}

void TestWidgets::spaceWhileSearchingDropDown()
{
    Dataset list;
    openQuery(list,
              QStringLiteral("select * from (values (1, 'SMA Lumbara'), (2, 'SMA Negeri'), "
                             "(3, 'SMP Lumbara')) t(kode, sekolah) order by kode"));
    LookupCombo combo(&list, QStringLiteral("sekolah"));
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    combo.setFocus();

    // A blank in the middle of a search is part of what is searched for.
    QTest::keyClicks(&combo, QStringLiteral("sma n"));
    QVERIFY(!combo.view()->isVisible());
    QCOMPARE(combo.currentText(), QStringLiteral("SMA Negeri"));
    QCOMPARE(list.value("kode").toInt(), 2);

    // A blank on its own (no search going on) opens the list, as before.
    QTest::keyClick(&combo, Qt::Key_Tab); // any other key ends the search
    combo.setFocus();
    QTest::keyClick(&combo, Qt::Key_Space);
    QVERIFY(combo.view()->isVisible());
    combo.hidePopup();
}

void TestWidgets::multiLineBoxesLinkAndTabOut_data()
{
    QTest::addColumn<bool>("plain");
    QTest::newRow("QPlainTextEdit") << true;
    QTest::newRow("QTextEdit") << false;
}

void TestWidgets::multiLineBoxesLinkAndTabOut()
{
    QFETCH(bool, plain);
    Dataset ds;
    openQuery(ds, QStringLiteral("select * from tmsekolah where kode<>0 order by kode"));
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *before = new QLineEdit(&window);
    QWidget *box = plain ? static_cast<QWidget *>(new QPlainTextEdit(&window))
                         : static_cast<QWidget *>(new QTextEdit(&window));
    auto *after = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(box);
    layout->addWidget(after);
    if (plain)
        FieldLink::bind(&ds, QStringLiteral("alamat"), static_cast<QPlainTextEdit *>(box));
    else
        FieldLink::bind(&ds, QStringLiteral("alamat"), static_cast<QTextEdit *>(box));
    auto text = [&] {
        return plain ? static_cast<QPlainTextEdit *>(box)->toPlainText()
                     : static_cast<QTextEdit *>(box)->toPlainText();
    };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);

    QCOMPARE(text(), ds.value("alamat").toString());
    ds.setCurrentRow(1);
    QCOMPARE(text(), ds.value("alamat").toString());

    // Typed lines reach the row as one text with a line break.
    ds.edit();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("Jl. Kaliurang Km 9"));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QStringLiteral("Sleman"));
    QCOMPARE(ds.value("alamat").toString(), QStringLiteral("Jl. Kaliurang Km 9\nSleman"));

    // Tab moves on to the next control, Shift+Tab back; neither types into the box.
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), after);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), before);
    QCOMPARE(ds.value("alamat").toString(), QStringLiteral("Jl. Kaliurang Km 9\nSleman"));
    ds.cancel();
    QCOMPARE(text(), ds.value("alamat").toString());
}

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
    QCOMPARE(box->button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Ya"));
    QCOMPARE(box->button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Tidak"));
    QSignalSpy clicked(box.get(), &QMessageBox::buttonClicked);
    box->show();
    QVERIFY(QTest::qWaitForWindowActive(box.get()));
    QTest::keyClick(box.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_COMPARE(clicked.size(), 1);
    QCOMPARE(box->standardButton(box->clickedButton()), yes ? QMessageBox::Yes : QMessageBox::No);
}

void TestWidgets::footerRepaintsAfterNewDataset()
{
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
    PaintCounter counter(footer);

    grid->setDataset(&second, columns);
    const int rows = second.recordCount();
    QCOMPARE(footer->text(QStringLiteral("nominal")),
             QLocale().toCurrencyString(2000.0 * rows, QString(), 0));
    QApplication::processEvents();

    // A change in the new dataset shows in the footer: it is painted again.
    const int before = counter.paints;
    second.setValue(QStringLiteral("nominal"), 12000.0);
    QCOMPARE(footer->text(QStringLiteral("nominal")),
             QLocale().toCurrencyString(2000.0 * rows + 10000, QString(), 0));
    QTRY_VERIFY(counter.paints > before);
    second.cancel();
}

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
    QVERIFY2(grid.columnWidth(0) > needed, qPrintable(QString::number(grid.columnWidth(0))));
    // The rows change: the widths follow.
    openQuery(ds, QStringLiteral("select 'SMA' as nama, 'Jl. Merdeka 10' as alamat"));
    QVERIFY(grid.columnWidth(0) < needed);
}

void TestWidgets::groupedTitlesShareABand()
{
    Dataset ds;
    openQuery(ds, QStringLiteral("select 'SPP' as jenis, 150000 as besar, 5000 as potongan"));
    const QVector<ColumnSpec> banded {
        {QStringLiteral("jenis"), QStringLiteral("Jenis")},
        {QStringLiteral("besar"), QStringLiteral("Pembayaran|Besar")},
        {QStringLiteral("potongan"), QStringLiteral("Pembayaran|Potongan")}};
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
    QVERIFY(grid.columnWidth(1) < fm.horizontalAdvance(QStringLiteral("Pembayaran|Besar")));
    QVERIFY(grid.columnWidth(1) >= fm.horizontalAdvance(QStringLiteral("Besar")));
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
