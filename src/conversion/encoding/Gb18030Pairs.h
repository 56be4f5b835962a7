// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace quorvel {

/// The valid trail bytes of a 2-byte GB18030 code run from 40 to FE; 7F is
/// not one of them but keeps its place in the table.
inline constexpr unsigned kGb18030TrailsPerLead = 0xFF - 0x40;

/// The character of every 2-byte GB18030 code, at (lead - 0x81) *
/// kGb18030TrailsPerLead + (trail - 0x40), written by the build from iconv's
/// decoder (0 at the places of trail byte 7F). GB18030 assigns every such
/// code, a few of them outside the Basic Multilingual Plane.
inline constexpr std::uint32_t kGb18030Pairs[] = {
#include "Gb18030Pairs.inc"
};
static_assert(sizeof kGb18030Pairs / sizeof kGb18030Pairs[0] == 126 * kGb18030TrailsPerLead);

}  // namespace quorvel
