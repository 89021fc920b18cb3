// The ten members of the master-data editor family.
#include "master/fmasteredit.h"

#include "context/commands.h"

namespace lumbara {

namespace {

MasterInput text(const char *label, const char *field, int maxLength = 150)
{
    MasterInput in;
    in.label = QString::fromUtf8(label);
    in.field = QString::fromUtf8(field);
    in.maxLength = maxLength;
    return in;
}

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
    MasterMember m;
    m.form = QString::fromUtf8(form);
    m.command = QString::fromUtf8(command);
    m.caption = m.title = QStringLiteral("Master ") + QString::fromUtf8(thing);
    m.subtitle = QStringLiteral("Isi Data Master ") + QString::fromUtf8(thing);
    m.table = QString::fromUtf8(table);
    m.listSql = QStringLiteral("select * from public.%1 where  kodesekolah=:sekolah").arg(m.table);
    m.inputs = {text((std::string(thing) + " :").c_str(), field)};
    m.emptyWarning = QStringLiteral("Isikan Dahulu ") + QString::fromUtf8(thing);
    m.columns = {col(field, columnTitle)};
    return m;
}

QVector<MasterMember> makeMembers()
{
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
        m.inputs = {lookup("Kelas :", "kodekelas", &SharedLists::adokelas, "kelas"),
                    lookup("Jurusan :", "kodejurusan", &SharedLists::adojurusan, "jurusan"),
                    lookup("Ruang :", "koderuang", &SharedLists::adoruang, "ruang")};
        m.emptyWarning = QStringLiteral("Pilih Dahulu Kelas");
        m.clientKey = true;
        m.keyBeforeSchool = true;
        m.panelHeight = 175;
        m.columns = {col("kelas", "kelas"), col("jurusan", "jurusan"), col("ruang", "ruang")};
        m.special = MasterMember::ClassSetting;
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
        m.panelHeight = 221;
        m.columns = {col("jenispembayaran", "Jenis Pembayaran")};
        m.special = MasterMember::PaymentType;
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
        m.inputs = {text("No. Rek :", "norek", 5), text("Uraian Pembayaran :", "uraianpembayaran")};
        m.emptyWarning = QStringLiteral("Isikan Dahulu No. Rek");
        m.clientKey = true;
        m.keyBeforeSchool = true;
        m.panelHeight = 123;
        m.columns = {col("norek", "No. Rek", true), col("uraianpembayaran", "Uraian Pembayaran")};
        all << m;
    }
    {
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
    static const QVector<MasterMember> members = makeMembers();
    return members;
}

const MasterMember *masterMember(const QString &form)
{
    for (const MasterMember &m : masterMembers())
        if (m.form == form)
            return &m;
    return nullptr;
}

} // namespace lumbara
