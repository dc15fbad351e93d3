// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli caldav-publish and import-carddav: the anniversaries to a calendar server, the
// birthdays from an address-book server. Both take the same arguments; passwords only ever
// come from a netrc file, never from the command line, where ps would show them.
#include "cli/console.h"
#include "cli/import_output.h"
#include "cli/verbs.h"
#include "core/datafile.h"
#include "interchange/caldav_publish.h"
#include "interchange/carddav_import.h"

int RunCaldavPublishVerb(const VerbArgs& args) {
    CalDavPublishOptions o;
    o.url = args.operands[0];
    o.dataPath = args.dataFile();
    o.dryRun = args.flag("dry-run");
    o.connect.netrcFile = args.path("netrc-file");
    const int status = PublishToCalDav(o);
    // Once the server holds the events, the summary only reports it (as for import-vcard).
    if (!o.dryRun && status == 0)
        return FinishStdoutAfterSaving(status, "Der Kalender \"" + o.url + "\" ist trotzdem abgeglichen.");
    return status;
}

int RunImportCarddavVerb(const VerbArgs& args) {
    const ImportRunOptions options = ImportOptionsFrom(args);
    CardDavImportOptions o;
    o.url = args.operands[0];
    o.connect.netrcFile = args.path("netrc-file");
    const CardDavCards fetched = FetchCardDavCards(o);
    if (!fetched.error.empty()) {
        CliError(fetched.error);
        return 1;
    }
    if (fetched.cards.empty()) {
        CliError("In \"" + o.url + "\" steht keine vCard.");
        return 1;
    }
    return ReportImport(RunImport(VCardImportInput(fetched.cards), options), options);
}
