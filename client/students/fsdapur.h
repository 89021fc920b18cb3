#pragma once

#include <QDialog>

class QLineEdit;

namespace lumbara {

class Dataset;
class DataGrid;
class LookupCombo;
class WindowContext;

// "Setting Dapur": the students of the session's year without a kitchen (above) are moved into
// the chosen kitchen one by one (double click) or all at once ("Masukkan Semua"); below, the
// kitchen's students, whose room is set with a double click ("Setting Kamar").
class Tfsdapur : public QDialog
{
    Q_OBJECT
public:
    explicit Tfsdapur(WindowContext &context, QWidget *parent = nullptr);

    LookupCombo *kitchenBox() const { return m_dapur; }
    QLineEdit *searchBox() const { return m_search; }
    DataGrid *freeGrid() const { return m_freeGrid; }
    DataGrid *kitchenGrid() const { return m_kitchenGrid; }
    Dataset *free() const { return m_free; }
    Dataset *members() const { return m_members; }

    void chooseKitchen();
    void search();
    void moveOne();
    void masukkanSemua();
    void settingKamar();

private:
    QVariant kitchen() const;
    void loadMembers();

    WindowContext &m_context;
    Dataset *m_free;
    Dataset *m_members;
    LookupCombo *m_dapur = nullptr;
    QLineEdit *m_search = nullptr;
    DataGrid *m_freeGrid = nullptr;
    DataGrid *m_kitchenGrid = nullptr;
};

// "Setting Kamar": the room of one student, starting on his current room.
class Tfskamar : public QDialog
{
    Q_OBJECT
public:
    Tfskamar(WindowContext &context, qint64 kodesiswa, qint64 kodekamar, QWidget *parent = nullptr);

    LookupCombo *roomBox() const { return m_kamar; }
    void simpan();

private:
    qint64 m_kodesiswa;
    LookupCombo *m_kamar;
};

// Puts a drop-down over a shared list on the entry with the given key (the row 0 entry, "none",
// when the key is not in the list).
void chooseKey(LookupCombo *box, qint64 key);

} // namespace lumbara
