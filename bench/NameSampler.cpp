// SPDX-License-Identifier: GPL-3.0-or-later
#include "NameSampler.h"

#include <set>

#include "names/ChDatabase.h"

namespace quorvel::bench {

std::vector<GbkCode> CodesOutsideTable() {
    std::set<GbkCode> keys;
    for (const ChRow& row : ChTable())
        keys.insert({static_cast<char>(row.key[0]), static_cast<char>(row.key[1])});
    std::vector<GbkCode> codes;
    for (int first = 0xB0; first <= 0xF7; ++first) {
        for (int second = 0xA1; second <= 0xFE; ++second) {
            if (first == 0xD7 && second >= 0xFA) continue;
            const GbkCode code{static_cast<char>(first), static_cast<char>(second)};
            if (!keys.contains(code)) codes.push_back(code);
        }
    }
    return codes;
}

NameSampler::NameSampler(std::uint32_t seed, int minCharacters, int maxCharacters, int unknownPercent)
    : engine_(seed),
      minCharacters_(minCharacters),
      maxCharacters_(maxCharacters),
      unknownPercent_(unknownPercent),
      unknown_(CodesOutsideTable()) {
    for (const ChRow& row : ChTable())
        known_.push_back({static_cast<char>(row.key[0]), static_cast<char>(row.key[1])});
}

// A uniform draw from 0 to bound - 1 by rejection: std::uniform_int_distribution
// gives different numbers on different standard libraries.
std::uint32_t NameSampler::Below(std::uint32_t bound) {
    const std::uint32_t rejected = (0u - bound) % bound;  // 2^32 mod bound
    for (;;) {
        const auto draw = static_cast<std::uint32_t>(engine_());
        if (draw >= rejected) return draw % bound;
    }
}

void NameSampler::AppendName(std::string& out) {
    const auto span = static_cast<std::uint32_t>(maxCharacters_ - minCharacters_ + 1);
    const int characters = minCharacters_ + static_cast<int>(Below(span));
    for (int i = 0; i < characters; ++i) {
        const bool unknown = static_cast<int>(Below(100)) < unknownPercent_;
        const std::vector<GbkCode>& pool = unknown ? unknown_ : known_;
        const GbkCode& code = pool[Below(static_cast<std::uint32_t>(pool.size()))];
        out.append(code.data(), code.size());
    }
}

std::string NameSampler::NextName() {
    std::string name;
    AppendName(name);
    return name;
}

}  // namespace quorvel::bench
