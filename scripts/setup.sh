#!/usr/bin/env bash
# Installs the Debian packages that Trackmint needs to build and test, and
# does nothing when they are all present. Run as root, or with sudo at hand.
#   scripts/setup.sh           everything
#   scripts/setup.sh --no-gui  without Qt (for TRACKMINT_GUI=OFF)
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    libgtest-dev libgmock-dev googletest
    libcli11-dev nlohmann-json3-dev libbenchmark-dev
    # xxHash finds repeated tracks; its header also serves the Windows build.
    libxxhash-dev
    # uchardet finds the code page of a pack's names.
    libuchardet-dev
    # The Windows build: mingw-w64 with POSIX threads, its windres, wine64
    # to run the cross-built tests, and Xvfb for the display their windows
    # need.
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 xvfb
    # The Windows setup program.
    nsis
    # The fuzzers: clang with libFuzzer and the sanitizer run times; and
    # clang-tidy over the core and the command line.
    clang libclang-rt-14-dev clang-tidy-14
    # flock for the wine prefix; /usr/bin/time for the benchmarks' peak memory.
    util-linux time
    # dpkg-shlibdeps, for the Debian package's dependencies; lintian and the
    # validators of the desktop entry and the AppStream metainfo check it.
    dpkg-dev lintian desktop-file-utils appstream
    # The manual pages' test renders them with man and groff's troff; the
    # completion's test runs it with bash-completion's helpers.
    man-db groff-base bash-completion
)
if [ "${1:-}" != "--no-gui" ]; then
    # Qt, with lupdate/lrelease for the translations and Qt's own Russian.
    packages+=(qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n)
fi

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
