#include "widgets/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace lumbara {

namespace {

const QString kSans = QStringLiteral("Liberation Sans");

struct Twin
{
    const char *named;
    const char *face;
};

// Liberation Sans for the sans faces of Windows, Tahoma and Verdana included: it is close to
// their widths, so texts laid out for them still fit their boxes.
constexpr Twin kTwins[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},
    {"Verdana", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"Sans Serif", "Liberation Sans"},
    {"sans-serif", "Liberation Sans"},
    {"Sans", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"serif", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"monospace", "Liberation Mono"},
};

} // namespace

QString drawingFamily(const QString &named)
{
    const QString family = named.trimmed();
    if (family.isEmpty())
        return kSans;
    for (const Twin &twin : kTwins) {
        if (family.compare(QLatin1String(twin.named), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(twin.face);
    }
    // Asked of the list itself: QFontDatabase::hasFamily() answers through fontconfig's
    // aliases, and would say yes to any name the machine maps to something.
    for (QString installed : QFontDatabase::families()) {
        // "Family [Foundry]" where two foundries make a family of that name.
        const qsizetype foundry = installed.indexOf(QLatin1String(" ["));
        if (foundry > 0)
            installed.truncate(foundry);
        if (installed.compare(family, Qt::CaseInsensitive) == 0)
            return family;
    }
    return kSans;
}

QFont interfaceFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    return font;
}

} // namespace lumbara
