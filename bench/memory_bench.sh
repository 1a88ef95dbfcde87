#!/usr/bin/env bash
# Peak memory (maximum resident set size, from GNU time's %M) of
# trackmint-cli list, list --json, info, check, merge and merge --unique on
# packs that are all header: ENTRIES tracks with empty names and empty
# blocks, 5 bytes each. Every track repeats the first of its level, so
# --unique hashes and compares them all, and writes three. Then info --json
# and check --json of a pack of as many entries that are all damaged (every
# offset below zero and out of order).
#
#   bench/memory_bench.sh [--no-merge] [BUILD_DIR [ENTRIES...]]
#       (default build/release, 1000000 and 4000000)
#
# --no-merge leaves the merges out. Needs the Debian package "time" for
# /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
merges=1
if [ "${1:-}" = --no-merge ]; then
    merges=0
    shift
fi
use_build "${1:-}"
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1000000 4000000)
make_pack=$build/bench/bench_make_header_pack

require memory_bench time "$cli" "$make_pack" /usr/bin/time

make_scratch trackmint-bench

# Peak memory of a command in MiB, its output thrown away; a failing
# command stops the benchmark.
peak() {
    /usr/bin/time -f %M -o "$scratch/peak.txt" "$@" >/dev/null
    awk '{ printf "%.0f", $1 / 1024 }' "$scratch/peak.txt"
}

# The same for a command that exits 1 by design.
peak_failing() {
    /usr/bin/time -f %M -o "$scratch/peak.txt" "$@" >/dev/null || true
    awk '/^[0-9]+$/ { printf "%.0f", $1 / 1024 }' "$scratch/peak.txt"
}

printf '%10s %8s %9s %9s %9s %10s %10s %11s %15s\n' entries "pack MiB" "list MiB" "json MiB" "info MiB" \
    "check MiB" "merge MiB" "unique MiB" "unique B/track"
for entries in "${counts[@]}"; do
    pack=$scratch/pack.lvk
    "$make_pack" "$pack" "$entries"
    mib=$(du -m --apparent-size "$pack" | cut -f1)
    list=$(peak "$cli" list "$pack")
    json=$(peak "$cli" list --json "$pack")
    info=$(peak "$cli" info "$pack")
    check=$(peak "$cli" check "$pack")
    merge=- unique=- perTrack=-
    if [ "$merges" = 1 ]; then
        merge=$(peak "$cli" merge -o "$scratch/merged.lvk" "$pack")
        mergeKiB=$(cat "$scratch/peak.txt")
        unique=$(peak "$cli" merge --unique -o "$scratch/merged.lvk" "$pack")
        uniqueKiB=$(cat "$scratch/peak.txt")
        perTrack=$(awk -v u="$uniqueKiB" -v m="$mergeKiB" -v n="$entries" 'BEGIN { printf "%.1f", (u - m) * 1024 / n }')
    fi
    rm -f "$pack" "$scratch/merged.lvk"
    printf '%10d %8d %9d %9d %9d %10d %10s %11s %15s\n' "$entries" "$mib" "$list" "$json" "$info" \
        "$check" "$merge" "$unique" "$perTrack"
done

# A damaged pack: the problems found do not size the memory. check exits 1
# on it, which is what it should do here.
echo
printf '%10s %8s %15s %16s %12s\n' entries "pack MiB" "info --json MiB" "check --json MiB" "check MiB"
for entries in "${counts[@]}"; do
    pack=$scratch/damaged.lvk
    "$make_pack" "$pack" "$entries" damaged
    mib=$(du -m --apparent-size "$pack" | cut -f1)
    info=$(peak "$cli" info --json "$pack")
    checkJson=$(peak_failing "$cli" check --json "$pack")
    check=$(peak_failing "$cli" check "$pack")
    rm -f "$pack"
    printf '%10d %8d %15d %16d %12d\n' "$entries" "$mib" "$info" "$checkJson" "$check"
done
