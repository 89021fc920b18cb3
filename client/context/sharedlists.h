#pragma once

#include <QtGlobal>

namespace lumbara {

class Dataset;

// The shared lookup lists of the data module. A window reopens a list with its own filter
// when it opens; choosing in a drop-down bound to a list makes that entry the list's current
// row, and the filter stays in force until the next window reopens the list.
struct SharedLists
{
    Dataset *adosekolah = nullptr;
    Dataset *adothnpelajaran1 = nullptr;
    Dataset *adokelas = nullptr;
    Dataset *adojurusan = nullptr;
    Dataset *adoruang = nullptr;
    Dataset *adojenispembayaran = nullptr;
    Dataset *adouraianpembayaran = nullptr;
    Dataset *adobulan = nullptr;
    Dataset *adosettingkelas = nullptr;
    Dataset *adolevel = nullptr;
    Dataset *adosiswa = nullptr;
    Dataset *adodapur = nullptr;
    Dataset *adostatus = nullptr;
    Dataset *adokamar = nullptr;
};

// The classes of a school (qrkelas) into a list, in key order: with the list's "-" row first
// (kode 0) where choosing none is a choice, or only the school's classes.
enum class ClassRows { WithNone, ClassesOnly };
void openSchoolClasses(Dataset &list, qint64 kodesekolah, ClassRows rows = ClassRows::WithNone);

// A list named by its member, for descriptions that name a list without holding one:
// `&SharedLists::adokelas`.
using SharedList = Dataset *SharedLists::*;

} // namespace lumbara
