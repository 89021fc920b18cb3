#pragma once

#include <QString>

namespace lumbara {

// Login passwords (tuser, tsuperuser) are stored as libsodium Argon2id hashes of the trimmed,
// upper-cased text, so logins match without regard to case and surrounding blanks. Savings
// passwords are hashed exactly as typed. A stored hash is never shown or logged.

// The text whose hash a login password is stored as.
QString loginPasswordForm(const QString &typed);
// The stored form of a user or super-user password.
QString hashLoginPassword(const QString &typed);
// The stored form of a password kept exactly as typed.
QString hashExactPassword(const QString &typed);
// Whether the password matches a stored hash (false for an empty or malformed hash).
bool verifyPasswordHash(const QString &storedHash, const QString &password);
// verifyPasswordHash against the login form of what was typed.
bool verifyLoginPassword(const QString &storedHash, const QString &typed);

} // namespace lumbara
