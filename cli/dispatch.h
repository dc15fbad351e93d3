// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The main of gedenkor-cli and of gedenkor-cli-helper: finds the verb in the table, parses its
// arguments, runs it here or becomes the executable that runs it, and checks the end of stdout.
#pragma once

#include "cli/verb_rows.h"

// self: which of the two executables this is. It runs the verbs whose row names it as their
// home and has their function linked in (VerbRow::run).
int RunCli(int argc, char** argv, VerbHome self);

// Runs one verb's function and checks the end of stdout: whatever the function lets through
// is one "gedenkor-cli: ..." line and status 1, never an abort. This is where the verbs'
// FileError and DateConversionError end: a verb catches one only to do more than report it.
int RunVerb(VerbRunner run, const VerbArgs& args);
