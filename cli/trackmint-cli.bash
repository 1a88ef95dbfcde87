# bash completion for trackmint-cli                          -*- shell-script -*-
# SPDX-License-Identifier: MIT

_trackmint_cli()
{
    local cur prev words cword
    _init_completion || return

    # The program's own options, and each command's; a new command or option
    # is one word here.
    local -A options=(
        [trackmint-cli]="-h --help --version"
        [info]="-h --help --json --exclude --easy --medium --hard --rename --encoding --unique
            --job --refresh"
        [list]="-h --help --json --encoding --exclude --easy --medium --hard --rename --unique
            --job --refresh"
        [check]="-h --help --json"
        [merge]="-h --help -o --output --exclude --easy --medium --hard --rename --encoding
            --unique --work-files --wait --work-base --job --save-job --refresh"
        [extract]="-h --help -C --directory --encoding --json"
        [create]="-h --help -o --output --encoding"
        [help]=""
    )
    # The options that take a value, by what the value names.
    local -A values=(
        [-o]=pack [--output]=pack
        [--work-base]=folder [-C]=folder [--directory]=folder
        [--encoding]=encoding [--exclude]=rule
        [--easy]=rule [--medium]=rule [--hard]=rule [--rename]=rule
        [--job]=job [--save-job]=job
    )

    case ${values[$prev]-} in
    pack)
        _filedir lvk
        return
        ;;
    folder)
        _filedir -d
        return
        ;;
    job)
        _filedir lvkjob
        return
        ;;
    encoding)
        mapfile -t COMPREPLY < <(compgen -W "auto utf-8 windows-1250 windows-1251 windows-1252
            windows-1253 windows-1254 windows-1255 windows-1256 windows-1257 windows-1258
            cp866 koi8-r koi8-u iso-8859-1 iso-8859-2 iso-8859-3 iso-8859-4 iso-8859-5
            iso-8859-6 iso-8859-7 iso-8859-8 iso-8859-9 iso-8859-10 iso-8859-11
            iso-8859-13 iso-8859-14 iso-8859-15 iso-8859-16" -- "$cur")
        return
        ;;
    rule)
        return
        ;;
    esac

    # No option before the command takes a value, so the first word that is
    # no option is the command.
    local command=trackmint-cli word
    for word in "${words[@]:1:cword-1}"; do
        if [[ $word != -* ]]; then
            command=$word
            break
        fi
    done
    [[ -n ${options[$command]+set} ]] || return

    if [[ $command == help ]]; then
        local commands=("${!options[@]}")
        commands=("${commands[@]/trackmint-cli/}")
        mapfile -t COMPREPLY < <(compgen -W "${commands[*]/help/}" -- "$cur")
    elif [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "${options[$command]}" -- "$cur")
    elif [[ $command == trackmint-cli ]]; then
        local commands=("${!options[@]}")
        mapfile -t COMPREPLY < <(compgen -W "${commands[*]/trackmint-cli/}" -- "$cur")
    elif [[ $command == create ]]; then
        _filedir -d
    else
        _filedir lvk
    fi
} &&
    complete -F _trackmint_cli trackmint-cli

# ex: filetype=sh
