// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV roster conversion over any file, in both modes, as a roster and as
// a list, with the name column found or named. A run either stops on a
// conversion error or gives an output that a plain model accepts: the source
// with one field inserted at the same place in some records, every other
// byte kept; or a list of ASCII names, one a line.
//
// Input: one control byte (format, mode, list or roster, which column the
// user names), then the file's bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "rosters/ConvertRoster.h"
#include "rosters/csv/CsvReader.h"
#include "support/ConversionErrors.h"

namespace {

using namespace quorvel;

class StringOutput : public RosterOutput {
public:
    void Write(const char* data, std::size_t size) override { text.append(data, size); }
    void Commit() override {}
    std::string text;
};

void Check(bool condition) {
    if (!condition) std::abort();
}

// The records of `text`, each as its raw fields and line break, read as
// plainly as possible: a quote opens a quoted field only at a field's start.
struct Record {
    std::vector<std::string> fields;
    std::string lineBreak;
};

std::vector<Record> Split(std::string_view text, char separator) {
    std::vector<Record> records;
    Record record;
    std::string field;
    bool inQuotes = false, quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inQuotes) {
            field += c;
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else if (c == '"')
                inQuotes = false;
        } else if (c == '"' && field.empty() && !quoted) {
            inQuotes = quoted = true;
            field += c;
        } else if (c == separator || c == '\r' || c == '\n') {
            record.fields.push_back(field);
            field.clear();
            quoted = false;
            if (c == separator) continue;
            record.lineBreak = c;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') record.lineBreak += text[++i];
            records.push_back(record);
            record = {};
        } else {
            field += c;
        }
    }
    if (!field.empty() || !record.fields.empty() || quoted) {
        record.fields.push_back(field);
        records.push_back(record);
    }
    return records;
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
    const std::vector<Record> in = Split(source, separator), out = Split(output, separator);
    Check(in.size() == out.size());
    for (std::size_t r = 0; r < in.size(); ++r) {
        Check(in[r].lineBreak == out[r].lineBreak);
        const auto& a = in[r].fields;
        const auto& b = out[r].fields;
        if (a.size() == b.size()) {
            Check(a == b);
            continue;
        }
        Check(b.size() == a.size() + 1);
        std::size_t k = 0;
        while (k < a.size() && a[k] == b[k]) ++k;
        // The field inserted comes after the name field.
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
    if (size < 1) return 0;
    const std::uint8_t control = data[0];
    const std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);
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
    StringOutput output;
    try {
        ConvertCsv(fd, "roster.csv", output, format, mode, options, asList);
        if (asList)
            CheckList(output.text);
        else
            CheckRoster(source, output.text);
    } catch (const ConversionError&) {
    }
    close(fd);
    return 0;
}
