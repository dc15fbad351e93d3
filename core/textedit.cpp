// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The list to a text and back, checked line by line against what the file can hold.
#include "core/textedit.h"

#include <algorithm>

#include "core/cp850.h"
#include "core/datafile.h"
#include "core/utf8text.h"

namespace {

bool isComment(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line[first] == '#';
}

// Whether the file's splitting gives back the line as it stands: the fields it finds, joined
// again with as many ";" as the line has (up to seven), are the line itself.
bool readsBackUnchanged(const std::string& line) {
    const EntryFields f = SplitEntryLine(line);
    const auto separators = static_cast<std::size_t>(std::count(line.begin(), line.end(), ';'));
    std::string again(f.field[0]);
    for (std::size_t k = 1; k <= std::min<std::size_t>(separators, 7); ++k) {
        again += ';';
        again += f.field[k];
    }
    return again == line;
}

}  // namespace

EditText MakeEditText(const std::vector<std::string>& fileLines, bool convertUtf8, const std::string& where) {
    EditText out;
    std::string body;
    for (const std::string& line : fileLines) {
        if (isComment(line)) {
            out.kept.push_back(line);
            continue;
        }
        std::string shown;
        if (convertUtf8 && LooksLikeUtf8Line(line)) {
            // Not in asRead: the line is converted when it is saved.
            shown = line;
            out.converted.emplace(shown, line);
        } else {
            shown = cp850::toUtf8(line);
            out.asRead.emplace(shown, line);
        }
        body += shown;
        body += '\n';
    }
    out.text = "# Gedenkor: die Liste " + utf8::shown(cp850::toUtf8(where)) +
               "\n"
               "# Ein Eintrag je Zeile, die Felder durch \";\" getrennt:\n"
               "# Name;Vorname;Art;Tag;Monat;Jahr;Vor;Rück\n"
               "# Zeilen, die mit \"#\" beginnen, und leere Zeilen werden nicht gespeichert.\n"
               "# Speichern und den Editor beenden übernimmt die Liste; sortiert wird beim Speichern.\n";
    if (!out.kept.empty())
        out.text += "# " + std::to_string(out.kept.size()) +
                    " Zeile(n) der Datei sind leer oder beginnen mit \"#\": sie stehen nicht hier und bleiben, "
                    "wie sie sind.\n";
    out.text += body;
    return out;
}

EditedLines ReadEditedText(const std::string& edited, const EditText& given) {
    EditedLines out;
    std::string_view rest(edited);
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    std::size_t number = 0;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view raw = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        if (isComment(raw)) continue;
        const std::string text(raw);
        const auto fault = [&](const std::string& reason) {
            out.faults.push_back({number, utf8::shown(text), reason});
        };

        std::string line;
        if (const auto it = given.asRead.find(text); it != given.asRead.end()) {
            line = it->second;
        } else {
            std::string why;
            if (!Utf8ToCp850(text, line, why)) {
                fault(why.rfind("ist ", 0) == 0 ? "die Zeile " + why : why);
                continue;
            }
        }
        if (std::any_of(line.begin(), line.end(), [](char c) {
                const auto b = static_cast<unsigned char>(c);
                return (b < 0x20 && b != '\t') || b == 0x7F;
            })) {
            fault("die Zeile enthält ein Steuerzeichen");
            continue;
        }
        if (line.size() > MaxLineLength) {
            fault("länger als " + std::to_string(MaxLineLength) + " Zeichen (" + std::to_string(line.size()) + ")");
            continue;
        }
        const auto separators = std::count(line.begin(), line.end(), ';');
        if (separators > 7) {
            fault("mehr als acht Felder (" + std::to_string(separators + 1) + ")");
            continue;
        }
        if (!readsBackUnchanged(line)) {
            fault("nach dem Namen mehr als " + std::to_string(MaxRemainderLength) +
                  " Zeichen: die Datei gäbe die Zeile gekürzt wieder");
            continue;
        }
        if (const auto it = given.converted.find(text); it != given.converted.end())
            out.conversions.emplace_back(it->second, line);
        out.lines.push_back(std::move(line));
    }
    out.lines.insert(out.lines.end(), given.kept.begin(), given.kept.end());
    return out;
}

std::string DescribeEditFault(const EditFault& fault) {
    return "Zeile " + std::to_string(fault.line) + " (\"" + fault.shown + "\"): " + fault.reason;
}
