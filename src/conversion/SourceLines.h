#pragma once

#include <string_view>
#include <vector>

#include "SourceReader.h"

namespace quorvel {

/// Splits the GBK text of a SourceReader into lines. A line ends at CR LF, a
/// lone LF or a lone CR: after the text of a line one CR and then one LF are
/// skipped, so LF followed by CR is two line ends. Text after the last line
/// break is a last line of its own; a break at the very end adds no empty line.
class SourceLines {
public:
    explicit SourceLines(SourceReader& reader);

    /// Sets `line` to the next line, without its break, and returns true; returns
    /// false after the last line. `line` stays valid until the next call.
    /// Throws what SourceReader::Read throws.
    bool Next(std::string_view& line);

private:
    void Refill();

    SourceReader& reader_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0, end_ = 0;
    bool atEnd_ = false;
    bool skipLf_ = false;  // the last line ended with a CR at the end of the buffer
};

}  // namespace quorvel
