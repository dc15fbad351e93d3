// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The verbs gedenkor-cli runs itself.
#include "cli/runners.h"
#include "cli/verbs.h"

const std::vector<VerbRunner>& CoreVerbRunners() {
    // One verb a line, so that adding one touches one line.
    // clang-format off
    static const std::vector<VerbRunner> runners = {
        {"check", &RunCheckVerb},
        {"upcoming", &RunUpcomingVerb},
        {"list", &RunListVerb},
        {"add", &RunAddVerb},
        {"edit", &RunEditVerb},
        {"export-csv", &RunExportCsvVerb},
        {"import-csv", &RunImportCsvVerb},
    };
    // clang-format on
    return runners;
}
