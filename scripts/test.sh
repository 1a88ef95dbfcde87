#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the release build, the
# Windows build under wine, the fuzzers, and everything again under
# AddressSanitizer and UndefinedBehaviorSanitizer. The release build uses
# GCC and the sanitized one clang, so both compilers build every change.
#
# Measured from a fresh clone on a 2-core machine that other builds shared,
# in seconds: setup 1 with everything present, release 312, package 16,
# tidy 99, mingw 262 (trackmint-cli.exe, trackmint.exe and their tests under
# wine on Xvfb, the setup program installed and removed under wine), zip and
# installer 2, fuzz 153 (two targets at 60 each), debug 174; 1,019 in all.
set -euo pipefail
cd "$(dirname "$0")/.."

stage() {
    local name=$1 start=$SECONDS
    shift
    echo "== $name"
    "$@"
    echo "== $name: $((SECONDS - start)) s"
}

stage setup scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
stage release cmake --workflow --preset release
stage package scripts/check-package.sh build/release
# .clang-tidy's checks over the core and the command line, on the release
# build's compile commands; any finding fails.
stage tidy run-clang-tidy-14 -p build/release -quiet -j "$(nproc)" \
    "$(pwd)/(runtime|format|state|merge|view|cli)/"
# The windows of trackmint.exe need an X display under wine: a private Xvfb
# when there is none.
mingw() {
    if [ -n "${DISPLAY:-}" ]; then
        cmake --workflow --preset mingw
        return
    fi
    local display=:$((90 + RANDOM % 100)) xvfb status=0
    Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do
        [ -e "/tmp/.X11-unix/X${display#:}" ] && break
        sleep 0.1
    done
    DISPLAY=$display cmake --workflow --preset mingw || status=$?
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null || true
    return "$status"
}
stage mingw mingw
stage zip bash -c 'cd build/mingw && cpack -G ZIP >/dev/null && zip=$(ls trackmint-cli-*.zip) &&
    for file in bin/trackmint-cli.exe bin/trackmint.exe LICENSE.txt README.txt; do
        cmake -E tar tf "$zip" | grep -q "/$file\$" || { echo "not in $zip: $file" >&2; exit 1; }
    done && echo "$zip"'
# The setup program; the mingw tests have installed and uninstalled it under
# wine already.
stage installer bash -c 'cd build/mingw && cpack -G NSIS >/dev/null && ls trackmint-*-setup.exe'
stage fuzz fuzz/run.sh "${FUZZ_SECONDS:-60}"
# Last, so that the closing lines are the sanitized suite's.
stage debug cmake --workflow --preset debug
