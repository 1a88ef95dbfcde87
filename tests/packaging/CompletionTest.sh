#!/usr/bin/env bash
# Completes trackmint-cli command lines with the bash completion script, as
# bash-completion loads it, and compares the candidates with what each line
# should offer.
#   CompletionTest.sh SCRIPT
source /usr/share/bash-completion/bash_completion || exit 1
source "$1" || exit 1
set -uo pipefail

function=$(complete -p trackmint-cli | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
[ -n "$function" ] || { echo "the script registers no completion for trackmint-cli" >&2; exit 1; }

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
mkdir sub
touch a.lvk B.LVK notes.txt all.lvkjob

# The candidates for the last word of line, sorted, on one line.
complete_line() {
    local line=$1
    COMP_LINE=$line
    COMP_POINT=${#line}
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    "$function" trackmint-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' '
}

failed=0
while IFS='|' read -r line expected; do
    got=$(complete_line "$line")
    if [ "$got" != "$expected" ]; then
        echo "'$line': offered '$got', expected '$expected'" >&2
        failed=1
    fi
done <<'CASES'
trackmint-cli |check create extract help info list merge
trackmint-cli m|merge
trackmint-cli help |check create extract info list merge
trackmint-cli -|--help --version -h
trackmint-cli merge -|--easy --encoding --exclude --hard --help --job --medium --output --refresh --rename --save-job --unique --wait --work-base --work-files -h -o
trackmint-cli merge --w|--wait --work-base --work-files
trackmint-cli merge -o all.lvk a.lvk -|--easy --encoding --exclude --hard --help --job --medium --output --refresh --rename --save-job --unique --wait --work-base --work-files -h -o
trackmint-cli merge --easy |
trackmint-cli merge --rename 1:easy:1=X --encoding |auto cp866 iso-8859-1 iso-8859-10 iso-8859-11 iso-8859-13 iso-8859-14 iso-8859-15 iso-8859-16 iso-8859-2 iso-8859-3 iso-8859-4 iso-8859-5 iso-8859-6 iso-8859-7 iso-8859-8 iso-8859-9 koi8-r koi8-u utf-8 windows-1250 windows-1251 windows-1252 windows-1253 windows-1254 windows-1255 windows-1256 windows-1257 windows-1258
trackmint-cli merge --job |all.lvkjob sub
trackmint-cli merge --save-job a|all.lvkjob
trackmint-cli info -|--easy --encoding --exclude --hard --help --job --json --medium --refresh --rename --unique -h
trackmint-cli info --job |all.lvkjob sub
trackmint-cli list --json -|--easy --encoding --exclude --hard --help --job --json --medium --refresh --rename --unique -h
trackmint-cli list --encoding koi|koi8-r koi8-u
trackmint-cli list --encoding a|auto
trackmint-cli check |B.LVK a.lvk sub
trackmint-cli info |B.LVK a.lvk sub
trackmint-cli merge -o |B.LVK a.lvk sub
trackmint-cli merge -o all.lvk a|a.lvk
trackmint-cli merge --work-base |sub
trackmint-cli --version info |B.LVK a.lvk sub
trackmint-cli extract -|--directory --encoding --help --json -C -h
trackmint-cli extract -C |sub
trackmint-cli extract |B.LVK a.lvk sub
trackmint-cli create -o |B.LVK a.lvk sub
trackmint-cli create -o new.lvk |sub
trackmint-cli unknown -|
CASES
exit $failed
