#pragma once

#include <QDialog>

namespace lumbara {

class LookupCombo;
class WindowContext;

// The class filter of the payment report: "Kelas :" over the class list; accepted with "Ok".
class Tffilter_laporanpembayaran : public QDialog
{
    Q_OBJECT
public:
    explicit Tffilter_laporanpembayaran(WindowContext &context, QWidget *parent = nullptr);

    LookupCombo *classBox() const { return m_kelas; }
    // The label of the class chosen, empty when none is.
    QString skelas() const;

private:
    WindowContext &m_context;
    LookupCombo *m_kelas = nullptr;
};

} // namespace lumbara
