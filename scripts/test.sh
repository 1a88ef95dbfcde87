#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the release build, the
# Windows build under wine, the fuzzers, and everything again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
#
# Measured on a 2-core machine from a fresh clone, in seconds (the installs
# with nothing of them present yet):
#   setup ~?   release ~?   mingw ~?   fuzz ~?   debug ~?   all ~?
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
stage mingw cmake --workflow --preset mingw
stage fuzz fuzz/run.sh "${FUZZ_SECONDS:-60}"
# Last, so that the closing lines are the sanitized suite's.
stage debug cmake --workflow --preset debug
