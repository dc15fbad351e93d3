// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli add: one entry added to the data file, under the writers' lock and written as
// the editor writes the file, with the checks and the duplicate rule of the imports.
#include <set>
#include <string>

#include "cli/console.h"
#include "cli/verbs.h"
#include "core/atomicsave.h"
#include "core/entryfields.h"
#include "core/entryinput.h"
#include "core/entryupdate.h"
#include "core/fieldrules.h"
#include "core/fileerror.h"
#include "core/utf8text.h"

int RunAddVerb(const VerbArgs& args) {
    const std::string path = args.dataFile();
    EntryText text;
    // Accents written as marks of their own (as macOS copies them) on their letters.
    text.surname = utf8::composed(args.operands[0]);
    text.firstName = utf8::composed(args.operands[1]);
    text.kind = utf8::composed(args.text("kind", "Geburtstag"));
    text.daysAhead = std::to_string(args.count("ahead", 3));
    text.daysBack = std::to_string(args.count("back", 1));
    std::string why;
    const std::optional<EntryDate> date = ParseEntryDate(args.text("date"), &why);
    if (!date) {
        CliError("abgelehnt: " + Quoted(args.text("date")) + " " + why);
        return 1;
    }
    text.date = *date;
    const std::optional<AnniversaryEntry> entry = BuildEntry(text, why);
    if (!entry) {
        CliError("abgelehnt: " + utf8::shown(text.firstName + " " + text.surname) + " (" + utf8::shown(text.kind) +
                 "): " + why);
        return 1;
    }
    const std::string line = FormatEntryLine(*entry);
    bool duplicate = false;
    {  // a FileError ends the verb with its message and 1 (RunVerb)
        const SaveNotes saved = UpdateEntryFile(path, [&](const std::vector<std::string>& lines) {
            // The imports' rule: the same person, kind, day and month, and the same year unless
            // none is given. Another date of the same person and kind is an entry of its own
            // here (a second Jahrestag), unlike in an import, since it is asked for by name.
            const EntryKey key = KeyOfEntry(*entry);
            for (const std::string& l : lines) {
                const AnniversaryEntry other = ParseEntryLine(l);
                std::int32_t year = 0;
                if (KeyOfEntry(other) == key &&
                    (text.date.year == 0 || (TryReadNumber(other.Year, year) && year == text.date.year))) {
                    duplicate = true;
                    return std::vector<std::string>{};
                }
            }
            return std::vector<std::string>{line};
        });
        for (const std::string& note : saved.notes) CliError("Hinweis: " + note);
    }
    const std::string summary = duplicate ? "Schon vorhanden, nichts hinzugefügt: " + DescribeEntry(*entry) + "\n"
                                          : "Hinzugefügt: " + DescribeEntry(*entry) + "\n";
    WriteStdout(summary);
    if (duplicate) return 0;
    return FinishStdoutAfterSaving(0, "Der Eintrag ist trotzdem in \"" + path + "\" gespeichert.");
}
