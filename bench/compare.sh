#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the batch run (quorvel-bench-convert, format 6 "Fang Zizhou") against
# `iconv -f GBK -t UTF-8` on the same generated names, alternating the two,
# and checks the speed and memory targets. quorvel-convert, the command-line
# program that users run, is timed on the same files beside the driver.
# The CSV rosters are timed the same way, and the workbooks last, by
# bench/workbook-compare.sh, then the .ods spreadsheets by
# bench/workbook-compare.sh --ods.
# Builds nothing; build first:
#   cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build
#   bench/compare.sh build
#
# Usage: bench/compare.sh [BUILD_DIR]   (default: $QUORVEL_BUILD_DIR or ./build)
# QUORVEL_BENCH_RUNS sets the timed runs of each command (default 7).
# Needs bash 5, iconv and GNU time as /usr/bin/time (Debian package "time").
# Exits 0 when every target is met, 1 when one is missed, 2 when a run fails.
set -euo pipefail
export LC_ALL=C

build=${1:-${QUORVEL_BUILD_DIR:-./build}}
runs=${QUORVEL_BENCH_RUNS:-7}
make_names=$build/bench/quorvel-bench-make-names
convert=$build/bench/quorvel-bench-convert
convert_shared=$build/bench/quorvel-bench-convert-shared
benchmarks=$build/bench/quorvel-bench-conversion
command_line=$build/src/cli/quorvel-convert
format=6

# shellcheck source=bench/measuring.sh
source "$(dirname "$0")/measuring.sh"
[[ $runs =~ ^[1-9][0-9]*$ ]] || die "QUORVEL_BENCH_RUNS must be a positive number"
for tool in "$make_names" "$convert" "$convert_shared" "$command_line"; do
    [[ -x $tool ]] || die "$tool is missing: build $build first"
done
[[ -x /usr/bin/time ]] || die "/usr/bin/time is missing: install GNU time (Debian package time)"
command -v iconv >/dev/null || die "iconv is missing"

folder_kind=$(stat -f -c %T "$work")

echo "Generating sources in $work ($folder_kind)..."
run /dev/null "$make_names" 1000000 gbk "$work/gbk-1m.txt"
run /dev/null "$make_names" 1000000 utf8 "$work/utf8-1m.txt"
run /dev/null "$make_names" 10000000 gbk "$work/gbk-10m.txt"
for source in "$work"/*.txt; do
    printf '  %-12s %10d bytes\n' "${source##*/}" "$(stat -c %s "$source")"
done

declare -A run_ms iconv_ms ratio names_per_s run_rss iconv_rss
# measure CASE NAMES SOURCE GBK_SOURCE [PROGRAM [MODE]]: alternates the batch
# run on SOURCE with iconv on GBK_SOURCE (the same names in GBK) after untimed
# rounds that take each one's peak memory, and checks that every name was
# converted. PROGRAM is the driver (default), the driver with the shared
# runtime or quorvel-convert; MODE "standard" runs the standard name mode.
# Leaves the run's output in $work/target.txt.
measure() {
    local case=$1 names=$2 source=$3 gbk=$4 program=${5:-$convert} mode=${6:-}
    local target=$work/target.txt iconv_out=$work/iconv-out.txt
    local -a convert_run=("$program" "$source" "$target" "$format" $mode) iconv_run=(iconv -f GBK -t UTF-8 "$gbk")
    if [[ $program == "$command_line" ]]; then
        convert_run=("$program" -f "$format" -o "$target" "$source")
        [[ $mode == standard ]] && convert_run+=(--standard)
    fi

    peak /dev/null "${convert_run[@]}"
    run_rss[$case]=$rss
    peak "$iconv_out" "${iconv_run[@]}"
    iconv_rss[$case]=$rss
    local lines
    lines=$(wc -l <"$target")
    ((lines == names)) || die "$case: the target has $lines lines for $names names"

    local -a convert_us=() iconv_us=() ratios=()
    local i
    for ((i = 0; i < runs; i++)); do
        timed /dev/null "${convert_run[@]}"
        convert_us+=("$elapsed")
        timed "$iconv_out" "${iconv_run[@]}"
        iconv_us+=("$elapsed")
        ratios+=("$(awk -v a="${convert_us[i]}" -v b="$elapsed" 'BEGIN { print a / b }')")
    done
    local convert_median iconv_median
    convert_median=$(median "${convert_us[@]}")
    iconv_median=$(median "${iconv_us[@]}")
    run_ms[$case]=$(awk -v us="$convert_median" 'BEGIN { printf "%.1f", us / 1000 }')
    iconv_ms[$case]=$(awk -v us="$iconv_median" 'BEGIN { printf "%.1f", us / 1000 }')
    ratio[$case]=$(median "${ratios[@]}" | awk '{ printf "%.3f", $1 }')
    names_per_s[$case]=$(awk -v n="$names" -v us="$convert_median" 'BEGIN { printf "%.1fM", n / us }')
}

echo "Timing $runs runs of each command, alternating..."
measure "GBK 1M" 1000000 "$work/gbk-1m.txt" "$work/gbk-1m.txt"
mv "$work/target.txt" "$work/gbk-1m-target.txt"
measure "UTF-8 1M" 1000000 "$work/utf8-1m.txt" "$work/gbk-1m.txt"
cmp -s "$work/target.txt" "$work/gbk-1m-target.txt" || die "the UTF-8 source gave other names than the GBK one"
measure "GBK 10M" 10000000 "$work/gbk-10m.txt" "$work/gbk-10m.txt"
mv "$work/target.txt" "$work/gbk-10m-target.txt"
# The same run with the C++ runtime loaded dynamically, as a program would.
measure "GBK 1M *" 1000000 "$work/gbk-1m.txt" "$work/gbk-1m.txt" "$convert_shared"
# quorvel-convert as users run it, which must write what the driver wrote.
measure "GBK 1M cli" 1000000 "$work/gbk-1m.txt" "$work/gbk-1m.txt" "$command_line"
cmp -s "$work/target.txt" "$work/gbk-1m-target.txt" || die "quorvel-convert gave other names than the driver"
measure "UTF-8 1M cli" 1000000 "$work/utf8-1m.txt" "$work/gbk-1m.txt" "$command_line"
cmp -s "$work/target.txt" "$work/gbk-1m-target.txt" || die "quorvel-convert gave other names for the UTF-8 source"
measure "GBK 10M cli" 10000000 "$work/gbk-10m.txt" "$work/gbk-10m.txt" "$command_line"
cmp -s "$work/target.txt" "$work/gbk-10m-target.txt" || die "quorvel-convert gave other names than the driver"
# The standard name mode, on the same sources.
measure "GBK 1M std" 1000000 "$work/gbk-1m.txt" "$work/gbk-1m.txt" "$convert" standard
mv "$work/target.txt" "$work/gbk-1m-std-target.txt"
measure "UTF-8 1M std" 1000000 "$work/utf8-1m.txt" "$work/gbk-1m.txt" "$convert" standard
cmp -s "$work/target.txt" "$work/gbk-1m-std-target.txt" || die "the UTF-8 source gave other names than the GBK one"
measure "GBK 10M std" 10000000 "$work/gbk-10m.txt" "$work/gbk-10m.txt" "$convert" standard
mv "$work/target.txt" "$work/gbk-10m-std-target.txt"
measure "GBK 1M std cli" 1000000 "$work/gbk-1m.txt" "$work/gbk-1m.txt" "$command_line" standard
cmp -s "$work/target.txt" "$work/gbk-1m-std-target.txt" || die "quorvel-convert gave other names than the driver"
measure "GBK 10M std cli" 10000000 "$work/gbk-10m.txt" "$work/gbk-10m.txt" "$command_line" standard
cmp -s "$work/target.txt" "$work/gbk-10m-std-target.txt" || die "quorvel-convert gave other names than the driver"

echo
echo "Batch run: quorvel-bench-convert SOURCE TARGET $format, and (cli) quorvel-convert -f $format -o TARGET"
echo "SOURCE; yardstick: iconv -f GBK -t UTF-8 on the same names in GBK, its output written beside"
echo "the target. Times are medians of $runs runs, the ratio is the median of the run/iconv ratios of"
echo "the alternating pairs."
printf '%-12s %9s %9s %7s %-15s %9s %13s %13s\n' case "run ms" "iconv ms" ratio target "names/s" "run peak KiB" "iconv peak KiB"
for case in "GBK 1M" "GBK 1M cli" "UTF-8 1M" "UTF-8 1M cli" "GBK 10M" "GBK 10M cli" "GBK 1M *" \
    "GBK 1M std" "GBK 1M std cli" "UTF-8 1M std" "GBK 10M std" "GBK 10M std cli"; do
    target=-
    case $case in
    "GBK 1M" | "GBK 1M std" | "GBK 1M cli" | "GBK 1M std cli")
        judge "$case time" "${ratio[$case]}" "<=" 0.5
        target="<= 0.5: $verdict"
        ;;
    "GBK 10M cli" | "GBK 10M std cli") judge "$case time" "${ratio[$case]}" "<=" 0.35; target="<= 0.35: $verdict" ;;
    "UTF-8 1M" | "UTF-8 1M std") judge "$case time" "${ratio[$case]}" "<=" 1.0; target="<= 1.0: $verdict" ;;
    esac
    printf '%-12s %9s %9s %7s %-15s %9s %13s %13s\n' "$case" "${run_ms[$case]}" "${iconv_ms[$case]}" \
        "${ratio[$case]}" "$target" "${names_per_s[$case]}" "${run_rss[$case]}" "${iconv_rss[$case]}"
done

growth=$((run_rss["GBK 10M"] - run_rss["GBK 1M"]))
echo "cli: quorvel-convert, the program users run; *: the driver with the C++ runtime as a shared"
echo "library; the other rows link it in. std: the standard name mode."
echo
judge "memory growth" "$growth" "<=" 1024
echo "Memory: peak of 10M names minus 1M names: $growth KiB (target <= 1024 KiB: $verdict)"
judge "memory peak" "${run_rss["GBK 10M"]}" "<" 16384
echo "Memory: peak of 10M names: ${run_rss["GBK 10M"]} KiB (target < 16384 KiB: $verdict)"
growth=$((run_rss["GBK 10M std"] - run_rss["GBK 1M std"]))
judge "standard memory growth" "$growth" "<=" 1024
echo "Memory, standard mode: peak of 10M names minus 1M names: $growth KiB (target <= 1024 KiB: $verdict)"

# CSV rosters: the same file with a pinyin column after the name column, by
# the roster driver, against iconv on the GBK roster.
roster_make=$build/bench/quorvel-bench-make-roster
roster_convert=$build/bench/quorvel-bench-convert-roster
for tool in "$roster_make" "$roster_convert"; do
    [[ -x $tool ]] || die "$tool is missing: build $build first"
done
echo
echo "Generating CSV rosters..."
run /dev/null "$roster_make" 1000000 gbk "$work/roster-gbk-1m.csv"
run /dev/null "$roster_make" 1000000 utf8 "$work/roster-utf8-1m.csv"
for source in "$work"/roster-*.csv; do
    printf '  %-20s %10d bytes\n' "${source##*/}" "$(stat -c %s "$source")"
done
echo "Timing $runs runs of each command, alternating..."
# A roster keeps its header row: one line more than names.
measure "CSV GBK 1M" 1000001 "$work/roster-gbk-1m.csv" "$work/roster-gbk-1m.csv" "$roster_convert"
iconv -f GBK -t UTF-8 "$work/target.txt" >"$work/roster-gbk-1m-target.csv"
measure "CSV UTF-8 1M" 1000001 "$work/roster-utf8-1m.csv" "$work/roster-gbk-1m.csv" "$roster_convert"
cmp -s "$work/target.txt" "$work/roster-gbk-1m-target.csv" || die "the UTF-8 roster gave other names than the GBK one"
measure "CSV GBK 1M std" 1000001 "$work/roster-gbk-1m.csv" "$work/roster-gbk-1m.csv" "$roster_convert" standard
echo
echo "CSV roster: quorvel-bench-convert-roster SOURCE TARGET $format, 1M rows of 7 fields, the names"
echo "third; yardstick: iconv -f GBK -t UTF-8 on the GBK roster. Medians and ratio as above."
printf '%-15s %9s %9s %7s %-15s %9s %13s %13s\n' case "run ms" "iconv ms" ratio target "rows/s" "run peak KiB" "iconv peak KiB"
for case in "CSV GBK 1M" "CSV UTF-8 1M" "CSV GBK 1M std"; do
    judge "$case time" "${ratio[$case]}" "<=" 1.0
    printf '%-15s %9s %9s %7s %-15s %9s %13s %13s\n' "$case" "${run_ms[$case]}" "${iconv_ms[$case]}" \
        "${ratio[$case]}" "<= 1.0: $verdict" "${names_per_s[$case]}" "${run_rss[$case]}" "${iconv_rss[$case]}"
done
echo

if [[ -x $benchmarks ]]; then
    for name in BM_ConvertName/fang_zizhou_mixed BM_ConvertStandardName/fang_zizhou_mixed; do
        run "$work/benchmark.csv" "$benchmarks" "--benchmark_filter=^$name\$" --benchmark_repetitions=5 \
            --benchmark_report_aggregates_only=true --benchmark_format=csv
        per_second=$(awk -F, -v row="\"${name}_median\"" '
            NR == 1 { for (i = 1; i <= NF; i++) if ($i == "items_per_second") column = i }
            $1 == row { print $column }' "$work/benchmark.csv")
        [[ -n $per_second ]] || die "no items_per_second for $name in the benchmark's output"
        judge "${name%%/*}" "$per_second" ">=" 30e6
        echo "${name%%/*} (Google Benchmark $name, median of 5):" \
            "$(awk -v v="$per_second" 'BEGIN { printf "%.1fM", v / 1e6 }') names/s (target >= 30M: $verdict)"
    done
else
    echo "ConvertName: $benchmarks is not built, no figure"
fi

echo
echo "Workbooks (bench/workbook-compare.sh):"
workbook_status=0
"$(dirname "$0")/workbook-compare.sh" "$build" || workbook_status=$?
((workbook_status != 2)) || exit 2
((workbook_status == 0)) || missed+=("workbook (see above)")

echo
echo "Spreadsheets, .ods (bench/workbook-compare.sh --ods):"
spreadsheet_status=0
"$(dirname "$0")/workbook-compare.sh" --ods "$build" || spreadsheet_status=$?
((spreadsheet_status != 2)) || exit 2
((spreadsheet_status == 0)) || missed+=("spreadsheet (see above)")

echo
if ((${#missed[@]} > 0)); then
    echo "Targets missed: $(printf '%s, ' "${missed[@]}" | sed 's/, $//')"
    exit 1
fi
echo "All targets met."
