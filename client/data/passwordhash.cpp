#include "data/passwordhash.h"

#include "data/casefold.h"
#include "data/dberror.h"

#include <sodium.h>

#include <QByteArray>
#include <QList>

#include <atomic>

namespace lumbara {

namespace {
std::atomic<int> s_verifications {0};

// The client's own cost settings; hashLoginPassword and hashExactPassword write them.
constexpr unsigned long long OwnOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t OwnMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

// A hash with the client's own settings of a random text nobody knows; verified in place of a
// missing or refused one so that every check costs the same.
const char DummyHash[] = "$argon2id$v=19$m=65536,t=2,p=1$5CZsEvDt82bYzMProJRfGQ$"
                         "ZJTsLaTqSsVHZhYUZxwMpgcL119EPR7zZ304dQs0P1o";

void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw DbError(QStringLiteral("libsodium tidak dapat dimulai"));
}

// "$argon2id$v=19$m=65536,t=2,p=1$<salt>$<hash>": an Argon2id hash whose memory (KiB),
// passes and lanes stay within the client's own settings.
bool isUsableHash(const QByteArray &hash)
{
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES
        || !hash.startsWith(crypto_pwhash_STRPREFIX))
        return false;
    const QList<QByteArray> parts = hash.split('$');
    if (parts.size() != 6 || parts[1] != "argon2id" || !parts[2].startsWith("v="))
        return false;
    const QList<QByteArray> costs = parts[3].split(',');
    if (costs.size() != 3 || !costs[0].startsWith("m=") || !costs[1].startsWith("t=")
        || !costs[2].startsWith("p="))
        return false;
    bool okM = false, okT = false, okP = false;
    const qulonglong m = costs[0].mid(2).toULongLong(&okM);
    const qulonglong t = costs[1].mid(2).toULongLong(&okT);
    const qulonglong p = costs[2].mid(2).toULongLong(&okP);
    return okM && okT && okP && m <= OwnMemLimit / 1024 && t <= OwnOpsLimit && p == 1;
}

bool runVerification(const QByteArray &hash, const QString &password)
{
    ensureSodium();
    const QByteArray pwd = password.toUtf8();
    ++s_verifications;
    return crypto_pwhash_str_verify(hash.constData(), pwd.constData(), quint64(pwd.size())) == 0;
}
} // namespace

QString loginPasswordForm(const QString &typed)
{
    return foldLogin(typed);
}

QString hashExactPassword(const QString &typed)
{
    ensureSodium();
    const QByteArray pwd = typed.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pwd.constData(), quint64(pwd.size()), OwnOpsLimit, OwnMemLimit) != 0)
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
    // Rows without a password (null or empty), anything that is not one of our hashes and
    // hashes dearer than ours never match, but cost one ordinary verification all the same.
    if (!isUsableHash(hash)) {
        runVerification(QByteArray(DummyHash), password);
        return false;
    }
    return runVerification(hash, password);
}

bool verifyLoginPassword(const QString &storedHash, const QString &typed)
{
    return verifyPasswordHash(storedHash, loginPasswordForm(typed));
}

void verifyWithoutAccount(const QString &typed)
{
    verifyLoginPassword(QString(), typed);
}

int passwordVerifications()
{
    return s_verifications.load();
}

} // namespace lumbara
