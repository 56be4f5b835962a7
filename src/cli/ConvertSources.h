// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandLine.h"

namespace quorvel::cli {

/// Converts each source of `options` into its target: the -o target, or else
/// the default target of a file and standard output for standard input.
/// Prints nothing for a source that was converted; reports each one that was
/// not on standard error as "quorvel-convert: message" and goes on with the
/// next. Returns kExitSuccess when every source was converted and
/// kExitFailure when any was not.
int ConvertSources(const ConvertOptions& options);

}  // namespace quorvel::cli
