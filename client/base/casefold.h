#pragma once

#include <QString>

namespace lumbara {

// The one case folding of the system, wherever texts match without regard to case: login
// names and passwords (the client and the hashing tool lumbara-pwhash), the search pattern,
// and on the server func_fold(text). It is Unicode's full upper-case mapping, the same in
// every locale ("Straße" -> "STRASSE", "é" -> "É"). The server's own upper() follows the
// database's locale (under C it touches ASCII only), so SQL compares func_fold(column).
QString foldCase(const QString &text);

// What a login name or password is compared in: trimmed of surrounding blanks, then folded.
QString foldLogin(const QString &typed);

} // namespace lumbara
