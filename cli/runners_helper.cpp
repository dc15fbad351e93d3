// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The verbs gedenkor-cli-helper runs: those that need Qt, libical, libcurl or D-Bus.
#include "cli/runners.h"
#include "cli/verbs.h"

const std::vector<VerbRunner>& HelperVerbRunners() {
    // One verb a line, so that adding one touches one line.
    // clang-format off
    static const std::vector<VerbRunner> runners = {
        {"export-ics", &RunExportIcsVerb},
        {"import-vcard", &RunImportVcardVerb},
        {"caldav-publish", &RunCaldavPublishVerb},
        {"import-carddav", &RunImportCarddavVerb},
        {"notify", &RunNotifyVerb},
    };
    // clang-format on
    return runners;
}
