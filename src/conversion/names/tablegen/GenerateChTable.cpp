// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: turns the UTF-8 listing of the character table into C++ rows
// keyed by 2-byte GBK codes, so the program never converts the table at run
// time. Usage: GenerateChTable LISTING OUTPUT
// Fails (exit 1) on a malformed line, a character that is not one 2-byte GBK
// code, or a character listed twice.

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::cerr << "GenerateChTable: " << what << '\n';
    std::exit(1);
}

// Length of the UTF-8 sequence that starts with `lead`.
std::size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    return 2;
}

std::string ToGbk(iconv_t cd, const std::string& utf8) {
    char in[8];
    char out[8];
    utf8.copy(in, sizeof in);
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = utf8.size();
    std::size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
        Fail("no GBK code for '" + utf8 + "'");
    return std::string(out, outPtr);
}

bool IsSyllable(const std::string& s) {
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
        if (c < 'a' || c > 'z') return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) Fail("usage: GenerateChTable LISTING OUTPUT");
    std::ifstream listing(argv[1]);
    if (!listing) Fail(std::string("cannot read ") + argv[1]);
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) Fail("iconv has no GBK");

    std::ostringstream rows;
    std::set<std::string> seen;
    std::string line;
    int lineNumber = 0;
    while (std::getline(listing, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string syllable, characters, extra;
        if (!(fields >> syllable >> characters) || (fields >> extra) || !IsSyllable(syllable))
            Fail("line " + std::to_string(lineNumber) + " is not 'syllable characters'");
        for (std::size_t i = 0; i < characters.size();) {
            std::size_t length = Utf8Length(static_cast<unsigned char>(characters[i]));
            std::string character = characters.substr(i, length);
            i += length;
            std::string gbk = ToGbk(cd, character);
            if (gbk.size() != 2) Fail("'" + character + "' is not a 2-byte GBK character");
            if (!seen.insert(gbk).second) Fail("'" + character + "' is listed twice");
            char key[32];
            std::snprintf(key, sizeof key, "{{0x%02X, 0x%02X}, ", static_cast<unsigned char>(gbk[0]),
                          static_cast<unsigned char>(gbk[1]));
            rows << key << '"' << syllable << "\"},  // " << character << '\n';
        }
    }
    iconv_close(cd);

    std::ofstream output(argv[2], std::ios::trunc);
    output << "// Generated from data/ChTable.txt by GenerateChTable. Do not edit.\n" << rows.str();
    if (!output.flush()) Fail(std::string("cannot write ") + argv[2]);
    return 0;
}
