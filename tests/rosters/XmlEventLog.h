// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "rosters/workbook/XmlPart.h"

namespace quorvel::test {

// Writes down what a part reports: each element's start and end with its
// attributes and place, and the text between them run together.
class EventLog : public XmlPart {
public:
    explicit EventLog(bool plainly) : XmlPart("part", "book.xlsx") {
        if (plainly) ReadPlainly();
        ReportText(true);
    }

    // The events of `document` fed `piece` bytes at a time (all at once for
    // 0).
    static std::string Of(const std::string& document, bool plainly, std::size_t piece) {
        EventLog log(plainly);
        if (piece == 0) piece = document.size() + 1;
        for (std::size_t at = 0; at < document.size(); at += piece)
            log.Parse(document.data() + at, std::min(piece, document.size() - at), false);
        log.Parse(nullptr, 0, true);
        log.EndText();
        return log.log_;
    }

private:
    void StartElement(const char* name, const char** attributes) override {
        EndText();
        log_.append("<").append(name);
        for (; *attributes != nullptr; attributes += 2)
            log_.append(" ").append(attributes[0]).append("=[").append(attributes[1]).append("]");
        log_ += Place();
    }
    void EndElement(const char* name) override {
        EndText();
        log_.append("</").append(name) += Place();
    }
    void Text(const char* text, int length) override { text_.append(text, static_cast<std::size_t>(length)); }

    std::string Place() const {
        return " @" + std::to_string(EventOffset()) + "+" + std::to_string(EventLength()) + "\n";
    }
    void EndText() {
        if (!text_.empty()) log_ += "text[" + text_ + "]\n";
        text_.clear();
    }

    std::string log_;
    std::string text_;
};

}  // namespace quorvel::test
