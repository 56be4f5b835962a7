#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang in build-fuzz/ and runs each for a
# bounded time on a working copy of its seed corpus (tests/fuzz/corpus).
#
#   scripts/fuzz.sh [seconds per target, default 60] [target...]
#
# The working corpus (build-fuzz/corpus/<target>) is kept between runs, so a
# later run resumes where the last one stopped. A finding is written to
# build-fuzz/findings/<target>/ and makes the script fail.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(convert_name_fuzzer source_reader_fuzzer target_name_fuzzer csv_roster_fuzzer workbook_fuzzer
  chunk_pipeline_fuzzer xml_reader_fuzzer)

# The longest input each target is given: the name model walks the whole
# table per character, and the source reader's model calls iconv per byte.
declare -A max_len=([convert_name_fuzzer]=512 [source_reader_fuzzer]=4096 [target_name_fuzzer]=4096
                   [csv_roster_fuzzer]=8192 [workbook_fuzzer]=65536 [chunk_pipeline_fuzzer]=8192
                   [xml_reader_fuzzer]=8192)

"$root/scripts/install-deps.sh" --contributor
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVEL_FUZZ=ON -DQUORVEL_UI=OFF -DQUORVEL_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --parallel 2 >/dev/null

failed=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  cp -n "$root/tests/fuzz/corpus/$target"/* "$corpus"/
  log="$build/findings/$target.log"
  echo "== $target: ${seconds}s"
  if "$build/tests/fuzz/$target" "$corpus" -max_total_time="$seconds" -max_len="${max_len[$target]}" \
      -timeout=30 -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1; then
    grep -E '^Done [0-9]+ runs|stat::number_of_executed_units' "$log" | tail -1
  else
    failed=1
    grep -vE '^#[0-9]+ +(NEW|REDUCE|pulse)' "$log" | tail -30
    echo "$target: finding in $findings (log: $log)" >&2
  fi
done
exit $failed
