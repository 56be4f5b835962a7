// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "names/HanReadings.h"
#include "names/NameRomanisation.h"

namespace quorvel {

// The standard name mode: a name romanised by the national rules for writing
// Chinese personal names in pinyin (GB/T 28039-2011) and passport practice.
//
// A line is UTF-8 text without its line break. It is read one character
// (code point) at a time:
//  - Blanks are dropped wherever they are, so they also trim the name: the
//    ASCII bytes up to 32 (space, tab, control bytes), U+00A0 no-break space,
//    U+3000 ideographic space and U+FEFF zero-width no-break space.
//  - Middle dots separate the parts of a name, as minority names are written
//    (阿沛·阿旺晋美): U+00B7 ·, U+2022 •, U+2027 ‧, U+30FB ・ and U+FF65 ･.
//  - Every other character is a character of the name. A Han character is
//    read with its reading (HanReadings.h); any other character (an ASCII
//    letter or digit, punctuation, U+FFFD) and a Han character without a
//    reading are written "???". So is each byte sequence that is not UTF-8
//    (a maximal ill-formed part, as the Unicode standard counts them).
//
// A name with a middle dot between two of its characters is written part by
// part, in source order: a part is the characters between two dots, read
// with their given-name readings and written together; each part is
// capitalised as the format capitalises a given name, and the parts are
// separated by the format's separator (a space, or nothing in formats 4
// and 9). Dots with no character on one side do not count and are dropped.
//
// Any other name has a surname and a given name. With three or more
// characters whose first two are a compound surname of the name table
// (欧阳修), those two are the surname; otherwise the first character is the
// surname (so 欧阳 is 欧 and 阳). The surname takes its surname reading,
// the given name's characters their given-name readings; the syllables of
// each are written together. The format then writes them exactly as the
// table mode does (NameRomanisation.h): formats 0-4 given name first, 5-9
// surname first; "Cap" upper-cases the first letter only when it is a-z
// ("???ming" stays); upper case turns a-z into A-Z. A name without characters
// (an empty or blank line) has the surname "???" and an empty given name, as
// in the table mode.
//
// The result is ASCII letters, spaces and '?': no tone marks, no apostrophes.

/// ConvertStandardName for many lines in one format, without allocating:
/// the batch run's inner loop.
class StandardNameWriter {
public:
    /// Throws std::out_of_range when `format` is not 0 to 9.
    explicit StandardNameWriter(NameFormat format);

    /// Writes ConvertStandardName(line, format) to `out`, which must have
    /// room for ConvertedNameCapacity(line.size()) bytes, and returns the end
    /// of the name (bytes after it may have been overwritten).
    char* Write(std::string_view line, char* out) const;

    /// Write for a line of GB18030 text (a GBK source), with the same room:
    /// the name of the line's characters, exactly as Write gives it for the
    /// same characters in UTF-8.
    char* WriteGb18030(std::string_view line, char* out) const;

    /// A line too long to hold arrives as `head`, then pieces, each cut at
    /// any byte (a UTF-8 sequence may be split between two of them); memory
    /// stays bounded whatever the line's length. Each call writes to `out`
    /// at most ConvertedNameCapacity(size of what it was given) bytes
    /// (FinishLine, given nothing, ConvertedNameCapacity(0)) and returns the
    /// end of what it wrote, writing nothing past it; concatenated, the
    /// writes are the line's name. That name equals Write(line) whenever the
    /// head alone shows whether the name has a middle dot between two of its
    /// characters, that is when the head holds such a dot or the whole line
    /// has none. (A line whose first such dot comes after the head is written
    /// as a name without parts, its dots dropped.) Every other decision, the
    /// surname included, is the same as Write's whatever the cuts. The writer
    /// holds one such line at a time: BeginLine forgets any earlier one, and
    /// Write leaves it alone.
    char* BeginLine(std::string_view head, char* out);
    char* ContinueLine(std::string_view piece, char* out);
    char* FinishLine(char* out);

private:
    // The surname: one or two syllable numbers.
    struct Surname {
        std::uint16_t syllables[2];
        int count;
    };

    char* WriteGeneral(std::string_view line, char* out) const;
    char* WriteGb18030AsUtf8(std::string_view line, char* out) const;
    char* WriteGb18030WithSurnameReading(std::string_view line, char* out) const;
    char* WriteGb18030Name(std::string_view line, const Surname& surname, char* out) const;
    char* WriteParts(std::string_view line, char* out) const;
    Surname SurnameOf(const char32_t* characters, int count) const;
    Surname CompoundSurnameOf(const char32_t* characters, std::uint16_t entry) const;
    char* WriteSurname(const Surname& surname, char* out) const;

    // The line that arrives in pieces.
    void TakeBytes(std::string_view bytes, char*& out);
    void TakeCharacter(char32_t character, char*& out);
    void TakeRegular(char32_t character, std::uint16_t syllable, char*& out);
    void TakeGivenSyllable(std::uint16_t syllable, char*& out);
    void WriteSurnameExact(char*& out);
    void CopySyllable(std::uint16_t syllable, char*& out) const;

    HanReadingIndex index_;
    const std::uint16_t* gbkGivenName_;  // given-name entries by PairKey of a 2-byte code
    bool givenNameFirst_;
    bool space_;
    LetterCase surnameCase_;
    LetterCase givenNameCase_;

    struct LongLine {
        bool parts = false;          // the head has a dot between two characters
        unsigned char held[4] = {};  // an unfinished UTF-8 sequence
        int heldCount = 0;
        char32_t first[2] = {};         // the first two characters, until the third
        int count = 0;                  // characters so far, counted up to 3
        Surname surname{};              // once the third character settled it
        bool givenNameStarted = false;  // a syllable of the given name is written
        bool partStarted = false;       // a syllable of the current part is written
        bool dotPending = false;        // a dot since the last character
        bool anyCharacter = false;
    } long_;
};

/// Romanises one line (UTF-8, without its line break) into `format` by the
/// rules above. Throws std::out_of_range when `format` is not 0 to 9.
std::string ConvertStandardName(std::string_view line, NameFormat format);

}  // namespace quorvel
