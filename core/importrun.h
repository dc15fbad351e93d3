// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// An import carried out: the data file locked, read, planned against and replaced whole, or
// only planned in a dry run. Returns what happened; printing it is the caller's business.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/atomicsave.h"
#include "core/importplan.h"

struct ImportRunOptions {
    std::string dataPath;  // the data file; a missing one is an empty list and is created
    bool dryRun = false;   // plan against the file as it stands, write nothing
    ImportPlanOptions plan;
};

struct ImportOutcome {
    ImportPlan plan;
    SaveNotes saved;       // what the save could not carry over (owner, ACL)
    bool written = false;  // the data file was replaced
    std::string error;     // German, for one "gedenkor-cli: ..." line; the file is then as it was
    bool ok() const { return error.empty(); }
};

// Plans input against the data file under the writers' lock (as the editor saves: sorted,
// replaced whole, every line not touched byte for byte) and writes when the plan adds or
// changes an entry. A file that cannot be read or written, or memory that runs out, gives
// error and leaves the file as it was.
ImportOutcome RunImport(const ImportInput& input, const ImportRunOptions& options);
// The same for a source read while the lock is held: feed hands the items to the planner
// and returns its Finish().
using ImportFeed = std::function<ImportPlan(ImportPlanner& planner)>;
ImportOutcome RunImport(const ImportFeed& feed, const ImportRunOptions& options);
