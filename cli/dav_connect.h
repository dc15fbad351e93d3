// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// What every verb that talks to a calendar or address-book server needs to reach it.
#pragma once

#include "cli/verb_parse.h"
#include "interchange/dav_client.h"

// The netrc file (--netrc-file, where the verb has it) and the time limits, which
// GEDENKOR_DAV_CONNECT_SECONDS and GEDENKOR_DAV_REQUEST_SECONDS shorten where set (so a test
// sees a time-out without waiting a minute). False, with the message said, for a bad value.
bool ConnectOptionsFrom(const VerbArgs& args, DavConnectOptions& connect);
