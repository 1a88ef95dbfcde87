#!/bin/sh
# Runs a cross-built Windows program under wine64: wine-run.sh PREFIX PROGRAM ARGS...
set -eu
WINEPREFIX=$1
shift
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
wine=$(command -v wine64 || true)
[ -x "$wine" ] || wine=/usr/lib/wine/wine64
wineserver=$(command -v wineserver || true)
[ -x "$wineserver" ] || wineserver=/usr/lib/wine/wineserver

# The prefix is made on first use, once even when tests start side by side;
# without Mono and Gecko, whose installers would ask on a desktop. Its
# windows are not left to a window manager: there is none on Xvfb, and wine
# would wait two seconds for one each time a window is hidden. Waiting for
# the server to go lets the prefix's first start finish before any program
# runs in it.
if [ ! -f "$WINEPREFIX.ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    flock "$WINEPREFIX.lock" sh -c '
        [ -f "$WINEPREFIX.ready" ] && exit 0
        WINEDLLOVERRIDES="mscoree,mshtml=" "$1" wineboot --init >/dev/null 2>&1
        "$1" reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1
        "$2" -w
        touch "$WINEPREFIX.ready"' sh "$wine" "$wineserver"
fi

# Wine's server and service processes outlive the program by seconds and
# inherit its output; were that CTest's pipe, CTest would wait for them after
# every test. So the output goes through files, passed on at the end.
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
run() {
    status=0
    "$wine" "$@" </dev/null >"$out" 2>"$err" || status=$?
}
run "$@"
# Every program run here prints to its output before it can fail, so a
# failure with none is wine failing to start it (seen once on a fresh
# machine, without a word): what wine said is passed on, and it runs again.
if [ "$status" -ne 0 ] && [ ! -s "$out" ]; then
    cat "$err" >&2
    echo "wine-run.sh: $1 exited with $status before printing anything; running it again" >&2
    run "$@"
fi
cat "$out"
cat "$err" >&2
exit "$status"
