#!/usr/bin/env bash
# Peak memory (GNU time's %M) of trackmint-cli merge over many small packs,
# one track of 16 bytes each, under a limit of 256 open files, and what each
# pack costs above the smallest count.
#
#   bench/packs_bench.sh [BUILD_DIR [PACKS...]]
#       (default build/release, 1000 and 20000)
#
# Needs the Debian package "time" for /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
use_build "${1:-}"
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1000 20000)

require packs_bench time "$cli" "$make_packs" /usr/bin/time

make_scratch trackmint-bench

printf '%8s %10s %10s %14s\n' packs "merge MiB" seconds "B/pack above"
first=
for packs in "${counts[@]}"; do
    rm -rf "$scratch/packs"
    mkdir "$scratch/packs"
    "$make_packs" "$scratch/packs" "$packs" 16 "$packs" >"$scratch/list.txt"
    mapfile -t files <"$scratch/list.txt"
    # The packs go to the program as arguments: the open files are its own.
    start=$(date +%s.%N)
    (ulimit -n 256; /usr/bin/time -f %M -o "$scratch/peak.txt" \
        "$cli" merge -o "$scratch/merged.lvk" "${files[@]}")
    end=$(date +%s.%N)
    kib=$(cat "$scratch/peak.txt")
    [ -n "$first" ] || first="$packs $kib"
    read -r firstPacks firstKiB <<<"$first"
    above=$(awk -v k="$kib" -v fk="$firstKiB" -v p="$packs" -v fp="$firstPacks" \
        'BEGIN { if (p == fp) print "-"; else printf "%.0f", (k - fk) * 1024 / (p - fp) }')
    printf '%8d %10.0f %10.1f %14s\n' "$packs" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" \
        "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" "$above"
    rm -f "$scratch/merged.lvk"
done
