/*
 * Gives students a kitchen and, from there, a room. The upper grid holds the active students of
 * the session's school and year with kodedapur 0, the lower one those of the chosen kitchen;
 * moving a student updates his enrolment and reloads both. Activating a row of the lower grid
 * opens the room window, which writes to the student's own row and whose acceptance reloads the
 * lower grid.
 */
#include "students/fsdapur.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/icons.h"
#include "widgets/lookupcombo.h"
#include "widgets/modal.h"
#include "widgets/windowframe.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

// Selects the row with the given key, or else the row with key 0 when the list has one; otherwise
// the box stays as it was. With keys 0, 3 and 7, key 7 selects row 2 and key 5 falls back to row
// 0. A box without a list is left alone too.
void chooseKey(LookupCombo *box, qint64 key)
{
    Dataset *list = box->list();
    int zero = -1;
    for (int r = 0; list && r < list->recordCount(); ++r) {
        const qint64 k = list->valueAt(r, QStringLiteral("kode")).toLongLong();
        if (k == key) {
            box->choose(r);
            return;
        }
        if (k == 0)
            zero = r;
    }
    if (zero >= 0)
        box->choose(zero);
}

Tfsdapur::Tfsdapur(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_free(new Dataset(this))
    , m_members(new Dataset(this))
{
    setObjectName(QStringLiteral("fsdapur"));
    setWindowTitle(QStringLiteral("Setting Dapur"));
    resize(860, 640);
    auto *frame = new WindowFrame(this, QStringLiteral("Setting Dapur"),
                                  QStringLiteral("Untuk Proses Setting Dapur"),
                                  themedIcon("go-home", QStyle::SP_DirHomeIcon));
    QWidget *body = frame->body();
    m_dapur = new LookupCombo(context.lists().adodapur, QStringLiteral("dapur"), body);
    m_dapur->setObjectName(QStringLiteral("cbDapur"));
    m_dapur->setMinimumWidth(200);
    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("edCari"));
    auto *btnSemua = new QPushButton(QStringLiteral("Masukkan Semua"), body);
    btnSemua->setObjectName(QStringLiteral("btnMasukkanSemua"));
    // Enter in the search box searches; it must not also press this button.
    btnSemua->setAutoDefault(false);
    auto *top = new QFormLayout;
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(btnSemua);
    top->addRow(QStringLiteral("Dapur :"), m_dapur);
    top->addRow(QStringLiteral("No. Induk/Nama Siswa :"), searchRow);
    const QVector<ColumnSpec> columns {{QStringLiteral("noinduk"), QStringLiteral("No. Induk")},
                                       {QStringLiteral("nama"), QStringLiteral("Nama")},
                                       {QStringLiteral("skelas"), QStringLiteral("Kelas")}};
    m_freeGrid = new DataGrid(m_free, columns, body);
    m_freeGrid->setObjectName(QStringLiteral("gridSiswa"));
    m_freeGrid->setFitColumnsToContents(true);
    auto *strip = new QLabel(QStringLiteral("Daftar Siswa Dapur"), body);
    strip->setObjectName(QStringLiteral("lblDaftarSiswaDapur"));
    strip->setStyleSheet(QStringLiteral("font-weight: bold; padding: 4px;"));
    // A copy, so that the two extra columns do not appear in the upper grid.
    QVector<ColumnSpec> kitchenColumns = columns;
    kitchenColumns.append({QStringLiteral("dapur"), QStringLiteral("Dapur")});
    // A student who left keeps his kitchen row, marked "Mutasi <month>".
    kitchenColumns.append({QStringLiteral("statusmutasi"), QStringLiteral("Status")});
    m_kitchenGrid = new DataGrid(m_members, kitchenColumns, body);
    m_kitchenGrid->setObjectName(QStringLiteral("gridDapur"));
    m_kitchenGrid->setFitColumnsToContents(true);
    auto *column = new QVBoxLayout(body);
    column->addLayout(top);
    column->addWidget(m_freeGrid, 1);
    column->addWidget(strip);
    column->addWidget(m_kitchenGrid, 1);

    QPushButton *btnKeluar = frame->buttons()->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);
    connectGuarded(m_dapur, &LookupCombo::chosen, this, &Tfsdapur::chooseKitchen);
    connectGuarded(m_search, &QLineEdit::returnPressed, this, &Tfsdapur::search);
    connectGuarded(btnSemua, this, &Tfsdapur::masukkanSemua);
    connectGuarded(m_freeGrid, &DataGrid::rowActivated, this, &Tfsdapur::moveOne);
    connectGuarded(m_kitchenGrid, &DataGrid::rowActivated, this, &Tfsdapur::settingKamar);

    guarded([&] {
        // Row 0 is read along with the school's own rows: chooseKey() falls back on it for rooms,
        // and kodedapur=0 is what search() takes for a student without a kitchen.
        const Params school {{QStringLiteral("sekolah"), context.session().kodesekolah}};
        openQuery(*context.lists().adokamar,
                  QStringLiteral("select * from tmkamar where kode=0 or kodesekolah=:sekolah "
                                 "order by kode"),
                  school);
        openQuery(*context.lists().adodapur,
                  QStringLiteral("select * from tmdapur where kode=0 or kodesekolah=:sekolah "
                                 "order by kode"),
                  school);
    });
}

// Invalid while no kitchen is chosen, which differs from the valid key 0; the methods that write a
// kitchen test isValid() first.
QVariant Tfsdapur::kitchen() const
{
    return m_dapur->currentKey();
}

// The box is emptied before the search so that an old text does not narrow the new list, and
// search() is called by hand because clear() does not emit returnPressed.
void Tfsdapur::chooseKitchen()
{
    m_search->clear();
    search();
    loadMembers();
}

void Tfsdapur::search()
{
    const SessionContext &s = m_context.session();
    Params params {{QStringLiteral("sekolah"), s.kodesekolah},
                   {QStringLiteral("thn"), s.kodethnpelajaran}};
    QString sql = QStringLiteral("select * from qrdaftarsiswalengkap where kode<>0 and "
                                 "kodethnpelajaran=:thn and kodesekolah=:sekolah and "
                                 "kodedapur=0 and isaktif");
    // simplified() trims the ends and joins runs of blanks, so typing only blanks counts as no
    // search. The condition and its :pola value are added together; one without the other would
    // leave a placeholder unbound or a value unused.
    const QString typed = m_search->text().simplified();
    if (!typed.isEmpty()) {
        sql += QStringLiteral(" and (func_fold(nama) like :pola or func_fold(noinduk) like :pola)");
        params.insert(QStringLiteral("pola"), searchPattern(typed));
    }
    openQuery(*m_free, sql + QStringLiteral(" order by skelas, nama, kode"), params);
}

// A kitchen should be chosen before this is called: an invalid key turns into 0 through
// toLongLong() and would list the students without a kitchen. There is no test of isaktif, so
// students who left stay visible.
void Tfsdapur::loadMembers()
{
    const SessionContext &s = m_context.session();
    openQuery(*m_members,
              QStringLiteral("select * from qrdaftarsiswalengkap where kodethnpelajaran=:thn and "
                             "kodedapur=:dapur and kodesekolah=:sekolah and kode<>0 "
                             "order by skelas, nama, kode"),
              {{QStringLiteral("sekolah"), s.kodesekolah},
               {QStringLiteral("thn"), s.kodethnpelajaran},
               {QStringLiteral("dapur"), kitchen().toLongLong()}});
}

void Tfsdapur::moveOne()
{
    if (!kitchen().isValid()) {
        m_dapur->setFocus();
        return;
    }
    // moveToSelectedRow() must come before value() below, which reads the dataset's current record
    // and not the grid's selection.
    if (!m_free->isOpen() || m_free->isEmpty() || !m_freeGrid->moveToSelectedRow())
        return;
    // Nobody who left gets a kitchen.
    execSql(QStringLiteral("update tperiode set kodedapur=:dapur where kode=:kode and "
                           "kodesekolah=:sekolah and isaktif"),
            {{QStringLiteral("dapur"), kitchen().toLongLong()},
             {QStringLiteral("kode"), m_free->value(QStringLiteral("kode")).toLongLong()},
             {QStringLiteral("sekolah"), m_context.session().kodesekolah}});
    // Both lists depend on kodedapur, so both are read again.
    m_free->refresh();
    loadMembers();
}

void Tfsdapur::masukkanSemua()
{
    if (!kitchen().isValid()) {
        m_dapur->setFocus();
        return;
    }
    if (!m_free->isOpen() || m_free->isEmpty())
        return;
    // The keys come from the rows listed, so a search made before limits whom this moves. The list
    // is not empty here; keys 4 and 9 go to the server as {4,9}.
    QStringList keys;
    for (int r = 0; r < m_free->recordCount(); ++r)
        keys << m_free->valueAt(r, QStringLiteral("kode")).toString();
    // Every student listed, in one statement; one whom another workstation gave a kitchen
    // meanwhile keeps it, and one who left meanwhile gets none.
    execSql(QStringLiteral("update tperiode set kodedapur=:dapur where "
                           "kode=any(cast(:keys as bigint[])) and kodesekolah=:sekolah and "
                           "kodedapur=0 and isaktif"),
            {{QStringLiteral("dapur"), kitchen().toLongLong()},
             {QStringLiteral("keys"), u'{' + keys.join(u',') + u'}'},
             {QStringLiteral("sekolah"), m_context.session().kodesekolah}});
    m_free->refresh();
    loadMembers();
}

void Tfsdapur::settingKamar()
{
    if (!m_members->isOpen() || m_members->isEmpty() || !m_kitchenGrid->moveToSelectedRow())
        return;
    // The room window gets kodesiswa and not kode, as the room is written to tsiswa and not to the
    // enrolment.
    auto *dialog
        = new Tfskamar(m_context, m_members->value(QStringLiteral("kodesiswa")).toLongLong(),
                       m_members->value(QStringLiteral("kodekamar")).toLongLong(), this);
    // Reloading hangs on accepted, so it follows a save and not a close by Keluar, which rejects.
    // The slot runs from the dialog's signal, so it has a guarded of its own.
    connect(dialog, &QDialog::accepted, this, [this] { guarded([this] { loadMembers(); }); });
    openModal(dialog);
}

Tfskamar::Tfskamar(WindowContext &context, qint64 kodesiswa, qint64 kodekamar, QWidget *parent)
    : QDialog(parent)
    , m_kodesiswa(kodesiswa)
    , m_kamar(new LookupCombo(context.lists().adokamar, QStringLiteral("kamar"), this))
{
    setObjectName(QStringLiteral("fskamar"));
    setWindowTitle(QStringLiteral("Setting Kamar"));
    auto *frame = new WindowFrame(this, QStringLiteral("Setting Kamar"), QString(),
                                  themedIcon("go-home", QStyle::SP_DirHomeIcon));
    // The box was made before the frame existed, with the dialog as its parent; it now moves into
    // the frame's body, where the layout puts it.
    m_kamar->setParent(frame->body());
    m_kamar->setObjectName(QStringLiteral("cbKamar"));
    m_kamar->setMinimumWidth(200);
    auto *form = new QFormLayout(frame->body());
    form->addRow(QStringLiteral("Kamar :"), m_kamar);
    QPushButton *btnSimpan = frame->buttons()->addButton(
        "btnSimpan", QStringLiteral("Simpan"), "document-save", QStyle::SP_DialogSaveButton);
    QPushButton *btnKeluar = frame->buttons()->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connectGuarded(btnSimpan, this, &Tfskamar::simpan);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::reject);
    guarded([&] {
        // The rooms are read before chooseKey(), which searches the rows of this list.
        openQuery(*context.lists().adokamar,
                  QStringLiteral("select * from tmkamar where kode=0 or kodesekolah=:sekolah "
                                 "order by kode"),
                  {{QStringLiteral("sekolah"), context.session().kodesekolah}});
        // It starts on the student's room, not on the first of the list.
        chooseKey(m_kamar, kodekamar);
    });
}

// Without a chosen room nothing is written and the window stays open; key 0 counts as chosen.
// accept() emits the signal on which Tfsdapur reloads its lower list.
void Tfskamar::simpan()
{
    const QVariant kamar = m_kamar->currentKey();
    if (!kamar.isValid())
        return;
    execSql(QStringLiteral("update tsiswa set kodekamar=:kamar where kode=:kode"),
            {{QStringLiteral("kamar"), kamar.toLongLong()}, {QStringLiteral("kode"), m_kodesiswa}});
    accept();
}

} // namespace lumbara
