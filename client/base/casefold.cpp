#include "base/casefold.h"

namespace lumbara {

QString foldCase(const QString &text)
{
    // QString::toUpper applies Unicode's full mappings without regard to locale, as ICU's
    // root locale does on the server (func_fold).
    return text.toUpper();
}

QString foldLogin(const QString &typed)
{
    return foldCase(typed.trimmed());
}

} // namespace lumbara
