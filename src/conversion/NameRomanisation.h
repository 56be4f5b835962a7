#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

/// How a name is written: an index 0 to 9 into the format list, shown with
/// the example name 方子舟 (surname "fang", given name "zizhou").
using NameFormat = int;
inline constexpr NameFormat kNameFormatCount = 10;

/// The ten example texts, in format order ("zizhou fang" ... "fangzizhou").
extern const std::string_view kNameFormatExamples[kNameFormatCount];

/// `s` with its first byte upper-cased when it is a letter a-z; "" stays "".
std::string Capitalize(std::string_view s);

/// Romanises one source line (GBK bytes, without its line break) into
/// `format`. The line is trimmed of bytes <= 32 at both ends; its first 2-byte
/// pair is the surname and every further pair a character of the given name,
/// each looked up with ChToPinyin ("???" when not in the table); an odd last
/// byte is ignored. The result is ASCII letters, spaces and '?'.
/// Throws std::out_of_range when `format` is not 0 to 9.
std::string ConvertName(std::string_view line, NameFormat format);

/// Room that WriteConvertedName needs for a line of `lineSize` bytes.
constexpr std::size_t ConvertedNameCapacity(std::size_t lineSize) { return 3 * lineSize + 16; }

/// ConvertName without allocation: writes the result to `out`, which must
/// have ConvertedNameCapacity(line.size()) bytes, and returns the end of what
/// was written (bytes after it may have been overwritten). `format` must be 0
/// to 9.
char* WriteConvertedName(std::string_view line, NameFormat format, char* out);

}  // namespace quorvel
