#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds every test (core and desktop program) with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs them. Any leak or
# undefined behaviour ends its test with a failure.
#
#   scripts/test-sanitizers.sh [extra cmake options, e.g. -DQUORVEL_UI=OFF]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-asan"
jobs=$(($(nproc) < 2 ? $(nproc) : 2))

"$root/scripts/install-deps.sh"

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
  -DQUORVEL_BENCH=OFF -DQUORVEL_UI=ON "$@" >/dev/null
cmake --build "$build" --parallel "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0
cd "$build"
ctest --output-on-failure --parallel "$jobs"
