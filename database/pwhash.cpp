// Prints the stored form of a login password: the Argon2id hash of the trimmed, folded text
// (user and super-user accounts), or of the text exactly as given with --exact. It runs the
// client's own code, so a password set here logs in exactly as one set in "Otoritas User".
// The password is read from standard input so that it never shows in a process list.
#include "data/passwordhash.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    const bool exact = argc > 1 && std::strcmp(argv[1], "--exact") == 0;
    std::string line;
    std::getline(std::cin, line);
    const QString typed = QString::fromUtf8(line.data(), qsizetype(line.size()));
    try {
        const QString hash
            = exact ? lumbara::hashExactPassword(typed) : lumbara::hashLoginPassword(typed);
        std::puts(hash.toLatin1().constData());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "lumbara-pwhash: %s\n", e.what());
        return 1;
    }
    return 0;
}
