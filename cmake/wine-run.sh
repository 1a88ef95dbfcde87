#!/bin/sh
# Runs a cross-built Windows program under wine64: wine-run.sh PREFIX PROGRAM ARGS...
# The wine prefix is made on first use, once even when tests start side by side.
set -eu
WINEPREFIX=$1
shift
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
if [ ! -f "$WINEPREFIX.ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    flock "$WINEPREFIX.lock" sh -c '
        [ -f "$WINEPREFIX.ready" ] && exit 0
        "$1" wineboot --init >/dev/null 2>&1
        touch "$WINEPREFIX.ready"' sh "$wine"
fi
exec "$wine" "$@"
