/*
 * Hashes and checks passwords with libsodium's Argon2id, and derives from the same hashes the keys
 * that serve as database role passwords. Text comes in through a login function, which folds it
 * first, or through an exact one, which keeps it as typed; both then share one code path. A stored
 * hash or setting passes isUsableHash before its costs are used, so a costly one cannot tie up the
 * program. ensureSodium has to run before other libsodium calls, and the public functions see to
 * that. The SCRAM verifier stands apart: it is built from HMAC-SHA-256 alone.
 */
#include "base/passwordhash.h"

#include "base/casefold.h"

#include <sodium.h>

#include <QByteArray>
#include <QList>

#include <atomic>

namespace lumbara {

namespace {
// Atomic so that checks on several threads are all counted. It goes up before the work starts, so
// a check that fails counts too; making a new hash does not count.
std::atomic<int> s_verifications {0};

// The client's own cost settings; hashLoginPassword and hashExactPassword write them.
constexpr unsigned long long OwnOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
// In bytes, while hash texts give memory in KiB, hence the factors of 1024 below: 67108864 bytes
// is "m=65536".
constexpr size_t OwnMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

// A hash with the client's own settings of a random text nobody knows; verified in place of a
// missing or refused one so that every check costs the same.
const char DummyHash[] = "$argon2id$v=19$m=65536,t=2,p=1$5CZsEvDt82bYzMProJRfGQ$"
                         "ZJTsLaTqSsVHZhYUZxwMpgcL119EPR7zZ304dQs0P1o";

void ensureSodium()
{
    // The static runs sodium_init once, even with several threads calling. It returns 1 when the
    // library was already started, which counts as ready; a failure is remembered, so later calls
    // throw as well.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw PasswordError(QStringLiteral("libsodium tidak dapat dimulai"));
}

// "$argon2id$v=19$m=65536,t=2,p=1$<salt>$<hash>": an Argon2id hash whose memory (KiB),
// passes and lanes stay within the client's own settings.
bool isUsableHash(const QByteArray &hash)
{
    // STRBYTES includes the terminating zero, so a hash text must be shorter than that.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES
        || !hash.startsWith(crypto_pwhash_STRPREFIX))
        return false;
    // The text starts with "$", so the first part is empty and a whole hash gives six: empty,
    // algorithm, version, costs, salt, key. Salt and key are not decoded here.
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
    // The ok flags matter because a number that does not parse reads as 0, which would pass the
    // upper limits. "m=131072" is refused, being above 65536.
    return okM && okT && okP && m <= OwnMemLimit / 1024 && t <= OwnOpsLimit && p == 1;
}

bool runVerification(const QByteArray &hash, const QString &password)
{
    ensureSodium();
    const QByteArray pwd = password.toUtf8();
    ++s_verifications;
    // Zero means a match. Running out of memory also comes back as nonzero, so it reads as a wrong
    // password and not as an exception.
    return crypto_pwhash_str_verify(hash.constData(), pwd.constData(), quint64(pwd.size())) == 0;
}
} // namespace

QString loginPasswordForm(const QString &typed)
{
    return foldLogin(typed);
}

// libsodium picks a new random salt on each call, so hashing the same password twice gives two
// different texts. Compare with verifyPasswordHash, not by equality.
QString hashExactPassword(const QString &typed)
{
    ensureSodium();
    const QByteArray pwd = typed.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pwd.constData(), quint64(pwd.size()), OwnOpsLimit, OwnMemLimit) != 0)
        throw PasswordError(QStringLiteral("Password tidak dapat disimpan (memori tidak cukup)"));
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

namespace {
QByteArray base64(const unsigned char *data, size_t size, int variant)
{
    // The encoded length counts the terminating zero: 16 bytes without padding give 22 characters
    // plus the zero, so 23 are reserved and one is chopped.
    QByteArray out(qsizetype(sodium_base64_encoded_len(size, variant)), '\0');
    sodium_bin2base64(out.data(), size_t(out.size()), data, size, variant);
    out.chop(1); // the terminating zero
    return out;
}

// Uses the init, update and final calls because they take a key of any length; the one-call form
// wants exactly 32 bytes, which a password seldom has.
QByteArray hmacSha256(const QByteArray &key, const QByteArray &message)
{
    unsigned char out[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char *>(key.constData()),
                                size_t(key.size()));
    crypto_auth_hmacsha256_update(&state,
                                  reinterpret_cast<const unsigned char *>(message.constData()),
                                  quint64(message.size()));
    crypto_auth_hmacsha256_final(&state, out);
    return QByteArray(reinterpret_cast<const char *>(out), sizeof out);
}

// Gives either no parts or exactly six, so callers need only test for an empty list before
// indexing.
QList<QByteArray> hashParts(const QString &storedHash)
{
    const QByteArray hash = storedHash.toLatin1();
    if (!isUsableHash(hash))
        return {};
    return hash.split('$');
}
} // namespace

QString newLoginSetting()
{
    ensureSodium();
    unsigned char salt[crypto_pwhash_SALTBYTES];
    randombytes_buf(salt, sizeof salt);
    return QStringLiteral("$argon2id$v=19$m=%1,t=%2,p=1$%3")
        .arg(OwnMemLimit / 1024)
        .arg(OwnOpsLimit)
        .arg(QString::fromLatin1(
            base64(salt, sizeof salt, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)));
}

QString settingOfHash(const QString &storedHash)
{
    const QList<QByteArray> parts = hashParts(storedHash);
    // The empty first part puts the leading "$" back when the five parts are joined.
    return parts.isEmpty() ? QString() : QString::fromLatin1(parts.mid(0, 5).join('$'));
}

QString keyOfHash(const QString &storedHash)
{
    const QList<QByteArray> parts = hashParts(storedHash);
    return parts.isEmpty() ? QString() : QString::fromLatin1(parts[5]);
}

QString loginKey(const QString &setting, const QString &typed)
{
    return passwordKey(setting, loginPasswordForm(typed));
}

QString passwordKey(const QString &setting, const QString &typed)
{
    ensureSodium();
    // A setting is a hash without its key: checked as one with a key of the right length.
    const QByteArray asHash = setting.toLatin1() + "$" + QByteArray(43, 'A');
    const QList<QByteArray> parts = asHash.split('$');
    const QString refused = QStringLiteral("Data login pengguna ini rusak");
    if (!isUsableHash(asHash))
        throw PasswordError(refused);
    // The costs can be read without ok flags, since isUsableHash has already parsed and bounded
    // them.
    const QList<QByteArray> costs = parts[3].split(',');
    const qulonglong memory = costs[0].mid(2).toULongLong() * 1024;
    const qulonglong passes = costs[1].mid(2).toULongLong();
    unsigned char salt[crypto_pwhash_SALTBYTES];
    size_t saltSize = 0;
    // With no end pointer given, characters left over after the salt make the decoding fail. The
    // size test catches a short salt, which would leave part of the array unset.
    if (sodium_base642bin(salt, sizeof salt, parts[4].constData(), size_t(parts[4].size()), nullptr,
                          &saltSize, nullptr, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)
            != 0
        || saltSize != sizeof salt)
        throw PasswordError(refused);
    const QByteArray pwd = typed.toUtf8();
    unsigned char key[32];
    ++s_verifications;
    // The same algorithm, salt, costs and key length as in a stored hash, so the right password
    // under settingOfHash(h) yields the very text keyOfHash(h) returns.
    if (crypto_pwhash(key, sizeof key, pwd.constData(), quint64(pwd.size()), salt, passes,
                      size_t(memory), crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw PasswordError(QStringLiteral("Password tidak dapat diperiksa (memori tidak cukup)"));
    return QString::fromLatin1(base64(key, sizeof key, sodium_base64_VARIANT_ORIGINAL_NO_PADDING));
}

QString scramVerifier(const QString &password)
{
    ensureSodium();
    constexpr int Iterations = 4096;
    unsigned char salt[16];
    randombytes_buf(salt, sizeof salt);
    // PBKDF2-HMAC-SHA-256 of the password (our role passwords are plain ASCII, which
    // SASLprep leaves as it is).
    const QByteArray pwd = password.toUtf8();
    // The salt is followed by block number 1 as four big-endian bytes. One block is enough, as
    // SHA-256 gives the 32 bytes needed.
    QByteArray u = hmacSha256(pwd,
                              QByteArray(reinterpret_cast<const char *>(salt), sizeof salt)
                                  + QByteArray("\0\0\0\1", 4));
    QByteArray salted = u;
    // Starts at 1 because the first round is done above; 4095 more make 4096.
    for (int i = 1; i < Iterations; ++i) {
        u = hmacSha256(pwd, u);
        for (qsizetype b = 0; b < salted.size(); ++b)
            salted[b] = char(salted[b] ^ u[b]);
    }
    // Only the SHA-256 of the client key goes into the result, so the verifier does not contain
    // what a client needs to log in.
    const QByteArray clientKey = hmacSha256(salted, QByteArrayLiteral("Client Key"));
    unsigned char storedKey[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(storedKey, reinterpret_cast<const unsigned char *>(clientKey.constData()),
                       quint64(clientKey.size()));
    const QByteArray serverKey = hmacSha256(salted, QByteArrayLiteral("Server Key"));
    // Padded base64 here, unlike the Argon2 texts: the salt takes 24 characters and each key 44.
    const int v = sodium_base64_VARIANT_ORIGINAL;
    return QString::fromLatin1(
        "SCRAM-SHA-256$" + QByteArray::number(Iterations) + ":" + base64(salt, sizeof salt, v) + "$"
        + base64(storedKey, sizeof storedKey, v) + ":"
        + base64(reinterpret_cast<const unsigned char *>(serverKey.constData()),
                 size_t(serverKey.size()), v));
}

int passwordVerifications()
{
    return s_verifications.load();
}

} // namespace lumbara
