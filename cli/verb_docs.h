// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// What the verb table writes beside --help: the options parts of gedenkor-cli(1) and the bash
// and zsh completions (ripgrep's way), so that no list of verbs or options is kept by hand.
#pragma once

#include <string>

#include "cli/verb_rows.h"

// The options part of one verb's section of the manual page: for every option a .TP entry,
// its tag line made from the row's name and value name, then the row's manual text.
std::string ManualOptions(const VerbRow& verb);

// The page with the options part of every verb written anew between its two marker lines
//   .\" The options of VERB: written from the verb table (cli/verb_rows.cpp) by gedenkor-cli-docs.
//   .\" End of the options of VERB.
// False, with why, for a verb of the table with options but without its markers (or with
// them twice), markers
// of a verb the table lacks, a marker without its end, or an option without a manual text.
bool RewriteManualOptions(const std::string& page, std::string& out, std::string& why);

// The completions as files: gedenkor-cli.bash (installed as gedenkor-cli) and _gedenkor-cli.
// False, with why, where the table asks for what they cannot say (an option name that wants
// a file in one verb and not in another).
bool BashCompletion(std::string& out, std::string& why);
std::string ZshCompletion();
