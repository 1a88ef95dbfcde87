#!/usr/bin/env bash
# Times trackmint-cli merge side by side, in one run, against:
#  - the floor: cat of the packs into a temporary file, then sync and mv, what
#    any merge that replaces its output only once the new one is on the disk
#    must at least do;
#  - bench/inmemory_merge.py, a plain merge that reads every pack into
#    memory and writes the result in one go (and does not even fsync);
#  - merge --work-files, the merge in two phases through one work file per
#    track.
# Then the merge alone from 3,000 to 1,000,000 tracks, to show its time per
# track. Peak memory is GNU time's maximum resident set size. Every time is the
# best of five runs (RUNS=N for another number), taken in turns, each from a
# warm page cache and after a sync.
#
#   bench/merge_bench.sh [BUILD_DIR]     (default build/release)
#
# Needs python3 and the Debian package "time" for /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
use_build "${1:-}"
python_merge=bench/inmemory_merge.py
runs=${RUNS:-5}

require merge_bench time "$cli" "$make_packs" /usr/bin/time
command -v python3 >/dev/null || { echo "merge_bench: python3 is missing" >&2; exit 1; }

make_scratch trackmint-bench
mkdir -m 0700 "$scratch/work"

# Runs a command under GNU time and prints "SECONDS PEAK_KIB": the wall time
# from bash's clock, finer than GNU time's hundredths.
measure() {
    local start=$EPOCHREALTIME
    /usr/bin/time -f %M -o "$scratch/time.txt" "$@" >/dev/null
    local end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" '{ printf "%.4f %d\n", b - a, $1 }' "$scratch/time.txt"
}

# Keeps in best[NAME] the best "SECONDS PEAK_KIB" of NAME's command so far.
declare -A best
try() {
    local name=$1
    shift
    sync # what an earlier command left unwritten is not this one's cost
    local line
    line=$(measure "$@")
    if [ -z "${best[$name]-}" ] || awk -v a="${line%% *}" -v b="${best[$name]%% *}" 'BEGIN { exit !(a < b) }'; then
        best[$name]=$line
    fi
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'
}

# The floor: the bytes of the packs into a temporary file, on the disk, in
# the output's place.
cat > "$scratch/floor.sh" <<'EOF'
out=$1
shift
cat "$@" > "$out.tmp" && sync "$out.tmp" && mv "$out.tmp" "$out"
EOF

# Writes the packs of a case into FOLDER and lists them in $files.
make_case() {
    local folder=$1 tracks=$2 bytes=$3 packs=$4
    mkdir -p "$folder"
    mapfile -t files < <("$make_packs" "$folder" "$tracks" "$bytes" "$packs")
    cat "${files[@]}" >/dev/null # every command starts from a warm cache
}

printf '%-10s %9s %5s %7s %7s %7s %7s %8s %9s %8s %8s\n' case tracks MiB "floor s" "merge s" \
    "work s" "py s" "m/floor" "py/merge" "m RSS" "py RSS"

run_case() {
    local name=$1 tracks=$2 bytes=$3 packs=$4
    local folder="$scratch/$name" out="$scratch/$name/merged.lvk"
    make_case "$folder" "$tracks" "$bytes" "$packs"
    local mib
    mib=$(du -cm --apparent-size "${files[@]}" | tail -1 | cut -f1)

    best=()
    # In turns, so that a slower moment of the machine falls on all alike.
    for _ in $(seq "$runs"); do
        try floor sh "$scratch/floor.sh" "$out" "${files[@]}"
        try merge "$cli" merge -o "$out" "${files[@]}"
        try work "$cli" merge --work-files --work-base "$scratch/work" -o "$out.work" "${files[@]}"
        try py python3 "$python_merge" "$out.py" "${files[@]}"
    done
    cmp -s "$out" "$out.work" || { echo "merge_bench: --work-files wrote other bytes" >&2; exit 1; }
    cmp -s "$out" "$out.py" || { echo "merge_bench: the script wrote other bytes" >&2; exit 1; }
    read -r floor_s _ <<<"${best[floor]}"
    read -r merge_s merge_kib <<<"${best[merge]}"
    read -r work_s _ <<<"${best[work]}"
    read -r py_s py_kib <<<"${best[py]}"

    printf '%-10s %9d %5d %7.3f %7.3f %7.3f %7.3f %8s %9s %4d MiB %4d MiB\n' "$name" "$tracks" \
        "$mib" "$floor_s" "$merge_s" "$work_s" "$py_s" "$(ratio "$merge_s" "$floor_s")" \
        "$(ratio "$py_s" "$merge_s")" $((merge_kib / 1024)) $((py_kib / 1024))
    rm -rf "$folder"
}

run_case realistic 15000 2048-20480 50
run_case tiny 30000 50-400 20
run_case large 300 700000 3

echo
printf '%9s %5s %7s %7s %9s %8s\n' tracks MiB "floor s" "merge s" "us/track" "m RSS"
for tracks in 3000 30000 300000 1000000; do
    folder="$scratch/scale"
    make_case "$folder" "$tracks" 50-400 20
    mib=$(du -cm --apparent-size "${files[@]}" | tail -1 | cut -f1)
    best=()
    for _ in $(seq "$runs"); do
        try floor sh "$scratch/floor.sh" "$folder/merged.lvk" "${files[@]}"
        try merge "$cli" merge -o "$folder/merged.lvk" "${files[@]}"
    done
    read -r floor_s _ <<<"${best[floor]}"
    read -r merge_s merge_kib <<<"${best[merge]}"
    printf '%9d %5d %7.3f %7.3f %9.2f %4d MiB\n' "$tracks" "$mib" "$floor_s" "$merge_s" \
        "$(awk -v s="$merge_s" -v n="$tracks" 'BEGIN { print s * 1e6 / n }')" $((merge_kib / 1024))
    rm -rf "$folder"
done
