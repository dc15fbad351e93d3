// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Usage lines and help texts from the verb table.
#include "cli/verb_help.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Ends both VerbHelp and ProgramHelp; ProgramUsage leaves it out.
const char* const kExitCodes = "Rückgabewerte: 0 erledigt, 1 Datei, Datum oder Server fehlerhaft, 2 falscher Aufruf.\n";

}  // namespace

// ProgramHelp cuts the leading "gedenkor-cli " off this result by its length, so a change to the
// prefix has to be made there as well.
std::string VerbSynopsis(const VerbRow& verb) {
    std::string s = std::string("gedenkor-cli ") + verb.name;
    for (const OperandRow& operand : verb.operands) s += std::string(" ") + operand.name;
    for (const OptionRow& o : verb.options) {
        // The bracket closes only after the value name, so an optional option and its value read
        // as one unit: "[--date JJJJ-MM-TT]".
        s += std::string(o.required ? " " : " [") + Dashed(o);
        if (o.valueName) s += std::string(" ") + o.valueName;
        if (!o.required) s += "]";
    }
    return s;
}

namespace {

// Display width of UTF-8 text (one column per character).
std::size_t columns(const std::string& s) {
    // UTF-8 continuation bytes (10xxxxxx) are left out of the count: "Einträge" has 9 bytes but 8
    // columns.
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The operands and options of a verb, one per line, their texts in one column.
std::string optionLines(const VerbRow& verb, const std::string& indent, bool withHelp) {
    // Collected before anything is written, since the padding of the first row depends on the
    // widest one.
    std::vector<std::pair<std::string, std::string>> rows;
    for (const OperandRow& operand : verb.operands) rows.emplace_back(operand.name, operand.help);
    for (const OptionRow& o : verb.options)
        rows.emplace_back(Dashed(o) + (o.valueName ? std::string(" ") + o.valueName : std::string()), o.help);
    if (withHelp) rows.emplace_back("-h, --help", "diese Hilfe");
    std::size_t width = 0;
    for (const auto& r : rows) width = std::max(width, columns(r.first));
    std::string s;
    // width is the maximum over these same rows, so the unsigned subtraction cannot wrap. With a
    // widest cell of 17 columns, "-h, --help" (10) is followed by 17 - 10 + 2 = 9 spaces.
    for (const auto& r : rows) s += indent + r.first + std::string(width - columns(r.first) + 2, ' ') + r.second + "\n";
    return s;
}

// Each line comes out with a newline, even a last one that had none; a final newline in the text
// adds no blank line, and empty text gives an empty string.
std::string indented(const std::string& text, const std::string& indent) {
    std::string s;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // Without a further newline end is npos, and substr cuts the huge count down to the rest
        // of the text.
        s += indent + text.substr(at, end - at) + "\n";
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return s;
}

}  // namespace

std::string VerbHelp(const VerbRow& verb) {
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
    for (const VerbRow& v : CliVerbTable()) {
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
    // The eight spaces are as wide as "Aufruf: ", so the later calls line up under the first.
    for (const VerbRow& v : CliVerbTable()) s += (s.empty() ? "Aufruf: " : "        ") + VerbSynopsis(v) + "\n";
    return s + "        gedenkor-cli --help | --version\n";
}
