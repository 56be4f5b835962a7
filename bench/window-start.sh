#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the desktop program as a user at rest meets it, under Xvfb with
# openbox:
#  - start-up: the time from starting it until its window is mapped, against
#    a bare Qt window showing the same Chinese text (quorvel-bench-bare-window),
#    alternating the two; target: at most 1.2 times the bare window;
#  - idle CPU: its CPU time over 10 s with no dialog open, after the open
#    dialog has shown a folder, while another process changes a file in the
#    working folder and in that folder twice a second; both folders hold 5000
#    files. Target: the bare window's figure under the same load (the noise
#    floor) plus at most two clock ticks.
# Builds nothing; build first:
#   cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build
#   bench/window-start.sh build
#
# Usage: bench/window-start.sh [BUILD_DIR]   (default: $QUORVEL_BUILD_DIR or ./build)
# QUORVEL_BENCH_RUNS sets the timed runs of each program (default 7);
# QUORVEL_PROGRAM measures another build of the program.
# Needs xvfb-run, openbox, xdotool and xprop (Debian packages xvfb, openbox,
# xdotool, x11-utils). Exits 0 when both targets are met, 1 when one is
# missed, 2 when a run fails.
set -euo pipefail

die() {
    echo "window-start.sh: $*" >&2
    exit 2
}

build=$(realpath "${1:-${QUORVEL_BUILD_DIR:-./build}}")
program=$(realpath "${QUORVEL_PROGRAM:-$build/src/app/quorvel}")
bare=$build/bench/quorvel-bench-bare-window
map_time=$build/bench/quorvel-bench-map-time
runs=${QUORVEL_BENCH_RUNS:-7}
[[ $runs =~ ^[1-9][0-9]*$ ]] || die "QUORVEL_BENCH_RUNS must be a positive number"
for tool in "$program" "$bare" "$map_time"; do
    [[ -x $tool ]] || die "$tool is missing: build $build first"
done
for tool in xvfb-run openbox xdotool xprop; do
    command -v "$tool" >/dev/null || die "$tool is not installed"
done

# The measurements run on a display of their own, with a window manager.
if [[ -z ${QUORVEL_BENCH_ON_XVFB:-} ]]; then
    QUORVEL_BENCH_ON_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build"
fi
work=$(mktemp -d)
openbox >/dev/null 2>&1 &
manager=$!
cleanup() {
    kill $manager 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
for ((i = 0; i < 50; i++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done

# Both programs start in a folder of 5000 files, in the Chinese setting the
# program is made for, with settings of their own.
# (The locale goes to the programs only: the shell may not have it.)
in_chinese=(env LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8)
export QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# Half of the files have no extension, so that telling their type means
# reading them.
for folder in names other; do
    mkdir "$work/$folder"
    for ((i = 0; i < 2500; i++)); do
        echo 方子舟 >"$work/$folder/names-$i.txt"
        echo 方子舟 >"$work/$folder/list-$i"
    done
done
cd "$work/names"

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

map_ms() { "${in_chinese[@]}" "$map_time" "$@" 2>"$work/stderr" || { cat "$work/stderr" >&2; die "failed: $*"; }; }

echo "Start-up: $runs alternating runs of each program, after one untimed run"
map_ms "$program" >/dev/null
map_ms "$bare" >/dev/null
program_ms=() bare_ms=()
for ((i = 0; i < runs; i++)); do
    program_ms+=("$(map_ms "$program")")
    bare_ms+=("$(map_ms "$bare")")
done
echo "  quorvel:     ${program_ms[*]} ms"
echo "  bare window: ${bare_ms[*]} ms"
program_median=$(median "${program_ms[@]}")
bare_median=$(median "${bare_ms[@]}")
ratio=$(awk -v p="$program_median" -v b="$bare_median" 'BEGIN { printf "%.2f", p / b }')

# cpu_ticks PID: the user and system CPU time of PID so far, in clock ticks.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
# inotify_watches PID: the file-system watches PID holds.
inotify_watches() { cat /proc/"$1"/fdinfo/* 2>/dev/null | grep -c '^inotify' || true; }

# idle_ticks PROGRAM [SHOW-DIALOG]: starts PROGRAM, lets the open dialog show
# the other folder first if asked, then counts its CPU ticks over 10 s while
# both folders change. Sets `ticks`, `threads` and `watches`.
idle_ticks() {
    local start=$1 dialog=${2:-} pid writer window
    "${in_chinese[@]}" "$start" >/dev/null 2>&1 &
    pid=$!
    window=$(xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
    sleep 1
    if [[ -n $dialog ]]; then
        xdotool windowactivate --sync "$window" key --delay 100 alt+y x
        sleep 1.5
        xdotool type --delay 5 "$work/other/"
        xdotool key Return
        sleep 2
        # The first Escape may only close the name box's completion list.
        for ((i = 0; i < 3; i++)); do
            xdotool key Escape
            sleep 1
            (($(xdotool search --onlyvisible --pid "$pid" | wc -l) == 1)) && break
        done
        ((i < 3)) || die "the open dialog did not close"
    fi
    # Saved as editors save: written beside it, then renamed over it.
    (while :; do
        for folder in names other; do
            echo 方子舟 >"$work/$folder/.names-1.txt.new"
            mv "$work/$folder/.names-1.txt.new" "$work/$folder/names-1.txt"
        done
        sleep 0.5
    done) &
    writer=$!
    sleep 1
    local before
    before=$(cpu_ticks "$pid")
    sleep 10
    ticks=$(($(cpu_ticks "$pid") - before))
    threads=$(find "/proc/$pid/task" -mindepth 1 -maxdepth 1 | wc -l)
    watches=$(inotify_watches "$pid")
    kill "$writer" "$pid"
    wait "$pid" 2>/dev/null || true
}

echo "Idle CPU: 10 s with no dialog open, a file in each folder changed twice a second"
idle_ticks "$program" dialog
program_ticks=$ticks program_threads=$threads program_watches=$watches
idle_ticks "$bare"
bare_ticks=$ticks bare_threads=$threads bare_watches=$watches
hz=$(getconf CLK_TCK)
tick_ms=$((1000 / hz))

missed=()
# judge WHAT CONDITION: sets `verdict` to whether the awk CONDITION holds, and
# remembers WHAT when it does not.
judge() {
    if awk "BEGIN { exit !($2) }"; then
        verdict=met
    else
        verdict=MISSED
        missed+=("$1")
    fi
}
echo
printf '%-12s %10s %14s %8s %15s\n' program "start ms" "idle CPU ms" threads "inotify watches"
printf '%-12s %10s %14s %8s %15s\n' quorvel "$program_median" "$((program_ticks * tick_ms))" \
    "$program_threads" "$program_watches"
printf '%-12s %10s %14s %8s %15s\n' "bare window" "$bare_median" "$((bare_ticks * tick_ms))" \
    "$bare_threads" "$bare_watches"
echo "(Threads at the end of the idle run; drawing leaves Qt up to two pooled helper threads, which"
echo "wait without CPU and end 30 s after the last paint.)"
judge start-up "$ratio <= 1.2"
echo "Start-up: medians of $runs runs; ratio $ratio (target <= 1.2: $verdict)"
judge "idle CPU" "$program_ticks <= $bare_ticks + 2"
echo "Idle CPU over 10 s: $((program_ticks * tick_ms)) ms, the bare window's $((bare_ticks * tick_ms)) ms" \
    "(target: at most 2 ticks of $tick_ms ms more: $verdict)"
if ((${#missed[@]} > 0)); then
    echo "Targets missed: ${missed[*]}"
    exit 1
fi
echo "All targets met."
