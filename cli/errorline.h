// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The one way gedenkor-cli says what went wrong: a line "gedenkor-cli: ..." on stderr. The
// libraries under it return what happened and the verbs say it here, so that every message
// of the command line looks alike and none can act on the terminal.
#pragma once

#include <string>

// Writes "gedenkor-cli: message" and a line end to stderr, in one piece; control characters
// (from a file name, a line of a file, an argument) are written as \xNN.
void CliError(const std::string& message);
