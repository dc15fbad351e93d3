// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The manual page's options parts and the completions, written from the verb table.
#include "cli/verb_docs.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

// Every line starts with "#", so both shells read the block as comments. BashCompletion puts it
// first, ZshCompletion second.
const char* const kLicence =
    "# SPDX-License-Identifier: GPL-3.0-or-later\n"
    "# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler\n";
const char* const kWritten =
    "# Written from the verb table (cli/verb_rows.cpp) by gedenkor-cli-docs: change the table,\n"
    "# then run `cmake --build build --target update-cli-docs`.\n";

// roff: a "-" of a name is a hyphen-minus, "\-", so that it can be searched and copied.
std::string roffName(const std::string& text) {
    // Other characters, backslashes included, pass unchanged: "--dry-run" becomes "\-\-dry\-run".
    std::string s;
    for (const char c : text) s += c == '-' ? std::string("\\-") : std::string(1, c);
    return s;
}

// The whole line is the key by which RewriteManualOptions finds a part, and its beginning must
// stay equal to the prefix there: new wording here makes the markers already on a page unknown.
// roff takes a line starting with .\" for a comment, so the marker is not printed.
std::string beginMarker(const std::string& verb) {
    return ".\\\" The options of " + verb + ": written from the verb table (cli/verb_rows.cpp) by gedenkor-cli-docs.";
}
std::string endMarker(const std::string& verb) { return ".\\\" End of the options of " + verb + "."; }

// A final line end opens no further line, and a last line without one still counts: "a\nb\n" and
// "a\nb" both give "a" and "b". Empty lines between others are kept, and an empty text gives no
// lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            if (at < text.size()) lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The extension of an operand named like "KONTAKTE.vcf" ("vcf"), or "".
std::string extensionOf(const OperandRow& operand) {
    const std::string name = operand.name;
    const std::size_t dot = name.rfind('.');
    // The last dot counts, and a name ending in a dot gives "" like one without a dot. An operand
    // of another kind gives "" even when its name has a dot.
    return operand.kind == OptionKind::Path && dot != std::string::npos ? name.substr(dot + 1) : std::string();
}

// ASCII letters only, whatever the locale: the bytes of a UTF-8 umlaut stay as they are.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// For bash's compgen -X: "[vV][cC][fF]".
std::string eitherCase(const std::string& s) {
    std::string out;
    // The extension is expected in small letters: a capital "V" would give "[VV]", which no longer
    // matches "v". A digit gives a harmless "[33]".
    for (const char c : s) out += std::string("[") + c + upper(std::string(1, c)) + "]";
    return out;
}

// A text in zsh's single quotes.
std::string zshQuoted(const std::string& text) {
    std::string s = "'";
    // Nothing can be escaped inside single quotes, so a quote closes them, stands escaped outside
    // and opens them again: a'b becomes 'a'\''b'.
    for (const char c : text) s += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return s + "'";
}

// A text inside the brackets of one of _arguments' option descriptions, or its message:
// no bracket or colon may end it early.
std::string zshSpecText(const std::string& text) {
    std::string s;
    for (const char c : text) {
        // The backslash is escaped too, or it would take away the meaning of the character after
        // it: "a[b]: c" becomes "a\[b\]\: c".
        if (c == '[' || c == ']' || c == ':' || c == '\\') s += '\\';
        s += c;
    }
    return s;
}

// Gives the bare spec, which the caller still has to quote for the shell. The "=" lets the value
// follow in the same word or the next. The last part is the action: _files completes paths, while
// a single space shows the value's name and offers nothing.
std::string zshOptionSpec(const OptionRow& o) {
    std::string s = Dashed(o);
    if (o.kind != OptionKind::Flag) s += "=";
    s += "[" + zshSpecText(o.help) + "]";
    if (o.kind == OptionKind::Flag) return s;
    s += ":" + zshSpecText(o.valueName) + ":";
    return s + (o.kind == OptionKind::Path ? "_files" : " ");
}

// In double quotes where it expands the account names, else in single quotes.
std::string zshOperandSpec(std::size_t position, const OperandRow& operand) {
    std::string s = std::to_string(position) + ":" + zshSpecText(operand.name) + ":";
    // Returned already quoted, so it must not go through zshQuoted as well: single quotes would
    // keep ${names[*]} from expanding. The array is filled by the lines ZshCompletion writes ahead
    // of _arguments; [*] joins it with spaces into the list of matches in the parentheses.
    if (operand.offered == Offered::AccountNames) return "\"" + s + "(${names[*]})\"";
    const std::string ext = extensionOf(operand);
    // In the pattern (#i) ignores case and (-.) takes regular files, links followed. First operand
    // KONTAKTE.vcf gives 1:KONTAKTE.vcf:_files -g "*.(#i)vcf(-.)", whose double quotes are kept by
    // the single quotes the caller puts around it.
    if (operand.kind == OptionKind::Path)
        s += ext.empty() ? "_files" : "_files -g \"*.(#i)" + ext + "(-.)\"";
    else
        s += " ";
    return s;
}

}  // namespace

// The manual text goes in as roff, unescaped, and must not be null: RewriteManualOptions checks
// the whole table before it calls this. A verb without options gives an empty text.
std::string ManualOptions(const VerbRow& verb) {
    std::string s;
    for (const OptionRow& o : verb.options) {
        s += ".TP\n";
        // .BI sets its arguments in bold and italic by turns and joins them without a gap, so the
        // space before the value's name has to stand inside the quotes: .BI \-\-date " DATUM".
        if (o.kind == OptionKind::Flag)
            s += ".B " + roffName(Dashed(o)) + "\n";
        else
            s += ".BI " + roffName(Dashed(o)) + " \" " + roffName(o.valueName) + "\"\n";
        s += std::string(o.manual.roff) + "\n";
    }
    return s;
}

// Copies the page line by line and puts fresh text in place of what stood between two markers.
// After false, out may hold half a page, so it is of use only after true. Every line is written
// with a line end, so a page lacking the last one gains it.
bool RewriteManualOptions(const std::string& page, std::string& out, std::string& why) {
    std::map<std::string, const VerbRow*> byBegin;
    for (const VerbRow& v : CliVerbTable()) {
        for (const OptionRow& o : v.options)
            if (!o.manual.roff || !*o.manual.roff) {
                why = std::string("the option ") + Dashed(o) + " of " + v.name + " has no manual text";
                return false;
            }
        // Verbs without options are entered too: their markers may stand on the page with nothing
        // between them, though the last loop does not ask for them.
        byBegin[beginMarker(v.name)] = &v;
    }
    // Shorter than a full marker on purpose: a line that starts like one but names an unknown
    // verb, or ends in other words, is reported instead of being copied as plain text with its old
    // options.
    const std::string prefix = ".\\\" The options of ";
    std::set<std::string> written;
    // Cleared before the page is split, so page and out must not be the same string.
    out.clear();
    const std::vector<std::string> lines = linesOf(page);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += lines[i] + "\n";
        if (lines[i].rfind(prefix, 0) != 0) continue;
        const auto it = byBegin.find(lines[i]);
        if (it == byBegin.end()) {
            why = "the page has options markers the verb table does not know: " + lines[i];
            return false;
        }
        const VerbRow& verb = *it->second;
        if (!written.insert(verb.name).second) {
            why = std::string("the page has the options of ") + verb.name + " twice";
            return false;
        }
        // Looks for the end marker of this very verb, down to the end of the page; the end marker
        // of another verb does not stop the search.
        std::size_t end = i + 1;
        while (end < lines.size() && lines[end] != endMarker(verb.name)) ++end;
        if (end == lines.size()) {
            why = "the page lacks the line " + endMarker(verb.name);
            return false;
        }
        out += ManualOptions(verb) + lines[end] + "\n";
        // The old lines are dropped here. The end marker is already written, and the loop's ++i
        // steps past it.
        i = end;
    }
    for (const VerbRow& v : CliVerbTable())
        if (!v.options.empty() && !written.count(v.name)) {
            why = std::string("the page has no options part for ") + v.name + ": put the lines\n" +
                  beginMarker(v.name) + "\n" + endMarker(v.name) + "\nwhere its options belong in its section";
            return false;
        }
    return true;
}

// The first pass sorts the options that take a value over all verbs together, because the script's
// "case $prev" looks at the option's name alone and not at the verb. The rest writes the script
// from top to bottom, raw pieces alternating with lines made from the table.
bool BashCompletion(std::string& out, std::string& why) {
    std::vector<std::string> fileOptions, valueOptions;  // in the order they first come
    std::map<std::string, bool> wantsFile;
    for (const VerbRow& v : CliVerbTable())
        for (const OptionRow& o : v.options) {
            // A flag takes no value, so the word after it is completed like any other.
            if (o.kind == OptionKind::Flag) continue;
            const bool file = o.kind == OptionKind::Path;
            // An option shared by several verbs is listed once, at its first verb; later ones are
            // only compared with it.
            const auto known = wantsFile.find(o.name);
            if (known == wantsFile.end()) {
                wantsFile[o.name] = file;
                (file ? fileOptions : valueOptions).push_back(Dashed(o));
            } else if (known->second != file) {
                why = std::string("the option ") + Dashed(o) +
                      " wants a file in one verb and not in another, which the bash completion cannot tell apart";
                return false;
            }
        }
    const auto alternatives = [](const std::vector<std::string>& words) {
        std::string s;
        for (const std::string& w : words) s += (s.empty() ? "" : " | ") + w;
        return s;
    };

    std::string s = kLicence;
    s += "#\n"
         "# Bash completion for gedenkor-cli: the verbs, each verb's options, file and folder\n"
         "# arguments. Dates, numbers, names and addresses are left to the user.\n";
    s += kWritten;
    s += "\n_gedenkor_cli_options() {\n    case $1 in\n";
    for (const VerbRow& v : CliVerbTable()) {
        // The list ends with --help, so a verb without options still has something to offer.
        s += std::string("        ") + v.name + ") echo \"";
        for (const OptionRow& o : v.options) s += Dashed(o) + " ";
        s += "--help\" ;;\n";
    }
    s += "    esac\n}\n\n";
    // Without bash-completion, bash usually splits at "=": --date=2 arrives as "--date", "=" and
    // "2". With the cursor on "2", prev is "=", so the word two back, --date, becomes prev. The
    // piece ends inside an open shell quote, which the verbs and the quote after them close.
    s += R"sh(_gedenkor_cli() {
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

    local verbs=")sh";
    std::string verbs;
    for (const VerbRow& v : CliVerbTable()) verbs += (verbs.empty() ? "" : " ") + std::string(v.name);
    s += verbs + "\"\n";
    // The first word before the cursor that is neither an option nor "=" is taken as the verb. The
    // word being typed is left out, so a half-typed verb is still completed from the list.
    s += R"sh(    local verb="" i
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
)sh";
    // Left out when the list is empty: a case arm without a pattern is a syntax error and would
    // break the whole script.
    if (!fileOptions.empty())
        s += "        " + alternatives(fileOptions) + R"sh()
            if declare -F _filedir >/dev/null; then
                _filedir
            else
                COMPREPLY=($(compgen -f -- "$cur"))
            fi
            return
            ;;
)sh";
    if (!valueOptions.empty())
        s += "        " + alternatives(valueOptions) + R"sh()
            # A date, a number or a text: nothing to offer.
            COMPREPLY=()
            return
            ;;
)sh";
    // split holds the word true or false and is run as a command: after "--opt=" with an option of
    // neither arm above, nothing is offered. A word starting with "-" gets the options before the
    // verb's operands are considered.
    s += R"sh(    esac
    $split && return

    local options
    options=$(_gedenkor_cli_options "$verb")
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $verb in
)sh";
    std::vector<std::string> typed, accounts;  // verbs whose operands are typed, are account names
    for (const VerbRow& v : CliVerbTable()) {
        // Verbs without operands get no arm of their own and fall to "*", which offers their
        // options. For the others the first operand decides for all positions.
        if (v.operands.empty()) continue;
        const OperandRow& first = v.operands.front();
        // Asked before the kind, or an account operand that is no path would land among the typed
        // ones.
        if (first.offered == Offered::AccountNames) {
            accounts.push_back(v.name);
            continue;
        }
        if (first.kind != OptionKind::Path) {
            typed.push_back(v.name);
            continue;
        }
        const std::string ext = extensionOf(first);
        s += std::string("        ") + v.name + ")\n";
        if (ext.empty()) {
            s += R"sh(            if declare -F _filedir >/dev/null; then
                _filedir
            else
                COMPREPLY=($(compgen -f -- "$cur"))
            fi
            ;;
)sh";
        } else {
            s +=
                "            # " + std::string(first.name) + ": a ." + ext + " file (or a folder on the way to one).\n";
            s += "            if declare -F _filedir >/dev/null; then\n";
            s += "                _filedir '@(" + ext + "|" + upper(ext) + ")'\n";
            s += "            else\n";
            // -X removes what matches, and the "!" turns that round, so files with the extension
            // stay. compgen -d adds the folders, which the pattern would have removed.
            s += "                COMPREPLY=($(compgen -d -- \"$cur\") $(compgen -f -X '!*." + eitherCase(ext) +
                 "' -- \"$cur\"))\n";
            s += "            fi\n            ;;\n";
        }
    }
    // sed prints what stands between the brackets of a line like "[privat]"; a missing file offers
    // nothing. An XDG_CONFIG_HOME that is not absolute is passed over for ~/.config. The text
    // contains )" itself, so the raw string needs its "sh" delimiter.
    if (!accounts.empty())
        s += "        " + alternatives(accounts) + R"sh()
            # The names of the accounts, from the account file.
            local file=${XDG_CONFIG_HOME:-$HOME/.config}/gedenkor/accounts
            [[ $XDG_CONFIG_HOME == /* ]] || file=$HOME/.config/gedenkor/accounts
            COMPREPLY=($(compgen -W "$(sed -n 's/^[[:space:]]*\[\(.*\)\][[:space:]]*$/\1/p' "$file" 2>/dev/null)" -- "$cur"))
            ;;
)sh";
    // The empty arm is needed: without it these verbs would reach "*" and be offered options in
    // place of an operand.
    if (!typed.empty())
        s += "        " + alternatives(typed) + R"sh()
            # An address, a name: the user's to type.
            COMPREPLY=()
            ;;
)sh";
    // Has to stay the last arm, since bash takes the first that matches.
    s += R"sh(        *)
            COMPREPLY=($(compgen -W "$options" -- "$cur"))
            ;;
    esac
}
complete -F _gedenkor_cli gedenkor-cli
)sh";
    // Set only on success: after false, out is as the caller left it.
    out = s;
    return true;
}

// Cannot fail as BashCompletion can: every verb has an arm with its own specs, so one option name
// may want a file in one verb and a text in another.
std::string ZshCompletion() {
    // compinit looks for the #compdef tag on the first line, so the licence has to follow it.
    std::string s = "#compdef gedenkor-cli\n";
    s += kLicence;
    s += "#\n"
         "# Zsh completion for gedenkor-cli: the verbs, each verb's options, file and folder\n"
         "# arguments. Dates, numbers, names and addresses are left to the user.\n";
    s += kWritten;
    s += "\nlocal -a verbs\nverbs=(\n";
    // _describe parts name and description at the first colon that is not escaped, so a colon in
    // the brief text does no harm.
    for (const VerbRow& v : CliVerbTable()) s += "  " + zshQuoted(std::string(v.name) + ":" + v.brief) + "\n";
    // Closes the verbs array first. The shift and CURRENT-- then drop the program's name, so
    // _arguments sees the verb as the command and counts operands from 1: in "gedenkor-cli add X",
    // CURRENT goes from 3 to 2, the first operand.
    s += R"sh()

if (( CURRENT == 2 )); then
  _describe -t verbs 'Befehl' verbs
  _arguments '--help[Hilfe]' '--version[Version, Lizenz und Ort der Datendatei]'
  return
fi

local verb=$words[2]
shift 'words'
(( CURRENT-- ))
case $verb in
)sh";
    for (const VerbRow& v : CliVerbTable()) {
        s += std::string("  ") + v.name + ")\n";
        const bool names = std::any_of(v.operands.begin(), v.operands.end(),
                                       [](const OperandRow& o) { return o.offered == Offered::AccountNames; });
        // Has to be written ahead of _arguments, whose double-quoted spec expands names at that
        // moment. The (f) splits sed's output at line ends, one account to an element.
        if (names)
            s += R"sh(    local -a names
    local conf=${XDG_CONFIG_HOME:-$HOME/.config}/gedenkor/accounts
    names=(${(f)"$(sed -n 's/^[[:space:]]*\[\(.*\)\][[:space:]]*$/\1/p' $conf 2>/dev/null)"})
)sh";
        s += "    _arguments";
        // Each spec brings the backslash and line end before it, so the last one has none after it
        // and ";;" can close the arm.
        for (const OptionRow& o : v.options) s += " \\\n      " + zshQuoted(zshOptionSpec(o));
        s += " \\\n      '--help[Hilfe zu diesem Befehl]'";
        for (std::size_t i = 0; i < v.operands.size(); ++i)
            s += " \\\n      " + (v.operands[i].offered == Offered::AccountNames
                                      ? zshOperandSpec(i + 1, v.operands[i])
                                      : zshQuoted(zshOperandSpec(i + 1, v.operands[i])));
        s += " ;;\n";
    }
    return s + "esac\n";
}
