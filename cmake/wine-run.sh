#!/bin/sh
# Runs a cross-built Windows program under wine64: wine-run.sh PREFIX PROGRAM ARGS...
set -eu
WINEPREFIX=$1
shift
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
wine=$(command -v wine64 || true)
[ -x "$wine" ] || wine=/usr/lib/wine/wine64

# The prefix is made on first use, once even when tests start side by side;
# without Mono and Gecko, whose installers would ask on a desktop.
if [ ! -f "$WINEPREFIX.ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    flock "$WINEPREFIX.lock" sh -c '
        [ -f "$WINEPREFIX.ready" ] && exit 0
        WINEDLLOVERRIDES="mscoree,mshtml=" "$1" wineboot --init >/dev/null 2>&1
        touch "$WINEPREFIX.ready"' sh "$wine"
fi

# Wine's server and service processes outlive the program by seconds and
# inherit its output; were that CTest's pipe, CTest would wait for them after
# every test. So the output goes through files, passed on at the end.
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
status=0
"$wine" "$@" </dev/null >"$out" 2>"$err" || status=$?
cat "$out"
cat "$err" >&2
exit "$status"
