// Prints the stored form of a login password: the Argon2id hash of the trimmed, upper-cased
// text (user and super-user accounts), or of the text exactly as given with --exact.
// The password is read from standard input so that it never shows in a process list.
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    const bool exact = argc > 1 && std::strcmp(argv[1], "--exact") == 0;
    if (sodium_init() < 0)
        return 2;
    std::string pwd;
    std::getline(std::cin, pwd);
    if (!exact) {
        const auto first = pwd.find_first_not_of(" \t\r\n");
        const auto last = pwd.find_last_not_of(" \t\r\n");
        pwd = first == std::string::npos ? std::string() : pwd.substr(first, last - first + 1);
        std::transform(pwd.begin(), pwd.end(), pwd.begin(),
                       [](unsigned char c) { return char(std::toupper(c)); });
    }
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pwd.data(), pwd.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return 1;
    std::puts(out);
    return 0;
}
