// SPDX-License-Identifier: GPL-3.0-or-later
// The source reader (byte-order marks, UTF-8 detection, transcoding to GBK,
// line splitting) over any file, against a plain model that decodes one
// character at a time with iconv.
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

std::string DecodeUtf16(std::string_view in, const char* encoding) {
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
        out += codePoint ? ToGbk(*codePoint) : kReplacement;
        in.remove_prefix(std::min(length, in.size()));
    }
    return out;
}

bool PlausibleInNames(std::uint32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x20000 && c <= 0x3134F) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F) || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0xFF00 && c <= 0xFFEF) || c == 0xB7 || c == 0x2027 || c == 0x30FB;
}

bool IsTableCharacter(std::string_view gbk) { return quorvel::ChToPinyin(gbk) != quorvel::kUnknownPinyin; }

// Whether a window of bytes from the first non-ASCII one on is UTF-8 by the
// rule: well-formed (a character cut off by the window aside), every
// non-ASCII character plausible in a list of names, and at least as many
// table characters as read as GBK.
bool WindowIsUtf8(std::string_view window, bool complete) {
    int knownAsUtf8 = 0;
    for (std::size_t i = 0; i < window.size();) {
        if (static_cast<unsigned char>(window[i]) < 0x80) {
            ++i;
            continue;
        }
        std::optional<std::string> utf32;
        std::size_t length = 1;
        for (; length <= 4 && i + length <= window.size(); ++length)
            if ((utf32 = Iconv("UTF-8", "UTF-32LE", window.substr(i, length)))) break;
        if (!utf32) {
            if (!complete && window.size() - i < 4 && StartsUtf8Character(window.substr(i))) break;
            return false;
        }
        const auto* u = reinterpret_cast<const unsigned char*>(utf32->data());
        const std::uint32_t c = u[0] | u[1] << 8 | u[2] << 16 | static_cast<std::uint32_t>(u[3]) << 24;
        if (!PlausibleInNames(c)) return false;
        knownAsUtf8 += IsTableCharacter(ToGbk(*utf32));
        i += length;
    }
    int knownAsGbk = 0;
    for (std::size_t i = 0; i < window.size();) {
        const auto lead = static_cast<unsigned char>(window[i]);
        const auto trail = i + 1 < window.size() ? static_cast<unsigned char>(window[i + 1]) : 0;
        if (lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail != 0x7F && trail != 0xFF) {
            knownAsGbk += IsTableCharacter(window.substr(i, 2));
            i += 2;
        } else {
            ++i;
        }
    }
    return knownAsGbk <= knownAsUtf8;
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
    if (first < file.size() && WindowIsUtf8(file.substr(first, kWindow), file.size() - first <= kWindow))
        return DecodeUtf8(file);
    return std::string(file);
}

// The lines of GBK text, or nothing when the text holds a NUL.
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

[[noreturn]] void Mismatch(const std::optional<std::vector<std::string>>& got,
                           const std::optional<std::vector<std::string>>& want) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = BuildFile(data, size);
    const int fd = SourceFd();
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, file.data(), file.size(), 0) != static_cast<ssize_t>(file.size()))
        std::abort();

    std::optional<std::vector<std::string>> got;
    try {
        quorvel::SourceReader reader("/proc/self/fd/" + std::to_string(fd), quorvel::LineEncoding::Gbk);
        quorvel::SourceLines lines(reader);
        got = ReadAllLines(lines);
    } catch (const quorvel::SourceError&) {
        got.reset();
    }
    const auto want = ModelLines(ModelGbkText(file));
    if (got != want) Mismatch(got, want);
    return 0;
}
