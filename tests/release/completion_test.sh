#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
#
# The bash completion driven as bash drives it (with and without the bash-completion
# package loaded), and the zsh completion driven with stand-ins for zsh's completion
# functions: verbs, each verb's options, files where a file is wanted, nothing for dates
# and numbers. The verbs and options must be those of gedenkor-cli and its manual page.
set -u
cli=$1
page=$2
completion=$3
. "$(dirname "$0")/surface.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# A folder to complete file names in.
mkdir -p "$work/files/adressen" "$work/files/alt"
touch "$work/files/liste.dat" "$work/files/kontakte.vcf" "$work/files/KARTE.VCF" "$work/files/notiz.txt"

# complete MODE LINE: the candidates bash offers for LINE (the cursor at its end), one per
# line, sorted. MODE full loads bash-completion first; plain does not.
complete_bash() {
    local mode=$1 line=$2
    (
        cd "$work/files" || exit 1
        # shellcheck disable=SC1091
        [ "$mode" = full ] && . /usr/share/bash-completion/bash_completion
        . "$completion/gedenkor-cli.bash"
        COMP_LINE=$line
        COMP_POINT=${#line}
        # Split as readline does: blanks separate words, "=" is a word of its own.
        read -ra COMP_WORDS <<<"${line//=/ = }"
        [[ $line == *" " || $line == *"=" ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _gedenkor_cli gedenkor-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d; s#/$##' | sort -u
    )
}

{ help_verbs "$cli"; echo --help; echo --version; } | sort -u >"$work/verbs"
[ "$(wc -l <"$work/verbs")" -gt 2 ] || fail "no verbs found in gedenkor-cli --help"

for mode in full plain; do
    expect() {
        local line=$1 want=$2
        complete_bash "$mode" "$line" >"$work/got"
        printf '%s' "$want" | sed '/^$/d' | sort -u >"$work/want"
        diff "$work/want" "$work/got" >"$work/d" || fail "$mode: \"$line\": wanted (<), got (>): $(cat "$work/d")"
    }
    expect "gedenkor-cli " "$(cat "$work/verbs")"
    expect "gedenkor-cli ex" "$(printf '%s\n' export-csv export-ics)"
    expect "gedenkor-cli export-i" "export-ics"
    expect "gedenkor-cli check --f" "--file"
    expect "gedenkor-cli check --file " "$(printf '%s\n' adressen alt liste.dat kontakte.vcf KARTE.VCF notiz.txt)"
    expect "gedenkor-cli check --file=li" "liste.dat"
    expect "gedenkor-cli check --date " ""
    expect "gedenkor-cli check --date=" ""
    expect "gedenkor-cli import-vcard " "$(printf '%s\n' adressen alt kontakte.vcf KARTE.VCF)"
    expect "gedenkor-cli import-vcard a" "$(printf '%s\n' adressen alt)"
    # Each verb offers its options as gedenkor-cli knows them, and --help.
    while read -r verb; do
        [[ $verb == --* ]] && continue
        expect "gedenkor-cli $verb --" "$(verb_options "$cli" "$verb"; echo --help)"
    done <"$work/verbs"
done

# zsh: the completion function with zsh's own functions replaced by ones that print
# what they were given.
if command -v zsh >/dev/null; then
    zsh_offers() {
        (cd "$work/files" && zsh -f -c '
            _describe() { local -a v; v=("${(@P)${@[-1]}}"); print -l -- ${v%%:*} }
            _arguments() { print -l -- "$@" }
            fpath=("$1" $fpath)
            autoload -Uz _gedenkor-cli
            shift
            words=("$@"); CURRENT=$#
            _gedenkor-cli' zsh "$completion" "$@") | grep -o '^[a-z][a-z0-9-]*\|^--[a-z][a-z0-9-]*' | sort -u
    }
    zsh_offers gedenkor-cli "" | grep -v -x -e --help -e --version >"$work/zsh-verbs"
    help_verbs "$cli" | diff - "$work/zsh-verbs" >"$work/d" || fail "zsh: verbs of --help (<) and the completion (>): $(cat "$work/d")"
    while read -r verb; do
        { verb_options "$cli" "$verb"; echo --help; } | sort -u >"$work/want"
        zsh_offers gedenkor-cli "$verb" "--" | diff "$work/want" - >"$work/d" ||
            fail "zsh: options of $verb (<) and the completion (>): $(cat "$work/d")"
    done < <(help_verbs "$cli")
else
    fail "zsh missing (scripts/setup.sh installs it)"
fi

# The page and the program agree (release_manual), so the completion agrees with both.
[ -s "$page" ] || fail "no manual page at $page"
[ "$fails" = 0 ] && echo "completions agree with gedenkor-cli"
exit $((fails > 0))
