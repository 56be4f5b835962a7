// ConvertName over any bytes, in every format, against a plain model of the
// romanisation rules that looks characters up by walking the table's rows.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "ChDatabase.h"
#include "NameRomanisation.h"

namespace {

using quorvel::ChTable;

std::string_view LookUp(std::string_view ch) {
    if (ch.size() != 2) return "???";
    for (const quorvel::ChRow& row : ChTable())
        if (static_cast<unsigned char>(ch[0]) == row.key[0] &&
            static_cast<unsigned char>(ch[1]) == row.key[1])
            return row.pinyin;
    return "???";
}

std::string Up(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string Cap(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

std::string_view TrimBytesUpToSpace(std::string_view line) {
    while (!line.empty() && static_cast<unsigned char>(line.front()) <= 32) line.remove_prefix(1);
    while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32) line.remove_suffix(1);
    return line;
}

struct Pinyin {
    std::string surname, given;
};

Pinyin ModelPinyin(std::string_view line) {
    const std::string_view t = TrimBytesUpToSpace(line);
    Pinyin name{std::string(LookUp(t.substr(0, 2))), ""};
    for (std::size_t k = 1; k < t.size() / 2; ++k) name.given += LookUp(t.substr(2 * k, 2));
    return name;
}

std::string ModelName(const Pinyin& name, int format) {
    const std::string &s = name.surname, &g = name.given;
    switch (format) {
        case 0:
            return g + " " + s;
        case 1:
            return Cap(g) + " " + Cap(s);
        case 2:
            return g + " " + Up(s);
        case 3:
            return Cap(g) + " " + Up(s);
        case 4:
            return g + s;
        case 5:
            return s + " " + g;
        case 6:
            return Cap(s) + " " + Cap(g);
        case 7:
            return Up(s) + " " + g;
        case 8:
            return Up(s) + " " + Cap(g);
        default:
            return s + g;
    }
}

[[noreturn]] void Mismatch(const char* what, int format, const std::string& got, const std::string& want) {
    std::fprintf(stderr, "%s, format %d:\n  got  \"%s\"\n  want \"%s\"\n", what, format, got.c_str(),
                 want.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const Pinyin name = ModelPinyin(line);
    for (int format = 0; format < quorvel::kNameFormatCount; ++format) {
        const std::string got = quorvel::ConvertName(line, format);
        const std::string want = ModelName(name, format);
        if (got != want) Mismatch("ConvertName", format, got, want);
        for (char c : got)
            if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && c != ' ' && c != '?')
                Mismatch("a byte outside [A-Za-z ?]", format, got, want);

        // The batch run writes into exactly the room it was promised; a heap
        // block of that size lets AddressSanitizer catch any write past it.
        const std::size_t room = quorvel::ConvertedNameCapacity(size);
        const auto out = std::make_unique<char[]>(room);
        const char* end = quorvel::NameWriter(format).Write(line, out.get());
        const std::string written(out.get(), static_cast<std::size_t>(end - out.get()));
        if (written != want) Mismatch("NameWriter::Write", format, written, want);
    }
    return 0;
}
