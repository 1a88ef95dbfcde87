#!/usr/bin/env bash
# Times trackmint-cli merge against cat of the same packs into one file, side
# by side in one run, with peak memory from GNU time. A merge moves every byte
# twice (into a work file, then into the pack), so cat is the floor; and it
# puts the pack on the disk before it replaces the output, so "cat+sync", a
# cat whose file is then synced, is shown too.
#
#   bench/merge_bench.sh [BUILD_DIR]     (default build/release)
#
# Needs the Debian package "time" for /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cli=$build/cli/trackmint-cli
make_packs=$build/bench/bench_make_packs
runs=3

for tool in "$cli" "$make_packs" /usr/bin/time; do
    [ -x "$tool" ] || { echo "merge_bench: $tool is missing (build first; apt-get install time)" >&2; exit 1; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/trackmint-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -m 0700 "$scratch/work"

# Runs a command under GNU time and prints "SECONDS PEAK_KIB CPU_SECONDS".
measure() {
    /usr/bin/time -v -o "$scratch/time.txt" "$@" >/dev/null
    awk -F': ' '
        /Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i] }
        /Maximum resident set size/ { kib = $2 }
        /User time|System time/ { cpu += $2 }
        END { printf "%.3f %d %.3f\n", s, kib, cpu }' "$scratch/time.txt"
}

# The best of several runs, for the time; the memory of that run.
best() {
    local best_line="" line
    for _ in $(seq "$runs"); do
        line=$(measure "$@")
        if [ -z "$best_line" ] || awk -v a="${line%% *}" -v b="${best_line%% *}" 'BEGIN { exit !(a < b) }'; then
            best_line=$line
        fi
    done
    echo "$best_line"
}

printf '%-18s %6s %5s %6s %9s %8s %6s %9s %8s %10s\n' case tracks MiB "cat s" \
    "+sync s" "merge s" ratio "vs +sync" "cat RSS" "merge RSS"

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { print (b > 0 ? a / b : 0) }'
}

run_case() {
    local name=$1 tracks=$2 bytes=$3 packs=$4
    local folder="$scratch/$name"
    mkdir "$folder"
    mapfile -t files < <("$make_packs" "$folder" "$tracks" "$bytes" "$packs")
    local mib
    mib=$(du -cm --apparent-size "${files[@]}" | tail -1 | cut -f1)
    cat "${files[@]}" >/dev/null # both start from a warm cache

    read -r cat_s cat_kib _ < <(best sh -c 'cat "$@" > "$0"' "$folder/cat.out" "${files[@]}")
    read -r sync_s _ _ < <(best sh -c 'cat "$@" > "$0" && sync "$0"' "$folder/cat.out" "${files[@]}")
    read -r merge_s merge_kib merge_cpu < <(best "$cli" merge --work-base "$scratch/work" \
        -o "$folder/merged.lvk" "${files[@]}")
    rm -f "$folder/cat.out" "$folder/merged.lvk"

    printf '%-18s %6d %5d %6.2f %9.2f %8.2f %6.2f %9.2f %4d MiB %6d MiB\n' "$name" "$tracks" \
        "$mib" "$cat_s" "$sync_s" "$merge_s" "$(ratio "$merge_s" "$cat_s")" \
        "$(ratio "$merge_s" "$sync_s")" $((cat_kib / 1024)) $((merge_kib / 1024))
    rm -rf "$folder"
    last_merge_s=$merge_s
    last_merge_cpu=$merge_cpu
}

run_case "large blocks" 300 700000 3
run_case "small blocks" 3000 300 10
small_s=$last_merge_s
small_cpu=$last_merge_cpu
run_case "small blocks x10" 30000 300 10
echo
printf 'ten times the tracks: %.1f times the merge time, %.1f times its CPU time\n' \
    "$(ratio "$last_merge_s" "$small_s")" "$(ratio "$last_merge_cpu" "$small_cpu")"
