#!/usr/bin/env bash
# Counts the system calls of trackmint-cli merge with strace -f -c (all its
# threads), per track: 30,000 tiny tracks of 50 to 400 bytes in 20 packs, and
# 15,000 tracks of 2 to 20 KiB in 50 packs, each by the direct merge and by
# merge --work-files.
#
#   bench/syscall_bench.sh [BUILD_DIR]     (default build/release)
#
# Needs the Debian package "strace".
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
use_build "${1:-}"

require syscall_bench strace "$cli" "$make_packs" /usr/bin/strace

make_scratch trackmint-syscalls
mkdir -m 0700 "$scratch/work"

# Prints the calls per track of one merge, the busiest calls first.
count() {
    local name=$1 tracks=$2
    shift 2
    "$@" # warms the cache and, with --work-files, makes the work folders
    strace -f -c -o "$scratch/strace.txt" "$@"
    awk -v name="$name" -v tracks="$tracks" '
        $1 ~ /^[0-9.]+$/ && $NF == "total" { total = $4 }
        $1 ~ /^[0-9.]+$/ && $NF != "total" {
            if ($4 >= tracks / 100) busiest = busiest sprintf(" %s %.3f", $NF, $4 / tracks)
        }
        END { printf "%-28s %8d tracks %8d calls %7.3f per track:%s\n", name, tracks, total, total / tracks, busiest }' \
        "$scratch/strace.txt"
}

run_case() {
    local name=$1 tracks=$2 bytes=$3 packs=$4
    mkdir "$scratch/$name"
    mapfile -t files < <("$make_packs" "$scratch/$name" "$tracks" "$bytes" "$packs")
    count "$name" "$tracks" "$cli" merge -o "$scratch/merged.lvk" "${files[@]}"
    count "$name --work-files" "$tracks" "$cli" merge --work-files --work-base "$scratch/work" \
        -o "$scratch/merged.lvk" "${files[@]}"
    rm -rf "$scratch/$name"
}

run_case tiny 30000 50-400 20
run_case realistic 15000 2048-20480 50
