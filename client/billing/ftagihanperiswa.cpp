/*
 * Prints payment reminders for the students of one class, counted up to a chosen month. The window
 * holds only the two choices; the work is in print(), which empties a work table, has a database
 * function fill it, reads the rows back into m_tagihan and previews them. Those steps depend on
 * each other in that order. report() then turns the rows into letters, so it needs m_tagihan
 * loaded first.
 */
#include "billing/ftagihanperiswa.h"

#include "context/windowcontext.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "printing/reportpreview.h"
#include "reporting/standardpieces.h"
#include "widgets/connectguarded.h"
#include "widgets/icons.h"
#include "widgets/lookupcombo.h"
#include "widgets/windowframe.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbara {

using namespace printing;

Tftagihanperiswa::Tftagihanperiswa(WindowContext &context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_tagihan(new Dataset(this))
{
    setObjectName(QStringLiteral("ftagihanperiswa"));
    setWindowTitle(QStringLiteral("Tagihan Per Siswa"));
    resize(480, 240);
    auto *frame = new WindowFrame(this, QStringLiteral("Tagihan Per Siswa"),
                                  QStringLiteral("Untuk Melihat dan Mencetak Tagihan Per Siswa"),
                                  themedIcon("document-print", QStyle::SP_FileDialogContentsView));
    QWidget *body = frame->body();
    // The boxes work on the shared lists, and print() takes the month and class from the current
    // rows of those lists.
    SharedLists &lists = context.lists();
    m_bulan = new LookupCombo(lists.adobulan, QStringLiteral("bulan"), body);
    m_bulan->setObjectName(QStringLiteral("cbBulan"));
    m_kelas = new LookupCombo(lists.adosettingkelas, QStringLiteral("skelas"), body);
    m_kelas->setObjectName(QStringLiteral("cbKelas"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Sampai Bulan :"), m_bulan);
    form->addRow(QStringLiteral("Kelas :"), m_kelas);
    auto *column = new QVBoxLayout(body);
    column->addLayout(form);
    column->addStretch(1);

    QPushButton *btnPrint = frame->buttons()->addButton(
        "btnPrint", QStringLiteral("Print"), "document-print", QStyle::SP_FileDialogInfoView);
    QPushButton *btnKeluar = frame->buttons()->addRightButton(
        "btnKeluar", QStringLiteral("Keluar"), "application-exit", QStyle::SP_DialogCloseButton);
    connectGuarded(btnPrint, this, &Tftagihanperiswa::print);
    connect(btnKeluar, &QPushButton::clicked, this, &QDialog::close);

    // Both lists are opened again for this window, the classes for the session's school.
    guarded([this] {
        SharedLists &lists = m_context.lists();
        openQuery(*lists.adobulan, QStringLiteral("select * from tmbulan order by kode"));
        openSchoolClasses(*lists.adosettingkelas, m_context.session().kodesekolah);
    });
    m_bulan->setFocus();
}

void Tftagihanperiswa::print()
{
    // Both choices are needed, and blanks alone don't count as one. The test comes before the work
    // table is emptied, so an incomplete choice changes nothing.
    if (m_bulan->currentText().trimmed().isEmpty() || m_kelas->currentText().trimmed().isEmpty())
        return;
    const SharedLists &lists = m_context.lists();
    const SessionContext &session = m_context.session();
    // The work table holds this workstation's run only: emptying it and filling it again
    // never touches the bills another workstation is printing.
    execSql(QStringLiteral("delete from ttagihansiswa"));
    // Called for its effect: the function fills the work table and its result is not used. The
    // month goes in as a code, the class as its label.
    scalar(QStringLiteral("select func_input_tagihansiswa(:sekolah, :thn, :bulan, :kelas)"),
           {{QStringLiteral("sekolah"), qint64(session.kodesekolah)},
            {QStringLiteral("thn"), qint64(session.kodethnpelajaran)},
            {QStringLiteral("bulan"), lists.adobulan->value(QStringLiteral("kode")).toLongLong()},
            {QStringLiteral("kelas"), lists.adosettingkelas->value(QStringLiteral("skelas"))}});
    // The order serves the report: all rows of one kodeperiode must stand together, because a new
    // letter starts when that value changes. Two students with the same noinduk are still kept
    // apart by it, and urut orders the lines within a letter.
    openQuery(*m_tagihan,
              QStringLiteral("select * from qrtagihansiswa where kodesekolah=:sekolah "
                             "order by noinduk, kodeperiode, urut"),
              {{QStringLiteral("sekolah"), session.kodesekolah}});
    // Nothing owed in this class means no letter, so no preview opens.
    if (m_tagihan->isEmpty())
        return;
    showPreview(this, report());
}

// Lays out one letter as group header, one detail line for each bill and group footer. The rows
// must come sorted as print() reads them.
Report Tftagihanperiswa::report() const
{
    ReportTemplate layout;
    layout.title = QStringLiteral("Tagihan Per Siswa");
    layout.page = PageSetup::a4Portrait(5);
    const double width = layout.printableWidth();
    reporting::addLetterhead(layout);

    // One letter per enrolment (two students may share a blank student number).
    const int letter
        = layout.addGroup(QStringLiteral("kodeperiode"), true, QStringLiteral("[noinduk] [nama]"));
    // The height of 66 is exactly where the column heads end (60 + 6), so their frames meet the
    // first bill line.
    Band &head = layout.addGroupHeader(letter, 66);
    head.text(0, 3, width, 7, QStringLiteral("TAGIHAN PEMBAYARAN")).center().bold().size(13);
    head.text(0, 13, width, 5, QStringLiteral("Kepada Yth :")).size(10);
    head.text(0, 18, width, 5, QStringLiteral("Orang Tua Wali dari [nama]")).size(10);
    head.text(0, 23, width, 5, QStringLiteral("Di Tempat")).size(10);
    head.text(0, 31, width, 5, QStringLiteral("Dengan ini kami memberitahukan bahwa")).size(10);
    const char *const labels[][2]
        = {{"No. Induk", "[noinduk]"}, {"Nama", "[nama]"}, {"Kelas", "[skelas]"}};
    // Three rows 5 apart, at 37, 42 and 47; the last ends at 52, just above the sentence at 54.
    for (int i = 0; i < 3; ++i) {
        head.text(10, 37 + 5 * i, 25, 5, QLatin1String(labels[i][0])).size(10);
        head.text(35, 37 + 5 * i, width - 35, 5, QStringLiteral(": ") + QLatin1String(labels[i][1]))
            .size(10);
    }
    head.text(0, 54, width, 5,
              QStringLiteral("Siswa tersebut belum memenuhi administrasi pembayaran sebagai "
                             "berikut :"))
        .size(10);
    // The middle column takes what the two fixed ones leave: at a width of 200 that is 200 - 12 -
    // 45 = 143. Header, lines and total use the same three values, which keeps the frames in line.
    constexpr double kNo = 12, kBesar = 45;
    const double kPembayaran = width - kNo - kBesar;
    head.text(0, 60, kNo, 6, QStringLiteral("No.")).center().middle().bold().size(9).framed();
    head.text(kNo, 60, kPembayaran, 6, QStringLiteral("Pembayaran"))
        .center()
        .middle()
        .bold()
        .size(9)
        .framed();
    head.text(kNo + kPembayaran, 60, kBesar, 6, QStringLiteral("Besar Tagihan"))
        .center()
        .middle()
        .bold()
        .size(9)
        .framed();

    Band &line = layout.addBand(BandKind::Detail, 6);
    line.text(0, 0, kNo, 6, QStringLiteral("[Line#]")).center().middle().size(9).framed();
    // The blank before the field keeps the text off the frame.
    line.text(kNo, 0, kPembayaran, 6, QStringLiteral(" [ket]")).middle().size(9).framed();
    line.text(kNo + kPembayaran, 0, kBesar, 6, QStringLiteral("[besar]"))
        .money()
        .middle()
        .size(9)
        .framed();

    Band &foot = layout.addGroupFooter(letter, 64);
    // Spans the first two columns, so the sum stands under the amounts.
    foot.text(0, 0, kNo + kPembayaran, 6, QStringLiteral("Total : "))
        .right()
        .middle()
        .bold()
        .size(9)
        .framed();
    // Stands in the group's footer, so each letter closes with its own total.
    foot.text(kNo + kPembayaran, 0, kBesar, 6, QStringLiteral("[SUM(besar)]"))
        .money()
        .middle()
        .bold()
        .size(9)
        .framed();
    foot.text(0, 9, width, 10,
              QStringLiteral("Demikian dengan hal tersebut, maka diharapkan segera memenuhi "
                             "administrasi pembayaran diatas  sesuai dengan tanggal batas "
                             "pembayaran (tanggal 10 setiap bulan)"))
        .wrapped()
        .size(10);
    // Town from the letterhead and the print date; the part after the bar is the date's format.
    foot.text(0, 22, width, 5, QStringLiteral("[kop.kota], [Date|dd mmmm yyyy]")).right().size(10);
    // Two signature blocks 60 wide, one at each edge. The titles end at 33 and the names start at
    // 50, which leaves 17 for signing.
    constexpr double kSign = 60;
    foot.text(0, 28, kSign, 5, QStringLiteral("Kepala Sekolah")).center().size(10);
    foot.text(width - kSign, 28, kSign, 5, QStringLiteral("Petugas ")).center().size(10);
    foot.text(0, 50, kSign, 5, QStringLiteral("[kop.kepsek]")).center().size(10);
    foot.text(width - kSign, 50, kSign, 5, QStringLiteral("[user.nama]")).center().size(10);

    Report report(std::move(layout));
    // Bare fields such as [nama] come from the bills; [kop.kepsek] and [user.nama] come from the
    // two datasets registered under those names.
    report.setDataset({}, *m_tagihan);
    report.setDataset(QStringLiteral("kop"), m_context.reportLetterhead());
    report.setDataset(QStringLiteral("user"), m_context.reportUser());
    return report;
}

} // namespace lumbara
