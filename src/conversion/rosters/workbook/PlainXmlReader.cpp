// SPDX-License-Identifier: GPL-3.0-or-later
#include "rosters/workbook/PlainXmlReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "encoding/CharacterDecoding.h"
#include "encoding/Utf8Transcoder.h"
#include "rosters/workbook/WorkbookLimits.h"

namespace quorvel {
namespace {

// A token longer than this is left to expat: no sheet written by a
// spreadsheet program has one, and the unfinished one is held.
constexpr std::size_t kLongestToken = std::size_t{1} << 20;
// Bounds the check for repeated attribute names, which compares each new name with all those
// before it.
constexpr std::size_t kMostAttributes = 64;
constexpr std::size_t kLongestDeclaration = 256;
// How many bytes of new data an unfinished token is first given to finish.
constexpr std::size_t kCarryStep = 4096;

using ByteTable = std::array<bool, 256>;

constexpr bool IsAsciiLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr ByteTable MakeTable(bool (*test)(int)) {
    ByteTable table{};
    for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = test(c);
    return table;
}

// Only ASCII bytes pass, so a name that begins with a UTF-8 sequence ends in Unsure.
constexpr ByteTable kNameStart = MakeTable([](int c) { return IsAsciiLetter(c) || c == '_' || c == ':'; });
constexpr ByteTable kNameChar = MakeTable([](int c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == ':' || c == '.' || c == '-';
});
// Bytes of character data that stand for themselves and need no check.
constexpr ByteTable kPlainText = MakeTable([](int c) {
    // ']' is left out because it may begin "]]>", and '\r' because line ends have to be rewritten;
    // ReadText handles both apart.
    return (c >= 0x20 && c < 0x80 && c != '<' && c != '&' && c != ']') || c == '\t' || c == '\n';
});
// Bytes of an attribute value that stand for themselves.
constexpr ByteTable kPlainValue =
    MakeTable([](int c) { return c >= 0x20 && c < 0x80 && c != '<' && c != '&'; });

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char* SkipSpace(const char* p, const char* end) {
    while (p < end && IsSpace(*p)) ++p;
    return p;
}

const char* SkipName(const char* p, const char* end) {
    while (p < end && kNameChar[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The length of the UTF-8 sequence at `p` if it is whole before `end` and
// encodes a character XML allows, else 0.
std::size_t Utf8Length(const char* p, const char* end) {
    // Callers pass the next '<' or the closing quote as `end`, so a sequence cut short there is a
    // fault and not one to wait for.
    const CharacterStep step =
        DecodeUtf8(reinterpret_cast<const unsigned char*>(p), static_cast<std::size_t>(end - p));
    return step.wellFormed && IsXmlChar(step.codePoint) ? step.length : 0;
}

// The reference at `p` ('&') within a token ending before `end`: writes
// the UTF-8 of what it stands for to `out` (4 bytes at most), its length to
// `written`, and returns the byte after its ';'.
const char* ReadReference(const char* p, const char* end, char* out, std::size_t& written) {
    // The search stops at the end of the text or value, so a bare '&' cannot pair with a ';'
    // further on in the document.
    const char* semicolon = static_cast<const char*>(std::memchr(p, ';', static_cast<std::size_t>(end - p)));
    if (semicolon == nullptr) throw PlainXmlReader::Unsure();
    const std::string_view name(p + 1, static_cast<std::size_t>(semicolon - p - 1));
    // "&#x41;" gives the name "#x41" and the digits "41", so code becomes 4 and then 4 * 16 + 1 =
    // 65, the letter A. A capital 'X' is not taken as hex and fails as a digit.
    if (name.size() >= 2 && name[0] == '#') {
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) throw PlainXmlReader::Unsure();
        char32_t code = 0;
        for (const char c : digits) {
            char32_t digit;
            if (c >= '0' && c <= '9') {
                digit = static_cast<char32_t>(c - '0');
            } else if (hex && c >= 'a' && c <= 'f') {
                digit = static_cast<char32_t>(c - 'a' + 10);
            } else if (hex && c >= 'A' && c <= 'F') {
                digit = static_cast<char32_t>(c - 'A' + 10);
            } else {
                throw PlainXmlReader::Unsure();
            }
            code = code * (hex ? 16 : 10) + digit;
            // Checked after each digit, so the next multiplication starts from at most 0x10FFFF
            // and cannot overflow 32 bits, however many digits follow.
            if (code > 0x10FFFF) throw PlainXmlReader::Unsure();
        }
        // A reference may not bring in a character that could not stand in the document itself,
        // such as "&#0;" or a surrogate.
        if (!IsXmlChar(code)) throw PlainXmlReader::Unsure();
        written = static_cast<std::size_t>(PutUtf8(code, out) - out);
        return semicolon + 1;
    }
    char c;
    if (name == "lt") {
        c = '<';
    } else if (name == "gt") {
        c = '>';
    } else if (name == "amp") {
        c = '&';
    } else if (name == "quot") {
        c = '"';
    } else if (name == "apos") {
        c = '\'';
    } else {
        // Other entities would need a document type declaration, which this reader does not take.
        throw PlainXmlReader::Unsure();
    }
    out[0] = c;
    written = 1;
    return semicolon + 1;
}

// The value of the declaration's pseudo-attribute `name` at `p` (after the
// space before it), or nothing when another one stands there.
bool ReadPseudoAttribute(const char*& p, const char* end, std::string_view name, std::string_view& value) {
    // `p` moves only when true is returned, so the caller can try the next name at the same place.
    // A longer name with this beginning matches here but then fails at the '='.
    if (static_cast<std::size_t>(end - p) < name.size() || std::string_view(p, name.size()) != name)
        return false;
    const char* q = SkipSpace(p + name.size(), end);
    if (q == end || *q != '=') throw PlainXmlReader::Unsure();
    q = SkipSpace(q + 1, end);
    if (q == end || (*q != '"' && *q != '\'')) throw PlainXmlReader::Unsure();
    const char* close =
        static_cast<const char*>(std::memchr(q + 1, *q, static_cast<std::size_t>(end - q - 1)));
    if (close == nullptr) throw PlainXmlReader::Unsure();
    value = std::string_view(q + 1, static_cast<std::size_t>(close - q - 1));
    p = close + 1;
    return true;
}

// `lower` must already be in lower case, since only `text` is folded.
bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

}  // namespace

// Between calls, carry_ holds the unfinished token and carryOffset_ is the document offset of its
// first byte. When carry_ is empty, carryOffset_ is the offset of the next byte to come. Events
// before a fault have already reached the handler when Unsure is thrown.
void PlainXmlReader::Parse(const char* data, std::size_t size, bool final) {
    std::size_t used = 0;  // bytes of data already read
    if (!carry_.empty()) {
        // The unfinished token is given more bytes, a little at a time,
        // until it is whole; it is read in carry_ with what follows it
        // there, and the rest where it stands.
        const std::size_t held = carry_.size();
        // Each try reads the token again from its start, so the step doubles to keep the repeated
        // work in proportion to the token's length. With 10 bytes held, the tries see up to 4106
        // bytes, then 12298, and so on.
        for (std::size_t step = std::max(held, kCarryStep);; step *= 2) {
            const std::size_t more = std::min(size - used, step);
            carry_.append(data + used, more);
            used += more;
            const char* begin = carry_.data();
            const char* stop = ReadTokens(begin, begin + carry_.size(), carryOffset_, final && used == size);
            const std::size_t done = static_cast<std::size_t>(stop - begin);
            if (done == 0) {
                // All the new bytes are in carry_ now, so the token simply waits for the next
                // call.
                if (used == size) return;
                continue;
            }
            // The unfinished token took all the bytes held, and anything
            // left is new.
            if (done < held) throw Unsure();
            carryOffset_ += done;
            // The first `held` bytes read were old ones. With 10 held and 50 read, reading goes on
            // at data[40], even if more than 40 bytes had been copied into carry_; the surplus is
            // read again from `data`.
            used = done - held;
            carry_.clear();
            break;
        }
    }
    const char* begin = data + used;
    const char* end = data + size;
    const char* stop = ReadTokens(begin, end, carryOffset_, final);
    carryOffset_ += static_cast<std::size_t>(stop - begin);
    // From here on the caller's buffer is no longer needed: whatever is unfinished is copied.
    carry_.assign(stop, end);
    // Catches a document with no root element or with one that was never closed.
    if (final && stage_ != Stage::Epilog) throw Unsure();
}

const char* PlainXmlReader::ReadTokens(const char* begin, const char* end, std::uint64_t offset, bool final) {
    const char* p = begin;
    // A byte order mark can only be told once three bytes are there. Fewer are held back unless
    // they are the last. The mark is skipped without an event but still counts in the offsets,
    // which moves the place for the declaration to 3.
    if (!begun_) {
        if (end - p < 3 && !final) return p;
        if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) {
            p += 3;
            declarationAt_ = 3;
        }
        begun_ = true;
    }
    while (p < end) {
        const std::uint64_t at = offset + static_cast<std::uint64_t>(p - begin);
        const char* next;
        if (*p != '<') {
            // Every reader below returns nullptr before it has called the handler or changed the
            // stage or the open elements. That is what lets the same token be read again from its
            // first byte when more data comes.
            next = ReadText(p, end, at, final);
        } else if (end - p < 2) {
            // A lone '<' does not yet tell which kind of tag follows.
            next = nullptr;
        } else if (p[1] == '/') {
            next = ReadEndTag(p, end, at);
        } else if (p[1] == '?') {
            next = ReadDeclaration(p, end, at);
        } else if (p[1] == '!') {
            // Comments, CDATA sections and document type declarations all begin this way.
            throw Unsure();
        } else {
            next = ReadStartTag(p, end, at);
        }
        if (next == nullptr) {
            // At the end of the document an unfinished token is a fault. Before that, one over the
            // limit is given up so that carry_ does not grow without bound.
            if (final || static_cast<std::size_t>(end - p) > kLongestToken) throw Unsure();
            return p;
        }
        p = next;
    }
    return p;
}

// The range ends before the closing quote, so nothing in it is waiting for more data. It appends
// without a NUL; ReadStartTag adds that.
void PlainXmlReader::AppendValue(const char* p, const char* end) {
    while (p < end) {
        const char* run = p;
        while (p < end && kPlainValue[static_cast<unsigned char>(*p)]) ++p;
        scratch_.append(run, static_cast<std::size_t>(p - run));
        if (p == end) return;
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\t' || c == '\n') {
            // XML turns a literal tab or line end in an attribute value into one space, and "\r\n"
            // counts as a single line end. A character written as a reference, such as "&#10;", is
            // appended below as it is and stays a line feed.
            scratch_ += ' ';
            ++p;
        } else if (c == '\r') {
            scratch_ += ' ';
            p += p + 1 < end && p[1] == '\n' ? 2 : 1;
        } else if (c == '&') {
            char decoded[4];
            std::size_t written = 0;
            p = ReadReference(p, end, decoded, written);
            scratch_.append(decoded, written);
        } else if (c >= 0x80) {
            const std::size_t length = Utf8Length(p, end);
            if (length == 0) throw Unsure();
            scratch_.append(p, length);
            p += length;
        } else {
            throw Unsure();  // '<' or a control character
        }
    }
}

// Works in two parts: the loop checks the whole tag and collects it in scratch_, and only then are
// the state changed and the handler called. Running out of bytes inside the loop therefore leaves
// nothing to undo.
const char* PlainXmlReader::ReadStartTag(const char* p, const char* end, std::uint64_t at) {
    const char* q = p + 1;
    if (!kNameStart[static_cast<unsigned char>(*q)]) throw Unsure();
    q = SkipName(q, end);
    if (q == end) return nullptr;
    const std::size_t nameLength = static_cast<std::size_t>(q - p - 1);
    // Names and values are laid end to end, each closed by a NUL. `<c r="A1">` becomes "c", NUL,
    // "r", NUL, "A1", NUL, with attributeStarts_ holding 2 and 4.
    scratch_.assign(p + 1, nameLength);
    scratch_ += '\0';
    attributeStarts_.clear();
    bool empty = false;
    for (;;) {
        // Remembers where the space should begin, so that `a="1"b="2"` is refused; before '>' or
        // '/' no space is needed.
        const char* item = q;
        q = SkipSpace(q, end);
        if (q == end) return nullptr;
        if (*q == '>') {
            ++q;
            break;
        }
        if (*q == '/') {
            if (q + 1 == end) return nullptr;
            if (q[1] != '>') throw Unsure();
            q += 2;
            empty = true;
            break;
        }
        // Attributes are set apart by space.
        if (q == item || !kNameStart[static_cast<unsigned char>(*q)]) throw Unsure();
        const char* name = q;
        q = SkipName(q, end);
        if (q == end) return nullptr;
        const std::string_view attributeName(name, static_cast<std::size_t>(q - name));
        q = SkipSpace(q, end);
        if (q == end) return nullptr;
        if (*q != '=') throw Unsure();
        q = SkipSpace(q + 1, end);
        if (q == end) return nullptr;
        if (*q != '"' && *q != '\'') throw Unsure();
        const char* close =
            static_cast<const char*>(std::memchr(q + 1, *q, static_cast<std::size_t>(end - q - 1)));
        if (close == nullptr) return nullptr;
        // Each attribute takes two entries, the start of its name and that of its value.
        if (attributeStarts_.size() == 2 * kMostAttributes) throw Unsure();
        // An earlier name runs from its own start to one byte before its value's start, the byte
        // between them being its NUL. A repeated attribute makes the document not well-formed.
        for (std::size_t i = 0; i < attributeStarts_.size(); i += 2)
            if (attributeName == std::string_view(scratch_.data() + attributeStarts_[i],
                                                  attributeStarts_[i + 1] - attributeStarts_[i] - 1))
                throw Unsure();
        attributeStarts_.push_back(scratch_.size());
        scratch_ += attributeName;
        scratch_ += '\0';
        attributeStarts_.push_back(scratch_.size());
        AppendValue(q + 1, close);
        scratch_ += '\0';
        q = close + 1;
    }

    if (stage_ == Stage::Epilog) throw Unsure();  // a second root
    // Tested for an empty element too, although that one is never pushed.
    if (depth_ == kDeepestXmlNesting) throw Unsure();
    stage_ = Stage::Root;
    attributes_.clear();
    // Pointers are taken only now because scratch_ may have moved while it grew; until here only
    // offsets are kept. They come as name, value, name, value with a null at the end, and hold
    // good only until the next start tag is read.
    for (const std::size_t start : attributeStarts_) attributes_.push_back(scratch_.data() + start);
    attributes_.push_back(nullptr);
    const char* elementName = scratch_.c_str();
    eventOffset_ = at;
    eventLength_ = static_cast<std::size_t>(q - p);
    handler_.Start(elementName, attributes_.data());
    if (empty) {
        // An empty element still gets its End event, placed just past the tag and with length 0.
        eventOffset_ = at + eventLength_;
        eventLength_ = 0;
        handler_.End(elementName);
        // The root itself was an empty element.
        if (depth_ == 0) stage_ = Stage::Epilog;
        return q;
    }
    // Names past depth_ are left in place so that their storage is used again by later elements,
    // which is why depth_ and not open_.size() tells how many are open.
    if (depth_ == open_.size()) open_.emplace_back();
    open_[depth_++].assign(elementName, nameLength);
    return q;
}

const char* PlainXmlReader::ReadEndTag(const char* p, const char* end, std::uint64_t at) {
    const char* name = p + 2;
    if (name == end) return nullptr;
    if (!kNameStart[static_cast<unsigned char>(*name)]) throw Unsure();
    const char* q = SkipName(name, end);
    if (q == end) return nullptr;
    const std::string_view endName(name, static_cast<std::size_t>(q - name));
    q = SkipSpace(q, end);
    if (q == end) return nullptr;
    if (*q != '>') throw Unsure();
    ++q;
    // Tags must close in the reverse order of opening, and the depth test keeps a stray end tag
    // from indexing before the first name.
    if (depth_ == 0 || open_[depth_ - 1] != endName) throw Unsure();
    eventOffset_ = at;
    eventLength_ = static_cast<std::size_t>(q - p);
    // The handler gets the stored name because the one in the input has no NUL after it. The depth
    // drops only afterwards.
    handler_.End(open_[depth_ - 1].c_str());
    if (--depth_ == 0) stage_ = Stage::Epilog;
    return q;
}

// Only the XML declaration, where it may stand, and only for UTF-8: any
// other processing instruction is left to expat.
const char* PlainXmlReader::ReadDeclaration(const char* p, const char* end, std::uint64_t at) {
    // The declaration has to be the very first thing, at 0 or just after a byte order mark. Even a
    // space before it gives another offset and so Unsure.
    if (at != declarationAt_) throw Unsure();
    const std::size_t room = std::min(static_cast<std::size_t>(end - p), kLongestDeclaration);
    const std::string_view text(p, room);
    const std::size_t close = text.find("?>");
    if (close == std::string_view::npos) {
        // Fewer bytes than the limit may just mean that the rest has not come yet.
        if (room == kLongestDeclaration) throw Unsure();
        return nullptr;
    }
    // "<?xml?>" has its "?>" at 5, so requiring at least 6 ensures that text[5] is a byte of the
    // declaration. The space after "<?xml" tells it from an instruction with a longer name, such
    // as "<?xml-stylesheet".
    if (close < 6 || text.substr(0, 5) != "<?xml" || !IsSpace(text[5])) throw Unsure();
    const char* q = p + 5;
    const char* stop = p + close;
    std::string_view value;
    q = SkipSpace(q, stop);
    if (!ReadPseudoAttribute(q, stop, "version", value) || value != "1.0") throw Unsure();
    // The order is fixed as version, encoding, standalone, the last two being optional. `item`
    // marks the end of the previous one, and q != item means that space was found after it.
    const char* item = q;
    q = SkipSpace(q, stop);
    if (q != item && ReadPseudoAttribute(q, stop, "encoding", value)) {
        if (!EqualsIgnoringAsciiCase(value, "utf-8")) throw Unsure();
        item = q;
        q = SkipSpace(q, stop);
    }
    if (q != item && ReadPseudoAttribute(q, stop, "standalone", value)) {
        if (value != "yes" && value != "no") throw Unsure();
        q = SkipSpace(q, stop);
    }
    // Anything left over is an unknown, repeated or misplaced item.
    if (q != stop) throw Unsure();
    return p + close + 2;
}

void PlainXmlReader::ReportPiece(const char* text, std::size_t length, std::uint64_t at,
                                 std::size_t written) {
    // `length` counts the bytes handed over and `written` those in the document: "&amp;" has 1 and
    // 5. Text is still checked in full when it is not reported.
    if (length == 0 || !reportText_) return;
    eventOffset_ = at;
    eventLength_ = written;
    handler_.Text(text, static_cast<int>(length));
}

const char* PlainXmlReader::ReadText(const char* p, const char* end, std::uint64_t at, bool final) {
    const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
    if (stage_ != Stage::Root) {
        // Outside the root only space may stand, and it is not reported.
        const char* stop = lt != nullptr ? lt : end;
        // A reference is refused here as well, even one that stands for a space.
        if (SkipSpace(p, stop) != stop) throw Unsure();
        return lt != nullptr || final ? stop : nullptr;
    }
    // Text is unfinished until its '<' is in sight, so how the input is cut into blocks never
    // changes the pieces reported.
    if (lt == nullptr) return nullptr;

    const auto offsetOf = [&](const char* q) { return at + static_cast<std::uint64_t>(q - p); };
    // `piece` is where the text not yet reported begins. It is passed on straight from the input
    // up to a reference or '\r', whose replacement goes out as a piece of its own. For "a&amp;b"
    // at offset 100 the pieces are "a" at 100, "&" at 101 with 5 bytes written, and "b" at 106.
    const char* piece = p;
    const char* q = p;
    while (q < lt) {
        const unsigned char c = static_cast<unsigned char>(*q);
        if (kPlainText[c]) {
            ++q;
        } else if (c >= 0x80) {
            const std::size_t length = Utf8Length(q, lt);
            if (length == 0) throw Unsure();
            q += length;
        } else if (c == ']') {
            // XML does not allow "]]>" in plain text; a ']' on its own is ordinary.
            if (lt - q >= 3 && q[1] == ']' && q[2] == '>') throw Unsure();
            ++q;
        } else if (c == '&') {
            ReportPiece(piece, static_cast<std::size_t>(q - piece), offsetOf(piece),
                        static_cast<std::size_t>(q - piece));
            char decoded[4];
            std::size_t written = 0;
            const char* after = ReadReference(q, lt, decoded, written);
            ReportPiece(decoded, written, offsetOf(q), static_cast<std::size_t>(after - q));
            piece = q = after;
        } else if (c == '\r') {
            ReportPiece(piece, static_cast<std::size_t>(q - piece), offsetOf(piece),
                        static_cast<std::size_t>(q - piece));
            // "\r\n" and a lone '\r' both become one "\n", but the length reported is that of the
            // bytes in the document.
            const char* after = q + (q + 1 < lt && q[1] == '\n' ? 2 : 1);
            ReportPiece("\n", 1, offsetOf(q), static_cast<std::size_t>(after - q));
            piece = q = after;
        } else {
            throw Unsure();  // a control character
        }
    }
    ReportPiece(piece, static_cast<std::size_t>(lt - piece), offsetOf(piece),
                static_cast<std::size_t>(lt - piece));
    return lt;
}

}  // namespace quorvel
