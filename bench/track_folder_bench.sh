#!/usr/bin/env bash
# Time and peak memory (GNU time) of trackmint-cli extract and create beside
# a merge of the same pack: one pack of large blocks, and packs of many small
# tracks, to show that the blocks are streamed and that memory grows with the
# tracks' names and paths only.
#
#   bench/track_folder_bench.sh [BUILD_DIR]     (default build/release)
#
# Needs the Debian package "time" for /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
use_build "${1:-}"

require track_folder_bench time "$cli" "$make_packs" /usr/bin/time

make_scratch trackmint-bench
mkdir -m 0700 "$scratch/work"

# Runs a command under GNU time and prints "SECONDS PEAK_MIB".
measure() {
    /usr/bin/time -f '%e %M' -o "$scratch/time.txt" "$@" >/dev/null
    awk '{ printf "%.2f %.0f", $1, $2 / 1024 }' "$scratch/time.txt"
}

printf '%8s %9s %8s  %-16s %-16s %-16s\n' tracks "bytes" "pack MiB" "merge s/MiB" "extract s/MiB" \
    "create s/MiB"
for shape in "300 700000" "30000 300" "100000 16"; do
    read -r tracks bytes <<<"$shape"
    rm -rf "$scratch/packs" "$scratch/tracks"
    mkdir "$scratch/packs"
    pack=$("$make_packs" "$scratch/packs" "$tracks" "$bytes" 1)
    mib=$(du -m --apparent-size "$pack" | cut -f1)
    merge=$(measure "$cli" merge --work-base "$scratch/work" -o "$scratch/merged.lvk" "$pack")
    extract=$(measure "$cli" extract -C "$scratch/tracks" "$pack")
    create=$(measure "$cli" create -o "$scratch/created.lvk" "$scratch/tracks")
    cmp -s "$scratch/merged.lvk" "$scratch/created.lvk" ||
        { echo "track_folder_bench: create did not give the merged pack" >&2; exit 1; }
    printf '%8d %9d %8d  %-16s %-16s %-16s\n' "$tracks" "$bytes" "$mib" "${merge/ //}" \
        "${extract/ //}" "${create/ //}"
done
