#pragma once

#include "printing/prepareddocument.h"
#include "printing/reporttemplate.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace lumbara {
class Dataset;
}

namespace lumbara::printing {

class ReportDataSource;

// Answers a report variable by name; std::nullopt leaves it to the report's own variables.
using VariableHandler = std::function<std::optional<QVariant>(const QString &name)>;
// Told how far preparation is; returning false stops it.
using ProgressHandler = std::function<bool(int rowsDone, int rowsTotal, int pagesDone)>;

// A template with its data: what a window hands to the preview.
//
//   Report report(makeTemplate());
//   report.setDataset({}, *adoview);            // the detail rows
//   report.setDataset("kop", session.letterhead());
//   showPreview(this, report);
class Report
{
public:
    Report() = default;
    explicit Report(ReportTemplate layout)
        : m_layout(std::move(layout))
    { }

    ReportTemplate &layout() { return m_layout; }
    const ReportTemplate &layout() const { return m_layout; }

    void setSource(const QString &name, std::shared_ptr<const ReportDataSource> source);
    // The dataset is read when the report is prepared and must live until then.
    void setDataset(const QString &name, const Dataset &dataset);
    std::shared_ptr<const ReportDataSource> source(const QString &name) const;

    void setVariable(const QString &name, const QVariant &value);
    void setVariableHandler(VariableHandler handler) { m_variableHandler = std::move(handler); }
    // The date printed as [Date] and in the signature block; today unless set.
    void setToday(const QDate &date) { m_today = date; }
    QDate today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }

    int mainRowCount() const;

    PreparedDocument prepare(const ProgressHandler &progress = {}, bool *cancelled = nullptr) const;

    // Used by the engine.
    std::optional<QVariant> variable(const QString &name) const;

private:
    ReportTemplate m_layout;
    QHash<QString, std::shared_ptr<const ReportDataSource>> m_sources; // by lower-case name
    QHash<QString, QVariant> m_variables; // by lower-case name
    VariableHandler m_variableHandler;
    QDate m_today;
};

} // namespace lumbara::printing
