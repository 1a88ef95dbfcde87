#!/usr/bin/env bash
# Runs bench_win32_windows, trackmint.exe's Tracks window over one pack as a
# user meets it, under wine64 in the mingw build's own prefix:
#
#   bench/win32_bench.sh MINGW_BUILD_DIR PACK [TEXT]
#
# wine's windows need an X display: start Xvfb on a free one first, e.g.
#   Xvfb :58 -screen 0 1280x800x24 -nolisten tcp &
#   DISPLAY=:58 bench/win32_bench.sh build/mingw /tmp/big/pack1.lvk
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { echo "usage: bench/win32_bench.sh MINGW_BUILD_DIR PACK [TEXT]" >&2; exit 2; }
build=$(cd "$1" && pwd)
shift
program=$build/bench/win32/bench_win32_windows.exe
[ -f "$program" ] || { echo "win32_bench: $program is missing (build the mingw preset first)" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "win32_bench: no DISPLAY: start Xvfb and set DISPLAY" >&2; exit 1; }
WINEDEBUG=-all sh cmake/wine-run.sh "$build/wine" "$program" tracks "$@" | tr -d '\r'
