// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The plan made from the lines the file holds at the moment of writing, under the lock that
// every writer of the file takes.
#include "core/importrun.h"

#include <algorithm>
#include <new>

#include "core/datafilelock.h"
#include "core/entrylines.h"
#include "core/entryupdate.h"
#include "core/fileerror.h"

namespace {

// The file's lines after the plan, the added ones sharing the plan's bytes: the lines less
// the replaced ones (each replacement takes the first such line not yet replaced), their new
// forms, and the added lines.
PackedLines Applied(const ImportPlan& plan, const std::vector<std::string>& lines) {
    PackedLines all = plan.added;
    all.reserve(plan.added.size() + lines.size());
    std::vector<std::pair<std::string_view, std::size_t>> from;  // a replaced line, its replacement
    for (std::size_t k = 0; k < plan.replaced.size(); ++k) from.emplace_back(plan.replaced[k].first, k);
    std::sort(from.begin(), from.end());
    std::vector<bool> used(from.size(), false);
    for (const std::string& line : lines) {
        auto it = std::lower_bound(from.begin(), from.end(), std::make_pair(std::string_view(line), std::size_t{0}));
        while (it != from.end() && it->first == line && used[static_cast<std::size_t>(it - from.begin())]) ++it;
        if (it != from.end() && it->first == line) {
            used[static_cast<std::size_t>(it - from.begin())] = true;
            all.push_back(plan.replaced[it->second].second);
        } else {
            all.push_back(line);
        }
    }
    return all;
}

}  // namespace

ImportOutcome RunImport(const ImportFeed& feed, const ImportRunOptions& options) {
    ImportOutcome out;
    try {
        if (options.dryRun) {
            const EntryLines file = ReadEntryFileForUpdate(options.dataPath);
            ImportPlanner planner(file.lines, options.plan);
            out.plan = feed(planner);
            return out;
        }
        const DataFileLock lock(options.dataPath);
        EntryLines file = ReadEntryFileForUpdate(options.dataPath);
        {
            ImportPlanner planner(file.lines, options.plan);
            out.plan = feed(planner);
        }
        if (!out.plan.changesFile()) return out;
        out.saved = WriteEntryLines(lock, Applied(out.plan, file.lines));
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

ImportOutcome RunImport(const ImportInput& input, const ImportRunOptions& options) {
    return RunImport(
        [&input](ImportPlanner& planner) {
            planner.Reserve(input.items.size());
            for (const ImportItem& item : input.items) planner.Add(item);
            return planner.Finish(input.skipped);
        },
        options);
}
