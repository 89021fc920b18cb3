#pragma once

#include <QDialog>

namespace lumbara {

class Dataset;
class LookupCombo;
class MoneyEdit;
class WindowContext;

// "Setting Pembayaran": adds one payment type and item, with an amount, to the student shown
// in "Setting Pembayaran Per Siswa" (kodeperiode 0: none shown).
class Tfsettingpembayaransiswa : public QDialog
{
    Q_OBJECT
public:
    Tfsettingpembayaransiswa(WindowContext &context, qint64 kodeperiode, QWidget *parent = nullptr);

    LookupCombo *typeBox() const { return m_type; }
    LookupCombo *itemBox() const { return m_item; }
    MoneyEdit *amount() const { return m_amount; }
    void simpan();

private:
    WindowContext &m_context;
    qint64 m_periode;
    Dataset *m_types;
    Dataset *m_items;
    LookupCombo *m_type = nullptr;
    LookupCombo *m_item = nullptr;
    MoneyEdit *m_amount = nullptr;
};

// "Refresh Setting": a new amount on the obligations of one payment type for every student
// of one class level, or of one major of it.
class Tfrefreshsetting : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrefreshsetting(WindowContext &context, QWidget *parent = nullptr);

    LookupCombo *typeBox() const { return m_type; }
    LookupCombo *itemBox() const { return m_item; }
    LookupCombo *classBox() const { return m_class; }
    LookupCombo *majorBox() const { return m_major; }
    MoneyEdit *amount() const { return m_amount; }
    void update();

private:
    WindowContext &m_context;
    LookupCombo *m_type = nullptr;
    LookupCombo *m_item = nullptr;
    LookupCombo *m_class = nullptr;
    LookupCombo *m_major = nullptr;
    MoneyEdit *m_amount = nullptr;
};

// "Update Besar Dapur": a new amount on the obligations of one kitchen payment type, item and
// month for every student of the school and year.
class Tfupdatedapur : public QDialog
{
    Q_OBJECT
public:
    explicit Tfupdatedapur(WindowContext &context, QWidget *parent = nullptr);

    LookupCombo *typeBox() const { return m_type; }
    LookupCombo *itemBox() const { return m_item; }
    LookupCombo *monthBox() const { return m_month; }
    MoneyEdit *amount() const { return m_amount; }
    void update();

private:
    WindowContext &m_context;
    LookupCombo *m_type = nullptr;
    LookupCombo *m_item = nullptr;
    LookupCombo *m_month = nullptr;
    MoneyEdit *m_amount = nullptr;
};

} // namespace lumbara
