// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The plan made from the lines the file holds at the moment of writing, under the lock that
// every writer of the file takes.
#include "core/importrun.h"

#include <new>

ImportOutcome RunImport(const ImportInput& input, const ImportRunOptions& options) {
    ImportOutcome out;
    try {
        if (options.dryRun) {
            out.plan = PlanImport(input, ReadEntryFileForUpdate(options.dataPath).lines, options.plan);
            return out;
        }
        const DataFileLock lock(options.dataPath);
        EntryLines file = ReadEntryFileForUpdate(options.dataPath);
        out.plan = PlanImport(input, file.lines, options.plan);
        if (!out.plan.changesFile()) return out;
        std::vector<std::string> lines = out.plan.applyTo(std::move(file.lines));
        SortEntryLines(lines);
        out.saved = WriteEntryLines(lock, lines);
        out.written = true;
    } catch (const FileError& e) {
        out.error = e.what();
    } catch (const std::bad_alloc&) {
        // Nothing was written: the save comes after the plan.
        out.error =
            "Nicht genug Arbeitsspeicher für den Import; die Datei \"" + options.dataPath + "\" ist unverändert.";
    }
    return out;
}
