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
    # The Russian locale that the windows' tests run under.
    locales
    # The manual pages' test renders them with man and groff's troff; the
    # completion's test runs it with bash-completion's helpers.
    man-db groff-base bash-completion
)
if [ "${1:-}" != "--no-gui" ]; then
    # Qt, with lupdate/lrelease for the translations and Qt's own Russian.
    packages+=(qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n)
fi

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Wine takes the user's language and code page from the locale, which must
# exist for a test to run under it.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
    echo "Generating the locale ru_RU.UTF-8"
    "${sudo[@]}" localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi

# The Windows build links uchardet statically, built by CMake from Debian's
# source package, which is fetched once into this folder (the mingw build
# looks for it there): Debian has no mingw build of it.
uchardet_cache=/var/cache/trackmint
if ! compgen -G "$uchardet_cache/uchardet-*/src/uchardet.h" >/dev/null; then
    # The source entry beside the binary one of Debian 12, with its key.
    list=/etc/apt/sources.list.d/trackmint-sources.sources
    if [ ! -f "$list" ]; then
        echo "Adding $list for uchardet's source"
        printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm' \
            'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
            "${sudo[@]}" tee "$list" >/dev/null
        "${sudo[@]}" apt-get update -qq
    fi
    echo "Fetching uchardet's source into $uchardet_cache"
    "${sudo[@]}" mkdir -p "$uchardet_cache"
    fetch=$(mktemp -d)
    trap 'rm -rf "$fetch"' EXIT
    # apt-get source unpacks it with dpkg-source, Debian's patches applied;
    # the folder moves into place whole, so that a broken fetch leaves none.
    # As root, apt would fetch as its own user, who cannot write here.
    source=(apt-get source -qq)
    [ "$(id -u)" -ne 0 ] || source+=(-o APT::Sandbox::User=root)
    # Apt's lists are read again when they have no source entry yet.
    if ! (cd "$fetch" && "${source[@]}" uchardet >/dev/null); then
        "${sudo[@]}" apt-get update -qq
        (cd "$fetch" && "${source[@]}" uchardet >/dev/null)
    fi
    "${sudo[@]}" mv "$fetch"/uchardet-*/ "$uchardet_cache/"
fi
