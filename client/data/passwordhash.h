#pragma once

#include <QString>

namespace lumbara {

// Login passwords (tuser, tsuperuser) are stored as libsodium Argon2id hashes of the trimmed,
// folded text (foldLogin), so logins match without regard to case and surrounding blanks.
// Savings passwords are hashed exactly as typed. A stored hash is never shown or logged.

// The text whose hash a login password is stored as.
QString loginPasswordForm(const QString &typed);
// The stored form of a user or super-user password.
QString hashLoginPassword(const QString &typed);
// The stored form of a password kept exactly as typed.
QString hashExactPassword(const QString &typed);
// Whether the password matches a stored hash. False for an empty or malformed hash and for a
// hash whose cost settings exceed the client's own (it would hold the window for as long as
// its maker chose). Every call costs one verification, so how long a check takes does not
// tell a stored hash from a missing one.
bool verifyPasswordHash(const QString &storedHash, const QString &password);
// verifyPasswordHash against the login form of what was typed.
bool verifyLoginPassword(const QString &storedHash, const QString &typed);
// One verification that never matches, for a login name without a row: an unknown name
// takes as long as a known one with a wrong password.
void verifyWithoutAccount(const QString &typed);

// How many Argon2id verifications this process ran (for tests).
int passwordVerifications();

} // namespace lumbara
