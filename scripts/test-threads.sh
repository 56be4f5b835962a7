#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the core's tests with ThreadSanitizer in build-tsan/ and runs them:
# a large source is converted on several threads, and any data race there
# ends the run with a failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-tsan"
jobs=$(($(nproc) < 2 ? $(nproc) : 2))

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
  -DQUORVEL_BENCH=OFF -DQUORVEL_UI=OFF >/dev/null
cmake --build "$build" --parallel "$jobs" --target conversion_tests
TSAN_OPTIONS=halt_on_error=1 "$build/tests/conversion_tests" --gtest_brief=1
