// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The verb table of gedenkor-cli and everything made from it: parsing, usage lines, help.
#include "cli/verb_table.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "cli/console.h"
#include "cli/import_output.h"
#include "core/datafile.h"

namespace {

const char* const kExitCodes = "Rückgabewerte: 0 erledigt, 1 Datei, Datum oder Server fehlerhaft, 2 falscher Aufruf.\n";

const OptionSpec kFileOption{"file", OptionKind::Path, "DATEI", "die Datendatei statt der gewohnten GEDENKOR.DAT"};
const OptionSpec kDateOption{"date", OptionKind::Date, "JJJJ-MM-TT",
                             "gilt als heutiges Datum (sonst das der Systemuhr)"};
const OptionSpec kJsonOption{"json", OptionKind::Flag, nullptr, "als JSON-Dokument (UTF-8) statt als Zeilen"};
const OptionSpec kNetrcOption{"netrc-file", OptionKind::Path, "NETRC",
                              "Benutzer und Passwort aus NETRC statt ~/.netrc"};

// An import verb's options: --file, those of the import road (cli/import_output.h), then more.
std::vector<OptionSpec> ImportVerbOptions(const std::vector<OptionSpec>& more) {
    std::vector<OptionSpec> options{kFileOption};
    for (const OptionSpec& o : ImportOptionSpecs()) options.push_back(o);
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

}  // namespace

const std::vector<VerbSpec>& CliVerbTable() {
    static const std::vector<VerbSpec> table = {
        {"check",
         VerbHome::Cli,
         "Zeigt alle Jubiläen, die innerhalb ihrer Vor- und Rücklaufzeit liegen,\n"
         "wie das Fenster \"Jubiläum Checken\".\n",
         {},
         {
             kDateOption,
             kFileOption,
             {"json", OptionKind::Flag, nullptr, "die Treffer als JSON-Dokument (UTF-8) statt als Zeilen"},
         }},
        {"upcoming",
         VerbHome::Cli,
         "Zeigt jedes Jubiläum der nächsten N Tage (heute eingeschlossen), nach Datum\n"
         "geordnet, mit Wochentag, Datum, Resttagen und dem Alter, das erreicht wird,\n"
         "gleich welche Vor- und Rücklaufzeit der Eintrag hat.\n",
         {},
         {
             {"days", OptionKind::Count, "N", "so viele Tage voraus (0: nur heute; Vorgabe 30, höchstens 366)", 0, 366},
             kDateOption,
             kFileOption,
             {"json", OptionKind::Flag, nullptr, "als JSON-Dokument (UTF-8) statt als Zeilen"},
         }},
        {"list",
         VerbHome::Cli,
         "Zeigt jeden Eintrag der Datendatei in ihrer Reihenfolge, seine acht Felder so, wie\n"
         "der Check sie liest (Name, Vorname, Art, Tag, Monat, Jahr, Vor, Rück), durch\n"
         "Tabulatoren getrennt.\n",
         {},
         {kFileOption, kJsonOption}},
        {"edit",
         VerbHome::Cli,
         "Öffnet die Liste als UTF-8-Text im Editor ($VISUAL, sonst $EDITOR, sonst editor,\n"
         "sonst vi), eine Zeile je Eintrag, und prüft beim Beenden jede Zeile; gespeichert\n"
         "wird wie im Datenbank-Editor, Änderungen von außerhalb bleiben erhalten.\n",
         {},
         {kFileOption}},
        {"add",
         VerbHome::Cli,
         "Fügt einen Eintrag hinzu, wie der Datenbank-Editor ihn speichert. Einen Eintrag\n"
         "mit demselben Namen, Vornamen, derselben Art, demselben Tag und Monat (und Jahr,\n"
         "wenn eines angegeben ist) gibt es danach nur einmal.\n",
         {{"NAME", OptionKind::AnyText, "der Nachname"}, {"VORNAME", OptionKind::AnyText, "der Vorname"}},
         {
             {"date", OptionKind::Text, "TT.MM.[JJJJ]",
              "der Tag des Jubiläums: TT.MM.JJJJ, JJJJ-MM-TT oder TT.MM. (ohne Jahr)", 0, 0, true},
             {"kind", OptionKind::AnyText, "ART", "die Art des Jubiläums (Vorgabe Geburtstag; \"\" für keine)"},
             {"ahead", OptionKind::Count, "N", "so viele Tage vorher melden (Vorgabe 3)", 0, 999},
             {"back", OptionKind::Count, "N", "so viele Tage danach noch melden (Vorgabe 1)", 0, 999},
             kFileOption,
         }},
        {"notify",
         VerbHome::Helper,
         "Prüft wie check und zeigt, wenn etwas fällig ist, eine Desktop-Benachrichtigung;\n"
         "ihre Aktion \"Anzeigen\" öffnet das Ergebnisfenster (gedenkor /C), \"Später erinnern\"\n"
         "zeigt sie nach einer Weile noch einmal. Was an einem Tag schon gezeigt wurde, kommt an\n"
         "dem Tag nicht wieder ($XDG_STATE_HOME/gedenkor/notify-shown). Täglich um 9 Uhr\n"
         "erinnert der Timer gedenkor-notify.timer, wenn er eingeschaltet ist (gedenkor-cli(1)).\n",
         {},
         {
             {"all", OptionKind::Flag, nullptr, "alles Fällige zeigen, auch was heute schon gezeigt wurde"},
             kDateOption,
             kFileOption,
             {"fallback-window", OptionKind::Flag, nullptr,
              "ohne Sitzungsbus oder Benachrichtigungsdienst das Ergebnisfenster (gedenkor /C) öffnen"},
             {"snooze", OptionKind::Count, "MINUTEN",
              "\"Später erinnern\" zeigt sie nach so vielen Minuten wieder (Vorgabe 60, 0: ohne die Aktion)", 0, 1440},
             {"wait", OptionKind::Count, "SEKUNDEN",
              "so lange höchstens auf eine Aktion oder das Schließen warten (Vorgabe 600, 0: nicht warten)", 0, 86400},
         }},
        {"export-csv",
         VerbHome::Cli,
         "Schreibt alle Einträge als CSV-Tabelle (UTF-8, RFC 4180) für Tabellenkalkulationen:\n"
         "eine Kopfzeile Name,Vorname,Art,Tag,Monat,Jahr,Vor,Rück, dann ein Eintrag je Zeile,\n"
         "in der Reihenfolge der Datei; import-csv liest sie unverändert zurück.\n",
         {},
         {
             kFileOption,
             {"output", OptionKind::Path, "CSV-DATEI",
              "in diese Datei statt auf die Standardausgabe (ganz oder gar nicht ersetzt)"},
             {"semicolon", OptionKind::Flag, nullptr,
              "\";\" statt \",\" zwischen den Feldern, wie deutsche Tabellenkalkulationen"},
             {"bom", OptionKind::Flag, nullptr,
              "mit Byte-Order-Mark am Anfang, für Programme, die UTF-8 sonst nicht erkennen"},
         }},
        {"import-csv",
         VerbHome::Cli,
         "Übernimmt die Zeilen einer CSV-Tabelle (UTF-8, \",\" oder \";\", wie export-csv sie\n"
         "schreibt) als neue Einträge; die Kopfzeile nennt die Spalten (Name, Vorname, Art,\n"
         "Tag, Monat, Jahr oder Datum, Vor, Rück). Vorhandene werden nicht doppelt angelegt.\n",
         {{"TABELLE.csv", OptionKind::Path, "die CSV-Datei"}},
         ImportVerbOptions({})},
        {"export-ics",
         VerbHome::Helper,
         "Schreibt alle Jubiläen als iCalendar-Datei (RFC 5545) für Kalenderprogramme:\n"
         "je Eintrag ein jährlicher ganztägiger Termin, erinnert um seine Vorlaufzeit früher.\n",
         {},
         {
             kFileOption,
             {"output", OptionKind::Path, "ICS-DATEI",
              "in diese Datei statt auf die Standardausgabe (ganz oder gar nicht ersetzt)"},
         }},
        {"import-vcard",
         VerbHome::Helper,
         "Übernimmt Geburtstage, Hochzeitstage und andere Tage aus einer vCard-Datei\n"
         "(2.1, 3.0, 4.0) oder einem Ordner von .vcf-Dateien als neue Einträge; vorhandene\n"
         "werden nicht doppelt angelegt, ein geändertes Datum nennt die Zusammenfassung.\n",
         {{"KONTAKTE.vcf", OptionKind::Path, "die vCard-Datei oder ein Ordner von .vcf-Dateien"}},
         ImportVerbOptions({})},
        {"caldav-publish",
         VerbHome::Helper,
         "Gleicht den Kalender URL eines CalDAV-Servers mit den Einträgen ab (die Termine von\n"
         "export-ics): neue anlegen, geänderte ersetzen, entfernte löschen; fremde Termine\n"
         "bleiben unberührt.\n",
         {{"URL", OptionKind::Text, "die Adresse des Kalenders"}},
         {
             kFileOption,
             {"dry-run", OptionKind::Flag, nullptr, "zeigt nur, was sich ändern würde, und ändert nichts"},
             kNetrcOption,
         }},
        {"import-carddav",
         VerbHome::Helper,
         "Wie import-vcard, mit allen Karten des Adressbuchs URL eines CardDAV-Servers.\n"
         "Benutzer und Passwort stehen in ~/.netrc (oder NETRC), nur für den Besitzer lesbar:\n"
         "machine HOST login BENUTZER password PASSWORT\n",
         {{"URL", OptionKind::Text, "die Adresse des Adressbuchs"}},
         ImportVerbOptions({kNetrcOption})},
    };
    return table;
}

const VerbSpec* FindVerb(const std::string& name) {
    for (const VerbSpec& v : CliVerbTable())
        if (name == v.name) return &v;
    return nullptr;
}

// ---- values ----------------------------------------------------------------------------

std::string VerbArgs::path(const std::string& name, const std::string& fallback) const {
    const auto it = values.find(name);
    return it == values.end() ? fallback : it->second;
}

std::string VerbArgs::dataFile() const { return flag("file") ? path("file") : DataFilePath(); }

std::string VerbArgs::text(const std::string& name, const std::string& fallback) const { return path(name, fallback); }

std::optional<CalendarDate> VerbArgs::date(const std::string& name) const {
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return ParseIsoDate(it->second);
}

long VerbArgs::count(const std::string& name, long fallback) const {
    const auto it = values.find(name);
    return it == values.end() ? fallback : std::strtol(it->second.c_str(), nullptr, 10);
}

std::optional<CalendarDate> ParseIsoDate(const std::string& text, std::string* why) {
    auto fail = [&](const std::string& reason) -> std::optional<CalendarDate> {
        if (why) *why = reason;
        return std::nullopt;
    };
    bool form = text.size() == 10 && text[4] == '-' && text[7] == '-';
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) form = form && i < text.size() && text[i] >= '0' && text[i] <= '9';
    if (!form) return fail("hat nicht die Form JJJJ-MM-TT");
    auto number = [&](std::size_t at, std::size_t width) {
        int n = 0;
        for (std::size_t i = at; i < at + width; ++i) n = n * 10 + (text[i] - '0');
        return n;
    };
    const int y = number(0, 4), m = number(5, 2), d = number(8, 2);
    static const char* const kMonths[12] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                            "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    if (y < 1) return fail("ist kein gültiges Datum: ein Jahr 0 gibt es nicht");
    if (m < 1 || m > 12) return fail("ist kein gültiges Datum: einen Monat " + std::to_string(m) + " gibt es nicht");
    if (d < 1) return fail("ist kein gültiges Datum: einen Tag 0 gibt es nicht");
    if (d > DaysInMonth(y, m))
        return fail("ist kein gültiges Datum: den " + std::to_string(d) + ". " + kMonths[m - 1] + " " +
                    std::to_string(y) + " gibt es nicht");
    return CalendarDate{y, m, d};
}

// ---- parsing ---------------------------------------------------------------------------

namespace {

std::string dashed(const OptionSpec& o) { return std::string("--") + o.name; }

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
            if (ParseIsoDate(value, &why)) return true;
            error = label + ": " + Quoted(value) + " " + why;
            return false;
        }
        case OptionKind::Count: {
            const bool digits =
                !value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (!digits) {
                // A sign before digits is a whole number all the same: say what is wrong with it.
                const bool signedDigits =
                    value.size() > 1 && (value[0] == '-' || value[0] == '+') &&
                    std::all_of(value.begin() + 1, value.end(), [](char c) { return c >= '0' && c <= '9'; });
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
std::string refusedLongOption(const VerbSpec& verb, const std::string& token) {
    const std::string name =
        token.substr(2, token.find('=') == std::string::npos ? std::string::npos : token.find('=') - 2);
    std::vector<std::string> matches;
    for (const OptionSpec& o : verb.options)
        if (std::string(o.name).compare(0, name.size(), name) == 0) matches.push_back(dashed(o));
    if (std::string("help").compare(0, name.size(), name) == 0) matches.push_back("--help");
    if (matches.size() > 1) {
        std::string list;
        for (const std::string& m : matches) list += (list.empty() ? "" : ", ") + m;
        return "die Abkürzung " + Quoted(token) + " passt auf mehrere Optionen (" + list + ")";
    }
    return "unbekannte Option " + Quoted(token);
}

}  // namespace

ParseOutcome ParseVerbArguments(const VerbSpec& verb, const std::vector<std::string>& args, VerbArgs& out) {
    out = VerbArgs{};
    out.verb = &verb;
    ParseOutcome outcome;
    constexpr int FirstOption = 256;

    std::vector<option> longs;
    for (std::size_t i = 0; i < verb.options.size(); ++i) {
        const OptionSpec& o = verb.options[i];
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
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(strings.size());

    opterr = 0;  // the messages are ours, in German
    optind = 0;  // a fresh start: glibc forgets any earlier parse
    int c;
    while ((c = getopt_long(argc, argv.data(), ":h", longs.data(), nullptr)) != -1) {
        const char* token = argv[std::min(std::max(optind - 1, 1), argc - 1)];
        if (c == 'h') {
            outcome.kind = ParseOutcome::Help;
            return outcome;
        }
        if (c == ':') {
            const OptionSpec& o = verb.options[static_cast<std::size_t>(optopt - FirstOption)];
            outcome.error = "bei " + dashed(o) + " fehlt der Wert " + o.valueName;
            return outcome;
        }
        if (c == '?') {
            if (optopt >= FirstOption || (optopt == 'h' && std::string(token).rfind("--", 0) == 0)) {
                const std::string name =
                    optopt == 'h' ? "--help" : dashed(verb.options[static_cast<std::size_t>(optopt - FirstOption)]);
                outcome.error = name + " nimmt keinen Wert";
            } else if (optopt != 0) {
                outcome.error = "unbekannte Option " + Quoted(std::string("-") + static_cast<char>(optopt));
            } else {
                outcome.error = refusedLongOption(verb, token);
            }
            return outcome;
        }
        const OptionSpec& o = verb.options[static_cast<std::size_t>(c - FirstOption)];
        const std::string value = optarg ? optarg : "";
        if (!checkValue(dashed(o), o.kind, value, o.minimum, o.maximum, outcome.error)) return outcome;
        out.values[o.name] = value;
    }
    for (int i = optind; i < argc; ++i) out.operands.emplace_back(argv[i]);
    for (const OptionSpec& o : verb.options)
        if (o.required && !out.flag(o.name)) {
            outcome.error = "es fehlt " + dashed(o) + " " + o.valueName;
            return outcome;
        }

    if (out.operands.size() > verb.operands.size()) {
        outcome.error = "unerwartetes Argument " + Quoted(out.operands[verb.operands.size()]);
        return outcome;
    }
    for (std::size_t i = 0; i < verb.operands.size(); ++i) {
        const OperandSpec& operand = verb.operands[i];
        if (i >= out.operands.size()) {
            outcome.error = std::string("es fehlt ") + operand.name;
            return outcome;
        }
        if (!checkValue(operand.name, operand.kind, out.operands[i], 0, 0, outcome.error)) return outcome;
    }
    outcome.kind = ParseOutcome::Run;
    return outcome;
}

// ---- texts -----------------------------------------------------------------------------

std::string VerbSynopsis(const VerbSpec& verb) {
    std::string s = std::string("gedenkor-cli ") + verb.name;
    for (const OperandSpec& operand : verb.operands) s += std::string(" ") + operand.name;
    for (const OptionSpec& o : verb.options) {
        s += std::string(o.required ? " " : " [") + dashed(o);
        if (o.valueName) s += std::string(" ") + o.valueName;
        if (!o.required) s += "]";
    }
    return s;
}

namespace {

// Display width of UTF-8 text (one column per character).
std::size_t columns(const std::string& s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The operands and options of a verb, one per line, their texts in one column.
std::string optionLines(const VerbSpec& verb, const std::string& indent, bool withHelp) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const OperandSpec& operand : verb.operands) rows.emplace_back(operand.name, operand.help);
    for (const OptionSpec& o : verb.options)
        rows.emplace_back(dashed(o) + (o.valueName ? std::string(" ") + o.valueName : std::string()), o.help);
    if (withHelp) rows.emplace_back("-h, --help", "diese Hilfe");
    std::size_t width = 0;
    for (const auto& r : rows) width = std::max(width, columns(r.first));
    std::string s;
    for (const auto& r : rows) s += indent + r.first + std::string(width - columns(r.first) + 2, ' ') + r.second + "\n";
    return s;
}

std::string indented(const std::string& text, const std::string& indent) {
    std::string s;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        s += indent + text.substr(at, end - at) + "\n";
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return s;
}

}  // namespace

std::string VerbHelp(const VerbSpec& verb) {
    return "Aufruf: " + VerbSynopsis(verb) + "\n\n" + verb.summary + "\n" + optionLines(verb, "  ", true) + "\n" +
           kExitCodes;
}

std::string ProgramHelp() {
    std::string s =
        "gedenkor-cli - Gedenkor ohne Fenster\n"
        "\n"
        "Aufruf: gedenkor-cli BEFEHL [OPTIONEN]\n"
        "        gedenkor-cli BEFEHL --help\n"
        "        gedenkor-cli --help | --version\n"
        "\n"
        "Befehle:\n";
    for (const VerbSpec& v : CliVerbTable()) {
        s += "\n  " + VerbSynopsis(v).substr(std::string("gedenkor-cli ").size()) + "\n";
        s += indented(v.summary, "      ");
        s += optionLines(v, "      ", false);
    }
    s += "\n"
         "  --help     diese Hilfe\n"
         "  --version  Version, Lizenz und wo die Datendatei liegt\n"
         "\n";
    return s + kExitCodes;
}

std::string ProgramUsage() {
    std::string s;
    for (const VerbSpec& v : CliVerbTable()) s += (s.empty() ? "Aufruf: " : "        ") + VerbSynopsis(v) + "\n";
    return s + "        gedenkor-cli --help | --version\n";
}
