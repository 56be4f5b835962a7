// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "encoding/CharacterDecoding.h"
#include "encoding/TextEncoding.h"
#include "encoding/Utf8Transcoder.h"

namespace quorvel {
namespace {

using test::Gbk;

// Checks the way from raw source bytes to GBK or UTF-8 text: recognising a byte-order mark,
// decoding single characters, and transcoding whole texts. The transcoder tests go through
// Transcode, which passes the text on in blocks and carries undecoded bytes over to the next one.
// Each case runs with several block sizes and must give the same result, wherever a character is
// cut.
TEST(ByteOrderMark, IsRecognised) {
    EXPECT_EQ(DetectByteOrderMark("\xEF\xBB\xBFx").encoding, SourceEncoding::Utf8);
    EXPECT_EQ(DetectByteOrderMark("\xEF\xBB\xBFx").length, 3u);
    EXPECT_EQ(DetectByteOrderMark("\xFF\xFEx").encoding, SourceEncoding::Utf16Le);
    EXPECT_EQ(DetectByteOrderMark("\xFE\xFFx").encoding, SourceEncoding::Utf16Be);
    // Two of the three bytes of a UTF-8 mark are no mark: length 0 leaves them as part of the
    // text.
    EXPECT_EQ(DetectByteOrderMark("\xEF\xBB").length, 0u);
    EXPECT_EQ(DetectByteOrderMark("").length, 0u);
}

// Transcodes `text` feeding it `blockSize` bytes at a time, as the reader does.
std::string Transcode(Transcoder& transcoder, std::string_view text, std::size_t blockSize) {
    std::string pending, result;
    // Shorter than some results, so one block can take several Convert calls: "方子舟\r\n張學友" comes
    // to 20 bytes in UTF-8.
    char out[16];
    // With `<=`, empty text still gets one round, and text that fills its blocks exactly gets a
    // last, empty one. For 3 bytes in blocks of 3, the round at 0 is not final, and the round at 3
    // adds nothing but is. substr allows a start equal to the size.
    for (std::size_t i = 0; i <= text.size(); i += blockSize) {
        const bool final = i + blockSize > text.size();
        pending += text.substr(i, blockSize);
        std::string_view rest = pending;
        while (std::size_t n = transcoder.Convert(rest, out, sizeof out, final)) result.append(out, n);
        // `rest` points into `pending`, so the unused bytes are copied out before `pending` is
        // overwritten.
        pending = std::string(rest);
    }
    // Nothing may be left after the final round: even a character cut off at the end has to be
    // used up and replaced.
    EXPECT_TRUE(pending.empty());
    return result;
}

// A new transcoder for every call, so no state passes from one case or block size to the next.
std::string ToGbk(SourceEncoding from, std::string_view text, std::size_t blockSize) {
    GbkTranscoder transcoder(from);
    return Transcode(transcoder, text, blockSize);
}

std::string ToUtf8(SourceEncoding from, std::string_view text, std::size_t blockSize) {
    Utf8Transcoder transcoder(from);
    return Transcode(transcoder, text, blockSize);
}

TEST(GbkTranscoder, ReplacesWhatGbkCannotHoldWithOneMarkEach) {
    // GBK's fullwidth question mark, itself a two-byte code. One mark stands for a whole character
    // or broken part: the two bytes E5 AD give one mark, and so does a surrogate pair.
    const std::string mark = "\xA3\xBF";
    const struct {
        const char* what;
        SourceEncoding from;
        // Texts with zero bytes are built with an explicit length, as a plain literal would end at
        // the first zero: D8 00 00 41 would shrink to one byte.
        std::string text;
        std::string gbk;
    } cases[] = {
        {"Chinese", SourceEncoding::Utf8, "方子舟\r\n", Gbk("方子舟\r\n")},
        {"character outside GBK", SourceEncoding::Utf8, "王\xF0\x9F\x98\x80明", Gbk("王") + mark + Gbk("明")},
        {"Korean syllable", SourceEncoding::Utf8, "王한", Gbk("王") + mark},
        {"euro sign, a single byte (80) in iconv's GBK", SourceEncoding::Utf8, "王€明",
         Gbk("王") + mark + Gbk("明")},
        {"invalid byte", SourceEncoding::Utf8, "王\xFF明", Gbk("王") + mark + Gbk("明")},
        {"broken sequence", SourceEncoding::Utf8, "王\xE5\xAD明", Gbk("王") + mark + Gbk("明")},
        {"cut at the end", SourceEncoding::Utf8, "王\xE5\xAD", Gbk("王") + mark},
        {"UTF-16LE", SourceEncoding::Utf16Le, test::Utf16("方子舟\n", false), Gbk("方子舟\n")},
        {"UTF-16BE", SourceEncoding::Utf16Be, test::Utf16("方子舟\n", true), Gbk("方子舟\n")},
        {"UTF-16 surrogate pair", SourceEncoding::Utf16Le, test::Utf16("王\xF0\x9F\x98\x80", false),
         Gbk("王") + mark},
        {"UTF-16 lone surrogate", SourceEncoding::Utf16Be, std::string("\xD8\x00\x00\x41", 4), mark + "A"},
        {"UTF-16 odd last byte", SourceEncoding::Utf16Le,
         std::string("A\x00"
                     "B",
                     3),
         "A" + mark},
    };
    // Size 1 cuts every multi-byte character, 3 splits a four-byte one, and 1000 takes each text
    // in one block.
    for (const auto& c : cases)
        for (std::size_t blockSize : {1, 3, 1000})
            EXPECT_EQ(ToGbk(c.from, c.text, blockSize), c.gbk) << c.what << ", blocks of " << blockSize;
}

TEST(Utf8Transcoder, DecodesGb18030AndUtf16ToValidUtf8) {
    // Replaces only the broken part, and the byte that broke it is read again: 81 30 20 becomes
    // one replacement and a space.
    const std::string replacement = "\uFFFD";
    const struct {
        const char* what;
        SourceEncoding from;
        std::string text;
        std::string utf8;
    } cases[] = {
        {"GBK", SourceEncoding::Gbk, Gbk("方子舟\r\n張學友"), "方子舟\r\n張學友"},
        {"GB18030 four bytes, Basic Multilingual Plane", SourceEncoding::Gbk, "\x81\x30\x81\x30", "\u0080"},
        {"GB18030 four bytes, extension A", SourceEncoding::Gbk, "\x81\x39\xEE\x39", "\u3400"},
        {"GB18030 four bytes, supplementary plane", SourceEncoding::Gbk, "\x95\x32\x82\x36", "\U00020000"},
        {"GB18030 two bytes beyond the plane", SourceEncoding::Gbk, "\xFE\x51", "\U00020087"},
        {"GBK lead before what cannot follow it", SourceEncoding::Gbk, "\xB7!", replacement + "!"},
        {"GBK bytes 80 and FF", SourceEncoding::Gbk, "\x80\xFF", replacement + replacement},
        {"GBK cut at the end", SourceEncoding::Gbk, Gbk("王") + "\xB7", "王" + replacement},
        {"broken four-byte code", SourceEncoding::Gbk, "\x81\x30\x20", replacement + " "},
        {"UTF-16 surrogate pair", SourceEncoding::Utf16Le, test::Utf16("王\U00020000", false),
         "王\U00020000"},
        {"UTF-16 lone surrogate", SourceEncoding::Utf16Be, std::string("\xD8\x00\x00\x41", 4),
         replacement + "A"},
    };
    // Size 2 cuts a four-byte code into halves and a surrogate pair between its two units; size 3
    // leaves a single byte over.
    for (const auto& c : cases)
        for (std::size_t blockSize : {1, 2, 3, 1000})
            EXPECT_EQ(ToUtf8(c.from, c.text, blockSize), c.utf8) << c.what << ", blocks of " << blockSize;
}

// The one step every reader takes: each maximal ill-formed part is one step,
// and only a start that more bytes could finish is unfinished.
TEST(CharacterDecoding, StepsOverOneCharacterOrOneBrokenPart) {
    const struct {
        const char* what;
        std::string_view bytes;
        bool utf8;
        // Code point, length, well-formed, unfinished. The length says how far to step even when
        // the part is broken: E4 B8 before "!" gives 2 and leaves the "!" for the next step. The
        // same two bytes at the end of the input also give 2, but count as unfinished. After E0 an
        // 80 cannot follow, so E0 80 80 steps over 1 byte only.
        CharacterStep expected;
    } cases[] = {
        {"ASCII", "A", true, {U'A', 1, true, false}},
        {"Han character", "王", true, {U'王', 3, true, false}},
        {"two bytes", "\u00B7", true, {0xB7, 2, true, false}},
        {"four bytes", "\U00020000", true, {0x20000, 4, true, false}},
        {"lowest three-byte form", "\u0800", true, {0x800, 3, true, false}},
        {"overlong three bytes", "\xE0\x80\x80", true, {0xFFFD, 1, false, false}},
        {"surrogate", "\xED\xA0\x80", true, {0xFFFD, 1, false, false}},
        {"last before the surrogates", "\xED\x9F\xBF", true, {0xD7FF, 3, true, false}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", true, {0xFFFD, 1, false, false}},
        {"cut off", "\xE4\xB8", true, {0xFFFD, 2, false, true}},
        {"broken after two bytes", "\xE4\xB8!", true, {0xFFFD, 2, false, false}},
        {"stray continuation", "\x80", true, {0xFFFD, 1, false, false}},
        {"GB18030 pair", "\xCD\xF5", false, {U'王', 2, true, false}},
        {"GB18030 four bytes", "\x95\x32\x82\x36", false, {0x20000, 4, true, false}},
        {"GB18030 lead cut off", "\xCD", false, {0xFFFD, 1, false, true}},
        {"GB18030 four bytes cut off", "\x81\x30\x81", false, {0xFFFD, 3, false, true}},
        {"GB18030 lead before a space", "\xCD ", false, {0xFFFD, 1, false, false}},
        {"GB18030 four bytes broken", "\x81\x30\x20", false, {0xFFFD, 2, false, false}},
        {"GB18030 byte 80", "\x80", false, {0xFFFD, 1, false, false}},
    };
    for (const auto& c : cases) {
        // Plain char may be signed, which would make bytes from 80 up negative; the decoders take
        // unsigned bytes.
        const auto* p = reinterpret_cast<const unsigned char*>(c.bytes.data());
        const CharacterStep step = c.utf8 ? DecodeUtf8(p, c.bytes.size()) : DecodeGb18030(p, c.bytes.size());
        EXPECT_EQ(step.codePoint, c.expected.codePoint) << c.what;
        EXPECT_EQ(step.length, c.expected.length) << c.what;
        EXPECT_EQ(step.wellFormed, c.expected.wellFormed) << c.what;
        EXPECT_EQ(step.unfinished, c.expected.unfinished) << c.what;
    }
}

}  // namespace
}  // namespace quorvel
