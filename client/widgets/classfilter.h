#pragma once

#include <QDialog>
#include <QVariant>

namespace lumbara {

class Dataset;
class LookupCombo;

// The class filter of a list window: "Kelas :" over a class list, "Ok", "Semua Kelas" and
// "Batal". Accepted with one class, or with every class: "Semua Kelas", the list's "-" and
// "Ok" before anything was chosen all take the filter off, so a class chosen once can always
// be taken back.
class ClassFilter : public QDialog
{
    Q_OBJECT
public:
    // `subtitle` names the list being filtered ("Daftar Siswa Per Kelas").
    ClassFilter(Dataset *classes, const QString &subtitle, QWidget *parent = nullptr);

    LookupCombo *classBox() const { return m_kelas; }
    // The label ("skelas") of the class chosen; empty for every class.
    QString chosenClass() const;
    // The key of the class chosen; invalid for every class.
    QVariant chosenKey() const;

private:
    LookupCombo *m_kelas;
    bool m_all = false;
};

} // namespace lumbara
