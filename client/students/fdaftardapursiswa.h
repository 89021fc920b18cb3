#pragma once

#include "printing/report.h"

#include <QDialog>

class QLineEdit;

namespace lumbara {

class Dataset;
class DataGrid;
class LookupCombo;
class WindowContext;

// "Daftar Dapur Siswa": who eats in which kitchen and sleeps in which room, found by a search
// text, a kitchen or a class; "Edit Dapur" changes both for one student, and the list prints
// as the register "DAFTAR DAPUR SISWA".
class Tfdaftardapursiswa : public QDialog
{
    Q_OBJECT
public:
    explicit Tfdaftardapursiswa(WindowContext &context, QWidget *parent = nullptr);

    QLineEdit *searchBox() const { return m_search; }
    LookupCombo *kitchenBox() const { return m_dapur; }
    DataGrid *grid() const { return m_grid; }
    Dataset *list() const { return m_list; }

    void tampilkan();
    void filter();
    // One class, or every class when the key is invalid.
    void filterClass(const QVariant &kodeskelas);
    void editDapur();
    void print();
    printing::Report registerReport() const;

private:
    WindowContext &m_context;
    Dataset *m_list;
    QLineEdit *m_search = nullptr;
    LookupCombo *m_dapur = nullptr;
    DataGrid *m_grid = nullptr;
};

// "Edit Dapur": the kitchen and the room of one student, starting on his own.
class Tfeditdapur : public QDialog
{
    Q_OBJECT
public:
    Tfeditdapur(WindowContext &context, qint64 kodedapur, qint64 kodekamar,
                QWidget *parent = nullptr);

    LookupCombo *kitchenBox() const { return m_dapur; }
    LookupCombo *roomBox() const { return m_kamar; }

private:
    LookupCombo *m_dapur;
    LookupCombo *m_kamar;
};

} // namespace lumbara
