#pragma once

#include <QString>

#include <stdexcept>

namespace lumbara {

// A password that cannot be hashed or checked (a malformed or too costly setting, no memory).
// what() is the message for the error box.
class PasswordError : public std::runtime_error
{
public:
    explicit PasswordError(const QString &text)
        : std::runtime_error(text.toStdString())
    { }
};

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

// Database logins. Each person logs in to the server as a role of their own, through the
// server's SCRAM authentication. The role's password is not the typed text but a key derived
// from it: Argon2id of the login form with the person's own salt and costs, the "setting"
// ("$argon2id$v=19$m=...,t=...,p=1$<salt>"), which the server hands out before login. So the
// hash that an older release stored ("<setting>$<key>") already holds each person's key, and
// an upgrade turns it into a login without anyone typing their password again.

// A new setting with a random salt and the client's own costs.
QString newLoginSetting();
// The setting part of a stored hash (everything before its last "$"); empty when the text is
// not one of our hashes.
QString settingOfHash(const QString &storedHash);
// The key part of a stored hash; empty when the text is not one of our hashes.
QString keyOfHash(const QString &storedHash);
// The login key for what was typed under a setting. Throws PasswordError for a malformed setting or
// one dearer than the client's own costs.
QString loginKey(const QString &setting, const QString &typed);
// The same for a password compared exactly as typed (the guard passwords).
QString passwordKey(const QString &setting, const QString &typed);
// The server's stored form of a role password (a SCRAM-SHA-256 verifier, with a random salt),
// so that a new or changed password reaches the server as a verifier, never in the clear.
QString scramVerifier(const QString &password);

// How many Argon2id verifications this process ran (for tests).
int passwordVerifications();

} // namespace lumbara
