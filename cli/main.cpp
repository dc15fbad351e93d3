// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli: the anniversary check for terminals, login scripts, cron jobs and status bars.
// Prints the result lines of a check as UTF-8 text, one per line. This executable holds the
// verbs that need only the program's core, so it loads no Qt, ICU, glib or libical; the
// others (calendars, address books) run in gedenkor-cli-helper beside it (cli/verb_rows.h).
#include "cli/dispatch.h"

int main(int argc, char** argv) { return RunCli(argc, argv, VerbHome::Cli); }
