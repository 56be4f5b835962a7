#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds Quorvel in build/ (Release). Prints the build's output
# only when it fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_UI=ON -DQUORVEL_BENCH=ON &&
       cmake --build "$build" --parallel "$(nproc)"; } >"$log" 2>&1; then
  cat "$log"
  echo "Build failed." >&2
  exit 1
fi
