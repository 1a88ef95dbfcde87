#!/usr/bin/env bash
# Installs the setup program silently under wine64, in a wine prefix made
# afresh for each run, checks what it put on the system, uninstalls it and
# checks that nothing of it is left:
#   InstallerTest.sh SETUP PREFIX VERSION WINDRES PROGRAM
# PROGRAM is 1 when the package holds the desktop program, and with it the
# shortcut and the file type.
set -euo pipefail
setup=$1 prefix=$2 version=$3 windres=$4 program=$5

export WINEPREFIX=$prefix WINEDEBUG=-all
# winemenubuilder would copy the shortcut and the file type to the host's
# desktop; Mono and Gecko would ask to be installed.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Wine's server outlives the programs and would hold CTest's pipe open, so
# what they print goes through files; and the server goes with the test.
out=$prefix.out
err=$prefix.err
trap '"$wineserver" -k 2>/dev/null || true' EXIT
win() {
    "$wine" "$@" </dev/null >"$out" 2>"$err"
}

# The version record, in English and in Russian.
records=$("$windres" -i "$setup" -O rc)
for block in 040904e4 041904e3; do
    grep -q "BLOCK \"$block\"" <<<"$records" || fail "no version record $block"
done
grep -q "VALUE \"ProductVersion\", \"$version\"" <<<"$records" || fail "ProductVersion is not $version"

"$wineserver" -k 2>/dev/null || true
rm -rf "$prefix"
win wineboot --init
"$wineserver" -w

folder="$prefix/drive_c/Program Files/Trackmint"
shortcut="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Trackmint.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Trackmint'
progid='HKLM\Software\Classes\Trackmint.Pack'
extension='HKLM\Software\Classes\.lvk'
job_progid='HKLM\Software\Classes\Trackmint.Job'
job_extension='HKLM\Software\Classes\.lvkjob'
windows_folder='C:\Program Files\Trackmint'

# value KEY NAME: the data of a registry value ("" for the default one), or
# failure when there is none.
value() {
    local which=(/v "$2")
    [ -n "$2" ] || which=(/ve)
    win reg query "$1" "${which[@]}" || return 1
    local name=${2:-(Default)}
    tr -d '\r' <"$out" | awk -v name="$name" -F '    ' '$2 == name { print $4; found = 1 } END { exit !found }'
}
expect() {
    local data
    data=$(value "$1" "$2") || { fail "$1 has no value '$2'"; return; }
    [ "$data" = "$3" ] || fail "$1 '$2' is '$data', not '$3'"
}
expect_no_key() {
    if win reg query "$1"; then fail "$1 is left"; fi
}

install() {
    win "$setup" /S || fail "the setup program failed with $?"
}
# The uninstaller runs from a copy in the temporary folder, so that it can
# delete itself, and returns at once: the server's end is the copy's end.
uninstall() {
    win "$folder/Uninstall.exe" /S || fail "the uninstaller failed with $?"
    "$wineserver" -w
}

install
files=(bin/trackmint-cli.exe LICENSE.txt README.txt Uninstall.exe)
[ "$program" = 1 ] && files+=(bin/trackmint.exe)
for file in "${files[@]}"; do
    [ -f "$folder/$file" ] || fail "not installed: $file"
done

if win "$windows_folder\\bin\\trackmint-cli.exe" --version; then
    [ "$(tr -d '\r' <"$out")" = "trackmint-cli $version" ] || fail "--version printed: $(cat "$out")"
else
    fail "trackmint-cli.exe --version failed: $(cat "$err")"
fi

expect "$uninstall_key" DisplayName Trackmint
expect "$uninstall_key" DisplayVersion "$version"
expect "$uninstall_key" Publisher "Trackmint developers"
expect "$uninstall_key" UninstallString "\"$windows_folder\\Uninstall.exe\""
value "$uninstall_key" DisplayIcon >/dev/null || fail "no DisplayIcon"
# No address the project does not have.
for link in URLInfoAbout HelpLink URLUpdateInfo; do
    if value "$uninstall_key" "$link" >/dev/null; then fail "$uninstall_key names $link"; fi
done

program_path="$windows_folder\\bin\\trackmint.exe"
if [ "$program" = 1 ]; then
    [ -f "$shortcut" ] || fail "no shortcut $shortcut"
    strings -e l "$shortcut" | grep -qi 'trackmint\.exe' || fail "the shortcut does not start trackmint.exe"
    expect "$uninstall_key" DisplayIcon "$program_path,0"
    expect "$extension" "" Trackmint.Pack
    expect "$progid" "" "Trackmint pack"
    expect "$progid\\DefaultIcon" "" "$program_path,0"
    expect "$progid\\shell\\open\\command" "" "\"$program_path\" \"%1\""
    # Packs opened together in Explorer start one program with them all.
    expect "$progid\\shell\\open" MultiSelectModel Player
    expect "$job_extension" "" Trackmint.Job
    expect "$job_progid" "" "Trackmint job"
    expect "$job_progid\\DefaultIcon" "" "$program_path,0"
    expect "$job_progid\\shell\\open\\command" "" "\"$program_path\" \"%1\""
else
    [ ! -e "$shortcut" ] || fail "a shortcut without the desktop program"
    expect_no_key "$progid"
    expect_no_key "$job_progid"
fi

uninstall
[ ! -e "$folder" ] || fail "left in Program Files: $(cd "$folder" && find . -mindepth 1)"
[ ! -e "$shortcut" ] || fail "the shortcut is left"
expect_no_key "$uninstall_key"
expect_no_key "$progid"
expect_no_key "$extension"
expect_no_key "$job_progid"
expect_no_key "$job_extension"

# A pack or job type that another program has taken since stays that
# program's.
if [ "$program" = 1 ]; then
    install
    win reg add "$extension" /ve /d Other.Pack /f || fail "reg add failed"
    win reg add "$job_extension" /ve /d Other.Job /f || fail "reg add failed"
    uninstall
    expect "$extension" "" Other.Pack
    expect "$job_extension" "" Other.Job
    expect_no_key "$progid"
    expect_no_key "$job_progid"
fi

[ "$failures" -eq 0 ] || exit 1
echo "installed, checked and uninstalled $(basename "$setup")"
