#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the workbook run (quorvel-bench-convert-workbook, format 5) on
# generated workbooks of 100,000 and 1,048,575 names (Excel's most rows, with
# shared strings as Excel writes them) against merely unpacking and
# repacking the sheet (`unzip -p book.xlsx xl/worksheets/sheet1.xml | gzip -6`),
# alternating the two, and checks the targets: at most 1.0 times that time on
# the largest sheet; a peak memory under 32 MiB and within 4 MiB of the
# 100,000-name peak. With --ods, the same for .ods spreadsheets written as
# LibreOffice writes a roster (quorvel-bench-make-spreadsheet), against
# unpacking and repacking their content.xml. Builds nothing; build first
# (QUORVEL_BENCH on).
#
# Usage: bench/workbook-compare.sh [--ods] [BUILD_DIR]   (default: $QUORVEL_BUILD_DIR or ./build)
# QUORVEL_BENCH_RUNS sets the timed runs of each command (default 5).
# Needs unzip, gzip and GNU time as /usr/bin/time.
# Exits 0 when every target is met, 1 when one is missed, 2 when a run fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# What is generated, and the part that is changed and repacked.
kind=workbook extension=xlsx part=xl/worksheets/sheet1.xml part_name=sheet maker=make-workbook
if [[ ${1:-} == --ods ]]; then
    shift
    kind=spreadsheet extension=ods part=content.xml part_name=content maker=make-spreadsheet
fi
build=$(cd "${1:-${QUORVEL_BUILD_DIR:-$root/build}}" && pwd)
runs=${QUORVEL_BENCH_RUNS:-5}
convert=$build/bench/quorvel-bench-convert-workbook
make_book=$build/bench/quorvel-bench-$maker
# shellcheck source=bench/measuring.sh
source "$root/bench/measuring.sh"
[[ -x $convert && -x $make_book ]] || die "build the benchmarks first (QUORVEL_BENCH=ON)"
for tool in unzip gzip /usr/bin/time; do command -v "$tool" >/dev/null || die "$tool is missing"; done

echo "Generating ${kind}s in $work (the largest takes a minute or two)..."
declare -A rows=([100k]=100000 [1m]=1048575)
for size in 100k 1m; do
    run /dev/null "$make_book" "${rows[$size]}" "$work/book-$size.$extension"
    printf "  book-%-4s %10d bytes, $part_name %10d bytes\n" "$size" "$(stat -c %s "$work/book-$size.$extension")" \
        "$(unzip -p "$work/book-$size.$extension" "$part" | wc -c)"
done

declare -A run_ms repack_ms ratio run_rss
for size in 100k 1m; do
    book=$work/book-$size.$extension
    run /dev/null "$convert" "$book" "$work/out.$extension" 5  # untimed: caches warm
    peak /dev/null "$convert" "$book" "$work/out.$extension" 5
    run_rss[$size]=$rss
    convert_us=() repack_us=() ratios=()
    for ((i = 0; i < runs; i++)); do
        timed /dev/null "$convert" "$book" "$work/out.$extension" 5
        convert_us+=("$elapsed")
        timed /dev/null bash -c 'unzip -p "$1" "$2" | gzip -6 >/dev/null' - "$book" "$part"
        repack_us+=("$elapsed")
        ratios+=("$(awk -v a="${convert_us[-1]}" -v b="$elapsed" 'BEGIN { printf "%.3f", a / b }')")
    done
    run_ms[$size]=$(awk -v m="$(median "${convert_us[@]}")" 'BEGIN { printf "%.0f", m / 1000 }')
    repack_ms[$size]=$(awk -v m="$(median "${repack_us[@]}")" 'BEGIN { printf "%.0f", m / 1000 }')
    ratio[$size]=$(median "${ratios[@]}")
done

echo
printf '%-11s %12s %14s %8s %12s\n' "$kind" "quorvel ms" "unzip|gzip ms" ratio "peak KiB"
for size in 100k 1m; do
    printf '%-11s %12s %14s %8s %12s\n' "book-$size" "${run_ms[$size]}" "${repack_ms[$size]}" "${ratio[$size]}" \
        "${run_rss[$size]}"
done
echo
judge "time, 1,048,575 names" "${ratio[1m]}" "<=" 1.0
echo "time, 1,048,575 names: ${ratio[1m]} x unpacking and repacking $part (target <= 1.0): $verdict"
judge "memory, 1,048,575 names" "${run_rss[1m]}" "<" 32768
echo "memory, 1,048,575 names: ${run_rss[1m]} KiB (target < 32768): $verdict"
growth=$((run_rss[1m] - run_rss[100k]))
judge "memory growth" "$growth" "<=" 4096
echo "memory growth from 100,000 names: $growth KiB (target <= 4096): $verdict"
if ((${#missed[@]})); then
    echo "Missed: ${missed[*]}"
    exit 1
fi
