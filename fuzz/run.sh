#!/usr/bin/env bash
# Builds the fuzz targets (preset fuzz: clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a fixed time, seeded by
# make_fuzz_seeds. Stops at the first finding and says where its input is:
# that input becomes a row of an ordinary test in tests/format or tests/merge.
#   fuzz/run.sh [SECONDS]    60 per target unless given (or FUZZ_SECONDS)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${FUZZ_SECONDS:-60}}
build=build/fuzz

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

rm -rf "$build/seeds"
"$build/fuzz/make_fuzz_seeds" "$build/seeds"
mkdir -p "$build/artifacts"

# The targets write every input to a file, in a folder of the build's own:
# not /dev/shm, since no pack is ever written into /dev.
export TMPDIR="$(pwd)/$build/tmp"
mkdir -p "$TMPDIR"

for target in pack_header merge manifest job; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    echo "fuzz_$target: $seconds s"
    if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=512 \
        -malloc_limit_mb=64 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$target-" "$corpus" "$build/seeds/$target" \
        >"$build/fuzz_$target.log" 2>&1; then
        tail -n 60 "$build/fuzz_$target.log"
        echo "fuzz_$target found a fault; its input: $(ls -t "$build/artifacts/$target-"* | head -n 1)"
        exit 1
    fi
    grep -E '^(Done|stat::(number_of_executed_units|new_units_added|peak_rss_mb))' \
        "$build/fuzz_$target.log"
done
