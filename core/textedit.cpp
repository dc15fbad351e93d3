// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The list to a text and back, checked line by line against what the file can hold.
#include "core/textedit.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <iterator>
#include <set>

#include "core/cp850.h"
#include "core/entryfields.h"
#include "core/entryinput.h"
#include "core/entrylines.h"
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

std::uint64_t shownHash(std::string_view shown) { return std::hash<std::string_view>{}(shown); }

}  // namespace

EditText MakeEditText(const PackedLines& fileLines, bool convertUtf8, const std::string& where) {
    EditText out;
    for (const std::string_view line : fileLines)
        if (isComment(line)) out.kept.emplace_back(line);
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
    out.asRead = fileLines;
    SortEntryLines(out.asRead);
    std::size_t bytes = out.text.size();
    for (std::size_t i = 0; i < out.asRead.size(); ++i) {
        const std::string_view line = out.asRead[i];
        if (isComment(line)) continue;
        bytes += line.size() + 1;
        if (convertUtf8 && LooksLikeUtf8Line(line)) continue;
        // A byte from 0x80 up is two or three bytes of UTF-8, a control character three.
        if (std::all_of(line.begin(), line.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) continue;
        const std::string shown = cp850::toUtf8(line);
        bytes += shown.size() - line.size();
        out.shownOtherwise.push_back({shownHash(shown), static_cast<std::uint32_t>(i)});
    }
    std::sort(out.shownOtherwise.begin(), out.shownOtherwise.end());
    out.text.reserve(bytes);
    // The text in the file's order.
    for (const std::string_view line : fileLines) {
        if (isComment(line)) continue;
        if (convertUtf8 && LooksLikeUtf8Line(line)) {
            // Shown as the text it holds, and converted when it is saved.
            out.converted.emplace(std::string(line), std::string(line));
            out.text += line;
        } else {
            out.text += cp850::toUtf8(line);
        }
        out.text += '\n';
    }
    return out;
}

std::optional<std::size_t> EditText::untouched(std::string_view shown) const {
    // A line that shows as its own bytes (printable ASCII) is itself.
    if (std::all_of(shown.begin(), shown.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
        const auto same = std::lower_bound(asRead.begin(), asRead.end(), shown);
        if (same != asRead.end() && *same == shown) return static_cast<std::size_t>(same - asRead.begin());
        return std::nullopt;
    }
    // Every line of the same hash is converted again and compared.
    const std::uint64_t hash = shownHash(shown);
    for (auto it = std::lower_bound(shownOtherwise.begin(), shownOtherwise.end(), Shown{hash, 0});
         it != shownOtherwise.end() && it->hash == hash; ++it)
        if (cp850::toUtf8(asRead[it->line]) == shown) return it->line;
    return std::nullopt;
}

EditedLines ReadEditedText(const std::string& edited, const EditText& given) {
    EditedLines out;
    // Lines read back as they were cost their place only.
    out.lines = given.asRead.sharingBytes();
    std::string_view text(edited);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::size_t number = 0;
    const auto onLine = [&](std::string_view raw) {
        ++number;
        if (isComment(raw)) return;
        const std::string shown(raw);
        // Untouched: the file's bytes, however long, whatever they hold.
        if (const std::optional<std::size_t> at = given.untouched(shown)) {
            out.lines.append(given.asRead, *at);
            return;
        }
        const auto fault = [&](const std::string& reason) {
            out.faults.push_back({number, utf8::shown(shown), reason});
        };
        std::string line, why;
        // Accents typed as a letter and a combining mark (as copied from macOS) are composed
        // as add and import-csv compose them.
        if (!Utf8ToCp850(utf8::composed(shown), line, why))
            return fault(why.rfind("ist ", 0) == 0 ? "die Zeile " + why : why);
        if (std::any_of(line.begin(), line.end(), [](char c) {
                const auto b = static_cast<unsigned char>(c);
                return (b < 0x20 && b != '\t') || b == 0x7F;
            }))
            return fault("die Zeile enthält ein Steuerzeichen");
        if (line.size() > MaxLineLength)
            return fault("länger als " + std::to_string(MaxLineLength) + " Zeichen (" + std::to_string(line.size()) +
                         ")");
        const auto separators = std::count(line.begin(), line.end(), ';');
        if (separators > 7) return fault("mehr als acht Felder (" + std::to_string(separators + 1) + ")");
        if (!readsBackUnchanged(line))
            return fault("nach dem Namen mehr als " + std::to_string(MaxRemainderLength) +
                         " Zeichen: die Datei gäbe die Zeile gekürzt wieder");
        if (const auto it = given.converted.find(shown); it != given.converted.end()) {
            out.conversions.emplace_back(it->second, line);
        } else if (const std::string refused = EntryLineRefusal(line); !refused.empty()) {
            return fault(refused);
        }
        out.lines.push_back(std::move(line));
    };
    // The line ends of the data file: a text saved with CR alone (an editor set to old Mac
    // ends) must not read as one comment line.
    EntryLineSplitter splitter(onLine, SIZE_MAX);
    splitter.feed(text);
    splitter.finish();
    for (const std::string& line : given.kept) out.lines.push_back(line);
    return out;
}

EditChanges CountEditChanges(const PackedLines& before, const PackedLines& after) {
    // The multiset differences of the two sorted lists, walked side by side.
    std::vector<std::string> added, removed;
    std::size_t i = 0, j = 0;
    while (i < before.size() || j < after.size()) {
        if (j == after.size() || (i < before.size() && before[i] < after[j])) {
            removed.emplace_back(before[i++]);
        } else if (i == before.size() || after[j] < before[i]) {
            added.emplace_back(after[j++]);
        } else {
            ++i;
            ++j;
        }
    }
    // Surname, first name and kind: one entry whatever its date.
    const auto person = [](const std::string& line) {
        const EntryFields f = SplitEntryLine(line);
        return std::string(f.field[0]) + ';' + std::string(f.field[1]) + ';' + std::string(f.field[2]);
    };
    std::multiset<std::string> gone;
    for (const std::string& line : removed) gone.insert(person(line));
    EditChanges c;
    for (const std::string& line : added) {
        const auto it = gone.find(person(line));
        if (it == gone.end()) continue;
        gone.erase(it);
        ++c.changed;
    }
    c.added = added.size() - c.changed;
    c.removed = removed.size() - c.changed;
    return c;
}

std::string RemovalQuestion(const EditChanges& changes, std::size_t shown) {
    const std::size_t removed = std::min(changes.removed, shown);
    if (shown == 0 || removed == 0) return {};
    if (removed == shown)
        return shown == 1 ? "Die bearbeitete Fassung enthält den einen Eintrag der Liste nicht mehr."
                          : "Die bearbeitete Fassung enthält keinen der " + std::to_string(shown) +
                                " Einträge der Liste mehr.";
    if (removed >= 3 && removed > shown - removed)
        return "Die bearbeitete Fassung entfernt " + std::to_string(removed) + " der " + std::to_string(shown) +
               " Einträge der Liste und behält nur " + std::to_string(shown - removed) + ".";
    return {};
}

std::string DescribeEditFault(const EditFault& fault) {
    return "Zeile " + std::to_string(fault.line) + " (\"" + fault.shown + "\"): " + fault.reason;
}
