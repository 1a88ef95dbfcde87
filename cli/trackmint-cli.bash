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
        [info]="-h --help --json"
        [list]="-h --help --json"
        [merge]="-h --help -o --output --work-base"
    )
    # The options that take a value, by what the value names.
    local -A values=(
        [-o]=pack [--output]=pack
        [--work-base]=folder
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

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "${options[$command]}" -- "$cur")
    elif [[ $command == trackmint-cli ]]; then
        local commands=("${!options[@]}")
        mapfile -t COMPREPLY < <(compgen -W "${commands[*]/trackmint-cli/}" -- "$cur")
    else
        _filedir lvk
    fi
} &&
    complete -F _trackmint_cli trackmint-cli

# ex: filetype=sh
