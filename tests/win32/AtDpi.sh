#!/bin/sh
# Runs a test program under wine64 as cmake/wine-run.sh does, in a wine
# prefix of its own whose screen has DPI dots per inch; the program finds
# the number in TRACKMINT_TEST_DPI:
#   AtDpi.sh WINE_RUN PREFIX DPI PROGRAM ARGS...
set -eu
run=$1 prefix=$2 dpi=$3
shift 3
if [ ! -f "$prefix.dpi" ] || [ "$(cat "$prefix.dpi")" != "$dpi" ]; then
    # Where wine reads it, for the user and for the machine.
    "$run" "$prefix" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    "$run" "$prefix" reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    echo "$dpi" >"$prefix.dpi"
fi
TRACKMINT_TEST_DPI=$dpi exec "$run" "$prefix" "$@"
