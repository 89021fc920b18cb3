// Password tool for scripts/dbinit and the demo data. It runs the client's own code, so what
// it writes logs in exactly as what "Otoritas User" writes. Secrets are read from standard
// input (one per line) so that they never show in a process list.
//   lumbara-pwhash             the Argon2id hash of a login password (folded), as older
//                              releases stored it
//   lumbara-pwhash --exact     the hash of a password kept exactly as typed
//   lumbara-pwhash --login     for a new login password: "<setting> <verifier>"
//   lumbara-pwhash --from-hash for each stored login hash read: "<setting> <verifier>", the
//                              person's login with the password they have
//   lumbara-pwhash --verifier  the server's verifier of a role password taken as it is
//   lumbara-pwhash --key SETTING  the login key (the role's password) for what is typed
#include "base/passwordhash.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

namespace {
QString readLine(bool *ok = nullptr)
{
    std::string line;
    const bool got = bool(std::getline(std::cin, line));
    if (ok)
        *ok = got;
    return QString::fromUtf8(line.data(), qsizetype(line.size()));
}

void print(const QString &text)
{
    std::puts(text.toUtf8().constData());
}
} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode.empty()) {
            print(lumbara::hashLoginPassword(readLine()));
        } else if (mode == "--exact") {
            print(lumbara::hashExactPassword(readLine()));
        } else if (mode == "--login") {
            const QString setting = lumbara::newLoginSetting();
            const QString key = lumbara::loginKey(setting, readLine());
            print(setting + QLatin1Char(' ') + lumbara::scramVerifier(key));
        } else if (mode == "--from-hash") {
            bool ok = true;
            for (QString hash = readLine(&ok); ok; hash = readLine(&ok)) {
                const QString key = lumbara::keyOfHash(hash.trimmed());
                if (key.isEmpty()) {
                    std::fprintf(stderr, "lumbara-pwhash: not a stored login hash\n");
                    return 1;
                }
                print(lumbara::settingOfHash(hash.trimmed()) + QLatin1Char(' ')
                      + lumbara::scramVerifier(key));
            }
        } else if (mode == "--key" && argc > 2) {
            print(lumbara::loginKey(QString::fromLatin1(argv[2]), readLine()));
        } else if (mode == "--verifier") {
            print(lumbara::scramVerifier(readLine()));
        } else {
            std::fprintf(stderr, "lumbara-pwhash: unknown mode %s\n", mode.c_str());
            return 2;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "lumbara-pwhash: %s\n", e.what());
        return 1;
    }
    return 0;
}
