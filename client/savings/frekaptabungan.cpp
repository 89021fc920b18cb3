/*
 * Shows savings movements or balances in one of three list windows and prints the list shown. The
 * kind given to the constructor decides the widgets, grid columns, query and print layout, so
 * m_card, m_total and m_search are each set for one kind only. The filters feed tampilkan or
 * search, which reopen m_list; the grid, its footer sums and the printed report read that same
 * dataset. For a single student m_siswa has to be opened first, because tampilkan takes the
 * student's key from it. Printing uses the rows last loaded, not filters changed since then.
 */
#include "savings/frekaptabungan.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "people/fdtsiswa.h"
#include "people/studentsearch.h"
#include "printing/reportpreview.h"
#include "reporting/listreport.h"
#include "reporting/standardpieces.h"
#include "widgets/connectguarded.h"
#include "widgets/datagrid.h"
#include "widgets/dateedit.h"
#include "widgets/fieldlink.h"
#include "widgets/icons.h"
#include "widgets/listrows.h"
#include "widgets/windowframe.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumbara {

using namespace printing;
using reporting::ListColumn;

namespace {

// The texts that differ by kind. The title serves twice, as the window heading and as the title of
// the printed report.
struct KindText
{
    const char *form;
    const char *title;
    const char *subtitle;
};
// Indexed directly by Kind, so the rows must keep the enum's order: Semua is 0, PerSiswa 1,
// PemilikSaldo 2. A kind added to the enum needs a row here, or the constructor and report read
// past the end.
const KindText kTexts[] = {
    {"frekaptabungan", "Rekap Tabungan", "Melihat Rekap Tabungan Siswa"},
    {"frekaptabunganpersiswa", "Rekap Tabungan Per Siswa",
     "Melihat Rekap Tabungan Siswa Per Siswa"},
    {"fdaftarpemiliksaldotabungan", "Daftar Pemilik Saldo Tabungan",
     "Melihat Daftar Pemilik Saldo Tabungan"},
};

} // namespace

// Builds the layout for one kind and loads data only at the end. The datasets are created in the
// initializer list because the boxes and the grid are bound to them before any query has run.
Tfrekaptabungan::Tfrekaptabungan(WindowContext &context, Kind kind, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_kind(kind)
    , m_list(new Dataset(this))
    , m_siswa(new Dataset(this))
{
    const KindText &t = kTexts[kind];
    setObjectName(QLatin1String(t.form));
    setWindowTitle(QString::fromUtf8(t.title));
    resize(kind == Semua ? 900 : 720, 560);
    auto *frame
        = new WindowFrame(this, QString::fromUtf8(t.title), QString::fromUtf8(t.subtitle),
                          themedIcon("x-office-spreadsheet", QStyle::SP_FileDialogListView));
    QWidget *body = frame->body();
    auto *column = new QVBoxLayout(body);
    ButtonRow *buttons = frame->buttons();

    if (kind == PerSiswa) {
        m_card = new StudentCardBox(context, body);
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("Barcode :"), m_card);
        form->addRow(QStringLiteral("No. Induk :"),
                     FieldLink::readOnlyBox(m_siswa, "noinduk", body));
        form->addRow(QStringLiteral("Nama :"), FieldLink::readOnlyBox(m_siswa, "nama", body));
        form->addRow(QStringLiteral("Sekolah :"), FieldLink::readOnlyBox(m_siswa, "sekolah", body));
        form->addRow(QStringLiteral("Kelas :"), FieldLink::readOnlyBox(m_siswa, "skelas", body));
        column->addLayout(form);
        connect(m_card, &StudentCardBox::barcodeEntered, this, [this](const QString &barcode) {
            // An empty entry is ignored, so the student and the list already shown stay as they
            // are.
            if (!barcode.isEmpty())
                guarded([&] { loadBarcode(barcode); });
        });
        connect(m_card, &StudentCardBox::picked, this,
                [this](const PickedStudent &s) { guarded([&] { loadPicked(s); }); });
    }
    // Movements are narrowed by dates, balances by a search text. The date boxes therefore do not
    // exist for PemilikSaldo, nor the search box for the other two kinds; code using them must
    // check the kind first.
    if (kind == Semua || kind == PerSiswa) {
        auto *dates = new DateRangeRow(body);
        m_dari = dates->from();
        m_sampai = dates->to();
        column->addLayout(dates);
    } else {
        auto *row = new SearchRow(body, QStringLiteral("No. Induk/ Nama :"));
        m_search = row->box();
        column->addLayout(row);
        row->onSearch(this, &Tfrekaptabungan::search);
    }

    QVector<ColumnSpec> columns;
    // Each condition adds the columns its kinds share, in display order. Semua ends up with tgl,
    // noinduk, nama, skelas, sandi, debet, kredit; PerSiswa drops the student columns, as they
    // would repeat on every row; PemilikSaldo has just noinduk, nama and saldo.
    if (kind != PemilikSaldo)
        columns << ColumnSpec {QStringLiteral("tgl"), QStringLiteral("Tanggal"),
                               DisplayFormat::Date};
    if (kind != PerSiswa)
        columns << ColumnSpec {QStringLiteral("noinduk"), QStringLiteral("No. Induk")}
                << ColumnSpec {QStringLiteral("nama"), QStringLiteral("Nama")};
    if (kind == Semua)
        columns << ColumnSpec {QStringLiteral("skelas"), QStringLiteral("Kelas")};
    if (kind == PemilikSaldo) {
        columns << ColumnSpec {QStringLiteral("saldo"), QStringLiteral("Saldo"),
                               DisplayFormat::Money};
    } else {
        columns << ColumnSpec {QStringLiteral("sandi"), QStringLiteral("Sandi")}
                << ColumnSpec {QStringLiteral("debet"), QStringLiteral("Debet"),
                               DisplayFormat::Money}
                << ColumnSpec {QStringLiteral("kredit"), QStringLiteral("Kredit"),
                               DisplayFormat::Money};
    }
    m_grid = new DataGrid(m_list, columns, body);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setFitColumnsToContents(true);
    auto *footer = new GridFooter(m_grid, body);
    // The summed fields have to match the columns chosen above: a balance list has no debet or
    // kredit to add up.
    if (kind == PemilikSaldo) {
        footer->setSumField(QStringLiteral("saldo"));
    } else {
        footer->setSumField(QStringLiteral("debet"));
        footer->setSumField(QStringLiteral("kredit"));
    }
    column->addWidget(m_grid, 1);
    column->addWidget(footer);
    // This box is separate from the footer: the footer adds up the listed rows, while tampilkan
    // fills this one from its own query.
    if (kind == Semua) {
        m_total = new QLineEdit(body);
        m_total->setObjectName(QStringLiteral("edSaldoTotal"));
        m_total->setReadOnly(true);
        m_total->setFocusPolicy(Qt::NoFocus);
        m_total->setAlignment(Qt::AlignRight);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(new QLabel(QStringLiteral("Saldo Tabungan Total :"), body));
        row->addWidget(m_total);
        column->addLayout(row);
    }

    QPushButton *btnTampilkan = buttons->addButton("btnTampilkan", QStringLiteral("Tampilkan"),
                                                   "view-refresh", QStyle::SP_BrowserReload);
    connectGuarded(btnTampilkan, this, &Tfrekaptabungan::tampilkan);
    if (kind != PemilikSaldo) {
        // The list is the whole range already; there is nothing further to filter by.
        QPushButton *btnFilter = buttons->addButton("btnFilter", QStringLiteral("Filter"),
                                                    "edit-find", QStyle::SP_FileDialogDetailedView);
        btnFilter->setEnabled(false);
    }
    QPushButton *btnPrint = buttons->addButton("btnPrint", QStringLiteral("Print"),
                                               "document-print", QStyle::SP_FileDialogInfoView);
    connectGuarded(btnPrint, this, &Tfrekaptabungan::print);
    if (kind == PerSiswa) {
        QPushButton *btnBaru = buttons->addButton("btnBaru", QStringLiteral("Baru"), "document-new",
                                                  QStyle::SP_FileIcon);
        connectGuarded(btnBaru, this, &Tfrekaptabungan::baru);
    }
    QPushButton *btnKeluar = buttons->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);

    // Runs last because tampilkan and baru use the date boxes, m_total and m_card made above. The
    // balance list is not loaded on opening; it waits for a search or for Tampilkan, so m_list can
    // still be closed in that kind.
    guarded([this] {
        if (m_kind == Semua)
            tampilkan();
        else if (m_kind == PerSiswa)
            baru();
        else
            m_search->setFocus();
    });
}

// Reopens m_list with the kind's query, using the filters as they stand at the call. This window
// connects no date change to it, so new dates take effect at the next call.
void Tfrekaptabungan::tampilkan()
{
    const qint64 school = m_context.session().kodesekolah;
    switch (m_kind) {
    case Semua:
        // Both ends of the range are included, so equal dates give the movements of that one day.
        // Sorting by kode after tgl keeps a fixed order within a day.
        openQueryBetween(*m_list,
                         QStringLiteral("select * from qrrekaptabungan where kodesekolah=:sekolah "
                                        "and tgl>=:tgl1 and tgl<=:tgl2 order by tgl, kode"),
                         m_dari->date(), m_sampai->date(), {{QStringLiteral("sekolah"), school}});
        // The total covers the whole school and ignores the date range, so it need not agree with
        // the footer's sums. coalesce turns the null sum of no rows into 0, and the 'f', 0 format
        // shows whole amounts without decimals.
        m_total->setText(QLocale().toString(
            scalar(QStringLiteral("select coalesce(sum(saldo), 0) from qrsaldotabungantotal "
                                  "where kodesekolah=:sekolah"),
                   {{QStringLiteral("sekolah"), school}})
                .toDouble(),
            'f', 0));
        break;
    case PerSiswa:
        // The student comes from m_siswa, not from the card box. With none loaded the key is 0, so
        // the query still runs and replaces the rows of the student shown before.
        openQueryBetween(*m_list,
                         QStringLiteral("select * from qrrekaptabungan where kodesiswa=:siswa and "
                                        "tgl>=:tgl1 and tgl<=:tgl2 order by tgl, kode"),
                         m_dari->date(), m_sampai->date(),
                         {{QStringLiteral("siswa"),
                           m_siswa->isEmpty() ? 0 : m_siswa->value(QStringLiteral("kodesiswa"))}});
        break;
    case PemilikSaldo:
        openQuery(*m_list,
                  QStringLiteral("select * from qrdaftarsaldo where kodesekolah=:sekolah "
                                 "order by noinduk, kodesiswa"),
                  {{QStringLiteral("sekolah"), school}});
        break;
    }
}

// Narrows the balance list to students whose number or name matches the text. The kind is tested
// first because m_search exists only for PemilikSaldo.
void Tfrekaptabungan::search()
{
    if (m_kind != PemilikSaldo)
        return;
    // Blank text, spaces included, means no filter and brings back the full list.
    if (m_search->text().trimmed().isEmpty()) {
        tampilkan();
        return;
    }
    // Same source and order as the full list in tampilkan, so a search only removes rows. Both
    // fields go through func_fold before they are compared with the one pattern that searchPattern
    // builds from the text.
    openQuery(*m_list,
              QStringLiteral("select * from qrdaftarsaldo where kodesekolah=:sekolah and "
                             "(func_fold(noinduk) like :pola or func_fold(nama) like :pola) "
                             "order by noinduk, kodesiswa"),
              {{QStringLiteral("sekolah"), m_context.session().kodesekolah},
               {QStringLiteral("pola"), searchPattern(m_search->text())}});
}

// Resets the single-student window: no student, both dates today, a fresh list. It is also the
// first load of that window, so a student picked next shows only today's movements until the range
// is widened and Tampilkan is pressed.
void Tfrekaptabungan::baru()
{
    if (m_kind != PerSiswa)
        return;
    m_card->edit()->clear();
    // Reopens m_siswa on a key meant to match nobody, which leaves it open but empty: the student
    // boxes go blank and tampilkan falls back to key 0.
    openQuery(*m_siswa, QStringLiteral("select * from qrdaftarsiswa where kode=-1"));
    m_dari->setDate(QDate::currentDate());
    m_sampai->setDate(QDate::currentDate());
    tampilkan();
    m_card->setFocus();
}

// Replaces the student by barcode, within the session passed along. The student must be opened
// before tampilkan, which reads kodesiswa from m_siswa.
void Tfrekaptabungan::loadBarcode(const QString &barcode)
{
    openStudentByBarcode(*m_siswa, m_context.session(), barcode);
    tampilkan();
}

// Same sequence as loadBarcode, but the picker already supplies the key, so no barcode lookup is
// needed.
void Tfrekaptabungan::loadPicked(const PickedStudent &student)
{
    openStudentByKey(*m_siswa, student.kode);
    tampilkan();
}

// Builds the printout from the current rows of m_list without querying again. It does not test for
// an empty list; print does that before calling it.
Report Tfrekaptabungan::report() const
{
    ReportTemplate layout;
    layout.title = QString::fromUtf8(kTexts[m_kind].title);
    layout.page = PageSetup::a4Portrait(5);
    reporting::addLetterhead(layout);
    // Each fills the 200 mm between the margins; the reports print "Kredit" before "Debet".
    const ListColumn no {QStringLiteral("No."), {}, 10};
    // These columns are templates. Where a layout needs another width it takes over heading and
    // field and states its own number, as the date column does with 20 or 45 in place of 28.
    const ListColumn tanggal {QStringLiteral("Tanggal"), QStringLiteral("tgl"), 28,
                              ListColumn::Centred};
    const ListColumn kredit {QStringLiteral("Kredit"), QStringLiteral("kredit"), 30,
                             ListColumn::Money, true};
    const ListColumn debet {QStringLiteral("Debet"), QStringLiteral("debet"), 30, ListColumn::Money,
                            true};
    switch (m_kind) {
    case Semua:
        reporting::addListTable(
            layout, QStringLiteral("REKAP TABUNGAN"),
            {no,
             {tanggal.heading, tanggal.field, 20, ListColumn::Centred},
             {QStringLiteral("No. Induk"), QStringLiteral("noinduk"), 20},
             {QStringLiteral("Nama"), QStringLiteral("nama"), 42, ListColumn::Wrapped},
             {QStringLiteral("Kelas"), QStringLiteral("skelas"), 22, ListColumn::Wrapped},
             {QStringLiteral("Sandi"), QStringLiteral("sandi"), 16},
             kredit,
             debet});
        break;
    case PerSiswa:
        // The widths add up to the page: 10 + 45 + 45 + 50 + 50 = 200. The student lines use
        // fields without a dataset name, so they are read from the movement rows in m_list, not
        // from m_siswa.
        reporting::addListTable(layout, QStringLiteral("REKAP TABUNGAN PER SISWA"),
                                {no,
                                 {tanggal.heading, tanggal.field, 45, ListColumn::Centred},
                                 {QStringLiteral("Sandi"), QStringLiteral("sandi"), 45},
                                 {kredit.heading, kredit.field, 50, ListColumn::Money, true},
                                 {debet.heading, debet.field, 50, ListColumn::Money, true}},
                                {QStringLiteral("No. Induk : [noinduk]"),
                                 QStringLiteral("Nama : [nama]"),
                                 QStringLiteral("Kelas : [skelas]")});
        break;
    case PemilikSaldo:
        // Only the name wraps and it takes the spare width: 10 + 40 + 100 + 50 = 200.
        reporting::addListTable(
            layout, QStringLiteral("DAFTAR PEMILIK SALDO TABUNGAN"),
            {no,
             {QStringLiteral("No. Induk"), QStringLiteral("noinduk"), 40},
             {QStringLiteral("Nama"), QStringLiteral("nama"), 100, ListColumn::Wrapped},
             {QStringLiteral("Saldo"), QStringLiteral("saldo"), 50, ListColumn::Money, true}});
        break;
    }
    Report report(std::move(layout));
    // The dataset without a name serves plain fields such as [noinduk]; the letterhead and the
    // user are reached through the prefixes kop and user.
    report.setDataset({}, *m_list);
    report.setDataset(QStringLiteral("kop"), m_context.reportLetterhead());
    report.setDataset(QStringLiteral("user"), m_context.reportUser());
    return report;
}

// Does nothing when there are no rows. The open test comes first because a balance list that was
// never searched or shown has no opened dataset.
void Tfrekaptabungan::print()
{
    if (!m_list->isOpen() || m_list->isEmpty())
        return;
    showPreview(this, report());
}

} // namespace lumbara
