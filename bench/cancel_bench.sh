#!/usr/bin/env bash
# Times Cancel of a large merge, from the stop asked to the merge's end, and
# checks that the old output is byte for byte as it was:
#  - trackmint-cli merge, sent SIGINT;
#  - the Qt Saving window's Cancel (bench_saving_window, offscreen);
#  - trackmint.exe's Saving window's Cancel (bench_win32_windows under
#    wine64), when a mingw build is given and DISPLAY names an X display.
# Each stop comes after each of the delays in DELAYS (seconds, default
# "0.3 1"); the packs, 1,000,000 tracks of 300 to 700 bytes in 4 packs (about
# 480 MiB), are written first by bench_make_packs.
#
#   bench/cancel_bench.sh [BUILD_DIR [MINGW_BUILD_DIR]]   (default build/release)
#
# For trackmint.exe: Xvfb :NN -screen 0 1280x800x24 -nolisten tcp & on a free
# NN, then DISPLAY=:NN bench/cancel_bench.sh build/release build/mingw.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
mingw=${2:-}
cli=$build/cli/trackmint-cli
make_packs=$build/bench/bench_make_packs
saving=$build/bench/bench_saving_window
delays=${DELAYS:-0.3 1}

for tool in "$cli" "$make_packs" "$saving"; do
    [ -x "$tool" ] || { echo "cancel_bench: $tool is missing (build first)" >&2; exit 1; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/trackmint-cancel.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mapfile -t packs < <("$make_packs" "$scratch" 1000000 300-700 4)
# The output holds an older merge, which a cancelled one must leave alone.
old=$scratch/old.lvk
mkdir "$scratch/old"
"$make_packs" "$scratch/old" 1000 16 1 >/dev/null
cp "$scratch/old/pack1.lvk" "$old"
output=$scratch/out.lvk

check_output() {
    if cmp -s "$old" "$output"; then echo "old output as it was"; else echo "OLD OUTPUT CHANGED"; fi
}

# Background jobs of a script ignore SIGINT unless job control is on.
set -m
for delay in $delays; do
    echo "== stop after $delay s"
    cp "$old" "$output"
    sync
    "$cli" merge -o "$output" "${packs[@]}" 2>"$scratch/cli.err" &
    pid=$!
    sleep "$delay"
    sent=$EPOCHREALTIME
    kill -INT "$pid" 2>/dev/null || true
    status=0
    wait "$pid" || status=$?
    ended=$EPOCHREALTIME
    awk -v a="$sent" -v b="$ended" -v s="$status" -v e="$(tr '\n' ' ' <"$scratch/cli.err")" \
        'BEGIN { printf "trackmint-cli merge: SIGINT to exit %.0f ms, status %d, %s\n", (b - a) * 1000, s, e }'
    check_output

    cp "$old" "$output"
    sync
    echo -n "Qt Saving window: "
    QT_QPA_PLATFORM=offscreen "$saving" "$delay" "$output" "${packs[@]}" 2>/dev/null | tr '\n' ' '
    echo
    check_output

    if [ -n "$mingw" ] && [ -n "${DISPLAY:-}" ]; then
        cp "$old" "$output"
        sync
        echo -n "trackmint.exe Saving window: "
        WINEDEBUG=-all sh cmake/wine-run.sh "$(cd "$mingw" && pwd)/wine" "$mingw/bench/win32/bench_win32_windows.exe" \
            cancel "$delay" "$output" "${packs[@]}" 2>/dev/null | tr -d '\r' | tr '\n' ' '
        echo
        check_output
    fi
done
