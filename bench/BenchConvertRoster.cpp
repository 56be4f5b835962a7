// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one CSV roster conversion, for timing the whole process from outside.
// Usage: quorvel-bench-convert-roster SOURCE TARGET FORMAT [standard] [list]
// Writes the roster with its pinyin column, or with "list" the plain list of
// names. Exits 0 after a complete run, 1 when the run failed (the reason on
// standard error), 2 on wrong arguments.

#include <charconv>
#include <cstdio>
#include <exception>
#include <string_view>

#include "rosters/ConvertRoster.h"

int main(int argc, char** argv) {
    quorvel::NameFormat format = -1;
    bool standard = false, list = false, wrong = argc < 4;
    for (int i = 4; i < argc; ++i) {
        const std::string_view word = argv[i];
        standard = standard || word == "standard";
        list = list || word == "list";
        wrong = wrong || (word != "standard" && word != "list");
    }
    const std::string_view formatText = argc >= 4 ? argv[3] : "";
    const auto [end, error] =
        std::from_chars(formatText.data(), formatText.data() + formatText.size(), format);
    if (wrong || error != std::errc() || end != formatText.data() + formatText.size() || format < 0 ||
        format >= quorvel::kNameFormatCount) {
        std::fprintf(stderr, "usage: quorvel-bench-convert-roster SOURCE TARGET FORMAT [standard] [list]\n");
        return 2;
    }
    try {
        quorvel::TargetOutput output(argv[2]);
        quorvel::ConvertCsv(argv[1], output, format,
                            standard ? quorvel::NameMode::Standard : quorvel::NameMode::Table, {}, list);
        output.Commit();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
