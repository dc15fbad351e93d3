# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
#
# Bash completion for gedenkor-cli: the verbs, each verb's options, file and folder
# arguments. Dates, numbers, names and addresses are left to the user.
# Written from the verb table (cli/verb_rows.cpp) by gedenkor-cli-docs: change the table,
# then run `cmake --build build --target update-cli-docs`.

_gedenkor_cli_options() {
    case $1 in
        check) echo "--date --file --json --help" ;;
        upcoming) echo "--days --date --file --json --help" ;;
        list) echo "--file --json --help" ;;
        edit) echo "--file --help" ;;
        add) echo "--date --kind --ahead --back --file --help" ;;
        notify) echo "--all --date --file --fallback-window --snooze --wait --help" ;;
        export-csv) echo "--file --output --semicolon --bom --help" ;;
        import-csv) echo "--file --dry-run --update --translit --help" ;;
        export-ics) echo "--file --output --help" ;;
        import-vcard) echo "--file --dry-run --update --translit --help" ;;
        caldav-publish) echo "--file --dry-run --netrc-file --help" ;;
        import-carddav) echo "--file --dry-run --update --translit --netrc-file --help" ;;
        account-add) echo "--user --name --password-stdin --addressbooks --calendar --no-calendar --dry-run --netrc-file --help" ;;
        accounts) echo "--help" ;;
        account-remove) echo "--help" ;;
        account-password) echo "--password-stdin --help" ;;
        sync) echo "--account --file --dry-run --deadline --help" ;;
    esac
}

_gedenkor_cli() {
    local cur prev words cword split=false
    if declare -F _init_completion >/dev/null; then
        _init_completion -s || return
    else
        # Without bash-completion: the words as bash splits them, --opt=value by hand.
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
        cur=${COMP_WORDS[COMP_CWORD]}
        prev=${COMP_WORDS[COMP_CWORD - 1]}
        if [[ $cur == = ]]; then
            cur=""
            split=true
        elif [[ $prev == = && $cword -ge 2 ]]; then
            prev=${COMP_WORDS[COMP_CWORD - 2]}
            split=true
        fi
    fi

    local verbs="check upcoming list edit add notify export-csv import-csv export-ics import-vcard caldav-publish import-carddav account-add accounts account-remove account-password sync"
    local verb="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            -* | =) ;;
            *)
                verb=${words[i]}
                break
                ;;
        esac
    done

    if [[ -z $verb ]]; then
        COMPREPLY=($(compgen -W "$verbs --help --version" -- "$cur"))
        return
    fi

    case $prev in
        --file | --output | --netrc-file)
            if declare -F _filedir >/dev/null; then
                _filedir
            else
                COMPREPLY=($(compgen -f -- "$cur"))
            fi
            return
            ;;
        --date | --days | --kind | --ahead | --back | --snooze | --wait | --user | --name | --addressbooks | --calendar | --account | --deadline)
            # A date, a number or a text: nothing to offer.
            COMPREPLY=()
            return
            ;;
    esac
    $split && return

    local options
    options=$(_gedenkor_cli_options "$verb")
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $verb in
        import-csv)
            # TABELLE.csv: a .csv file (or a folder on the way to one).
            if declare -F _filedir >/dev/null; then
                _filedir '@(csv|CSV)'
            else
                COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X '!*.[cC][sS][vV]' -- "$cur"))
            fi
            ;;
        import-vcard)
            # KONTAKTE.vcf: a .vcf file (or a folder on the way to one).
            if declare -F _filedir >/dev/null; then
                _filedir '@(vcf|VCF)'
            else
                COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X '!*.[vV][cC][fF]' -- "$cur"))
            fi
            ;;
        account-remove | account-password)
            # The names of the accounts, from the account file.
            local file=${XDG_CONFIG_HOME:-$HOME/.config}/gedenkor/accounts
            [[ $XDG_CONFIG_HOME == /* ]] || file=$HOME/.config/gedenkor/accounts
            COMPREPLY=($(compgen -W "$(sed -n 's/^[[:space:]]*\[\(.*\)\][[:space:]]*$/\1/p' "$file" 2>/dev/null)" -- "$cur"))
            ;;
        add | caldav-publish | import-carddav | account-add)
            # An address, a name: the user's to type.
            COMPREPLY=()
            ;;
        *)
            COMPREPLY=($(compgen -W "$options" -- "$cur"))
            ;;
    esac
}
complete -F _gedenkor_cli gedenkor-cli
