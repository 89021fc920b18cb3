#include "master/fmasteredit.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "widgets/datagrid.h"
#include "widgets/editorbuttonbar.h"
#include "widgets/fieldlink.h"
#include "widgets/headerstrip.h"
#include "widgets/icons.h"
#include "widgets/lookupcombo.h"
#include "widgets/prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lumbara {

Tfmasteredit::Tfmasteredit(WindowContext &context, const MasterMember &member, QWidget *parent)
    : QDialog(parent)
    , m_member(member)
    , m_context(context)
    , m_list(new Dataset(this))
{
    setObjectName(member.form);
    setWindowTitle(member.caption);
    resize(560, 480);
    m_list->setObjectName(QStringLiteral("UniQuery1"));
    m_list->setTableName(member.table);

    m_header = new HeaderStrip(
        member.title, member.subtitle,
        themedIcon("accessories-text-editor", QStyle::SP_FileDialogDetailedView), this);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("panel"));
    buildInputs();

    m_grid = new DataGrid(m_list, member.columns, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_buttons = new EditorButtonBar(this);
    m_buttons->setPanel(m_panel, member.panelHeight);
    m_buttons->setGrid(m_grid);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_panel);
    column->addWidget(m_grid, 1);
    column->addWidget(m_buttons);

    connect(m_buttons->tambah(), &QPushButton::clicked, this,
            [this] { guarded([this] { tambah(); }); });
    connect(m_buttons->edit(), &QPushButton::clicked, this,
            [this] { guarded([this] { edit(); }); });
    connect(m_buttons->batal(), &QPushButton::clicked, this,
            [this] { guarded([this] { batal(); }); });
    connect(m_buttons->simpan(), &QPushButton::clicked, this,
            [this] { guarded([this] { simpan(); }); });
    connect(m_buttons->hapus(), &QPushButton::clicked, this,
            [this] { guarded([this] { hapus(); }); });
    connect(m_buttons->keluar(), &QPushButton::clicked, this, &QDialog::close);
    connect(m_grid, &DataGrid::rowActivated, this, [this] {
        // A double click edits, as "Edit" does, but only where "Edit" could be pressed.
        if (m_list->state() == Dataset::Browse && !m_list->isEmpty())
            guarded([this] { edit(); });
    });

    guarded([this] {
        if (!checkConnection())
            return;
        preload();
        loadList();
        updateButtons();
    });
}

Tfmasteredit::~Tfmasteredit() = default;

void Tfmasteredit::buildInputs()
{
    auto *form = new QFormLayout;
    form->setContentsMargins(16, 10, 16, 10);
    for (const MasterInput &in : m_member.inputs) {
        QWidget *w = nullptr;
        if (in.kind == MasterInput::Lookup) {
            auto *combo = new LookupCombo(m_panel);
            combo->setList(m_context.lists().*in.list, in.listDisplay);
            combo->bindKey(m_list, in.field);
            combo->setMinimumWidth(240);
            w = combo;
        } else {
            auto *edit = new QLineEdit(m_panel);
            edit->setMaxLength(in.maxLength);
            FieldLink::bind(m_list, in.field, edit);
            w = edit;
        }
        w->setObjectName(QStringLiteral("ed") + in.field);
        form->addRow(in.label, w);
        m_inputs.push_back({in.field, w});
    }

    if (m_member.special == MasterMember::PaymentType) {
        auto *group = new QButtonGroup(this);
        auto *row = new QHBoxLayout;
        const char *names[] = {"Bulanan", "Angsuran", "Per Item", "Sukarela"};
        for (int i = 0; i < 4; ++i) {
            auto *rb = new QRadioButton(QString::fromLatin1(names[i]), m_panel);
            rb->setObjectName(QStringLiteral("rb%1").arg(i));
            group->addButton(rb, i);
            row->addWidget(rb);
            m_options << rb;
        }
        row->addStretch(1);
        m_options[0]->setChecked(true);
        form->addRow(QString(), row);
        m_dapur = new QCheckBox(QStringLiteral("Dapur"), m_panel);
        m_dapur->setObjectName(QStringLiteral("cbDapur"));
        FieldLink::bind(m_list, QStringLiteral("isdapur"), m_dapur);
        form->addRow(QString(), m_dapur);
    }
    m_panel->setLayout(form);
}

QWidget *Tfmasteredit::input(const QString &field) const
{
    for (const auto &p : m_inputs)
        if (p.first == field)
            return p.second;
    return nullptr;
}

void Tfmasteredit::preload()
{
    const Params school {{QStringLiteral("sekolah"), m_context.session().kodesekolah}};
    if (m_member.special == MasterMember::PaymentType) {
        openQuery(*m_context.lists().adolevel,
                  QStringLiteral("select * from qrrootakuntansi order by kode"));
    } else if (m_member.special == MasterMember::ClassSetting) {
        openQuery(*m_context.lists().adokelas,
                  QStringLiteral("select * from tmkelas where kode=0 or kodesekolah=:sekolah"),
                  school);
        openQuery(*m_context.lists().adojurusan,
                  QStringLiteral("select * from tmjurusan where kode=0 or kodesekolah=:sekolah"),
                  school);
        openQuery(*m_context.lists().adoruang,
                  QStringLiteral("select * from tmruang where kode=0 or kodesekolah=:sekolah"),
                  school);
    }
}

void Tfmasteredit::loadList()
{
    Params params;
    if (m_member.listSql.contains(QLatin1String(":sekolah")))
        params.insert(QStringLiteral("sekolah"), m_context.session().kodesekolah);
    openQuery(*m_list, m_member.listSql, params);
}

void Tfmasteredit::updateButtons()
{
    m_buttons->applyState(m_list->state(), m_context.isConnected(), m_list->recordCount());
}

bool Tfmasteredit::checkConnection()
{
    if (m_context.isConnected())
        return true;
    connectionLost();
    return false;
}

void Tfmasteredit::connectionLost()
{
    // A pending new or edited row goes with the list.
    m_list->close();
    m_buttons->applyState(Dataset::Inactive, false, 0);
    prompt().warning(QStringLiteral("Koneksi ke server Terputus!"));
}

void Tfmasteredit::focusRequired()
{
    if (!m_inputs.isEmpty())
        m_inputs.first().second->setFocus();
}

QString Tfmasteredit::requiredText() const
{
    if (m_inputs.isEmpty())
        return {};
    QWidget *w = m_inputs.first().second;
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text().trimmed();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText().trimmed();
    return {};
}

void Tfmasteredit::optionsFromRow()
{
    const char *flags[] = {"isbulanan", "isangsuran", "isperitem", "issukarela"};
    // All four may be false: then no option is chosen, which an exclusive group cannot show.
    QButtonGroup *group = m_options[0]->group();
    group->setExclusive(false);
    for (int i = 0; i < 4; ++i)
        m_options[i]->setChecked(m_list->value(QLatin1String(flags[i])).toBool());
    group->setExclusive(true);
}

void Tfmasteredit::optionsToRow()
{
    const char *flags[] = {"isbulanan", "isangsuran", "isperitem", "issukarela"};
    for (int i = 0; i < 4; ++i)
        m_list->setValue(QLatin1String(flags[i]), m_options[i]->isChecked());
}

void Tfmasteredit::tambah()
{
    if (!checkConnection())
        return;
    m_isNew = true;
    m_list->append();
    updateButtons();
    focusRequired();
}

void Tfmasteredit::edit()
{
    if (!checkConnection())
        return;
    if (m_list->isEmpty())
        return;
    m_isNew = false;
    m_list->edit();
    if (m_member.special == MasterMember::PaymentType)
        optionsFromRow();
    updateButtons();
    focusRequired();
}

void Tfmasteredit::batal()
{
    if (!checkConnection())
        return;
    m_list->cancel();
    updateButtons();
}

void Tfmasteredit::simpan()
{
    if (m_list->state() != Dataset::Insert && m_list->state() != Dataset::Edit)
        return;
    if (requiredText().isEmpty()) {
        prompt().warning(m_member.emptyWarning);
        focusRequired();
        return;
    }
    if (!checkConnection())
        return;
    if (m_isNew) {
        const auto setSchool = [this] {
            if (m_member.fillsSchool)
                m_list->setValue(QStringLiteral("kodesekolah"), m_context.session().kodesekolah);
        };
        if (!m_member.keyBeforeSchool)
            setSchool();
        if (m_member.clientKey)
            m_list->setValue(QStringLiteral("kode"), nextKey(m_member.table));
        if (m_member.keyBeforeSchool)
            setSchool();
    }
    if (m_member.special == MasterMember::PaymentType)
        optionsToRow();
    m_list->post();
    loadList();
    updateButtons();
}

void Tfmasteredit::hapus()
{
    if (m_list->state() != Dataset::Browse || m_list->isEmpty())
        return;
    if (!prompt().confirm(QStringLiteral("Anda Ingin Hapus Data?")))
        return;
    Dataset statement;
    statement.setObjectName(QStringLiteral("UniQuery2"));
    // The table name is the member's constant; the key is bound.
    execQuery(statement,
              QStringLiteral("delete from public.%1 where kode=:kode").arg(m_member.table),
              {{QStringLiteral("kode"), m_list->value("kode")}});
    loadList();
    updateButtons();
}

void Tfmasteredit::closeEvent(QCloseEvent *event)
{
    // The close box discards a pending row without a question.
    if (m_list->state() == Dataset::Insert || m_list->state() == Dataset::Edit)
        m_list->cancel();
    QDialog::closeEvent(event);
}

} // namespace lumbara
