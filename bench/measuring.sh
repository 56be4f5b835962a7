# SPDX-License-Identifier: GPL-3.0-or-later
# What the comparison scripts share: a work folder in memory, and running,
# timing, measuring and judging commands. Sourced, not run.

# die MESSAGE: stops the script, as a run that failed.
die() {
    echo "${0##*/}: $*" >&2
    exit 2
}

# Sources and targets live in memory when /dev/shm is a usable tmpfs, so the
# disk does not blur the comparison.
if [[ $(stat -f -c %T /dev/shm 2>/dev/null) == tmpfs && -w /dev/shm ]]; then
    work=$(mktemp -d /dev/shm/quorvel-bench.XXXXXX)
else
    work=$(mktemp -d)
fi
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# run OUTPUT COMMAND...: runs COMMAND with its standard output in OUTPUT, and
# stops the script when it fails.
run() {
    local output=$1
    shift
    if ! "$@" >"$output" 2>"$work/stderr"; then
        echo "${0##*/}: failed: $*" >&2
        cat "$work/stderr" >&2
        exit 2
    fi
}

# timed OUTPUT COMMAND...: run, setting `elapsed` to its wall time in microseconds.
timed() {
    local start=$EPOCHREALTIME
    run "$@"
    local end=$EPOCHREALTIME
    elapsed=$((${end/./} - ${start/./}))
}

# peak OUTPUT COMMAND...: runs COMMAND three times under GNU time, setting
# `rss` to the largest peak resident memory in KiB (it varies by a few pages).
peak() {
    local output=$1 i kib
    shift
    rss=0
    for ((i = 0; i < 3; i++)); do
        run "$output" /usr/bin/time -f %M -o "$work/rss" "$@"
        kib=$(tail -n 1 "$work/rss")
        if ((kib > rss)); then rss=$kib; fi
    done
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

missed=()
# judge WHAT VALUE OPERATOR LIMIT: sets `verdict` to whether VALUE meets the
# target, and remembers WHAT when it does not.
judge() {
    if awk -v v="$2" -v op="$3" -v l="$4" 'BEGIN { exit !(op == "<=" ? v <= l : op == "<" ? v < l : v >= l) }'; then
        verdict=met
    else
        verdict=MISSED
        missed+=("$1")
    fi
}
