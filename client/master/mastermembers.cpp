// The ten members of the master-data editor family.
#include "master/fmasteredit.h"

#include "context/commands.h"
#include "context/windowcontext.h"
#include "data/statements.h"
#include "widgets/fieldlink.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpinBox>

namespace lumbara {

namespace {

// Builds a typed-text input and leaves kind at its default. The characters are copied into
// QStrings, so label and field need to live only for the call; nameList relies on this.
MasterInput text(const char *label, const char *field, int maxLength = 150)
{
    MasterInput in;
    in.label = QString::fromUtf8(label);
    in.field = QString::fromUtf8(field);
    in.maxLength = maxLength;
    return in;
}

// Builds a drop-down input: field names the code column of the edited row, display the column of
// the list that the user reads. The list is given as a pointer to a SharedLists member, so this
// table can name it before any window context exists.
MasterInput lookup(const char *label, const char *field, SharedList list, const char *display)
{
    MasterInput in;
    in.label = QString::fromUtf8(label);
    in.field = QString::fromUtf8(field);
    in.kind = MasterInput::Lookup;
    in.list = list;
    in.listDisplay = QString::fromUtf8(display);
    return in;
}

// Describes one grid column. The field has to be a column returned by the member's listSql, which
// need not be a column of the edited table.
ColumnSpec col(const char *field, const char *title, bool suppressRepeated = false)
{
    ColumnSpec c;
    c.field = QString::fromUtf8(field);
    c.title = QString::fromUtf8(title);
    c.suppressRepeated = suppressRepeated;
    return c;
}

// A per-school name list whose key the server assigns (classes, majors, rooms, kitchens).
MasterMember nameList(const char *form, const char *command, const char *thing, const char *table,
                      const char *field, const char *columnTitle)
{
    // One word supplies the texts: "Kamar" gives the caption "Master Kamar", the label "Kamar :"
    // and the warning "Isikan Dahulu Kamar". Key settings stay at their defaults, and a caller may
    // override them on the returned copy.
    MasterMember m;
    m.form = QString::fromUtf8(form);
    m.command = QString::fromUtf8(command);
    m.caption = m.title = QStringLiteral("Master ") + QString::fromUtf8(thing);
    m.subtitle = QStringLiteral("Isi Data Master ") + QString::fromUtf8(thing);
    m.table = QString::fromUtf8(table);
    // The table name goes in through arg because SQL cannot bind an identifier as a parameter. The
    // school stays a bound value.
    m.listSql = QStringLiteral("select * from public.%1 where  kodesekolah=:sekolah").arg(m.table);
    // The temporary std::string lives until the end of this statement, long enough for text to
    // copy it. Keeping the c_str pointer any longer would leave it dangling.
    m.inputs = {text((std::string(thing) + " :").c_str(), field)};
    m.emptyWarning = QStringLiteral("Isikan Dahulu ") + QString::fromUtf8(thing);
    m.columns = {col(field, columnTitle)};
    return m;
}

// Class settings: the three drop-downs offer the school's classes, majors and rooms and the
// shared row 0; the lists keep these statements after the window closes.
void reloadClassLists(Tfmasteredit &w)
{
    // These are the lists behind the three lookups of fskelas, so the statements have to return
    // kode and the display columns kelas, jurusan and ruang.
    const Params school {{QStringLiteral("sekolah"), w.context().session().kodesekolah}};
    SharedLists &lists = w.context().lists();
    openQuery(*lists.adokelas,
              QStringLiteral("select * from tmkelas where kode=0 or kodesekolah=:sekolah"), school);
    openQuery(*lists.adojurusan,
              QStringLiteral("select * from tmjurusan where kode=0 or kodesekolah=:sekolah"),
              school);
    openQuery(*lists.adoruang,
              QStringLiteral("select * from tmruang where kode=0 or kodesekolah=:sekolah"), school);
}

// Payment types: four exclusive options that are not bound to the row, one flag each.
struct PaymentKind
{
    // Serves twice: as the column name in the row and as the key under which the option is
    // registered with addInput.
    const char *flag;
    const char *caption;
    const char *objectName;
};
// The order sets the order of the buttons. Entry 0 is also the default choice and the way
// paymentOptionsFromRow reaches the button group.
const PaymentKind kPaymentKinds[] = {
    {"isbulanan", "Bulanan", "rbBulanan"},
    {"isangsuran", "Angsuran", "rbAngsuran"},
    {"isperitem", "Per Item", "rbPerItem"},
    {"issukarela", "Sukarela", "rbSukarela"},
};

// Finds an option by its flag. The cast is unchecked, so paymentTypeInputs must already have
// registered a QRadioButton under that name.
QRadioButton *paymentOption(Tfmasteredit &w, const PaymentKind &kind)
{
    return static_cast<QRadioButton *>(w.input(QLatin1String(kind.flag)));
}

// Fills the list behind the "Level Akutansi :" lookup. The statement takes no school parameter.
void reloadAccountRoots(Tfmasteredit &w)
{
    openQuery(*w.context().lists().adolevel,
              QStringLiteral("select * from qrrootakuntansi order by kode"));
}

void paymentTypeInputs(Tfmasteredit &w, QFormLayout &form)
{
    // The group belongs to the panel and is deleted with it. Later code gets it back from a
    // button's group(), so no pointer to it is kept.
    auto *group = new QButtonGroup(w.panel());
    auto *row = new QHBoxLayout;
    for (const PaymentKind &kind : kPaymentKinds) {
        auto *option = new QRadioButton(QString::fromLatin1(kind.caption), w.panel());
        option->setObjectName(QLatin1String(kind.objectName));
        group->addButton(option);
        row->addWidget(option);
        // Registration has to come before the default choice below, which finds its button through
        // paymentOption.
        w.addInput(QLatin1String(kind.flag), option);
    }
    row->addStretch(1);
    paymentOption(w, kPaymentKinds[0])->setChecked(true); // "Bulanan" when the window opens
    form.addRow(QString(), row);
    auto *dapur = new QCheckBox(QStringLiteral("Dapur"), w.panel());
    dapur->setObjectName(QStringLiteral("cbDapur"));
    // Unlike the four options, this box is bound to its column, so paymentOptionsFromRow and
    // paymentOptionsToRow leave it out.
    FieldLink::bind(w.list(), QStringLiteral("isdapur"), dapur);
    form.addRow(QString(), dapur);
    w.addInput(QStringLiteral("isdapur"), dapur);
    // Where "Bayar Total" puts the type among the others; 0 leaves it to the type's kind.
    auto *urut = new QSpinBox(w.panel());
    urut->setObjectName(QStringLiteral("edUrutBayar"));
    urut->setRange(0, 99);
    // Qt shows this text in place of the minimum, so 0 reads "Otomatis" while 1 to 99 appear as
    // numbers.
    urut->setSpecialValueText(QStringLiteral("Otomatis"));
    form.addRow(QStringLiteral("Urutan Bayar Total :"), urut);
    w.addInput(QStringLiteral("urutbayar"), urut);
}

QSpinBox *paymentOrder(Tfmasteredit &w)
{
    return static_cast<QSpinBox *>(w.input(QStringLiteral("urutbayar")));
}

void paymentOptionsFromRow(Tfmasteredit &w)
{
    // All four may be false: then no option is chosen, which an exclusive group cannot show.
    QButtonGroup *group = paymentOption(w, kPaymentKinds[0])->group();
    // An exclusive group ignores setChecked(false) on its checked button. Moving from a Bulanan
    // row to one without flags would leave Bulanan chosen, and paymentOptionsToRow would then
    // write it into that row.
    group->setExclusive(false);
    for (const PaymentKind &kind : kPaymentKinds)
        paymentOption(w, kind)->setChecked(w.list()->value(QLatin1String(kind.flag)).toBool());
    group->setExclusive(true);
    // A null urutbayar converts to 0 and so shows as "Otomatis", matching what paymentOptionsToRow
    // stores for 0.
    paymentOrder(w)->setValue(w.list()->value(QStringLiteral("urutbayar")).toInt());
}

// Copies the unbound inputs back into the row. The flags are written even when false, so that
// changing Bulanan to Angsuran clears isbulanan in the same pass that sets isangsuran.
void paymentOptionsToRow(Tfmasteredit &w)
{
    for (const PaymentKind &kind : kPaymentKinds)
        w.list()->setValue(QLatin1String(kind.flag), paymentOption(w, kind)->isChecked());
    // 0 is stored as a null of type int, not as a number; 5 is stored as 5.
    const int urut = paymentOrder(w)->value();
    w.list()->setValue(QStringLiteral("urutbayar"),
                       urut == 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(urut));
}

QVector<MasterMember> makeMembers()
{
    // The order here is the order in which registerMasterCommands registers the commands. Form
    // names have to be unique, since masterMember returns the first match.
    QVector<MasterMember> all;

    // Classes: the grid column has no title of its own, so the column name shows.
    all << nameList("fmkelas", "AdvToolBar5", "Kelas", "tmkelas", "kelas", "kelas");
    all << nameList("fmjurusan", "AdvToolBar6", "Jurusan", "tmjurusan", "jurusan", "Jurusan");
    all << nameList("fmruang", "AdvToolBar7", "Ruang", "tmruang", "ruang", "Ruang");

    {
        MasterMember m;
        m.form = QStringLiteral("fskelas");
        m.command = QStringLiteral("AdvToolBar31");
        m.caption = m.title = QStringLiteral("Setting Kelas");
        m.subtitle = QStringLiteral("Untuk Setting Kelas");
        m.table = QStringLiteral("tskelas");
        // The names of the three codes come with the rows for the grid; Simpan writes only
        // the columns of tskelas.
        m.listSql = QStringLiteral(
            "select t.*, k.kelas, j.jurusan, r.ruang from public.tskelas t "
            "left join tmkelas k on k.kode=t.kodekelas left join tmjurusan j on "
            "j.kode=t.kodejurusan "
            "left join tmruang r on r.kode=t.koderuang where t.kodesekolah=:sekolah");
        // The inputs edit the codes, while the last argument picks the text shown for each code.
        m.inputs = {lookup("Kelas :", "kodekelas", &SharedLists::adokelas, "kelas"),
                    lookup("Jurusan :", "kodejurusan", &SharedLists::adojurusan, "jurusan"),
                    lookup("Ruang :", "koderuang", &SharedLists::adoruang, "ruang")};
        m.emptyWarning = QStringLiteral("Pilih Dahulu Kelas");
        m.clientKey = true;
        m.keyBeforeSchool = true;
        m.panelHeight = 175;
        // The grid shows the joined names because the table itself holds only codes. The left
        // joins keep a setting visible even if one of its codes has no match; that name is then
        // null.
        m.columns = {col("kelas", "kelas"), col("jurusan", "jurusan"), col("ruang", "ruang")};
        m.preload = reloadClassLists;
        all << m;
    }
    {
        MasterMember m;
        m.form = QStringLiteral("fmjenispembayaran");
        m.command = QStringLiteral("AdvToolBar32");
        m.caption = m.title = QStringLiteral("Master Jenis Pembayaran");
        m.subtitle = QStringLiteral("Isi Data Master Jenis Pembayaran");
        m.table = QStringLiteral("tmjenispembayaran");
        m.listSql
            = QStringLiteral("select * from public.tmjenispembayaran where kodesekolah=:sekolah");
        m.inputs = {text("Jenis Pembayaran :", "jenispembayaran"),
                    lookup("Level Akutansi :", "koderoot", &SharedLists::adolevel, "root3")};
        m.emptyWarning = QStringLiteral("Isikan Dahulu Jenis Pembayaran");
        m.clientKey = true;
        m.keyBeforeSchool = false;
        m.panelHeight = 254;
        m.columns = {col("jenispembayaran", "Jenis Pembayaran")};
        m.preload = reloadAccountRoots;
        // These three hooks belong together: the first creates the inputs that the other two look
        // up by name and cast.
        m.extraInputs = paymentTypeInputs;
        m.rowEdited = paymentOptionsFromRow;
        m.beforePost = paymentOptionsToRow;
        all << m;
    }
    {
        MasterMember m;
        m.form = QStringLiteral("fmuraianpembayaran");
        m.command = QStringLiteral("AdvToolBar33");
        m.caption = m.title = QStringLiteral("Master Uraian Pembayaran");
        m.subtitle = QStringLiteral("Isi Data Uraian Pembayaran");
        m.table = QStringLiteral("tmuraianpembayaran");
        m.listSql
            = QStringLiteral("select * from public.tmuraianpembayaran where  kodesekolah=:sekolah");
        // The account number is limited to 5 characters instead of the default 150.
        m.inputs = {text("No. Rek :", "norek", 5), text("Uraian Pembayaran :", "uraianpembayaran")};
        m.emptyWarning = QStringLiteral("Isikan Dahulu No. Rek");
        m.clientKey = true;
        m.keyBeforeSchool = true;
        m.panelHeight = 123;
        m.columns = {col("norek", "No. Rek", true), col("uraianpembayaran", "Uraian Pembayaran")};
        all << m;
    }
    {
        // Starts from the common name list and overrides only the two key settings; texts, table
        // and query stay as nameList made them.
        MasterMember m = nameList("fmkamar", "AdvToolBar34", "Kamar", "tmkamar", "kamar", "Kamar");
        m.clientKey = true;
        m.keyBeforeSchool = true;
        all << m;
    }
    all << nameList("fmdapur", "AdvToolBar42", "Dapur", "tmdapur", "dapur", "Dapur");
    {
        MasterMember m;
        m.form = QStringLiteral("fmstatussiswa");
        m.command = QStringLiteral("AdvToolBar48");
        m.caption = QStringLiteral("Status Siswa");
        m.title = QStringLiteral("Master Status Siswa");
        m.subtitle = QStringLiteral("Isi Status Siswa");
        m.table = QStringLiteral("tmstatus");
        // Statuses are not kept per school: the query has no :sekolah, and fillsSchool is switched
        // off to match. Row 0 is left out, so it cannot be edited here.
        m.listSql = QStringLiteral("select * from public.tmstatus where kode<>0");
        m.inputs = {text("Status Siswa :", "status")};
        m.emptyWarning = QStringLiteral("Isikan Dahulu Status");
        m.clientKey = true;
        m.fillsSchool = false;
        m.columns = {col("status", "Status Siswa")};
        all << m;
    }
    {
        MasterMember m;
        m.form = QStringLiteral("fmthnpelajaran");
        m.command = QString::fromLatin1(QuickThnPelajaran);
        m.caption = m.title = QStringLiteral("Master Thn Pelajaran");
        m.subtitle = QStringLiteral("Isi Data Master Thn Pelajaran");
        m.table = QStringLiteral("tmthnpelajaran");
        // School years likewise have no school filter and hide row 0, but clientKey keeps its
        // default here.
        m.listSql = QStringLiteral("select * from public.tmthnpelajaran where  kode<>0");
        m.inputs = {text("Thn Pelajaran :", "thnpelajaran")};
        m.emptyWarning = QStringLiteral("Isikan Dahulu Thn Pelajaran");
        m.fillsSchool = false;
        m.columns = {col("thnpelajaran", "Thn Pelajaran")};
        all << m;
    }
    return all;
}

} // namespace

const QVector<MasterMember> &masterMembers()
{
    // Built on the first call and kept until the program ends. The vector is const and never
    // grows, so the addresses that masterMember returns stay valid.
    static const QVector<MasterMember> members = makeMembers();
    return members;
}

// Compares exactly, including case, and returns null for an unknown form. The command factories
// dereference the result unchecked, which holds because their form names come from this same list.
const MasterMember *masterMember(const QString &form)
{
    for (const MasterMember &m : masterMembers())
        if (m.form == form)
            return &m;
    return nullptr;
}

} // namespace lumbara
