// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The parsing of a verb's arguments by its row, and the values as the verbs read them.
#include "cli/verb_parse.h"

#include <getopt.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/datalocation.h"
#include "core/entryinput.h"
#include "core/utf8text.h"

std::string VerbArgs::path(const std::string& name, const std::string& fallback) const {
    // find leaves the map as it is, so asking for an option that was not given cannot make flag()
    // report it as given afterwards.
    const auto it = values.find(name);
    return it == values.end() ? fallback : it->second;
}

std::string VerbArgs::dataFile() const { return flag("file") ? path("file") : DataFilePath(); }

std::string VerbArgs::text(const std::string& name, const std::string& fallback) const { return path(name, fallback); }

std::optional<CalendarDate> VerbArgs::date(const std::string& name) const {
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    // For an option of kind Date this second reading cannot fail, since checkValue let the text
    // through with the same DateForms::IsoOnly. An option of another kind gets no such check: the
    // --date of add is Text, and "24.12." would come back from here as nullopt, as if it were
    // missing.
    const std::optional<EntryDate> d = ParseEntryDate(it->second, nullptr, DateForms::IsoOnly);
    if (!d) return std::nullopt;
    return CalendarDate{d->year, d->month, d->day};
}

long VerbArgs::count(const std::string& name, long fallback) const {
    const auto it = values.find(name);
    // strtol runs without an error check because checkValue has already proved digits and range
    // for kind Count. The base of 10 is fixed, so "010" is ten and not an octal eight.
    return it == values.end() ? fallback : std::strtol(it->second.c_str(), nullptr, 10);
}

namespace {

// Checks one value against its kind; the German reason on failure.
bool checkValue(const std::string& label, OptionKind kind, const std::string& value, long minimum, long maximum,
                std::string& error) {
    switch (kind) {
        case OptionKind::Flag:
            return true;
        case OptionKind::Path:
            if (!value.empty()) return true;
            error = label + ": ein leerer Dateiname ist nicht erlaubt";
            return false;
        case OptionKind::AnyText:
            return true;
        case OptionKind::Text:
            if (!value.empty()) return true;
            error = label + ": ein leerer Wert ist nicht erlaubt";
            return false;
        case OptionKind::Date: {
            std::string why;
            if (ParseEntryDate(value, &why, DateForms::IsoOnly)) return true;
            error = label + ": " + Quoted(value) + " " + why;
            return false;
        }
        case OptionKind::Count: {
            // The test for empty comes first because all_of is true for an empty range; without it
            // "--days=" would count as a number.
            const bool digits =
                !value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (!digits) {
                // A sign before digits is a whole number all the same: say what is wrong with it.
                const bool signedDigits =
                    value.size() > 1 && (value[0] == '-' || value[0] == '+') &&
                    std::all_of(value.begin() + 1, value.end(), [](char c) { return c >= '0' && c <= '9'; });
                // Three reasons for 0 to 366: "5x" or a lone "-" is no whole number, "-5" lies
                // outside the range, and "+5" is told to drop its sign.
                std::string why = " ist keine ganze Zahl";
                if (signedDigits && value[0] == '-')
                    why = " liegt nicht zwischen " + std::to_string(minimum) + " und " + std::to_string(maximum);
                else if (signedDigits)
                    why = " hat ein Vorzeichen; bitte nur die Ziffern angeben";
                error = label + ": " + Quoted(value) + why;
                return false;
            }
            // More than nine digits is beyond any range a verb takes; leading zeros are no digits
            // of the number ("0000000030" is 30).
            const std::size_t significant = value.size() - std::min(value.find_first_not_of('0'), value.size());
            // "0000000030" has 10 characters and its first other digit at index 8, so 2 are
            // significant. For "000" nothing is found, min turns npos into the size, and 0 remain,
            // which strtol reads as 0. Nine digits fit even a long of 32 bits; longer ones become
            // LONG_MAX, which fails the range test below.
            const long n = significant <= 9 ? std::strtol(value.c_str(), nullptr, 10) : LONG_MAX;
            if (n < minimum || n > maximum) {
                error = label + ": " + Quoted(value) + " liegt nicht zwischen " + std::to_string(minimum) + " und " +
                        std::to_string(maximum);
                return false;
            }
            return true;
        }
    }
    return false;
}

// Why getopt refused a long option: unknown, or an abbreviation of more than one.
std::string refusedLongOption(const VerbRow& verb, const std::string& token) {
    // Cuts the name out of the token: in "--da=3" the '=' is at index 4, so 2 characters from
    // index 2 on give "da".
    const std::string name =
        token.substr(2, token.find('=') == std::string::npos ? std::string::npos : token.find('=') - 2);
    std::vector<std::string> matches;
    // Collects each option that begins with the name, as getopt compares them. With account-add,
    // "--n" fits name, no-calendar and netrc-file, and the message lists all three.
    for (const OptionRow& o : verb.options)
        if (std::string(o.name).compare(0, name.size(), name) == 0) matches.push_back(Dashed(o));
    if (std::string("help").compare(0, name.size(), name) == 0) matches.push_back("--help");
    if (matches.size() > 1) {
        std::string list;
        for (const std::string& m : matches) list += (list.empty() ? "" : ", ") + m;
        return "die Abkürzung " + Quoted(token) + " passt auf mehrere Optionen (" + list + ")";
    }
    return "unbekannte Option " + Quoted(token);
}

}  // namespace

ParseOutcome ParseVerbArguments(const VerbRow& verb, const std::vector<std::string>& args, VerbArgs& out) {
    out = VerbArgs{};
    out.verb = &verb;
    // The kind starts as UsageError, so a return that sets only the error is a refusal; Run is set
    // on the last step alone.
    ParseOutcome outcome;
    // The option at index i gets the code 256 + i, above any character, so it cannot be mistaken
    // for 'h', ':' or '?'. Subtracting 256 leads back to the row: 258 is verb.options[2].
    constexpr int FirstOption = 256;

    std::vector<option> longs;
    for (std::size_t i = 0; i < verb.options.size(); ++i) {
        const OptionRow& o = verb.options[i];
        longs.push_back({o.name, o.kind == OptionKind::Flag ? no_argument : required_argument, nullptr,
                         FirstOption + static_cast<int>(i)});
    }
    longs.push_back({"help", no_argument, nullptr, 'h'});
    longs.push_back({nullptr, 0, nullptr, 0});

    // getopt_long reorders the pointers, so it gets copies of its own.
    std::vector<std::string> strings;
    strings.reserve(args.size() + 1);
    strings.push_back(std::string("gedenkor-cli ") + verb.name);
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken only now that strings has its final size; growing it afterwards could
    // move the texts and leave argv dangling.
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(strings.size());

    opterr = 0;  // the messages are ours, in German
    optind = 0;  // a fresh start: glibc forgets any earlier parse
    int c;
    // The leading ':' makes getopt_long return ':' for a missing value, which would otherwise
    // arrive as '?' like an unknown option.
    while ((c = getopt_long(argc, argv.data(), ":h", longs.data(), nullptr)) != -1) {
        // optind already points past the word just read, hence the minus one; the clamp keeps the
        // index between the first argument and the last.
        const char* token = argv[std::min(std::max(optind - 1, 1), argc - 1)];
        if (c == 'h') {
            outcome.kind = ParseOutcome::Help;
            return outcome;
        }
        if (c == ':') {
            // Only a long option of the row can lack a value, as -h and --help take none, so
            // optopt is at least 256 here.
            const OptionRow& o = verb.options[static_cast<std::size_t>(optopt - FirstOption)];
            outcome.error = "bei " + Dashed(o) + " fehlt der Wert " + o.valueName;
            return outcome;
        }
        if (c == '?') {
            // On '?' optopt tells the cases apart: the option's own code when a flag was given a
            // value ("--json=1"), the character of an unknown short option, and 0 for a long name
            // that is unknown or ambiguous.
            if (optopt >= FirstOption || (optopt == 'h' && std::string(token).rfind("--", 0) == 0)) {
                const std::string name =
                    optopt == 'h' ? "--help" : Dashed(verb.options[static_cast<std::size_t>(optopt - FirstOption)]);
                outcome.error = name + " nimmt keinen Wert";
            } else if (optopt != 0) {
                outcome.error = "unbekannte Option " + Quoted(std::string("-") + static_cast<char>(optopt));
            } else {
                outcome.error = refusedLongOption(verb, token);
            }
            return outcome;
        }
        const OptionRow& o = verb.options[static_cast<std::size_t>(c - FirstOption)];
        const std::string value = optarg ? optarg : "";
        if (!checkValue(Dashed(o), o.kind, value, o.minimum, o.maximum, outcome.error)) return outcome;
        // A repeated option overwrites the earlier value, but each one was checked: "--days=x
        // --days=5" is still refused.
        out.values[o.name] = value;
    }
    // getopt_long has moved the operands behind all options, so they stand together from optind
    // on, in the order given.
    for (int i = optind; i < argc; ++i) out.operands.emplace_back(argv[i]);
    // A missing operand is said before a missing option: "add" alone lacks NAME first.
    if (out.operands.size() < verb.operands.size()) {
        // The number of operands present is the index of the first one missing: after "add Meier"
        // it is 1, which names VORNAME.
        outcome.error = std::string("es fehlt ") + verb.operands[out.operands.size()].name;
        return outcome;
    }
    for (const OptionRow& o : verb.options)
        if (o.required && !out.flag(o.name)) {
            outcome.error = "es fehlt " + Dashed(o) + " " + o.valueName;
            return outcome;
        }

    if (out.operands.size() > verb.operands.size()) {
        outcome.error = "unerwartetes Argument " + Quoted(out.operands[verb.operands.size()]);
        return outcome;
    }
    for (std::size_t i = 0; i < verb.operands.size(); ++i) {
        const OperandRow& operand = verb.operands[i];
        if (i >= out.operands.size()) {
            outcome.error = std::string("es fehlt ") + operand.name;
            return outcome;
        }
        // Operands have no range of their own and pass 0 and 0, so an operand of kind Count would
        // accept nothing but zero.
        if (!checkValue(operand.name, operand.kind, out.operands[i], 0, 0, outcome.error)) return outcome;
    }
    outcome.kind = ParseOutcome::Run;
    return outcome;
}
