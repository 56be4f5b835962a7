// SPDX-License-Identifier: GPL-3.0-or-later
#include "rosters/workbook/XmlTags.h"

namespace quorvel {
namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// `tag` and `value` must not view `result`, which is overwritten while they are still being read.
bool WithAttribute(std::string_view tag, std::string_view name, std::string_view value, std::string& result) {
    // Starts after the '<' and passes over the element name.
    std::size_t i = 1;
    while (i < tag.size() && !IsXmlSpace(tag[i]) && tag[i] != '/' && tag[i] != '>') ++i;
    for (;;) {
        while (i < tag.size() && IsXmlSpace(tag[i])) ++i;
        if (i >= tag.size() || tag[i] == '/' || tag[i] == '>') return false;
        const std::size_t nameStart = i;
        while (i < tag.size() && tag[i] != '=' && !IsXmlSpace(tag[i])) ++i;
        const std::string_view attribute = tag.substr(nameStart, i - nameStart);
        while (i < tag.size() && tag[i] != '"' && tag[i] != '\'') ++i;
        if (i >= tag.size()) return false;
        const std::size_t valueStart = i + 1;
        // The value ends at the same kind of quote that opened it, so the other kind may occur
        // inside.
        const std::size_t valueEnd = tag.find(tag[i], valueStart);
        if (valueEnd == std::string_view::npos) return false;
        // The whole name is compared, prefix included. In <c r="A1" s="3">, setting s to 7 keeps
        // the 13 characters through the opening quote, adds 7, and goes on from the closing quote.
        if (attribute == name) {
            result.assign(tag.substr(0, valueStart));
            result += value;
            result += tag.substr(valueEnd);
            return true;
        }
        // Values are stepped over whole, so a '/' or '>' inside one does not end the search.
        i = valueEnd + 1;
    }
}

// Expects raw text: an "&amp;" already in it would become "&amp;amp;". Bytes of multibyte UTF-8
// characters match none of the cases and pass unchanged.
void AppendEscaped(std::string& out, std::string_view text) {
    if (text.find_first_of("&<>\"") == std::string_view::npos) {
        out += text;
        return;
    }
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
}

}  // namespace quorvel
