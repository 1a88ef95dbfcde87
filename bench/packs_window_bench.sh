#!/bin/sh
# Adds N packs (default 2,000) of one small track to each main window and
# prints the time until every one is listed and the window's longest stall,
# three runs each, the reading on the view's worker and, for comparison,
# the headers read as Add did on the window's thread (--sync):
#
#   bench/packs_window_bench.sh build/release [build/mingw] [N]
#
# The Qt window runs offscreen. trackmint.exe's window needs wine64 and an X
# display: with no DISPLAY set, a private Xvfb is started for the run.
set -eu
release=$1
mingw=${2:-}
# wine takes its prefix by its full path.
[ -z "$mingw" ] || mingw=$(cd "$mingw" && pwd)
count=${3:-2000}
folder=$(mktemp -d)
xvfb=
cleanup() {
    rm -rf "$folder"
    [ -z "$xvfb" ] || kill "$xvfb"
}
trap cleanup EXIT
"$release/bench/bench_make_packs" "$folder" 1 16 "$count" >/dev/null

# run NAME FOLDER PROGRAM...: three runs of each way.
run() {
    name=$1
    packs=$2
    shift 2
    for mode in "" --sync; do
        for _ in 1 2 3; do
            printf '%s, %s: ' "$name" "${mode:-worker}"
            "$@" $mode "$packs" 2>/dev/null | tr '\n' ' '
            echo
        done
    done
}

QT_QPA_PLATFORM=offscreen run qt "$folder" "$release/bench/bench_packs_window"

if [ -n "$mingw" ]; then
    if [ -z "${DISPLAY:-}" ]; then
        Xvfb :97 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb=$!
        export DISPLAY=:97
        sleep 1
    fi
    run win32 "Z:$(echo "$folder" | tr / '\\')" sh "$(dirname "$0")/../cmake/wine-run.sh" \
        "$mingw/wine" "$mingw/tests/win32/bench_packs_window_win32.exe"
fi
