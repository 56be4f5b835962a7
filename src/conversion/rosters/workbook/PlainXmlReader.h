// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

/// Reads XML as spreadsheet programs write it, several times faster than
/// expat: UTF-8 with names in ASCII, and after the XML declaration nothing
/// but elements, attributes, text, and character and predefined entity
/// references. It reports such a document as expat does, with the same
/// elements, attributes, text and byte offsets, and it takes nothing that
/// expat refuses. On anything else (a comment, CDATA section, processing
/// instruction or document type declaration; another encoding; a name
/// outside ASCII; elements nested deeper than kDeepestXmlNesting) and on any
/// fault, it throws Unsure: the document is then
/// to be read again with expat, which reads it the careful way or says what
/// is wrong with it.
class PlainXmlReader {
public:
    /// The document is not one this reader vouches for.
    struct Unsure {};

    /// What a document holds, in order, as expat's handlers have it.
    class Handler {
    public:
        virtual void Start(const char* name, const char** attributes) = 0;
        virtual void End(const char* name) = 0;
        /// Character data, in pieces, with references replaced and line
        /// ends as "\n"; only while ReportText is on.
        virtual void Text(const char* text, int length) = 0;

    protected:
        ~Handler() = default;
    };

    explicit PlainXmlReader(Handler& handler) : handler_(handler) {}

    /// Reads the document's next bytes; `final` after the last ones. Passes
    /// on whatever a handler throws.
    void Parse(const char* data, std::size_t size, bool final);

    /// Whether character data is reported (off at first).
    void ReportText(bool on) { reportText_ = on; }

    /// Where the event being handled starts in the document, and its length
    /// in bytes as written (0 for the end of an empty element).
    std::uint64_t EventOffset() const { return eventOffset_; }
    std::size_t EventLength() const { return eventLength_; }

private:
    enum class Stage { Prolog, Root, Epilog };

    // Reads the whole tokens of [begin, end), whose first byte is at
    // `offset` in the document. Returns where the first token that is not
    // whole yet starts (end when there is none).
    const char* ReadTokens(const char* begin, const char* end, std::uint64_t offset, bool final);
    // Each reads the token at `p` and returns the byte after it, or nullptr
    // when the token goes on past `end`. `at` is p's offset.
    const char* ReadStartTag(const char* p, const char* end, std::uint64_t at);
    const char* ReadEndTag(const char* p, const char* end, std::uint64_t at);
    const char* ReadDeclaration(const char* p, const char* end, std::uint64_t at);
    const char* ReadText(const char* p, const char* end, std::uint64_t at, bool final);
    // Appends the attribute value [p, end) to scratch_ as expat reports it.
    void AppendValue(const char* p, const char* end);
    void ReportPiece(const char* text, std::size_t length, std::uint64_t at, std::size_t written);

    Handler& handler_;
    bool reportText_ = false;
    bool begun_ = false;
    std::uint64_t declarationAt_ = 0;  // where an XML declaration may stand
    Stage stage_ = Stage::Prolog;
    std::uint64_t eventOffset_ = 0;
    std::size_t eventLength_ = 0;

    std::vector<std::string> open_;  // the names of the open elements, the first depth_
    std::size_t depth_ = 0;
    std::string scratch_;  // a start tag's name and attributes, each ending in NUL
    std::vector<std::size_t> attributeStarts_;
    std::vector<const char*> attributes_;

    std::string carry_;  // a token that the last bytes left unfinished
    std::uint64_t carryOffset_ = 0;
};

}  // namespace quorvel
