/*
 * Holds the ribbon as static data: nine pages with their toolbars, and the short list of toolbars
 * that need an explicit grant. Tfmain builds its tabs and buttons from the first list in the order
 * given, and uses the toolbar name as the key for the button, the registered command and the
 * user's rights row alike. Tflogin hides the toolbars of the second list before it applies a
 * user's rows. Both lists are constant once built, on the first call, so callers may keep
 * references into them.
 */
#include "shell/commandmap.h"

namespace lumbara {

// Order carries meaning. Tfmain treats the first and the last page as the ones shown before a
// login and hides those between, so a page added before "System" or after "Info" would change what
// a logged-out person sees. Tfmain also fetches AdvToolBar2, 3, 4 and 49 by name while it is being
// built, so these must stay on the first or last page. The numbers do not follow position:
// AdvToolBar30 comes after AdvToolBar40. Texts are read as Latin-1, so captions must keep to that
// character set.
const QVector<RibbonPage> &ribbonPages()
{
    using S = QStyle;
    // Captions as the system has them, including toolbar captions that differ from their
    // button's and the trailing blank of "Cetak Rekap Absensi ".
    // clang-format off
    static const QVector<RibbonPage> pages = {
        {"AdvPage1", "System",
         {{"AdvToolBar2", "Untitled", "Connect Database", "network-server", S::SP_DriveNetIcon},
          {"AdvToolBar3", "Untitled", "Login", "dialog-password", S::SP_DialogOkButton},
          {"AdvToolBar4", "Untitled", "Keluar", "application-exit", S::SP_DialogCloseButton}}},
        {"AdvPage2", "Master",
         {{"AdvToolBar5", "Kelas", "Kelas", "x-office-address-book", S::SP_FileDialogListView},
          {"AdvToolBar6", "Jurusan", "Jurusan", "folder-documents", S::SP_DirIcon},
          {"AdvToolBar7", "Ruang", "Ruang", "user-home", S::SP_DirHomeIcon},
          {"AdvToolBar31", "Setting Kelas", "Setting Kelas", "preferences-system",
           S::SP_FileDialogDetailedView},
          {"AdvToolBar32", "Jenis Pembayaran", "Jenis Pembayaran", "x-office-spreadsheet",
           S::SP_FileDialogContentsView},
          {"AdvToolBar33", "Uraian Pembayaran", "Uraian Pembayaran", "x-office-document",
           S::SP_FileIcon},
          {"AdvToolBar34", "Kamar", "Kamar", "network-workgroup", S::SP_DirHomeIcon},
          {"AdvToolBar35", "Setting Pembayaran Per Siswa", "Setting Pembayaran",
           "document-properties", S::SP_FileDialogDetailedView},
          {"AdvToolBar41", "Dapur", "Setting Pembayaran Per Siswa", "contact-new",
           S::SP_FileDialogDetailedView},
          {"AdvToolBar42", "Setting Dapur", "Dapur", "applications-utilities",
           S::SP_ComputerIcon},
          {"AdvToolBar46", "Untitled", "Setting Dapur", "preferences-other",
           S::SP_FileDialogDetailedView},
          {"AdvToolBar48", "Untitled", "Status Siswa", "avatar-default",
           S::SP_FileDialogInfoView}}},
        {"AdvPage3", "Data Siswa",
         {{"AdvToolBar8", "Import", "Import", "document-open", S::SP_DialogOpenButton},
          {"AdvToolBar9", "Input", "Input", "contact-new", S::SP_FileDialogNewFolder},
          {"AdvToolBar10", "Daftar", "Daftar", "x-office-address-book", S::SP_FileDialogListView},
          {"AdvToolBar11", "Mutasi", "Mutasi", "go-jump", S::SP_ArrowRight},
          {"AdvToolBar43", "Untitled", "Daftar Dapur Siswa", "x-office-document",
           S::SP_FileDialogListView}}},
        {"AdvPage4", "Transaksi",
         {{"AdvToolBar12", "Transaksi Pembayaran", "Transaksi Pembayaran",
           "accessories-calculator", S::SP_DialogApplyButton},
          {"AdvToolBar13", "Laporan Pembayaran", "Laporan Pembayaran", "document-print-preview",
           S::SP_FileDialogContentsView},
          {"AdvToolBar14", "Tunggakan Bulanan", "Tunggakan Bulanan", "x-office-calendar",
           S::SP_FileDialogDetailedView},
          {"AdvToolBar15", "Tunggakan Angsuran", "Tunggakan Angsuran", "x-office-calendar",
           S::SP_FileDialogDetailedView},
          {"AdvToolBar36", "Tunggakan Per Item", "Tunggakan Per Item", "x-office-calendar",
           S::SP_FileDialogDetailedView},
          {"AdvToolBar37", "Tunggakan Sukarela", "Tunggakan Sukarela", "x-office-calendar",
           S::SP_FileDialogDetailedView},
          {"AdvToolBar38", "Rekap Bulanan", "Rekap Bulanan", "x-office-spreadsheet",
           S::SP_FileDialogContentsView},
          {"AdvToolBar39", "Rekap Angsuran", "Rekap Angsuran", "x-office-spreadsheet",
           S::SP_FileDialogContentsView},
          {"AdvToolBar40", "Rekap Per Item", "Rekap Per Item", "x-office-spreadsheet",
           S::SP_FileDialogContentsView},
          {"AdvToolBar30", "Tagihan Siswa", "Tagihan Siswa", "document-print",
           S::SP_FileDialogContentsView},
          {"AdvToolBar45", "Keuangan Dapur", "Keuangan Dapur", "x-office-presentation",
           S::SP_FileDialogContentsView},
          {"AdvToolBar54", "Tutup Kasir Harian", "Tutup Kasir Harian", "document-save",
           S::SP_DialogSaveButton},
          {"AdvToolBar55", "Ringkasan", "Ringkasan", "x-office-presentation",
           S::SP_FileDialogContentsView}}},
        {"AdvPage5", "Tabungan",
         {{"AdvToolBar16", "Debet Tabungan", "Debet Tabungan", "go-down", S::SP_ArrowDown},
          {"AdvToolBar17", "Kredit Tabungan", "Kredit Tabungan", "go-up", S::SP_ArrowUp},
          {"AdvToolBar18", "Rekap Tabungan", "Rekap Tabungan", "x-office-spreadsheet",
           S::SP_FileDialogContentsView},
          {"AdvToolBar19", "Rekap Tabungan Per Siswa", "Rekap Tabungan Per Siswa",
           "x-office-document", S::SP_FileDialogContentsView},
          {"AdvToolBar47", "Daftar Pemilik Saldo Tabungan", "Daftar Pemilik Saldo Tabungan",
           "x-office-address-book", S::SP_FileDialogListView}}},
        {"AdvPage6", "Keuangan",
         {{"AdvToolBar20", "Buku Kas Masuk", "Buku Kas Masuk", "go-next", S::SP_ArrowForward},
          {"AdvToolBar22", "Buku Kas Keluar", "Buku Kas Keluar", "go-previous", S::SP_ArrowBack},
          {"AdvToolBar23", "Buku Kas", "Buku Kas", "x-office-document", S::SP_FileIcon},
          {"AdvToolBar24", "Buku Jurnal", "Buku Jurnal", "accessories-text-editor",
           S::SP_FileDialogDetailedView},
          {"AdvToolBar28", "Buku Besar", "Buku Besar", "x-office-spreadsheet",
           S::SP_FileDialogContentsView},
          {"AdvToolBar29", "Neraca", "Neraca", "x-office-presentation",
           S::SP_FileDialogContentsView}}},
        {"AdvPage7", "Absensi",
         {{"AdvToolBar21", "Import Data Guru", "Import Data Guru", "document-open",
           S::SP_DialogOpenButton},
          {"AdvToolBar25", "Input Data Guru", "Input Data Guru", "contact-new",
           S::SP_FileDialogNewFolder},
          {"AdvToolBar26", "Cetak Absensi Harian", "Cetak Absensi Harian", "document-print",
           S::SP_FileDialogContentsView},
          {"AdvToolBar44", "Cetak Rekap Absensi ", "Cetak Rekap Absensi ", "printer",
           S::SP_FileDialogContentsView}}},
        {"AdvPage8", "Admin",
         {{"AdvToolBar27", "Identitas Yayasan", "Identitas Yayasan", "user-home",
           S::SP_DirHomeIcon},
          {"AdvToolBar50", "Identitas Sekolah", "Identitas Sekolah", "network-workgroup",
           S::SP_DirHomeIcon},
          {"AdvToolBar51", "Otoritas User", "Otoritas User", "dialog-password",
           S::SP_MessageBoxWarning},
          {"AdvToolBar52", "Naik Kelas", "Naik Kelas", "go-top", S::SP_ArrowUp},
          {"AdvToolBar53", "Jejak Audit", "Jejak Audit", "document-properties",
           S::SP_FileDialogDetailedView}}},
        {"AdvPage9", "Info",
         {{"AdvToolBar49", "Untitled", "Info", "help-about", S::SP_MessageBoxInformation}}},
    };
    // clang-format on
    return pages;
}

// Tflogin::loginAsUser() first hides these toolbars, then applies the user's rows. A row for
// AdvToolBar54 with isstatus true therefore shows it again, while a user without that row, or with
// a false one, does not get it. The order must stay so: hiding after the rows would undo the
// grants. A super-user has no rows applied; showCommandPages() shows these toolbars along with the
// others.
const QStringList &grantedOnlyToolbars()
{
    // The names must equal toolbar names in ribbonPages() letter for letter.
    // Tfmain::applyRightsRow() compares them with object names and passes over a name that matches
    // nothing, without an error, so a misspelt entry would leave its toolbar as it was. The two
    // here are "Jejak Audit" on the "Admin" page and "Tutup Kasir Harian" on the "Transaksi" page.
    static const QStringList toolbars
        = {QStringLiteral("AdvToolBar53"), QStringLiteral("AdvToolBar54")};
    return toolbars;
}

} // namespace lumbara
