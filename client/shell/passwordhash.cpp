/*
 * Turns passwords into libsodium hash strings and checks typed text against them. The login
 * functions pass the text through loginPasswordForm() both when hashing and when checking;
 * changing that form would stop existing login hashes from matching.
 */
#include "shell/passwordhash.h"

#include "data/dberror.h"

#include <sodium.h>

namespace lumbara {

namespace {
void ensureSodium()
{
    // Runs once, at first use; sodium_init() answers 1 when the library is already set up, hence
    // the >= 0.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw DbError(QStringLiteral("libsodium tidak dapat dimulai"));
}
} // namespace

QString loginPasswordForm(const QString &typed)
{
    return typed.trimmed().toUpper();
}

QString hashExactPassword(const QString &typed)
{
    ensureSodium();
    const QByteArray pwd = typed.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The string carries its own random salt and cost limits, so hashing one password twice gives
    // different strings; compare through verifyPasswordHash().
    if (crypto_pwhash_str(out, pwd.constData(), quint64(pwd.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw DbError(QStringLiteral("Password tidak dapat disimpan (memori tidak cukup)"));
    return QString::fromLatin1(out);
}

QString hashLoginPassword(const QString &typed)
{
    return hashExactPassword(loginPasswordForm(typed));
}

bool verifyPasswordHash(const QString &storedHash, const QString &password)
{
    const QByteArray hash = storedHash.toLatin1();
    // Rows without a password (null or empty) and anything that is not a hash never match.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES
        || !hash.startsWith(crypto_pwhash_STRPREFIX))
        return false;
    ensureSodium();
    const QByteArray pwd = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), pwd.constData(), quint64(pwd.size())) == 0;
}

bool verifyLoginPassword(const QString &storedHash, const QString &typed)
{
    return verifyPasswordHash(storedHash, loginPasswordForm(typed));
}

} // namespace lumbara
