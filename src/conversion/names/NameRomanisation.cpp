// SPDX-License-Identifier: GPL-3.0-or-later
#include "names/NameRomanisation.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "names/LetterCase.h"

namespace quorvel {

// Turns GBK lines into pinyin pair by pair: the first two bytes are the surname, the rest the
// given name, in a layout fixed when the writer is constructed. Write takes a whole line;
// BeginLine, ContinueLine and FinishLine do the same for pieces and keep their progress in long_,
// so a writer can be inside only one such line at a time. Syllables are stored as 8 bytes while
// the output position moves on by the letters alone, so each store overwrites the previous one's
// padding and the last needs spare room.
const std::string_view kNameFormatExamples[kNameFormatCount] = {
    "zizhou fang", "Zizhou Fang", "zizhou FANG", "Zizhou FANG", "zizhoufang",
    "fang zizhou", "Fang Zizhou", "FANG zizhou", "FANG Zizhou", "fangzizhou",
};

namespace {

// The cast matters where char is signed: GBK bytes from 0x81 up would be negative and pass as
// blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view Trim(std::string_view line) {
    auto isBlank = IsBlank;
    if (line.empty() || (!isBlank(line.front()) && !isBlank(line.back()))) return line;
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && isBlank(line[begin])) ++begin;
    while (end > begin && isBlank(line[end - 1])) --end;
    // For a line of blanks only, begin has reached end and the result is empty.
    return {line.data() + begin, end - begin};
}

// Code 00 00 is never a table key, so its entry is the marker "???".
constexpr std::uint16_t kUnknownKey = 0;

}  // namespace

NameLayout LayoutOf(NameFormat format) {
    if (format < 0 || format >= kNameFormatCount)
        throw std::out_of_range("name format " + std::to_string(format) + " is not 0 to 9");
    return kNameLayouts[format];
}

NameWriter::NameWriter(NameFormat format) : index_(ChPinyinIndex()) {
    const NameLayout layout = LayoutOf(format);
    givenNameFirst_ = layout.givenNameFirst;
    space_ = layout.space;
    surnameCase_ = layout.surname;
    givenNameCase_ = layout.givenName;
}

// Returns the end of the letters, not of the copy: "fang" stores 8 bytes but moves on by 4.
inline char* NameWriter::WriteSurname(std::uint16_t key, char* out) const {
    const PaddedPinyin& surname = index_.syllables[index_.syllableOf[key]];
    std::memcpy(out, &surname, 8);  // bytes past the syllable get overwritten
    if (surnameCase_ == LetterCase::Upper)
        UpperCase8(out);
    else if (surnameCase_ == LetterCase::Capitalized)
        out[0] = UpperCase1(out[0]);
    return out + surname.length;
}

inline char* NameWriter::WriteGivenName(std::string_view name, char* out) const {
    const char* pair = name.data() + 2;
    // Clearing the lowest bit drops an odd last byte: of 7 bytes, the pairs at 2 and 4 are read.
    const char* const end = name.data() + (name.size() & ~std::size_t{1});
    if (pair >= end) return out;
    // The first letter is capitalised before it is stored: reading back what
    // was just written would wait for the store.
    const PaddedPinyin& first = index_.syllables[index_.syllableOf[PairKey(pair)]];
    char bytes[8];
    std::memcpy(bytes, &first, 8);
    // No layout has an all upper-case given name, so this is the only case to handle.
    if (givenNameCase_ == LetterCase::Capitalized) bytes[0] = UpperCase1(bytes[0]);
    std::memcpy(out, bytes, 8);
    out += first.length;
    for (pair += 2; pair < end; pair += 2) {
        const PaddedPinyin& pinyin = index_.syllables[index_.syllableOf[PairKey(pair)]];
        std::memcpy(out, &pinyin, 8);
        out += pinyin.length;
    }
    return out;
}

char* NameWriter::Write(std::string_view line, char* out) const {
    const std::string_view name = Trim(line);
    const std::uint16_t surname = name.size() >= 2 ? PairKey(name.data()) : kUnknownKey;
    if (givenNameFirst_) {
        out = WriteGivenName(name, out);
        if (space_) *out++ = ' ';
        return WriteSurname(surname, out);
    }
    out = WriteSurname(surname, out);
    if (space_) *out++ = ' ';
    return WriteGivenName(name, out);
}

// Needed before each line, as FinishLine leaves the surname and flags of the old one in place.
void NameWriter::BeginLine() { long_ = {}; }

// The surname is written as soon as it is known when it comes first, and at
// the end otherwise; the given name is written pair by pair.
void NameWriter::TakeByte(char byte, NameSink& sink) {
    // Pending bytes are stored as 0 to 255, so -1 can mean that there is none.
    if (long_.pendingByte < 0) {
        long_.pendingByte = static_cast<unsigned char>(byte);
        return;
    }
    const char pair[2] = {static_cast<char>(long_.pendingByte), byte};
    long_.pendingByte = -1;
    char* out = sink.Room(16);
    if (!long_.haveSurname) {
        long_.haveSurname = true;
        long_.surnameKey = PairKey(pair);
        // Nothing has been written yet; FinishLine writes the surname from the stored key.
        if (givenNameFirst_) return;
        out = WriteSurname(long_.surnameKey, out);
        if (space_) *out++ = ' ';
    } else {
        const PaddedPinyin& pinyin = index_.syllables[index_.syllableOf[PairKey(pair)]];
        std::memcpy(out, &pinyin, 8);
        if (givenNameCase_ == LetterCase::Capitalized && !long_.givenNameStarted) out[0] = UpperCase1(out[0]);
        long_.givenNameStarted = true;
        out += pinyin.length;
    }
    sink.Wrote(out);
}

void NameWriter::ContinueLine(std::string_view piece, NameSink& sink) {
    for (const char byte : piece) {
        if (IsBlank(byte)) {
            // Blanks count only once text follows them; no table code holds
            // a blank byte, so any blank stands for all of them.
            if (!long_.leading) ++long_.heldBlanks;
            continue;
        }
        long_.leading = false;
        for (; long_.heldBlanks > 0; --long_.heldBlanks) TakeByte(' ', sink);
        TakeByte(byte, sink);
    }
}

// Blanks still held and a pending odd byte are dropped here, which matches Trim and the ignored
// last byte in Write.
void NameWriter::FinishLine(NameSink& sink) {
    if (!long_.haveSurname) long_.surnameKey = kUnknownKey;
    char* out = sink.Room(16);
    if (givenNameFirst_) {
        if (space_) *out++ = ' ';
        // When the surname comes first, TakeByte has already written it, so only a line without a
        // full pair has anything left to write.
        out = WriteSurname(long_.surnameKey, out);
    } else if (!long_.haveSurname) {
        out = WriteSurname(long_.surnameKey, out);
        if (space_) *out++ = ' ';
    }
    sink.Wrote(out);
}

std::string Capitalize(std::string_view s) {
    std::string result(s);
    if (!result.empty() && result[0] >= 'a' && result[0] <= 'z')
        result[0] = static_cast<char>(result[0] - 'a' + 'A');
    return result;
}

// A bad format throws while the writer is being constructed, before the line is read.
std::string ConvertName(std::string_view line, NameFormat format) {
    return WriteNameToString(NameWriter(format), line);
}

}  // namespace quorvel
