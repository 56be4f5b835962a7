// SPDX-License-Identifier: GPL-3.0-or-later
// The source reader (byte-order marks, encoding detection, transcoding to GBK
// for the table mode and to UTF-8 for the standard mode, line splitting) over
// any file, against a plain model that decodes one character at a time with
// iconv.
//
// Input: one control byte, one offset byte, then the file's text. The control
// byte may put a byte-order mark and up to 256 KB of 1 KB ASCII lines in front
// of the text, so that the text meets the reader's block boundaries; with a
// control byte of 0 the file is exactly the text.
#include <fcntl.h>
#include <iconv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "names/ChDatabase.h"
#include "sources/SourceLines.h"
#include "sources/SourceReader.h"
#include "support/ConversionErrors.h"

namespace {

const std::string kReplacement = "\xA3\xBF";
const std::string kUtf8Replacement = "\xEF\xBF\xBD";

// One call of iconv on all of `in`: the converted bytes, or nothing when
// any of `in` is malformed, incomplete or has no form in `to`.
std::optional<std::string> Iconv(const char* from, const char* to, std::string_view in) {
    static struct Converters : std::map<std::pair<std::string, std::string>, iconv_t> {
        ~Converters() {
            for (auto& [names, cd] : *this) iconv_close(cd);
        }
    } converters;
    iconv_t& cd = converters[{from, to}];
    if (cd == nullptr && (cd = iconv_open(to, from)) == reinterpret_cast<iconv_t>(-1)) std::abort();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string input(in), output(16 + 4 * in.size(), '\0');
    char* inPtr = input.data();
    char* outPtr = output.data();
    std::size_t inLeft = input.size(), outLeft = output.size();
    const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
                    iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    if (!ok || inLeft != 0) return std::nullopt;
    output.resize(output.size() - outLeft);
    return output;
}

// GBK for one code point given as UTF-32LE, or the replacement. GBK's one
// single-byte character above ASCII (0x80, the euro sign) would misalign the
// 2-byte pairs of the rest of its line, so it counts as one GBK lacks.
std::string ToGbk(const std::string& utf32) {
    const std::optional<std::string> gbk = Iconv("UTF-32LE", "GBK", utf32);
    if (!gbk || (gbk->size() == 1 && static_cast<unsigned char>((*gbk)[0]) >= 0x80)) return kReplacement;
    return *gbk;
}

// True when `prefix` is the start of some well-formed UTF-8 character: some
// completion with continuation bytes decodes.
bool StartsUtf8Character(std::string_view prefix) {
    for (std::size_t more = 1; prefix.size() + more <= 4; ++more)
        for (char fill : {'\x80', '\xBF'})
            if (Iconv("UTF-8", "UTF-32LE", std::string(prefix) + std::string(more, fill))) return true;
    return false;
}

std::string DecodeUtf8(std::string_view in) {
    std::string out;
    while (!in.empty()) {
        if (static_cast<unsigned char>(in[0]) < 0x80) {
            out += in[0];
            in.remove_prefix(1);
            continue;
        }
        std::optional<std::string> codePoint;
        std::size_t length = 1;
        for (; length <= 4 && length <= in.size(); ++length)
            if ((codePoint = Iconv("UTF-8", "UTF-32LE", in.substr(0, length)))) break;
        if (codePoint) {
            out += ToGbk(*codePoint);
        } else {
            // A broken character counts once, over its longest well-formed start.
            length = 1;
            while (length < in.size() && length < 4 && StartsUtf8Character(in.substr(0, length + 1)))
                ++length;
            out += kReplacement;
        }
        in.remove_prefix(length);
    }
    return out;
}

// UTF-16 as GBK, or as UTF-8 when `toUtf8` is set.
std::string DecodeUtf16(std::string_view in, const char* encoding, bool toUtf8 = false) {
    std::string out;
    const bool bigEndian = std::string_view(encoding) == "UTF-16BE";
    while (!in.empty()) {
        if (in.size() >= 2 && in[bigEndian ? 0 : 1] == 0 &&
            static_cast<unsigned char>(in[bigEndian ? 1 : 0]) < 0x80) {
            out += in[bigEndian ? 1 : 0];  // ASCII stays itself
            in.remove_prefix(2);
            continue;
        }
        std::optional<std::string> codePoint;
        std::size_t length = 2;
        if (in.size() >= 2) codePoint = Iconv(encoding, "UTF-32LE", in.substr(0, 2));
        if (!codePoint && in.size() >= 4 && (codePoint = Iconv(encoding, "UTF-32LE", in.substr(0, 4))))
            length = 4;
        if (toUtf8)
            out += codePoint ? *Iconv("UTF-32LE", "UTF-8", *codePoint) : kUtf8Replacement;
        else
            out += codePoint ? ToGbk(*codePoint) : kReplacement;
        in.remove_prefix(std::min(length, in.size()));
    }
    return out;
}

// GB18030 as UTF-8: each broken part (a byte 80 or FF, a lead byte without
// a byte that may follow it, an unfinished or unassigned 4-byte sequence) is
// one U+FFFD.
std::string DecodeGb18030(std::string_view in) {
    auto in_range = [](unsigned char b, unsigned low, unsigned high) { return b >= low && b <= high; };
    std::string out;
    for (std::size_t i = 0; i < in.size();) {
        const auto b = static_cast<unsigned char>(in[i]);
        const std::size_t left = in.size() - i;
        const auto at = [&](std::size_t k) { return static_cast<unsigned char>(in[i + k]); };
        std::size_t length = 1;
        std::optional<std::string> utf32;
        if (b < 0x80) {
            out += in[i++];
            continue;
        }
        if (b != 0x80 && b != 0xFF && left >= 2) {
            if (at(1) >= 0x40 && at(1) != 0x7F && at(1) != 0xFF) {
                length = 2;
                utf32 = Iconv("GB18030", "UTF-32LE", in.substr(i, 2));
            } else if (in_range(at(1), 0x30, 0x39)) {
                const bool third = left >= 3 && in_range(at(2), 0x81, 0xFE);
                length = third ? 3 : 2;
                if (third && left >= 4 && in_range(at(3), 0x30, 0x39)) {
                    length = 4;
                    utf32 = Iconv("GB18030", "UTF-32LE", in.substr(i, 4));
                }
            }
        }
        out += utf32 ? *Iconv("UTF-32LE", "UTF-8", *utf32) : kUtf8Replacement;
        i += length;
    }
    return out;
}

std::uint32_t CodePoint(const std::string& utf32) {
    const auto* u = reinterpret_cast<const unsigned char*>(utf32.data());
    return u[0] | u[1] << 8 | u[2] << 16 | static_cast<std::uint32_t>(u[3]) << 24;
}

bool IsTableCharacter(std::string_view gbk) { return quorvel::ChToPinyin(gbk) != quorvel::kUnknownPinyin; }

bool IsHan(std::uint32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x20000 && c <= 0x3134F) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F);
}

bool IsEastAsian(std::uint32_t c) {
    return IsHan(c) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x3040 && c <= 0x30FF);
}

// The price of one character in a list of names (see SettleEncoding).
int Price(std::uint32_t c, std::string_view gbk) {
    if (IsHan(c)) return IsTableCharacter(gbk) ? 8 : 10;
    if (c == 0xB7 || c == 0x2022 || c == 0x2027 || (c >= 0x3000 && c <= 0x30FF) ||
        (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xFF01 && c <= 0xFFEF))
        return 10;
    if (c < 0xA0 || (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000 || (c >= 0xFDD0 && c <= 0xFDEF) ||
        (c & 0xFFFE) == 0xFFFE)
        return 40;
    return 20;
}

// ASCII costs 1, or 20 for a byte 40 to 7E right after an East Asian character.
int AsciiPrice(char c, bool afterEastAsian) { return afterEastAsian && c >= 0x40 && c <= 0x7E ? 20 : 1; }

// Whether a window of bytes from the first non-ASCII one on is UTF-8 by the
// rule: ill-formed bytes (a character cut off by the window aside) only with
// at least 32 multi-byte characters for each; else well-formed, and either
// holding more than 8 multi-byte characters or cheaper read as UTF-8 than
// read as GBK, character by character.
bool WindowIsUtf8(std::string_view window, bool complete) {
    int multiByte = 0, faults = 0;
    long asUtf8 = 0;
    bool afterEastAsian = false;
    for (std::size_t i = 0; i < window.size();) {
        if (static_cast<unsigned char>(window[i]) < 0x80) {
            asUtf8 += AsciiPrice(window[i], afterEastAsian);
            afterEastAsian = false;
            ++i;
            continue;
        }
        std::optional<std::string> utf32;
        std::size_t length = 1;
        for (; length <= 4 && i + length <= window.size(); ++length)
            if ((utf32 = Iconv("UTF-8", "UTF-32LE", window.substr(i, length)))) break;
        if (!utf32) {
            if (!complete && window.size() - i < 4 && StartsUtf8Character(window.substr(i))) break;
            ++faults;
            afterEastAsian = false;
            ++i;
            continue;
        }
        ++multiByte;
        asUtf8 += Price(CodePoint(*utf32), Iconv("UTF-32LE", "GBK", *utf32).value_or(""));
        afterEastAsian = IsEastAsian(CodePoint(*utf32));
        i += length;
    }
    if (faults > 0) return multiByte >= 32 * faults;
    if (multiByte > 8) return true;
    long asGbk = 0;
    afterEastAsian = false;
    for (std::size_t i = 0; i < window.size();) {
        const auto lead = static_cast<unsigned char>(window[i]);
        if (lead < 0x80) {
            asGbk += AsciiPrice(window[i], afterEastAsian);
            afterEastAsian = false;
            ++i;
            continue;
        }
        const auto trail = i + 1 < window.size() ? static_cast<unsigned char>(window[i + 1]) : 0;
        if (lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail != 0x7F && trail != 0xFF) {
            const std::optional<std::string> utf32 = Iconv("GB18030", "UTF-32LE", window.substr(i, 2));
            const std::uint32_t c = utf32 ? CodePoint(*utf32) : 0xE000;
            asGbk += Price(c, window.substr(i, 2));
            afterEastAsian = IsEastAsian(c);
            i += 2;
            continue;
        }
        if (i + 1 == window.size() && !complete && lead >= 0x81 && lead <= 0xFE) break;
        asGbk += 40;
        afterEastAsian = false;
        ++i;
    }
    return asUtf8 < asGbk;
}

// The file's text as GBK, per the encoding rules: a byte-order mark, or else
// the 64 KB from the first non-ASCII byte on settle the encoding.
std::string ModelGbkText(std::string_view file) {
    if (file.starts_with("\xEF\xBB\xBF")) return DecodeUtf8(file.substr(3));
    if (file.starts_with("\xFF\xFE")) return DecodeUtf16(file.substr(2), "UTF-16LE");
    if (file.starts_with("\xFE\xFF")) return DecodeUtf16(file.substr(2), "UTF-16BE");
    std::size_t first = 0;
    while (first < file.size() && static_cast<unsigned char>(file[first]) < 0x80) ++first;
    constexpr std::size_t kWindow = 64 * 1024;
    if (first < file.size() && WindowIsUtf8(file.substr(first, kWindow), file.size() - first < kWindow))
        return DecodeUtf8(file);
    return std::string(file);
}

// The file's text as the standard mode reads it: UTF-8, or a GBK source as
// GB18030 when the reader settles it at once: always for a regular file,
// which it reads ahead, and for a pipe when a non-ASCII byte is among its
// first 64 KB. A GBK pipe settled later is converted to UTF-8.
std::string ModelUnicodeText(std::string_view file, bool pipe) {
    if (file.starts_with("\xEF\xBB\xBF")) return std::string(file.substr(3));
    if (file.starts_with("\xFF\xFE")) return DecodeUtf16(file.substr(2), "UTF-16LE", true);
    if (file.starts_with("\xFE\xFF")) return DecodeUtf16(file.substr(2), "UTF-16BE", true);
    std::size_t first = 0;
    while (first < file.size() && static_cast<unsigned char>(file[first]) < 0x80) ++first;
    constexpr std::size_t kWindow = 64 * 1024;
    if (!pipe || first == file.size() || first < kWindow ||
        WindowIsUtf8(file.substr(first, kWindow), file.size() - first < kWindow))
        return std::string(file);
    return DecodeGb18030(file);
}

// The lines of the text, or nothing when the text holds a NUL.
std::optional<std::vector<std::string>> ModelLines(const std::string& text) {
    if (text.find('\0') != std::string::npos) return std::nullopt;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t j = i;
        while (j < text.size() && text[j] != '\r' && text[j] != '\n') ++j;
        lines.push_back(text.substr(i, j - i));
        if (j < text.size() && text[j] == '\r') ++j;
        if (j < text.size() && text[j] == '\n') ++j;
        i = j;
    }
    return lines;
}

std::string BuildFile(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return std::string(reinterpret_cast<const char*>(data), size);
    static const std::string_view kMarks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    const int mark = data[0] & 3;
    const int blocks = data[0] >> 2 & 7;  // 1 to 3: up to 64, 128 or 256 KB; else none
    const std::size_t padding = blocks == 0 || blocks > 3 ? 0 : (std::size_t{32} << 10 << blocks) - data[1];
    std::string file(kMarks[mark]);
    for (std::size_t i = 0; file.size() < kMarks[mark].size() + padding; ++i) {
        const char c = i % 1024 < 1022 ? 'x' : "\r\n"[i % 2];
        if (mark == 2)
            file += {c, '\0'};
        else if (mark == 3)
            file += {'\0', c};
        else
            file += c;
    }
    file.resize(kMarks[mark].size() + padding);
    file.append(reinterpret_cast<const char*>(data) + 2, size - 2);
    return file;
}

int SourceFd() {
    static const int fd = memfd_create("source", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    return fd;
}

std::string Quoted(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        char hex[8];
        std::snprintf(hex, sizeof hex, c >= 0x20 && c < 0x7F && c != '"' ? "%c" : "\\x%02X", c);
        out += hex;
    }
    return out + "\"";
}

[[noreturn]] void Mismatch(const char* mode, const std::optional<std::vector<std::string>>& got,
                           const std::optional<std::vector<std::string>>& want) {
    std::fprintf(stderr, "%s:\n", mode);
    if (!got || !want) {
        std::fprintf(stderr, "%s\n", got ? "expected SourceError (not text)" : "unexpected SourceError");
    } else {
        std::size_t i = 0;
        while (i < got->size() && i < want->size() && (*got)[i] == (*want)[i]) ++i;
        std::fprintf(stderr, "%zu lines, %zu expected; first difference at line %zu:\n", got->size(),
                     want->size(), i);
        if (i < got->size()) std::fprintf(stderr, "  got  %s\n", Quoted((*got)[i]).c_str());
        if (i < want->size()) std::fprintf(stderr, "  want %s\n", Quoted((*want)[i]).c_str());
    }
    std::abort();
}

std::vector<std::string> ReadAllLines(quorvel::SourceLines& lines) {
    std::vector<std::string> all;
    for (std::string_view line; lines.Next(line);) {
        all.emplace_back(line);
        for (std::string_view piece; lines.LineContinues();) {
            lines.NextPiece(piece);
            all.back() += piece;
        }
    }
    return all;
}

// A pipe holding all of `file`, its writing end closed; -1 when the pipe
// cannot hold that much.
int PipeHolding(const std::string& file) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) std::abort();
    if (::fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(file.size() + 1)) < 0 ||
        ::write(ends[1], file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
        ::close(ends[0]);
        ::close(ends[1]);
        return -1;
    }
    ::close(ends[1]);
    return ends[0];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = BuildFile(data, size);
    const int fd = SourceFd();
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, file.data(), file.size(), 0) != static_cast<ssize_t>(file.size()))
        std::abort();

    // A regular file, which the reader may read ahead, and a pipe, which it
    // cannot, each in both modes.
    for (const bool pipe : {false, true}) {
        for (const auto lineEncoding : {quorvel::LineEncoding::Gbk, quorvel::LineEncoding::Unicode}) {
            const bool gbk = lineEncoding == quorvel::LineEncoding::Gbk;
            const int pipeFd = pipe ? PipeHolding(file) : -1;
            if (pipe && pipeFd < 0) continue;
            std::optional<std::vector<std::string>> got;
            try {
                if (pipe) {
                    quorvel::SourceReader reader(pipeFd, "pipe", lineEncoding);
                    quorvel::SourceLines lines(reader);
                    got = ReadAllLines(lines);
                } else {
                    quorvel::SourceReader reader("/proc/self/fd/" + std::to_string(fd), lineEncoding);
                    quorvel::SourceLines lines(reader);
                    got = ReadAllLines(lines);
                }
            } catch (const quorvel::SourceError&) {
                got.reset();
            }
            if (pipe) ::close(pipeFd);
            const auto want = ModelLines(gbk ? ModelGbkText(file) : ModelUnicodeText(file, pipe));
            if (got != want)
                Mismatch(pipe ? (gbk ? "GBK lines from a pipe" : "Unicode lines from a pipe")
                              : (gbk ? "GBK lines" : "Unicode lines"),
                         got, want);
        }
    }
    return 0;
}
