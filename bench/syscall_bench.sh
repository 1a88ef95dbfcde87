#!/usr/bin/env bash
# Counts the system calls of one trackmint-cli merge of 30,000 tiny tracks
# (16 bytes each, in 10 packs) with strace -c, per track, and times the same
# merge without strace (best of three, warm cache).
#
#   bench/syscall_bench.sh [BUILD_DIR]     (default build/release)
#
# Needs the Debian packages "strace" and "time".
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cli=$build/cli/trackmint-cli
make_packs=$build/bench/bench_make_packs
tracks=30000

for tool in "$cli" "$make_packs" /usr/bin/strace /usr/bin/time; do
    [ -x "$tool" ] || { echo "syscall_bench: $tool is missing (build first; apt-get install strace time)" >&2; exit 1; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/trackmint-syscalls.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -m 0700 "$scratch/work"
mapfile -t files < <("$make_packs" "$scratch" "$tracks" 16 10)
merge=("$cli" merge --work-base "$scratch/work" -o "$scratch/merged.lvk" "${files[@]}")
"${merge[@]}" # warms the cache and makes the work folders

strace -c -o "$scratch/strace.txt" "${merge[@]}"
awk -v tracks="$tracks" '
    $1 ~ /^[0-9.]+$/ && $NF == "total" { total = $4 }
    $1 ~ /^[0-9.]+$/ && $NF != "total" && $4 >= tracks / 10 {
        printf "  %-16s %8d  %.2f per track\n", $NF, $4, $4 / tracks
    }
    END { printf "system calls: %d in all, %.2f per track\n", total, total / tracks }' "$scratch/strace.txt"

best=""
for _ in 1 2 3; do
    /usr/bin/time -f %e -o "$scratch/time.txt" "${merge[@]}"
    t=$(cat "$scratch/time.txt")
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
done
echo "time: $best s (best of 3)"
