// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one batch conversion, for timing the whole process from outside.
// Usage: quorvel-bench-convert SOURCE TARGET FORMAT [standard]
// The run's messages go to standard error. Exits 0 after a complete run, 1
// when the source was not found or the run failed, 2 on wrong arguments.

#include <charconv>
#include <cstdio>
#include <exception>
#include <string_view>

#include "batch/ConvertFile.h"

namespace {

class StderrNotifier : public quorvel::UserNotifier {
public:
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

}  // namespace

int main(int argc, char** argv) {
    quorvel::NameFormat format = -1;
    const bool standard = argc == 5 && std::string_view(argv[4]) == "standard";
    const std::string_view formatText = argc == 4 || standard ? argv[3] : "";
    const auto [end, error] =
        std::from_chars(formatText.data(), formatText.data() + formatText.size(), format);
    if ((argc != 4 && !standard) || error != std::errc() || end != formatText.data() + formatText.size() ||
        format < 0 || format >= quorvel::kNameFormatCount) {
        std::fputs("usage: quorvel-bench-convert SOURCE TARGET FORMAT [standard] (FORMAT 0 to 9)\n", stderr);
        return 2;
    }
    StderrNotifier notifier;
    try {
        return quorvel::ConvertFile(argv[1], argv[2], format, notifier,
                                    standard ? quorvel::NameMode::Standard : quorvel::NameMode::Table)
                   ? 0
                   : 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
