// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV roster conversion over any file, in both modes, as a roster and as
// a list, with the name column found or named. A run either stops on a
// conversion error or gives an output that a plain model accepts: the source
// with one field inserted at the same place in some records, every other
// byte kept; or a list of ASCII names, one a line.
//
// Input: two control bytes, then the file's text. The first picks the format,
// the mode, list or roster and which column the user names. When the second
// is 1 modulo 8, a header and long records come before the text, so that
// the text meets the end of the reader's first block (64 KB) or, with the
// second byte's top two bits, of its first look (1 MB); bits 3 to 6 shift the
// text by 8 bytes a step. Otherwise the file is exactly the text.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "../rosters/StringOutputs.h"
#include "rosters/ConvertRoster.h"
#include "rosters/csv/CsvReader.h"
#include "support/ConversionErrors.h"

namespace {

using namespace quorvel;

using test::StringOutput;

void Check(bool condition) {
    if (!condition) std::abort();
}

// Reads the record at `at` in `text` as plainly as possible (a quote opens
// a quoted field only at a field's start): its raw fields, quotes kept, and
// its line break. Returns false at the end of the text.
bool NextRecord(std::string_view text, std::size_t& at, char separator, std::vector<std::string_view>& fields,
                std::string_view& lineBreak) {
    if (at >= text.size()) return false;
    fields.clear();
    lineBreak = {};
    std::size_t fieldStart = at;
    bool inQuotes = false, quoted = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (inQuotes) {
            if (c == '"' && at + 1 < text.size() && text[at + 1] == '"')
                ++at;
            else if (c == '"')
                inQuotes = false;
        } else if (c == '"' && at == fieldStart && !quoted) {
            inQuotes = quoted = true;
        } else if (c == separator || c == '\r' || c == '\n') {
            fields.push_back(text.substr(fieldStart, at - fieldStart));
            quoted = false;
            fieldStart = at + 1;
            if (c == separator) continue;
            const std::size_t breakLength = c == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
            lineBreak = text.substr(at, breakLength);
            at += breakLength;
            return true;
        }
    }
    fields.push_back(text.substr(fieldStart));
    return true;
}

void CheckRoster(std::string_view source, std::string_view output) {
    // A UTF-8 mark is kept as it is; UTF-16 text is re-encoded, which the
    // plain model does not follow.
    if (source.starts_with("\xFF\xFE") || source.starts_with("\xFE\xFF")) return;
    if (source.starts_with("\xEF\xBB\xBF")) {
        Check(output.starts_with("\xEF\xBB\xBF"));
        source.remove_prefix(3);
        output.remove_prefix(3);
    }
    const char separator = SniffCsvSeparator(source, true);
    static std::vector<std::string_view> a, b;
    std::string_view aBreak, bBreak;
    std::size_t inAt = 0, outAt = 0;
    for (;;) {
        const bool more = NextRecord(source, inAt, separator, a, aBreak);
        Check(more == NextRecord(output, outAt, separator, b, bBreak));
        if (!more) break;
        Check(aBreak == bBreak);
        if (a.size() == b.size()) {
            Check(a == b);
            continue;
        }
        // One field inserted, after the name field.
        Check(b.size() == a.size() + 1);
        std::size_t k = 0;
        while (k < a.size() && a[k] == b[k]) ++k;
        Check(k > 0);
        for (std::size_t j = k; j < a.size(); ++j) Check(a[j] == b[j + 1]);
    }
}

void CheckList(std::string_view output) {
    for (std::size_t i = 0; i < output.size(); ++i) {
        const char c = output[i];
        if (c == '\r') {
            Check(i + 1 < output.size() && output[i + 1] == '\n');
            ++i;
            continue;
        }
        Check((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ' || c == '?');
    }
    Check(output.empty() || output.ends_with("\r\n"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t control = data[0], placement = data[1];
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    // Kept from run to run, so that their memory is reused.
    static std::string source;
    static StringOutput output;
    source.clear();
    output.bytes.clear();
    if ((placement & 7) == 1) {
        source = "\xE5\xA7\x93\xE5\x90\x8D,x\n";  // 姓名,x
        const std::size_t block = (placement & 0xC0) == 0xC0 ? CsvReader::kHeadSize : 64 * 1024;
        const std::size_t length = block - 512 + 8 * ((placement >> 3) & 0x0F);
        // Long records, so that the model and the run pass over them fast.
        static const std::string record = "a," + std::string(1021, 'b') + "\n";
        while (source.size() + record.size() <= length) source += record;
        source.append(length - source.size(), 'c');
    }
    source.append(text);
    const NameFormat format = control % 10;
    const NameMode mode = control & 0x10 ? NameMode::Standard : NameMode::Table;
    const bool asList = control & 0x20;
    static const char* const kColumns[] = {"", "B", "2", "姓名"};
    const RosterOptions options{"", kColumns[(control >> 6) & 3]};

    const int fd = memfd_create("roster.csv", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    for (std::size_t written = 0; written < source.size();) {
        const ssize_t n = write(fd, source.data() + written, source.size() - written);
        if (n <= 0) std::abort();
        written += static_cast<std::size_t>(n);
    }
    lseek(fd, 0, SEEK_SET);
    try {
        ConvertCsv(fd, "roster.csv", output, format, mode, options, asList);
        if (asList)
            CheckList(output.bytes);
        else
            CheckRoster(source, output.bytes);
    } catch (const ConversionError&) {
    }
    close(fd);
    return 0;
}
