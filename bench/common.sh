# What the benchmark scripts here share; each sources it from the root of
# the source tree, after `set -euo pipefail`.

# use_build [BUILD_DIR]: sets build (default build/release) and the programs
# of it that the scripts run: cli and make_packs.
use_build() {
    build=${1:-build/release}
    cli=$build/cli/trackmint-cli
    make_packs=$build/bench/bench_make_packs
}

# require NAME PACKAGE TOOL...: stops unless every TOOL can be run, saying
# what to build or which Debian package to install.
require() {
    local name=$1 package=$2 tool
    shift 2
    for tool in "$@"; do
        [ -x "$tool" ] || { echo "$name: $tool is missing (build first; apt-get install $package)" >&2; exit 1; }
    done
}

# make_scratch PREFIX: sets scratch to a new folder under the temporary one,
# removed with everything in it when the script ends.
make_scratch() {
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
}
