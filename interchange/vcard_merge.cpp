// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Cards into the data file: planned against its lines, written as the editor writes it
// (sorted, replaced whole), or only shown in a dry run.
#include "interchange/vcard_merge.h"

#include <cstdio>
#include <new>

#include "core/cp850.h"
#include "core/datafile.h"
#include "core/errorline.h"

int MergeVCardsIntoDataFile(const std::vector<VCard>& cards, const std::string& source,
                            const VCardMergeOptions& options) {
    if (cards.empty()) {
        CliError("In \"" + source + "\" steht keine vCard.");
        return 1;
    }
    try {
        // A missing data file is an empty list; the import creates it, as the editor's first save does.
        // The plan is made under the writers' lock from the lines the file holds at that moment,
        // which come back byte for byte.
        VCardImport plan;
        const auto planAgainst = [&](const std::vector<std::string>& lines) {
            plan = PlanVCardImport(cards, lines);
            return options.dryRun ? std::vector<std::string>{} : plan.added;
        };
        SaveNotes saved;
        if (options.dryRun)
            planAgainst(ReadEntryFileForUpdate(options.dataPath).lines);
        else
            saved = UpdateEntryFile(options.dataPath, planAgainst);
        for (const ImportRefusal& r : plan.refused) CliError(RefusalMessage(r));
        for (const std::string& note : saved.notes) CliError("Hinweis: " + note);
        if (options.dryRun)
            for (const std::string& line : plan.added) std::printf("%s\n", cp850::toPrintableUtf8(line).c_str());
        std::printf("%s%zu %s, %zu schon vorhanden, %zu abgelehnt.\n", options.dryRun ? "Probelauf: " : "",
                    plan.added.size(), options.dryRun ? "würden hinzugefügt" : "hinzugefügt", plan.duplicates,
                    plan.refused.size());
    } catch (const FileError& e) {
        CliError(e.what());
        return 1;
    } catch (const std::bad_alloc&) {
        // Nothing was written: the save comes after the plan.
        CliError("Nicht genug Arbeitsspeicher für den Import; die Datei \"" + options.dataPath + "\" ist unverändert.");
        return 1;
    }
    return 0;  // the caller checks the end of stdout
}
