// SPDX-License-Identifier: GPL-3.0-or-later
#include "names/StandardNames.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "encoding/Utf8Transcoder.h"
#include "names/LetterCase.h"

namespace quorvel {
namespace {

constexpr char32_t kUnreadable = 0xFFFD;

bool IsBlank(char32_t c) { return c <= 0x20 || c == 0xA0 || c == 0x3000 || c == 0xFEFF; }
bool IsDot(char32_t c) { return c == 0xB7 || c == 0x2022 || c == 0x2027 || c == 0x30FB || c == 0xFF65; }

// One step of UTF-8 decoding. An ill-formed sequence is replaced by one
// kUnreadable per maximal part (a lead byte and the continuation bytes that
// fit it), as the Unicode standard recommends; `unfinished` says that the
// bytes ran out inside a sequence that could still be well formed.
struct Step {
    char32_t character;
    int length;
    bool unfinished;
};

// The range of the byte after `lead`, which excludes overlong forms,
// surrogates and code points beyond U+10FFFF.
bool FitsAfterLead(unsigned lead, unsigned byte) {
    switch (lead) {
        case 0xE0:
            return byte >= 0xA0 && byte <= 0xBF;
        case 0xED:
            return byte >= 0x80 && byte <= 0x9F;
        case 0xF0:
            return byte >= 0x90 && byte <= 0xBF;
        case 0xF4:
            return byte >= 0x80 && byte <= 0x8F;
        default:
            return (byte & 0xC0) == 0x80;
    }
}

inline Step Decode(const unsigned char* bytes, std::size_t available) {
    const unsigned lead = bytes[0];
    if (lead < 0x80) return {lead, 1, false};
    const int length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0) return {kUnreadable, 1, false};
    char32_t character = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if (static_cast<std::size_t>(k) == available) return {kUnreadable, k, true};
        const unsigned byte = bytes[k];
        if (k == 1 ? !FitsAfterLead(lead, byte) : (byte & 0xC0) != 0x80) return {kUnreadable, k, false};
        character = character << 6 | (byte & 0x3F);
    }
    return {character, length, false};
}

// Decode for the inner loop, for ASCII and the 3-byte sequences of the Han
// characters. It lets overlong forms and surrogates through: they decode to
// code points without a reading, and a character without one is decoded
// again, with Decode.
inline Step DecodeQuickly(const unsigned char* p, const unsigned char* end) {
    const unsigned lead = p[0];
    if (lead < 0x80) return {lead, 1, false};
    if ((lead & 0xF0) == 0xE0 && end - p >= 3 && ((p[1] & 0xC0) | (p[2] & 0xC0) << 8) == 0x8080)
        return {(lead & 0x0F) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu), 3, false};
    return Decode(p, static_cast<std::size_t>(end - p));
}

// Whether a character of the name (neither blank nor dot) follows.
bool HasCharacter(const unsigned char* p, const unsigned char* end) {
    while (p < end) {
        const Step step = Decode(p, static_cast<std::size_t>(end - p));
        p += step.length;
        if (!IsBlank(step.character) && !IsDot(step.character)) return true;
    }
    return false;
}

// Whether `text` has a dot between two characters; an unfinished sequence
// at its end does not count.
bool HasParts(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    bool character = false;
    bool dotAfterCharacter = false;
    while (p < end) {
        const Step step = Decode(p, static_cast<std::size_t>(end - p));
        if (step.unfinished) break;
        p += step.length;
        if (IsBlank(step.character)) continue;
        if (IsDot(step.character)) {
            dotAfterCharacter = character;
            continue;
        }
        if (dotAfterCharacter) return true;
        character = true;
    }
    return false;
}

}  // namespace

StandardNameWriter::StandardNameWriter(NameFormat format)
    : index_(HanReadings()), gbkGivenName_(GbkGivenNameEntries()) {
    const NameLayout layout = LayoutOf(format);
    givenNameFirst_ = layout.givenNameFirst;
    space_ = layout.space;
    surnameCase_ = layout.surname;
    givenNameCase_ = layout.givenName;
}

StandardNameWriter::Surname StandardNameWriter::CompoundSurnameOf(const char32_t* characters,
                                                                  std::uint16_t entry) const {
    const std::span<const CompoundSurnameRow> rows = CompoundSurnames();
    const auto row = std::lower_bound(
        rows.begin(), rows.end(), characters,
        [](const auto& r, const char32_t* c) { return r.first != c[0] ? r.first < c[0] : r.second < c[1]; });
    if (row != rows.end() && row->first == characters[0] && row->second == characters[1])
        return {{row->firstSyllable, row->secondSyllable}, 2};
    return {{static_cast<std::uint16_t>(entry & kSyllableMask), 0}, 1};
}

inline StandardNameWriter::Surname StandardNameWriter::SurnameOf(const char32_t* characters,
                                                                 int count) const {
    if (count == 0) return {{0, 0}, 1};
    const std::uint16_t entry = ReadingEntry(index_, index_.surname, characters[0]);
    if ((entry & kStartsCompoundSurname) != 0) [[unlikely]] {
        if (count >= 3) return CompoundSurnameOf(characters, entry);
        return {{static_cast<std::uint16_t>(entry & kSyllableMask), 0}, 1};
    }
    return {{entry, 0}, 1};
}

// Letter case is applied to the eight bytes before they are stored: reading
// back what was just written would wait for the store.
inline char* StandardNameWriter::WriteSurname(const Surname& surname, char* out) const {
    const PaddedPinyin& first = index_.syllables[surname.syllables[0]];
    char bytes[8];
    std::memcpy(bytes, &first, 8);
    if (surnameCase_ == LetterCase::Upper)
        UpperCase8(bytes);
    else if (surnameCase_ == LetterCase::Capitalized)
        bytes[0] = UpperCase1(bytes[0]);
    std::memcpy(out, bytes, 8);  // bytes past the syllable get overwritten
    out += first.length;
    if (surname.count == 2) [[unlikely]] {
        const PaddedPinyin& second = index_.syllables[surname.syllables[1]];
        std::memcpy(bytes, &second, 8);
        if (surnameCase_ == LetterCase::Upper) UpperCase8(bytes);
        std::memcpy(out, bytes, 8);
        out += second.length;
    }
    return out;
}

// The common name: its first character is read the same as a surname and
// as a given name and starts no compound surname, so it is the surname
// whatever follows, and nothing needs to be looked at twice. Anything else
// (a blank or dot first, a dot later, a compound surname) goes to
// WriteGeneral.
char* StandardNameWriter::Write(std::string_view line, char* const start) const {
    const HanReadingIndex index = index_;
    const PaddedPinyin* const syllables = index.syllables;
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    const auto* const end = p + line.size();
    if (p == end) return WriteGeneral(line, start);
    const Step first = DecodeQuickly(p, end);
    const std::uint16_t surname = ReadingEntry(index, index.givenName, first.character);
    if (surname == 0 || (surname & kReadOtherwiseAsSurname) != 0) return WriteGeneral(line, start);
    p += first.length;

    char* out = start;
    if (!givenNameFirst_) {
        out = WriteSurname({{surname, 0}, 1}, out);
        if (space_) *out++ = ' ';
    }
    char* const givenName = out;
    while (p < end) {
        Step step = DecodeQuickly(p, end);
        const std::uint16_t number = ReadingEntry(index, index.givenName, step.character) & kSyllableMask;
        if (number == 0) {
            step = Decode(p, static_cast<std::size_t>(end - p));
            if (IsDot(step.character)) return WriteGeneral(line, start);
            if (IsBlank(step.character)) {
                p += step.length;
                continue;
            }
        }
        p += step.length;
        std::memcpy(out, &syllables[number], 8);
        out += syllables[number].length;
    }
    if (givenNameCase_ == LetterCase::Capitalized && out != givenName) *givenName = UpperCase1(*givenName);
    if (givenNameFirst_) {
        if (space_) *out++ = ' ';
        out = WriteSurname({{surname, 0}, 1}, out);
    }
    return out;
}

// The common GBK name: pairs of 2-byte codes only, each a character with a
// reading. Anything else (a blank, a dot, a 4-byte code, a character
// without a reading, a broken byte) is decoded to UTF-8 and goes to Write.
char* StandardNameWriter::WriteGb18030(std::string_view line, char* const start) const {
    const std::uint16_t* const entries = gbkGivenName_;
    const std::uint16_t first = line.size() >= 2 ? entries[PairKey(line.data())] : 0;
    if ((first & kSyllableMask) == 0 || line.size() % 2 != 0) [[unlikely]]
        return WriteGb18030AsUtf8(line, start);
    if ((first & kReadOtherwiseAsSurname) != 0) [[unlikely]]
        return WriteGb18030WithSurnameReading(line, start);
    return WriteGb18030Name(line, {{first, 0}, 1}, start);
}

// A surname reading of its own, or a compound surname: the first three
// characters settle the surname.
char* StandardNameWriter::WriteGb18030WithSurnameReading(std::string_view line, char* start) const {
    char32_t first[3];
    const int count = static_cast<int>(std::min<std::size_t>(line.size() / 2, 3));
    for (int i = 0; i < count; ++i) {
        const auto* pair = reinterpret_cast<const unsigned char*>(line.data()) + 2 * i;
        if ((gbkGivenName_[PairKey(pair)] & kSyllableMask) == 0) return WriteGb18030AsUtf8(line, start);
        first[i] = Gb18030PairCharacter(pair[0], pair[1]);
    }
    return WriteGb18030Name(line, SurnameOf(first, count), start);
}

// Writes a name of 2-byte codes whose surname is known; what was written so
// far is written over when a character needs the closer look after all.
inline char* StandardNameWriter::WriteGb18030Name(std::string_view line, const Surname& surname,
                                                  char* const start) const {
    const PaddedPinyin* const syllables = index_.syllables;
    const std::uint16_t* const entries = gbkGivenName_;
    const char* pair = line.data() + 2 * surname.count;
    const char* const end = line.data() + line.size();
    char* out = start;
    if (!givenNameFirst_) {
        out = WriteSurname(surname, out);
        if (space_) *out++ = ' ';
    }
    if (pair < end) {
        // The given name's first letter is capitalised before it is stored:
        // reading back what was just written would wait for the store.
        const std::uint16_t number = entries[PairKey(pair)] & kSyllableMask;
        if (number == 0) [[unlikely]]
            return WriteGb18030AsUtf8(line, start);
        char bytes[8];
        std::memcpy(bytes, &syllables[number], 8);
        if (givenNameCase_ == LetterCase::Capitalized) bytes[0] = UpperCase1(bytes[0]);
        std::memcpy(out, bytes, 8);
        out += syllables[number].length;
        for (pair += 2; pair < end; pair += 2) {
            const std::uint16_t next = entries[PairKey(pair)] & kSyllableMask;
            if (next == 0) [[unlikely]]
                return WriteGb18030AsUtf8(line, start);
            std::memcpy(out, &syllables[next], 8);
            out += syllables[next].length;
        }
    }
    if (givenNameFirst_) {
        if (space_) *out++ = ' ';
        out = WriteSurname(surname, out);
    }
    return out;
}

// Every character of GB18030 text takes at most 4 bytes of UTF-8, and each
// broken byte one U+FFFD of 3; what the name takes stays within the room
// Write promises for the GB18030 line, as each of its bytes gives at most
// three letters.
char* StandardNameWriter::WriteGb18030AsUtf8(std::string_view line, char* out) const {
    char small[512];
    std::unique_ptr<char[]> large;
    const std::size_t room = 3 * line.size() + 4;
    char* utf8 = room <= sizeof small ? small : (large = std::make_unique_for_overwrite<char[]>(room)).get();
    Utf8Transcoder decoder(SourceEncoding::Gbk);
    std::size_t size = 0;
    for (std::string_view rest = line; !rest.empty();)
        size += decoder.Convert(rest, utf8 + size, room - size, true);
    return Write({utf8, size}, out);
}

char* StandardNameWriter::WriteGeneral(std::string_view line, char* const start) const {
    // Local copies: the compiler cannot tell that writes through `out` leave
    // the members alone, and would load them again after each syllable.
    const HanReadingIndex index = index_;
    const PaddedPinyin* const syllables = index.syllables;
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    const auto* const end = p + line.size();

    // The first three characters settle the surname.
    char32_t first[3];
    std::uint16_t firstNumbers[3];
    int count = 0;
    bool dotAfterCharacter = false;
    while (count < 3 && p < end) {
        const Step step = Decode(p, static_cast<std::size_t>(end - p));
        p += step.length;
        const std::uint16_t number = ReadingEntry(index, index.givenName, step.character) & kSyllableMask;
        if (number == 0) {
            if (IsBlank(step.character)) continue;
            if (IsDot(step.character)) {
                dotAfterCharacter = count > 0;
                continue;
            }
        }
        if (dotAfterCharacter) return WriteParts(line, start);
        first[count] = step.character;
        firstNumbers[count++] = number;
    }
    const Surname surname = SurnameOf(first, count);

    char* out = start;
    if (!givenNameFirst_) {
        out = WriteSurname(surname, out);
        if (space_) *out++ = ' ';
    }
    // Only a name of three characters or more has more after these, so the
    // given name starts here when it has a syllable at all.
    for (int i = surname.count; i < count; ++i) {
        char bytes[8];
        std::memcpy(bytes, &syllables[firstNumbers[i]], 8);
        if (i == surname.count && givenNameCase_ == LetterCase::Capitalized) bytes[0] = UpperCase1(bytes[0]);
        std::memcpy(out, bytes, 8);
        out += syllables[firstNumbers[i]].length;
    }
    while (p < end) {
        const Step step = Decode(p, static_cast<std::size_t>(end - p));
        p += step.length;
        const std::uint16_t number = ReadingEntry(index, index.givenName, step.character) & kSyllableMask;
        if (number == 0) {
            if (IsBlank(step.character)) continue;
            if (IsDot(step.character)) {
                if (HasCharacter(p, end)) return WriteParts(line, start);
                break;
            }
        }
        std::memcpy(out, &syllables[number], 8);
        out += syllables[number].length;
    }
    if (givenNameFirst_) {
        if (space_) *out++ = ' ';
        out = WriteSurname(surname, out);
    }
    return out;
}

char* StandardNameWriter::WriteParts(std::string_view line, char* out) const {
    const auto* p = reinterpret_cast<const unsigned char*>(line.data());
    const auto* const end = p + line.size();
    char* part = out;
    bool character = false;
    bool dotPending = false;
    const auto capitalize = [&] {
        if (givenNameCase_ == LetterCase::Capitalized && out != part) *part = UpperCase1(*part);
    };
    while (p < end) {
        const Step step = Decode(p, static_cast<std::size_t>(end - p));
        p += step.length;
        const std::uint16_t number = ReadingEntry(index_, index_.givenName, step.character) & kSyllableMask;
        if (number == 0) {
            if (IsBlank(step.character)) continue;
            if (IsDot(step.character)) {
                dotPending = character;
                continue;
            }
        }
        if (dotPending) {
            capitalize();
            if (space_) *out++ = ' ';
            part = out;
            dotPending = false;
        }
        character = true;
        const PaddedPinyin& syllable = index_.syllables[number];
        std::memcpy(out, &syllable, 8);
        out += syllable.length;
    }
    capitalize();
    return out;
}

// The line in pieces writes exact bytes only, so that no call touches more
// than its share of the room.

void StandardNameWriter::CopySyllable(std::uint16_t number, char*& out) const {
    const PaddedPinyin& syllable = index_.syllables[number];
    std::memcpy(out, syllable.text, syllable.length);
    out += syllable.length;
}

char* StandardNameWriter::BeginLine(std::string_view head, char* out) {
    long_ = LongLine{};
    long_.parts = HasParts(head);
    TakeBytes(head, out);
    return out;
}

char* StandardNameWriter::ContinueLine(std::string_view piece, char* out) {
    TakeBytes(piece, out);
    return out;
}

void StandardNameWriter::TakeBytes(std::string_view bytes, char*& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    // An unfinished sequence from the previous piece takes bytes one at a
    // time until it is a character or ill formed.
    while (long_.heldCount > 0 && p < end) {
        long_.held[long_.heldCount++] = *p++;
        while (long_.heldCount > 0) {
            const Step step = Decode(long_.held, static_cast<std::size_t>(long_.heldCount));
            if (step.unfinished) break;
            TakeCharacter(step.character, out);
            long_.heldCount -= step.length;
            std::memmove(long_.held, long_.held + step.length, static_cast<std::size_t>(long_.heldCount));
        }
    }
    while (p < end) {
        const Step step = Decode(p, static_cast<std::size_t>(end - p));
        if (step.unfinished) {
            long_.heldCount = static_cast<int>(end - p);
            std::memcpy(long_.held, p, static_cast<std::size_t>(long_.heldCount));
            return;
        }
        p += step.length;
        TakeCharacter(step.character, out);
    }
}

void StandardNameWriter::TakeCharacter(char32_t character, char*& out) {
    const std::uint16_t number = ReadingEntry(index_, index_.givenName, character) & kSyllableMask;
    if (number == 0) {
        if (IsBlank(character)) return;
        if (IsDot(character)) {
            long_.dotPending = long_.parts && long_.anyCharacter;
            return;
        }
    }
    long_.anyCharacter = true;
    if (!long_.parts) return TakeRegular(character, number, out);
    if (long_.dotPending) {
        if (space_) *out++ = ' ';
        long_.partStarted = false;
        long_.dotPending = false;
    }
    char* const at = out;
    CopySyllable(number, out);
    if (givenNameCase_ == LetterCase::Capitalized && !long_.partStarted) *at = UpperCase1(*at);
    long_.partStarted = true;
}

void StandardNameWriter::TakeGivenSyllable(std::uint16_t number, char*& out) {
    char* const at = out;
    CopySyllable(number, out);
    if (givenNameCase_ == LetterCase::Capitalized && !long_.givenNameStarted) *at = UpperCase1(*at);
    long_.givenNameStarted = true;
}

void StandardNameWriter::TakeRegular(char32_t character, std::uint16_t number, char*& out) {
    if (long_.count < 2) {
        long_.first[long_.count++] = character;
        return;
    }
    if (long_.count == 2) {
        long_.count = 3;
        const char32_t first[3] = {long_.first[0], long_.first[1], character};
        long_.surname = SurnameOf(first, 3);
        if (!givenNameFirst_) WriteSurnameExact(out);
        if (long_.surname.count == 1)
            TakeGivenSyllable(ReadingEntry(index_, index_.givenName, first[1]) & kSyllableMask, out);
    }
    TakeGivenSyllable(number, out);
}

void StandardNameWriter::WriteSurnameExact(char*& out) {
    if (givenNameFirst_ && space_) *out++ = ' ';
    char* const start = out;
    for (int i = 0; i < long_.surname.count; ++i) CopySyllable(long_.surname.syllables[i], out);
    if (surnameCase_ == LetterCase::Upper)
        for (char* c = start; c < out; ++c) *c = UpperCase1(*c);
    else if (surnameCase_ == LetterCase::Capitalized)
        *start = UpperCase1(*start);
    if (!givenNameFirst_ && space_) *out++ = ' ';
}

char* StandardNameWriter::FinishLine(char* out) {
    // What is left of an unfinished sequence is ill formed.
    while (long_.heldCount > 0) {
        const Step step = Decode(long_.held, static_cast<std::size_t>(long_.heldCount));
        TakeCharacter(step.character, out);
        long_.heldCount -= step.length;
        std::memmove(long_.held, long_.held + step.length, static_cast<std::size_t>(long_.heldCount));
    }
    if (long_.parts) return out;
    if (long_.count < 3) {
        long_.surname = SurnameOf(long_.first, long_.count);
        if (!givenNameFirst_) WriteSurnameExact(out);
        if (long_.count == 2)
            TakeGivenSyllable(ReadingEntry(index_, index_.givenName, long_.first[1]) & kSyllableMask, out);
    }
    if (givenNameFirst_) WriteSurnameExact(out);
    return out;
}

std::string ConvertStandardName(std::string_view line, NameFormat format) {
    return WriteNameToString(StandardNameWriter(format), line);
}

}  // namespace quorvel
