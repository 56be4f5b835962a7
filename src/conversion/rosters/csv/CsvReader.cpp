// SPDX-License-Identifier: GPL-3.0-or-later
#include "rosters/csv/CsvReader.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "rosters/RosterErrors.h"

namespace quorvel {
namespace {

// The first separator, CR or LF in [p, end), or end.
const char* FindFieldEnd(const char* p, const char* end, char separator) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), sep = _mm_set1_epi8(separator);
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)),
                                          _mm_cmpeq_epi8(bytes, sep));
        if (const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(hits)))
            return p + std::countr_zero(found);
    }
#endif
    while (p < end && *p != separator && *p != '\n' && *p != '\r') ++p;
    return p;
}

// Moves `p` from the opening quote of a quoted field past its closing
// quote; false when the text ends first (or, unless final, right after a
// quote that may be doubled).
bool SkipQuoted(const char*& p, const char* end, bool final) {
    ++p;
    for (;;) {
        const void* quote = std::memchr(p, '"', static_cast<std::size_t>(end - p));
        if (quote == nullptr) return false;
        p = static_cast<const char*>(quote) + 1;
        if (p == end) return final;
        if (*p != '"') return true;
        ++p;
    }
}

// The end of a record whose last field ends at `p`: at a line break, or at
// the end of the text when it is final.
CsvScan EndRecord(const char* p, const char* begin, const char* end, bool final, std::size_t& recordEnd,
                  std::size_t& breakLength) {
    if (p == end) {
        if (!final) return CsvScan::NeedMore;
        breakLength = 0;
    } else if (*p == '\r') {
        if (p + 1 == end && !final) return CsvScan::NeedMore;
        breakLength = p + 1 < end && p[1] == '\n' ? 2 : 1;
    } else {
        breakLength = 1;
    }
    recordEnd = static_cast<std::size_t>(p - begin) + breakLength;
    return CsvScan::Record;
}

constexpr char kSeparators[] = {',', '\t', ';'};
constexpr std::size_t kSniffRecords = 20;
constexpr std::size_t kFirstBlock = 64 * 1024;

}  // namespace

CsvScan ScanCsvRecord(std::string_view text, char separator, bool final, std::vector<CsvField>& fields,
                      std::size_t& recordEnd, std::size_t& breakLength, std::size_t fieldLimit) {
    fields.clear();
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    for (;;) {
        if (fields.size() == fieldLimit) {
            // The rest of the record is only passed over: look for quotes
            // and line breaks, not for every separator.
            const char* const restBegin = p;
            while ((p = FindFieldEnd(p, end, '"')) < end && *p == '"') {
                if (p != restBegin && p[-1] != separator) {
                    ++p;  // a quote inside a field is text
                    continue;
                }
                if (!SkipQuoted(p, end, final)) return final ? CsvScan::UnclosedQuote : CsvScan::NeedMore;
            }
            return EndRecord(p, begin, end, final, recordEnd, breakLength);
        }
        const char* const fieldBegin = p;
        const bool quoted = p < end && *p == '"';
        if (quoted && !SkipQuoted(p, end, final)) return final ? CsvScan::UnclosedQuote : CsvScan::NeedMore;
        p = FindFieldEnd(p, end, separator);
        fields.push_back(
            {static_cast<std::size_t>(fieldBegin - begin), static_cast<std::size_t>(p - begin), quoted});
        if (p < end && *p == separator) {
            ++p;
            continue;
        }
        return EndRecord(p, begin, end, final, recordEnd, breakLength);
    }
}

char SniffCsvSeparator(std::string_view head, bool final) {
    char best = ',';
    std::size_t bestScore = 0;
    std::vector<CsvField> fields;
    for (const char separator : kSeparators) {
        // How many records have each field count; the score is the largest
        // such number among counts of two or more.
        std::vector<std::size_t> counts;
        std::string_view rest = head;
        for (std::size_t record = 0; record < kSniffRecords && !rest.empty(); ++record) {
            std::size_t recordEnd, breakLength;
            if (ScanCsvRecord(rest, separator, final, fields, recordEnd, breakLength) != CsvScan::Record)
                break;
            if (fields.size() >= counts.size()) counts.resize(fields.size() + 1);
            ++counts[fields.size()];
            rest.remove_prefix(recordEnd);
        }
        for (std::size_t count = 2; count < counts.size(); ++count) {
            if (counts[count] > bestScore) {
                bestScore = counts[count];
                best = separator;
            }
        }
    }
    return best;
}

void AppendFieldText(std::string_view raw, bool quoted, std::string& out) {
    if (!quoted) {
        out.append(raw);
        return;
    }
    for (std::size_t i = 1; i < raw.size(); ++i) {
        if (raw[i] != '"') {
            out += raw[i];
            continue;
        }
        // A doubled quote is one quote; the closing quote is dropped and
        // what follows it is text.
        if (i + 1 < raw.size() && raw[i + 1] == '"') {
            out += '"';
            ++i;
            continue;
        }
        out.append(raw.substr(i + 1));
        return;
    }
}

CsvReader::CsvReader(SourceReader& reader, std::optional<char> separator)
    : reader_(reader), buffer_(kFirstBlock), next_(buffer_.data()), end_(buffer_.data()) {
    // The buffer grows to the head's size only for a source that long: a
    // small roster takes a small buffer.
    Refill();
    while (!atEnd_ && buffer_.size() < kHeadSize) {
        buffer_.Grow(2 * buffer_.size(), static_cast<std::size_t>(end_ - next_));
        next_ = buffer_.data();
        end_ = next_ + buffer_.size() / 2;
        Refill();
    }
    separator_ = separator ? *separator : SniffCsvSeparator(Head(), atEnd_);
}

// Moves the record begun at next_ to the front, and reads until the buffer
// is full or the source ends; a record that fills the buffer doubles it.
void CsvReader::Refill() {
    std::size_t kept = static_cast<std::size_t>(end_ - next_);
    if (kept == buffer_.size()) {
        if (buffer_.size() >= kMaxRecord)
            throw RosterError("“" + reader_.Path() + "”的第 " + std::to_string(number_ + 1) + " 行超过 " +
                              std::to_string(kMaxRecord / (1024 * 1024)) +
                              " MB，不像是名单（多半是引号没有闭合）。没有写入任何内容");
        buffer_.Grow(2 * buffer_.size(), kept);  // the record fills it from its start
    } else {
        std::memmove(buffer_.data(), next_, kept);
    }
    next_ = buffer_.data();
    while (!atEnd_ && kept < buffer_.size()) {
        const std::size_t n = reader_.Read(buffer_.data() + kept, buffer_.size() - kept);
        atEnd_ = n == 0;
        kept += n;
    }
    end_ = buffer_.data() + kept;
}

bool CsvReader::Next(CsvRecord& record) {
    for (;;) {
        if (next_ == end_) {
            if (atEnd_) return false;
            Refill();
            continue;
        }
        std::size_t recordEnd = 0, breakLength = 0;
        switch (ScanCsvRecord(Head(), separator_, atEnd_, fields_, recordEnd, breakLength, fieldLimit_)) {
            case CsvScan::Record:
                record = {{next_, recordEnd}, &fields_, breakLength, number_++};
                next_ += recordEnd;
                return true;
            case CsvScan::NeedMore:
                Refill();
                continue;
            case CsvScan::UnclosedQuote:
                FailUnclosedQuote(number_);
        }
    }
}

void CsvReader::FailUnclosedQuote(std::size_t number) const {
    throw RosterError("“" + reader_.Path() + "”的第 " + std::to_string(number + 1) +
                      " 行有一个引号直到文件结尾都没有闭合，无法分开各个字段。没有写入任何内容");
}

std::vector<std::vector<std::string>> CsvReader::HeadFields(std::size_t maxRecords,
                                                            std::size_t maxCellBytes) const {
    std::vector<std::vector<std::string>> rows;
    std::vector<CsvField> fields;
    for (std::string_view rest = Head(); !rest.empty() && rows.size() < maxRecords;) {
        std::size_t recordEnd = 0, breakLength = 0;
        const CsvScan scan = ScanCsvRecord(rest, separator_, atEnd_, fields, recordEnd, breakLength);
        if (scan == CsvScan::UnclosedQuote) FailUnclosedQuote(rows.size());
        if (scan == CsvScan::NeedMore) break;
        auto& row = rows.emplace_back();
        for (const CsvField& field : fields) {
            const std::string_view raw = rest.substr(field.begin, field.end - field.begin);
            AppendFieldText(raw.substr(0, maxCellBytes), field.quoted, row.emplace_back());
        }
        rest.remove_prefix(recordEnd);
    }
    return rows;
}

}  // namespace quorvel
