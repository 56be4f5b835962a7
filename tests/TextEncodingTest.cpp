#include <gtest/gtest.h>

#include "TestFiles.h"
#include "TextEncoding.h"

namespace quorvel {
namespace {

using test::Gbk;

TEST(ByteOrderMark, IsRecognised) {
    EXPECT_EQ(DetectByteOrderMark("\xEF\xBB\xBFx").encoding, SourceEncoding::Utf8);
    EXPECT_EQ(DetectByteOrderMark("\xEF\xBB\xBFx").length, 3u);
    EXPECT_EQ(DetectByteOrderMark("\xFF\xFEx").encoding, SourceEncoding::Utf16Le);
    EXPECT_EQ(DetectByteOrderMark("\xFE\xFFx").encoding, SourceEncoding::Utf16Be);
    EXPECT_EQ(DetectByteOrderMark("\xEF\xBB").length, 0u);
    EXPECT_EQ(DetectByteOrderMark("").length, 0u);
}

// Transcodes `text` feeding it `blockSize` bytes at a time, as the reader does.
std::string ToGbk(SourceEncoding from, std::string_view text, std::size_t blockSize) {
    GbkTranscoder transcoder(from);
    std::string pending, result;
    char out[16];
    for (std::size_t i = 0; i <= text.size(); i += blockSize) {
        const bool final = i + blockSize > text.size();
        pending += text.substr(i, blockSize);
        std::string_view rest = pending;
        while (std::size_t n = transcoder.Convert(rest, out, sizeof out, final)) result.append(out, n);
        pending = std::string(rest);
    }
    EXPECT_TRUE(pending.empty());
    return result;
}

// Whether a strict UTF-8 transcoder finds `text` malformed when fed in blocks.
bool StrictlyMalformed(std::string_view text, std::size_t blockSize) {
    GbkTranscoder transcoder(SourceEncoding::Utf8, true);
    std::string pending;
    char out[16];
    for (std::size_t i = 0; i <= text.size() && !transcoder.Malformed(); i += blockSize) {
        pending += text.substr(i, blockSize);
        std::string_view rest = pending;
        while (transcoder.Convert(rest, out, sizeof out, i + blockSize > text.size()) > 0) {
        }
        pending = std::string(rest);
    }
    return transcoder.Malformed();
}

TEST(GbkTranscoder, StrictUtf8StopsAtTheFirstMalformedSequenceInAnyBlocking) {
    const struct {
        const char* what;
        std::string text;
        bool malformed;
    } cases[] = {
        {"ASCII", "plain ascii text, longer than eight bytes", false},
        {"Chinese", "方子舟\n王明", false},
        {"four-byte character", "\xF0\x9F\x98\x80", false},
        {"GBK bytes", Gbk("方子舟"), true},
        {"overlong slash", "\xC0\xAF", true},
        {"overlong three-byte", "\xE0\x80\xAF", true},
        {"surrogate", "\xED\xA0\x80", true},
        {"past U+10FFFF", "\xF4\x90\x80\x80", true},
        {"stray continuation", "a\x80", true},
        {"cut at the end", "方\xE5\xAD", true},
        {"invalid after a long valid start", std::string(5000, 'a') + "方" + Gbk("王"), true},
    };
    for (const auto& c : cases)
        for (std::size_t blockSize : {1, 2, 3, 7, 4096})
            EXPECT_EQ(StrictlyMalformed(c.text, blockSize), c.malformed)
                << c.what << ", blocks of " << blockSize;
}

TEST(GbkTranscoder, ReplacesWhatGbkCannotHoldWithOneMarkEach) {
    const std::string mark = "\xA3\xBF";
    const struct {
        const char* what;
        SourceEncoding from;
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
    for (const auto& c : cases)
        for (std::size_t blockSize : {1, 3, 1000})
            EXPECT_EQ(ToGbk(c.from, c.text, blockSize), c.gbk) << c.what << ", blocks of " << blockSize;
}

}  // namespace
}  // namespace quorvel
