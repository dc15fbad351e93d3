// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// What gedenkor-cli says about its verbs, made from the verb table: usage lines and --help.
#pragma once

#include <string>

#include "cli/verb_rows.h"

// "gedenkor-cli check [--date JJJJ-MM-TT] [--file DATEI]"
std::string VerbSynopsis(const VerbRow& verb);
// The help of one verb (VERB --help) and of the whole program (--help).
std::string VerbHelp(const VerbRow& verb);
std::string ProgramHelp();
// "Aufruf: ..." with every verb, for a call without any.
std::string ProgramUsage();
