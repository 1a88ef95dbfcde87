#!/usr/bin/env bash
# Builds the Debian package in a build folder, checks it with lintian (any
# error or warning fails) and its desktop entry and AppStream metainfo with
# their validators, installs it with apt as a user would, checks that both
# programs arrived, and removes it again together with anything apt brought in
# for it, so the machine is left as it was.
#   scripts/check-package.sh [BUILD_DIR]    (build/release by default)
# Run as root, or with sudo at hand. Needs dpkg-dev (dpkg-shlibdeps), lintian,
# desktop-file-utils and appstream, which scripts/setup.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:-build/release}")
[ -f "$build/CMakeCache.txt" ] || { echo "not a configured build folder: $build" >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/trackmint_${version}_amd64.deb"

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive

installed() { dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' 2>/dev/null |
              awk '$1 ~ /^.i/ { print $2 }' | sort; }
if installed | grep -qx 'trackmint\(:amd64\)\?'; then
    echo "trackmint is installed already; remove it first, this check would remove it" >&2
    exit 1
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
quiet() { "$@" >>"$log" 2>&1 || { cat "$log" >&2; echo "failed: $*" >&2; exit 1; }; }

quiet cmake --build "$build"
rm -f "$deb"
(cd "$build" && quiet cpack -G DEB)
[ -f "$deb" ] || { echo "cpack made no $deb" >&2; exit 1; }

contents=$(dpkg-deb -c "$deb")
for file in usr/bin/trackmint usr/bin/trackmint-cli \
        usr/share/applications/trackmint.desktop \
        usr/share/mime/packages/trackmint.xml \
        usr/share/icons/hicolor/scalable/apps/trackmint.svg \
        usr/share/icons/hicolor/48x48/apps/trackmint.png \
        usr/share/metainfo/org.example.trackmint.metainfo.xml \
        usr/share/man/man1/trackmint.1.gz usr/share/man/man1/trackmint-cli.1.gz \
        usr/share/bash-completion/completions/trackmint-cli \
        usr/share/doc/trackmint/copyright usr/share/doc/trackmint/changelog.gz; do
    grep -q " \./$file\$" <<<"$contents" || { echo "not in the package: /$file" >&2; exit 1; }
done

# A tag that is right for this package is overridden in the package itself,
# with the reason beside it; lintian then does not count it.
quiet lintian --fail-on error,warning "$deb"
unpacked=$(mktemp -d)
trap 'rm -rf "$log" "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
quiet desktop-file-validate "$unpacked/usr/share/applications/trackmint.desktop"
quiet appstreamcli validate --no-net "$unpacked/usr/share/metainfo/org.example.trackmint.metainfo.xml"

before=$(mktemp)
trap 'rm -rf "$log" "$unpacked" "$before"' EXIT
installed >"$before"
remove() {
    local added
    added=$(comm -13 "$before" <(installed) | tr '\n' ' ')
    # shellcheck disable=SC2086 # one word per package
    [ -z "$added" ] || quiet "${sudo[@]}" apt-get remove --purge -y $added
}
trap 'remove; rm -rf "$log" "$unpacked" "$before"' EXIT

quiet "${sudo[@]}" apt-get install -y "$deb"
[ -x /usr/bin/trackmint ] || { echo "no /usr/bin/trackmint after installing" >&2; exit 1; }
printed=$(trackmint-cli --version)
[ "$printed" = "trackmint-cli $version" ] || { echo "trackmint-cli --version printed '$printed', not trackmint-cli $version" >&2; exit 1; }
[ "$(command -v trackmint-cli)" = /usr/bin/trackmint-cli ] || { echo "trackmint-cli is not /usr/bin/trackmint-cli" >&2; exit 1; }
# The file types, once the MIME database has read the package's (a trigger
# of shared-mime-info, where it is installed).
if command -v update-mime-database >/dev/null; then
    for type in x-trackmint-pack x-trackmint-job; do
        [ -f "/usr/share/mime/application/$type.xml" ] ||
            { echo "the MIME database has no application/$type after installing" >&2; exit 1; }
    done
fi

echo "$(basename "$deb"): installs trackmint and trackmint-cli $printed, and removes cleanly"
