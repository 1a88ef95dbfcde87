#!/usr/bin/env bash
# Peak memory (maximum resident set size, from GNU time's %M) of
# trackmint-cli list, list --json, info, merge and merge --unique on packs
# that are all header: ENTRIES tracks with empty names and empty blocks, 5
# bytes each. Every track repeats the first of its level, so --unique hashes
# and compares them all, and writes three.
#
#   bench/memory_bench.sh [BUILD_DIR [ENTRIES...]]
#       (default build/release, 1000000 and 4000000)
#
# Needs the Debian package "time" for /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1000000 4000000)
cli=$build/cli/trackmint-cli
make_pack=$build/bench/bench_make_header_pack

for tool in "$cli" "$make_pack" /usr/bin/time; do
    [ -x "$tool" ] || { echo "memory_bench: $tool is missing (build first; apt-get install time)" >&2; exit 1; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/trackmint-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Peak memory of a command in MiB, its output thrown away; a failing
# command stops the benchmark.
peak() {
    /usr/bin/time -f %M -o "$scratch/peak.txt" "$@" >/dev/null
    awk '{ printf "%.0f", $1 / 1024 }' "$scratch/peak.txt"
}

printf '%10s %8s %9s %11s %9s %10s %11s %15s\n' entries "pack MiB" "list MiB" "json MiB" "info MiB" \
    "merge MiB" "unique MiB" "unique B/track"
for entries in "${counts[@]}"; do
    pack=$scratch/pack.lvk
    "$make_pack" "$pack" "$entries"
    mib=$(du -m --apparent-size "$pack" | cut -f1)
    list=$(peak "$cli" list "$pack")
    json=$(peak "$cli" list --json "$pack")
    info=$(peak "$cli" info "$pack")
    merge=$(peak "$cli" merge -o "$scratch/merged.lvk" "$pack")
    mergeKiB=$(cat "$scratch/peak.txt")
    unique=$(peak "$cli" merge --unique -o "$scratch/merged.lvk" "$pack")
    uniqueKiB=$(cat "$scratch/peak.txt")
    rm -f "$pack" "$scratch/merged.lvk"
    perTrack=$(awk -v u="$uniqueKiB" -v m="$mergeKiB" -v n="$entries" 'BEGIN { printf "%.1f", (u - m) * 1024 / n }')
    printf '%10d %8d %9d %11d %9d %10d %11d %15s\n' "$entries" "$mib" "$list" "$json" "$info" \
        "$merge" "$unique" "$perTrack"
done
