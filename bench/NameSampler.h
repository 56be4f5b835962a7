// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quorvel::bench {

/// A 2-byte GBK character code.
using GbkCode = std::array<char, 2>;

/// Every GB2312 hanzi code (first byte B0 to F7, second A1 to FE, without the
/// five unassigned D7FA to D7FE) that is not a key of the character table:
/// valid GBK characters that the converter writes as "???".
std::vector<GbkCode> CodesOutsideTable();

/// Draws Chinese personal names as GBK bytes for benchmarks. Each name has
/// `minCharacters` to `maxCharacters` characters, each one taken from the
/// character table's keys, or with a chance of `unknownPercent` in a hundred
/// from CodesOutsideTable(). The same seed gives the same names with every
/// compiler and standard library.
class NameSampler {
public:
    NameSampler(std::uint32_t seed, int minCharacters, int maxCharacters, int unknownPercent);

    /// Appends the next name's GBK bytes, without a line break, to `out`.
    void AppendName(std::string& out);

    /// The next name as a string of its own.
    std::string NextName();

private:
    std::uint32_t Below(std::uint32_t bound);

    std::mt19937 engine_;
    int minCharacters_, maxCharacters_, unknownPercent_;
    std::vector<GbkCode> known_, unknown_;
};

}  // namespace quorvel::bench
