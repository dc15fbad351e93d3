# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
#
# What gedenkor-cli offers, read from its --help and from its manual page, for the tests
# that keep the page and the completions in step with the program. Sourced.

# The verbs of `gedenkor-cli --help`: a lowercase word opening a line indented by exactly
# two blanks (the option lines open with "--").
help_verbs() {
    "$1" --help | sed -n 's/^  \([a-z][a-z0-9-]*\)\( .*\)\{0,1\}$/\1/p' | sort -u
}

# Every --option that a help text names (the global one, or VERB's when given).
help_options() {
    if [ $# -gt 1 ]; then "$1" "$2" --help; else "$1" --help; fi | grep -o -- '--[a-z][a-z0-9-]*' | sort -u
}

# Whether `gedenkor-cli VERB --help` is a help of its own (exit 0).
has_verb_help() { "$1" "$2" --help >/dev/null 2>&1; }

# The options of VERB: those of its own help, or, where it has none, those of the usage
# line it prints for an option it does not know.
verb_options() {
    if has_verb_help "$1" "$2"; then
        "$1" "$2" --help
    else
        "$1" "$2" --keine-solche-option 2>&1 | grep -F "gedenkor-cli $2 "
    fi | grep -o -- '--[a-z][a-z0-9-]*' | grep -vx -- --help | sort -u
}

# The source of a page with roff's \- as -, for reading names from it.
page_text() { sed 's/\\-/-/g' "$1"; }

# The verbs of the page: the .SS headings of its BEFEHLE section.
page_verbs() {
    page_text "$1" | awk '/^\.SH /{s=($2=="BEFEHLE")} s && /^\.SS /{gsub(/"/,""); print $2}' | sort -u
}

# The options the page's section of VERB names, or of the whole page without VERB.
page_options() {
    if [ $# -gt 1 ]; then
        page_text "$1" | awk -v verb="$2" '/^\.S[HS] /{gsub(/"/,""); s=($1==".SS" && $2==verb)} s'
    else
        page_text "$1"
    fi | grep -o -- '--[a-z][a-z0-9-]*' | sort -u
}
