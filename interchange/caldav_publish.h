// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The anniversaries published to a calendar on a CalDAV server (Radicale, Nextcloud, a mail
// provider), from where phones and calendar programs keep them: one event resource per entry.
#pragma once

#include <string>

#include "interchange/dav_client.h"

struct CalDavPublishOptions {
    std::string url;       // the calendar collection
    std::string dataPath;  // the data file, only read
    bool dryRun = false;   // say what would change, change nothing on the server
    DavConnectOptions connect;
};

// Brings the collection to exactly the events of the data file (those of export-ics, each
// named after its UID) and leaves every event whose UID is not ours alone. What the server
// holds is compared with what would be sent, so an unchanged file changes nothing there.
// Prints the changes (dry run) and a summary line on stdout. Returns the exit status: 0 done,
// 1 failed (one German line on stderr; a later run repairs what was done halfway).
int PublishToCalDav(const CalDavPublishOptions& options);
