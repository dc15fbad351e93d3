// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli caldav-publish and import-carddav: the anniversaries to a calendar server, the
// birthdays from an address-book server. Both take the same arguments; passwords only ever
// come from a netrc file, never from the command line, where ps would show them.
#include "cli/console.h"
#include "cli/dav_connect.h"
#include "cli/import_output.h"
#include "cli/verbs.h"
#include "core/envseconds.h"
#include "interchange/caldav_publish.h"
#include "interchange/carddav_import.h"

bool ConnectOptionsFrom(const VerbArgs& args, DavConnectOptions& connect) {
    connect.netrcFile = args.path("netrc-file");
    // GEDENKOR_DAV_CONNECT_SECONDS and GEDENKOR_DAV_REQUEST_SECONDS, where set, shorten the
    // waits for a server that does not answer (so a test sees a time-out without waiting a
    // minute).
    // GEDENKOR_DAV_RUN_SECONDS shortens the limit of the whole run (DavRunBudget, 600 s),
    // which starts here and is shared by every conversation of the run.
    std::string error;
    long runSeconds = DavRunBudget::DefaultSeconds;
    if (ReadEnvSeconds("GEDENKOR_DAV_CONNECT_SECONDS", 3600, connect.connectTimeoutSeconds, error) &&
        ReadEnvSeconds("GEDENKOR_DAV_REQUEST_SECONDS", 3600, connect.requestTimeoutSeconds, error) &&
        ReadEnvSeconds("GEDENKOR_DAV_RUN_SECONDS", 86400, runSeconds, error)) {
        connect.run = std::make_shared<DavRunBudget>(runSeconds);
        return true;
    }
    CliError(error);
    return false;
}

int RunCaldavPublishVerb(const VerbArgs& args) {
    CalDavPublishOptions o;
    o.url = args.operands[0];
    o.dataPath = args.dataFile();
    o.dryRun = args.flag("dry-run");
    if (!ConnectOptionsFrom(args, o.connect)) return 1;
    const CalDavPublishResult result = PublishToCalDav(o);
    if (!result.error.empty()) {
        CliError(result.error);
        return 1;
    }
    for (const std::string& note : result.notes) CliError(note);
    std::string out;
    for (const std::string& change : result.changes) out += change + "\n";
    // A dry run's summary says so, as the imports' do: the same counts must not read as done.
    WriteStdout(out + (o.dryRun ? "Probelauf: " : "") + result.summary() + "\n");
    // Once the server holds the events, the summary only reports it (as for import-vcard).
    if (!o.dryRun && result.status() == 0)
        return FinishStdoutAfterSaving(0, "Der Kalender \"" + o.url + "\" ist trotzdem abgeglichen.");
    return FinishStdout(result.status());
}

int RunImportCarddavVerb(const VerbArgs& args) {
    const ImportRunOptions options = ImportOptionsFrom(args);
    CardDavImportOptions o;
    o.url = args.operands[0];
    if (!ConnectOptionsFrom(args, o.connect)) return 1;
    CardDavCards fetched = FetchCardDavCards(o);
    if (!fetched.error.empty()) {
        CliError(fetched.error);
        return 1;
    }
    for (const std::string& note : fetched.notes) CliError(note);
    if (fetched.cards.empty()) {
        CliError("In \"" + o.url + "\" steht keine vCard.");
        return 1;
    }
    const ImportInput input = VCardImportInput(std::move(fetched.cards));
    return ReportImport(RunImport(input, options), options);
}
