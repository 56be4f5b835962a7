#include "NameRomanisation.h"

#include <cstring>
#include <stdexcept>

#include "ChDatabase.h"

namespace quorvel {

const std::string_view kNameFormatExamples[kNameFormatCount] = {
    "zizhou fang", "Zizhou Fang", "zizhou FANG", "Zizhou FANG", "zizhoufang",
    "fang zizhou", "Fang Zizhou", "FANG zizhou", "FANG Zizhou", "fangzizhou",
};

namespace {

enum class LetterCase { Lower, Capitalized, Upper };

// Formats 0-4 put the given name first, 5-9 the surname; within each half
// the layout repeats.
struct Layout {
    bool space;
    LetterCase surname;
    LetterCase given;
};
constexpr Layout kLayouts[5] = {
    {true, LetterCase::Lower, LetterCase::Lower},  {true, LetterCase::Capitalized, LetterCase::Capitalized},
    {true, LetterCase::Upper, LetterCase::Lower},  {true, LetterCase::Upper, LetterCase::Capitalized},
    {false, LetterCase::Lower, LetterCase::Lower},
};

inline char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view Trim(std::string_view line) {
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && static_cast<unsigned char>(line[begin]) <= 32) ++begin;
    while (end > begin && static_cast<unsigned char>(line[end - 1]) <= 32) --end;
    return line.substr(begin, end - begin);
}

inline const PaddedPinyin& PairPinyin(const std::array<PaddedPinyin, 65536>& index, const char* pair) {
    return index[static_cast<unsigned char>(pair[0]) * 256 + static_cast<unsigned char>(pair[1])];
}

char* WriteSurname(const std::array<PaddedPinyin, 65536>& index, std::string_view name, LetterCase letterCase,
                   char* out) {
    static const PaddedPinyin unknown = index[0];  // code 00 00 is never a table key
    const PaddedPinyin& surname = name.size() >= 2 ? PairPinyin(index, name.data()) : unknown;
    std::memcpy(out, surname.text, sizeof surname.text);
    if (letterCase == LetterCase::Upper)
        for (int i = 0; i < surname.length; ++i) out[i] = ToUpper(out[i]);
    else if (letterCase == LetterCase::Capitalized)
        out[0] = ToUpper(out[0]);
    return out + surname.length;
}

char* WriteGivenName(const std::array<PaddedPinyin, 65536>& index, std::string_view name,
                     LetterCase letterCase, char* out) {
    char* const start = out;
    const std::size_t pairs = name.size() / 2;
    for (std::size_t k = 1; k < pairs; ++k) {
        const PaddedPinyin& pinyin = PairPinyin(index, name.data() + 2 * k);
        std::memcpy(out, pinyin.text, sizeof pinyin.text);
        out += pinyin.length;
    }
    if (letterCase == LetterCase::Capitalized && out != start) *start = ToUpper(*start);
    return out;
}

}  // namespace

std::string Capitalize(std::string_view s) {
    std::string result(s);
    if (!result.empty()) result[0] = ToUpper(result[0]);
    return result;
}

char* WriteConvertedName(std::string_view line, NameFormat format, char* out) {
    const auto& index = ChPinyinIndex();
    const std::string_view name = Trim(line);
    const Layout& layout = kLayouts[format % 5];
    if (format < 5) {
        out = WriteGivenName(index, name, layout.given, out);
        if (layout.space) *out++ = ' ';
        return WriteSurname(index, name, layout.surname, out);
    }
    out = WriteSurname(index, name, layout.surname, out);
    if (layout.space) *out++ = ' ';
    return WriteGivenName(index, name, layout.given, out);
}

std::string ConvertName(std::string_view line, NameFormat format) {
    if (format < 0 || format >= kNameFormatCount)
        throw std::out_of_range("name format " + std::to_string(format) + " is not 0 to 9");
    std::string result(ConvertedNameCapacity(line.size()), '\0');
    result.resize(WriteConvertedName(line, format, result.data()) - result.data());
    return result;
}

}  // namespace quorvel
