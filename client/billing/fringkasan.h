#pragma once

#include "base/rupiah.h"
#include "printing/report.h"

#include <QDialog>

class QChartView;
class QLabel;

namespace lumbara {

class Dataset;
class LookupCombo;
class WindowContext;

// "Ringkasan": the money of the session's school and year at a glance. Per month of the monthly
// fees what is owed and what was paid (bars); the fees still owed per class up to a month,
// largest first (bars); the share of students who owe nothing up to that month; the cash of the
// books (the balance sheet's cash account); and what the desks took each of the last 30 days
// (line). Each figure is the sum of the report it summarises. A super-user may choose every
// school ("-"). "Print" puts the charts and the month figures on one page.
class Tfringkasan : public QDialog
{
    Q_OBJECT
public:
    explicit Tfringkasan(WindowContext &context, QWidget *parent = nullptr);

    LookupCombo *schoolBox() const { return m_sekolah; }
    LookupCombo *monthBox() const { return m_bulan; }
    Dataset *months() const { return m_months; }
    Dataset *classes() const { return m_classes; }
    Dataset *days() const { return m_days; }
    Rupiah cash() const { return m_cash; }
    QChartView *monthChart() const { return m_monthChart; }
    QChartView *classChart() const { return m_classChart; }
    QChartView *paidChart() const { return m_paidChart; }
    QChartView *dayChart() const { return m_dayChart; }
    QLabel *paidLabel() const { return m_paidLabel; }
    QLabel *cashLabel() const { return m_cashLabel; }

    void tampilkan();
    void print();
    printing::Report report() const;

private:
    qint64 school() const;
    qint64 upToMonth() const;
    void drawMonths();
    void drawClasses();
    void drawPaid();
    void drawDays();

    WindowContext &m_context;
    Dataset *m_schools;
    Dataset *m_monthList;
    Dataset *m_months;
    Dataset *m_classes;
    Dataset *m_days;
    Rupiah m_cash;
    LookupCombo *m_sekolah = nullptr;
    LookupCombo *m_bulan = nullptr;
    QChartView *m_monthChart = nullptr;
    QChartView *m_classChart = nullptr;
    QChartView *m_paidChart = nullptr;
    QChartView *m_dayChart = nullptr;
    QLabel *m_paidLabel = nullptr;
    QLabel *m_cashLabel = nullptr;
};

} // namespace lumbara
