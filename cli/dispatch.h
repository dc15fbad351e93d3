// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The main of gedenkor-cli and of gedenkor-cli-helper: finds the verb in the table, parses its
// arguments, runs it here or becomes the executable that runs it, and checks the end of stdout.
#pragma once

#include <vector>

#include "cli/verb_table.h"

struct VerbRunner {
    const char* name;
    int (*run)(const VerbArgs& args);
};

// self: which of the two executables this is; runners: the verbs it runs itself.
int RunCli(int argc, char** argv, VerbHome self, const std::vector<VerbRunner>& runners);
