// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The anniversaries published to a calendar on a CalDAV server (Radicale, Nextcloud, a mail
// provider), from where phones and calendar programs keep them: one event resource per entry.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "interchange/dav_client.h"

struct CalDavPublishOptions {
    std::string url;       // the calendar collection
    std::string dataPath;  // the data file, only read
    bool dryRun = false;   // say what would change, change nothing on the server
    DavConnectOptions connect;
};

// What a publish did, for the verb to say.
struct CalDavPublishResult {
    // German, one line; when set, the rest tells nothing (a later run repairs what was done
    // halfway).
    std::string error;
    // For stderr: the lines of the file that gave no event (or no reminder), and what the
    // server holds that was left alone.
    std::vector<std::string> notes;
    // For stdout in a dry run: "neu: …", "geändert: …", "gelöscht: …", in the order of the run.
    std::vector<std::string> changes;
    std::size_t created = 0, updated = 0, deleted = 0, unchanged = 0;
    // Something the file asks for was not done, because the server's resource could not be
    // trusted (the notes say which): the calendar is not the file's.
    bool incomplete = false;

    // "N neu, N geändert, N gelöscht, N unverändert."
    std::string summary() const;
    // 0 done, 1 failed or incomplete.
    int status() const { return error.empty() && !incomplete ? 0 : 1; }
};

// Brings the collection to exactly the events of the data file (those of export-ics, each
// named after its UID) and leaves every event whose UID is not ours alone. What the server
// holds is compared with what would be sent, so an unchanged file changes nothing there.
// Only resources directly inside the collection are ever read or written.
CalDavPublishResult PublishToCalDav(const CalDavPublishOptions& options);
