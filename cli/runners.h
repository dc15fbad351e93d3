// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The verbs each of the two executables runs itself, by the name of their row in the verb
// table: one list per executable, which its main hands to RunCli and a test holds against
// the table, so that no row lacks its runner.
#pragma once

#include <vector>

#include "cli/dispatch.h"

// Run by gedenkor-cli (the core only, no Qt): the rows with home Cli.
const std::vector<VerbRunner>& CoreVerbRunners();
// Run by gedenkor-cli-helper: the rows with home Helper.
const std::vector<VerbRunner>& HelperVerbRunners();
