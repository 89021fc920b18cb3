/*
 * Answers Qt's requests for its own interface texts with Indonesian wording from a table built
 * into the program. The constructor turns the table into a hash once, and translate() looks each
 * request up in it. Both build their keys with keyOf(), so an entry and a request for the same
 * text meet under the same bytes. A request that finds nothing gets a null string, and Qt then
 * goes on to translators installed earlier and at last to the source text. The object has to be
 * installed on the application before Qt asks it for anything.
 */
#include "widgets/qtindonesian.h"

namespace lumbara {

namespace {

// One row of the table: the pair Qt asks with, and the answer. The rows hold plain pointers to
// string literals, so the table needs no code to set it up and lives as long as the program. A row
// whose source and translation are equal, such as "OK" or "Printer", still counts as found: Qt
// takes the answer and asks no further translator.
struct Text
{
    // The context Qt passes along with the text, in general the name of the class that asks. It
    // need not be the class of the box on screen: the standard buttons of a message box are listed
    // under "QPlatformTheme", while its "Show Details..." is under "QMessageBox". A row under the
    // wrong context is never found.
    const char *context;
    // Compared byte for byte, so case, spaces, dots and line breaks all count. "Show " keeps its
    // trailing space, "Scroll left" of the scroll bar and "Scroll Left" of the tab bar are
    // different texts, and "New Folder" and "&New Folder" each need a row. A source that differs
    // from Qt's by one character fails silently: the text merely stays in English.
    const char *source;
    // UTF-8 text. Markers such as %1 must be kept, because Qt fills them in after the translation;
    // with '%1' left out of the delete question, the file name would have no place to go. The "&"
    // may move to another letter, but letters within one menu should differ: the text-box menu
    // uses B, U, T, S and E for "&Batalkan", "&Ulangi", "Po&tong", "&Salin" and "T&empel".
    const char *indonesian;
};

// Sources exactly as Qt asks for them (accelerator "&" included); a text Qt asks for that is
// not here stays as Qt has it.
const Text Texts[] = {
    // Text-box menus.
    {"QLineEdit", "&Undo", "&Batalkan"},
    {"QLineEdit", "&Redo", "&Ulangi"},
    {"QLineEdit", "Cu&t", "Po&tong"},
    {"QLineEdit", "&Copy", "&Salin"},
    {"QLineEdit", "&Paste", "T&empel"},
    {"QLineEdit", "Delete", "Hapus"},
    {"QLineEdit", "Select All", "Pilih Semua"},
    {"QWidgetTextControl", "&Undo", "&Batalkan"},
    {"QWidgetTextControl", "&Redo", "&Ulangi"},
    {"QWidgetTextControl", "Cu&t", "Po&tong"},
    {"QWidgetTextControl", "&Copy", "&Salin"},
    {"QWidgetTextControl", "Copy &Link Location", "Salin &Lokasi Tautan"},
    {"QWidgetTextControl", "&Paste", "T&empel"},
    {"QWidgetTextControl", "Delete", "Hapus"},
    {"QWidgetTextControl", "Select All", "Pilih Semua"},
    {"QAbstractSpinBox", "&Select All", "&Pilih Semua"},
    {"QAbstractSpinBox", "&Step up", "&Naik"},
    {"QAbstractSpinBox", "Step &down", "&Turun"},

    // Scroll bar menu and tab bar buttons.
    {"QScrollBar", "Scroll here", "Gulir ke sini"},
    {"QScrollBar", "Top", "Paling atas"},
    {"QScrollBar", "Bottom", "Paling bawah"},
    {"QScrollBar", "Page up", "Satu halaman ke atas"},
    {"QScrollBar", "Page down", "Satu halaman ke bawah"},
    {"QScrollBar", "Scroll up", "Gulir ke atas"},
    {"QScrollBar", "Scroll down", "Gulir ke bawah"},
    {"QScrollBar", "Left edge", "Tepi kiri"},
    {"QScrollBar", "Right edge", "Tepi kanan"},
    {"QScrollBar", "Page left", "Satu halaman ke kiri"},
    {"QScrollBar", "Page right", "Satu halaman ke kanan"},
    {"QScrollBar", "Scroll left", "Gulir ke kiri"},
    {"QScrollBar", "Scroll right", "Gulir ke kanan"},
    {"QTabBar", "Scroll Left", "Gulir ke Kiri"},
    {"QTabBar", "Scroll Right", "Gulir ke Kanan"},

    // Standard buttons of dialogs and boxes.
    {"QPlatformTheme", "OK", "OK"},
    {"QPlatformTheme", "Save", "Simpan"},
    {"QPlatformTheme", "Save All", "Simpan Semua"},
    {"QPlatformTheme", "Open", "Buka"},
    {"QPlatformTheme", "&Yes", "&Ya"},
    {"QPlatformTheme", "Yes to &All", "Ya untuk &Semua"},
    {"QPlatformTheme", "&No", "&Tidak"},
    {"QPlatformTheme", "N&o to All", "Tidak untuk Se&mua"},
    {"QPlatformTheme", "Abort", "Hentikan"},
    {"QPlatformTheme", "Retry", "Coba Lagi"},
    {"QPlatformTheme", "Ignore", "Abaikan"},
    {"QPlatformTheme", "Close", "Tutup"},
    {"QPlatformTheme", "Cancel", "Batal"},
    {"QPlatformTheme", "Discard", "Buang"},
    {"QPlatformTheme", "Help", "Bantuan"},
    {"QPlatformTheme", "Apply", "Terapkan"},
    {"QPlatformTheme", "Reset", "Atur Ulang"},
    {"QPlatformTheme", "Restore Defaults", "Kembalikan Bawaan"},
    {"QMessageBox", "Show Details...", "Tampilkan Rincian..."},
    {"QMessageBox", "Hide Details...", "Sembunyikan Rincian..."},
    {"QInputDialog", "Enter a value:", "Masukkan nilai:"},

    // File dialog.
    {"QFileDialog", "Look in:", "Lihat di:"},
    {"QFileDialog", "Back", "Kembali"},
    {"QFileDialog", "Go back", "Kembali ke folder sebelumnya"},
    {"QFileDialog", "Forward", "Maju"},
    {"QFileDialog", "Go forward", "Maju ke folder berikutnya"},
    {"QFileDialog", "Parent Directory", "Folder Induk"},
    {"QFileDialog", "Go to the parent directory", "Ke folder induk"},
    {"QFileDialog", "Create New Folder", "Buat Folder Baru"},
    {"QFileDialog", "Create a New Folder", "Buat folder baru"},
    {"QFileDialog", "List View", "Tampilan Daftar"},
    {"QFileDialog", "Change to list view mode", "Tampilkan sebagai daftar"},
    {"QFileDialog", "Detail View", "Tampilan Rinci"},
    {"QFileDialog", "Change to detail view mode", "Tampilkan dengan rincian"},
    {"QFileDialog", "Sidebar", "Panel Samping"},
    {"QFileDialog", "List of places and bookmarks", "Daftar tempat dan penanda"},
    {"QFileDialog", "Files", "File"},
    {"QFileDialog", "Files of type:", "Jenis file:"},
    {"QFileDialog", "File &name:", "&Nama file:"},
    {"QFileDialog", "&Open", "&Buka"},
    {"QFileDialog", "&Save", "&Simpan"},
    {"QFileDialog", "&Choose", "&Pilih"},
    {"QFileDialog", "Open", "Buka"},
    {"QFileDialog", "Save As", "Simpan Sebagai"},
    {"QFileDialog", "Find Directory", "Pilih Folder"},
    {"QFileDialog", "Directories", "Folder"},
    {"QFileDialog", "Directory:", "Folder:"},
    {"QFileDialog", "All Files (*)", "Semua File (*)"},
    {"QFileDialog", "Show ", "Tampilkan "},
    {"QFileDialog", "&Rename", "&Ganti Nama"},
    {"QFileDialog", "&Delete", "&Hapus"},
    {"QFileDialog", "Delete", "Hapus"},
    {"QFileDialog", "Show &hidden files", "Tampilkan file &tersembunyi"},
    {"QFileDialog", "&New Folder", "Folder &Baru"},
    {"QFileDialog", "New Folder", "Folder Baru"},
    {"QFileDialog", "Recent Places", "Tempat Terakhir"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "Yakin ingin menghapus '%1'?"},
    {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?",
     "'%1' dilindungi dari perubahan.\nTetap ingin menghapusnya?"},
    {"QFileDialog", "Could not delete directory.", "Folder tidak dapat dihapus."},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?",
     "%1 sudah ada.\nIngin menggantinya?"},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
     "%1\nFile tidak ditemukan.\nPeriksa kembali nama file yang diberikan."},
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
     "%1\nFolder tidak ditemukan.\nPeriksa kembali nama folder yang diberikan."},
    {"QFileSystemModel", "Computer", "Komputer"},
    {"QFileSystemModel", "Name", "Nama"},
    {"QFileSystemModel", "Size", "Ukuran"},
    {"QFileSystemModel", "Type", "Jenis"},
    {"QFileSystemModel", "Date Modified", "Tanggal Diubah"},
    {"QAbstractFileIconProvider", "Drive", "Drive"},
    {"QAbstractFileIconProvider", "Folder", "Folder"},

    // Print dialog.
    {"QPrintDialog", "Print", "Cetak"},
    {"QPrintDialog", "&Print", "&Cetak"},
    {"QPrintDialog", "&Options >>", "&Opsi >>"},
    {"QPrintDialog", "&Options <<", "&Opsi <<"},
    {"QPrintDialog", "All Pages", "Semua Halaman"},
    {"QPrintDialog", "Odd Pages", "Halaman Ganjil"},
    {"QPrintDialog", "Even Pages", "Halaman Genap"},
    {"QPrintDialog", "Print to File (PDF)", "Cetak ke File (PDF)"},
    {"QPrintDialog", "Print To File ...", "Cetak ke File ..."},
    // What the print dialog says of the file it would print to.
    {"QPrintDialog", "%1 already exists.\nDo you want to overwrite it?",
     "%1 sudah ada.\nIngin menimpanya?"},
    {"QPrintDialog", "%1 is a directory.\nPlease choose a different file name.",
     "%1 adalah folder.\nPilih nama file yang lain."},
    {"QPrintDialog", "File %1 is not writable.\nPlease choose a different file name.",
     "File %1 tidak dapat ditulis.\nPilih nama file yang lain."},
    {"QPrintDialog",
     "Options 'Pages Per Sheet' and 'Page Set' cannot be used together.\nPlease turn one of "
     "those options off.",
     "Opsi 'Halaman per Lembar' dan 'Set Halaman' tidak dapat dipakai bersama.\nMatikan salah "
     "satunya."},
    {"QPrintDialog", "There are conflicts in some options. Please fix them.",
     "Ada opsi yang saling bertentangan. Perbaiki dahulu."},
    {"QPrintDialog", "There are conflicts in duplex settings. Do you want to fix them?",
     "Pengaturan cetak bolak-balik saling bertentangan. Ingin memperbaikinya?"},
    {"QPrintDialog",
     "%1 does not follow the correct syntax. Please use ',' to separate ranges and pages, '-' "
     "to define ranges and make sure ranges do not intersect with each other.",
     "%1 tidak sesuai aturan penulisan. Pisahkan rentang dan halaman dengan ',', tandai "
     "rentang dengan '-', dan pastikan rentang tidak saling bertumpukan."},
    {"QPrintDialog", "Local file", "File lokal"},
    {"QPrintDialog", "Write PDF file", "Tulis file PDF"},
    {"QPrintDialog", "Left to Right, Top to Bottom", "Kiri ke kanan, atas ke bawah"},
    {"QPrintDialog", "Left to Right, Bottom to Top", "Kiri ke kanan, bawah ke atas"},
    {"QPrintDialog", "Right to Left, Bottom to Top", "Kanan ke kiri, bawah ke atas"},
    {"QPrintDialog", "Right to Left, Top to Bottom", "Kanan ke kiri, atas ke bawah"},
    {"QPrintDialog", "Bottom to Top, Left to Right", "Bawah ke atas, kiri ke kanan"},
    {"QPrintDialog", "Bottom to Top, Right to Left", "Bawah ke atas, kanan ke kiri"},
    {"QPrintDialog", "Top to Bottom, Left to Right", "Atas ke bawah, kiri ke kanan"},
    {"QPrintDialog", "Top to Bottom, Right to Left", "Atas ke bawah, kanan ke kiri"},
    {"QPrintWidget", "Printer", "Printer"},
    {"QPrintWidget", "&Name:", "&Nama:"},
    {"QPrintWidget", "P&roperties", "P&roperti"},
    {"QPrintWidget", "Location:", "Lokasi:"},
    {"QPrintWidget", "Preview", "Pratinjau"},
    {"QPrintWidget", "Type:", "Jenis:"},
    {"QPrintWidget", "Output &file:", "&File keluaran:"},
    {"QPrintSettingsOutput", "Print range", "Halaman yang dicetak"},
    {"QPrintSettingsOutput", "Print all", "Semua"},
    {"QPrintSettingsOutput", "Pages from", "Halaman"},
    {"QPrintSettingsOutput", "to", "sampai"},
    {"QPrintSettingsOutput", "Pages", "Halaman"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers "
     "separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "Tulis halaman atau rentang halaman dipisahkan koma. Rentang ditulis dengan dua angka "
     "dipisahkan tanda hubung. Contoh: 3,5-7,9 mencetak halaman 3, 5, 6, 7 dan 9."},
    {"QPrintSettingsOutput", "Current Page", "Halaman Ini"},
    {"QPrintSettingsOutput", "Selection", "Pilihan"},
    {"QPrintSettingsOutput", "Page Set:", "Kumpulan Halaman:"},
    {"QPrintSettingsOutput", "Output Settings", "Pengaturan Keluaran"},
    {"QPrintSettingsOutput", "Copies:", "Salinan:"},
    {"QPrintSettingsOutput", "Collate", "Susun"},
    {"QPrintSettingsOutput", "Reverse", "Urutan terbalik"},
    {"QPrintSettingsOutput", "Copies", "Salinan"},
    {"QPrintSettingsOutput", "Color Mode", "Mode Warna"},
    {"QPrintSettingsOutput", "Color", "Berwarna"},
    {"QPrintSettingsOutput", "Grayscale", "Skala abu-abu"},
    {"QPrintSettingsOutput", "Double Sided Printing", "Cetak Bolak-balik"},
    {"QPrintSettingsOutput", "Off", "Tidak"},
    {"QPrintSettingsOutput", "Long side binding", "Jilid sisi panjang"},
    {"QPrintSettingsOutput", "Short side binding", "Jilid sisi pendek"},
    {"QPrintSettingsOutput", "Options", "Opsi"},
    {"QPageSetupWidget", "Paper", "Kertas"},
    {"QPageSetupWidget", "Page size:", "Ukuran kertas:"},
    {"QPageSetupWidget", "Width:", "Lebar:"},
    {"QPageSetupWidget", "Height:", "Tinggi:"},
    {"QPageSetupWidget", "Paper source:", "Sumber kertas:"},
    {"QPageSetupWidget", "Orientation", "Orientasi"},
    {"QPageSetupWidget", "Portrait", "Tegak"},
    {"QPageSetupWidget", "Landscape", "Mendatar"},
    {"QPageSetupWidget", "Reverse landscape", "Mendatar terbalik"},
    {"QPageSetupWidget", "Reverse portrait", "Tegak terbalik"},
    {"QPageSetupWidget", "Margins", "Margin"},
    {"QPageSetupWidget", "top margin", "margin atas"},
    {"QPageSetupWidget", "left margin", "margin kiri"},
    {"QPageSetupWidget", "right margin", "margin kanan"},
    {"QPageSetupWidget", "bottom margin", "margin bawah"},
    {"QPageSetupWidget", "Page Layout", "Tata Letak Halaman"},
    {"QPageSetupWidget", "Page order:", "Urutan halaman:"},
    {"QPageSetupWidget", "Pages per sheet:", "Halaman per lembar:"},
    {"QPageSetupWidget", "Millimeters (mm)", "Milimeter (mm)"},
    {"QPageSetupWidget", "Inches (in)", "Inci (in)"},
    {"QPageSetupWidget", "Points (pt)", "Poin (pt)"},
    {"QPageSetupWidget", "Custom", "Ukuran sendiri"},

    // Messages of the SMS link's socket and of the database driver.
    {"QNativeSocketEngine", "Connection refused", "Koneksi ditolak"},
    {"QNativeSocketEngine", "The remote host closed the connection",
     "Komputer tujuan menutup koneksi"},
    {"QNativeSocketEngine", "Network unreachable", "Jaringan tidak terjangkau"},
    {"QNativeSocketEngine", "Host unreachable", "Komputer tujuan tidak terjangkau"},
    {"QNativeSocketEngine", "Connection timed out", "Waktu koneksi habis"},
    {"QNativeSocketEngine", "Network operation timed out", "Waktu operasi jaringan habis"},
    {"QNativeSocketEngine", "Temporary error", "Gangguan sementara"},
    {"QNativeSocketEngine", "Invalid socket descriptor", "Soket tidak sah"},
    {"QNativeSocketEngine", "Unknown error", "Kesalahan tidak dikenal"},
    {"QAbstractSocket", "Host not found", "Komputer tujuan tidak ditemukan"},
    {"QAbstractSocket", "Connection refused", "Koneksi ditolak"},
    {"QAbstractSocket", "Connection timed out", "Waktu koneksi habis"},
    {"QAbstractSocket", "Socket operation timed out", "Waktu operasi soket habis"},
    {"QAbstractSocket", "Operation on socket is not supported", "Operasi soket tidak didukung"},
    {"QHostInfoAgent", "Host not found", "Komputer tujuan tidak ditemukan"},
    {"QHostInfoAgent", "Unknown error", "Kesalahan tidak dikenal"},
    {"QHostInfo", "No host name given", "Nama komputer tujuan kosong"},
    {"QHostInfo", "Unknown error", "Kesalahan tidak dikenal"},
    {"QWebSocket", "Invalid URL.", "Alamat tidak sah."},
    {"QWebSocket", "Invalid resource name.", "Nama sumber tidak sah."},
    {"QWebSocket", "Unsupported WebSocket scheme: %1", "Skema WebSocket tidak didukung: %1"},
    {"QWebSocket", "Connection closed", "Koneksi ditutup"},
    {"QWebSocket", "Timeout when reading data from socket.",
     "Waktu membaca data dari soket habis."},
    {"QWebSocket", "Invalid response received.", "Jawaban yang diterima tidak sah."},
    {"QWebSocket", "QWebSocketPrivate::processHandshake: Unhandled http status code: %1 (%2).",
     "Server SMS menjawab dengan status HTTP yang tidak dikenal: %1 (%2)."},
    {"QPSQLDriver", "Unable to connect", "Tidak dapat terhubung"},
    {"QPSQLDriver", "Could not begin transaction", "Transaksi tidak dapat dimulai"},
    {"QPSQLDriver", "Could not commit transaction", "Transaksi tidak dapat disimpan"},
    {"QPSQLDriver", "Could not rollback transaction", "Transaksi tidak dapat dibatalkan"},
    {"QPSQLResult", "Unable to create query", "Query tidak dapat dibuat"},
    {"QPSQLResult", "Unable to prepare statement", "Perintah tidak dapat disiapkan"},
    {"QPSQLResult", "Unable to send query", "Query tidak dapat dikirim"},
    {"QPSQLResult", "Unable to get result", "Hasil query tidak dapat dibaca"},
    {"QSqlDatabase", "Driver not loaded", "Driver database tidak termuat"},
    {"QSqlQuery", "Driver not loaded", "Driver database tidak termuat"},
};

// Joins context and source into one hash key, for example "QLineEdit|&Undo". The bar keeps the two
// parts apart: "QHostInfo" and "QHostInfoAgent" are both contexts here, and without a separator a
// source beginning with "Agent" under the first could give the same key as a shorter source under
// the second. Context names are class names and hold no bar, so the first bar in a key ends the
// context.
QByteArray keyOf(const char *context, const char *source)
{
    // Each QByteArray copies the characters up to the terminating zero, so a stored key does not
    // depend on how long the caller's pointers stay valid.
    return QByteArray(context) + '|' + QByteArray(source);
}

} // namespace

// Fills the hash from the table; no translation file is loaded. The parent, when given, owns the
// translator and deletes it, as with any QObject. Constructing the object does not install it, and
// a text that Qt fetches before installation is not looked up here.
QtIndonesian::QtIndonesian(QObject *parent)
    : QTranslator(parent)
{
    // The name lets the translator be found among its parent's children with findChild().
    setObjectName(QStringLiteral("qtIndonesian"));
    // Makes room for the whole table at once, so the hash does not have to grow and rehash while
    // it is being filled. The count comes from the array itself and follows when rows are added or
    // removed.
    m_texts.reserve(int(std::size(Texts)));
    // Decodes every translation once, here, so that a later lookup only hands out a shared copy of
    // a finished QString. insert() replaces an existing value: if the same context and source
    // stood in the table twice, the later row would win without any notice.
    for (const Text &t : Texts)
        m_texts.insert(keyOf(t.context, t.source), QString::fromUtf8(t.indonesian));
}

// Called by Qt for each text it wants translated, including texts of the application itself that
// go through tr(); those are not in the table and fall through. The disambiguation and the number
// are ignored: two texts with the same context and source get the same Indonesian wording, and no
// plural form is chosen. No source in the table contains %n, so none of them depends on the
// number.
QString QtIndonesian::translate(const char *context, const char *sourceText, const char *,
                                int) const
{
    // A null pointer gets the same answer as an unknown text, a null string, before a key is
    // built. An empty source passes this test and simply finds no row.
    if (!context || !sourceText)
        return {};
    // value() returns a default-constructed, hence null, QString when the key is missing, and null
    // is what tells Qt to look further. "QFileDialog" with "Open" makes "QFileDialog|Open" and
    // gives "Buka"; "QFileDialog" with "Print" has no row and gives null, although "Print" exists
    // under "QPrintDialog". Returning the source text instead would stop Qt from asking the other
    // translators.
    return m_texts.value(keyOf(context, sourceText));
}

} // namespace lumbara
