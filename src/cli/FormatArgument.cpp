// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormatArgument.h"

namespace quorvel::cli {

std::optional<NameFormat> ParseFormatArgument(std::string_view text) {
    if (text.size() == 1 && text[0] >= '0' && text[0] < '0' + kNameFormatCount) return text[0] - '0';
    for (NameFormat format = 0; format < kNameFormatCount; ++format) {
        if (text == kNameFormatExamples[format]) return format;
    }
    return std::nullopt;
}

}  // namespace quorvel::cli
