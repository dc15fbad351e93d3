// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The arguments of one verb, parsed and checked by its row of the verb table: every refusal
// a German reason, every value given to the verb already of its kind.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/verb_rows.h"
#include "core/evaluation.h"

// The arguments of one verb after parsing: every value already checked against its kind.
struct VerbArgs {
    const VerbRow* verb = nullptr;
    std::vector<std::string> operands;
    std::map<std::string, std::string> values;  // by long name; a flag has ""; the last given counts

    bool flag(const std::string& name) const { return values.count(name) > 0; }
    // The path given, or fallback when the option was not given.
    std::string path(const std::string& name, const std::string& fallback = std::string()) const;
    // The data file: --file when given, else GEDENKOR.DAT where this build keeps it (asked
    // for only then, so a --file works where that place cannot be found). Throws FileError.
    std::string dataFile() const;
    std::string text(const std::string& name, const std::string& fallback = std::string()) const;
    // A Date option's day (JJJJ-MM-TT, read by ParseEntryDate), or nullopt when not given.
    std::optional<CalendarDate> date(const std::string& name) const;
    long count(const std::string& name, long fallback) const;
};

struct ParseOutcome {
    enum Kind { Run, Help, UsageError } kind = UsageError;
    std::string error;  // for UsageError: the German reason, without "gedenkor-cli: "
};

// GNU habits by getopt_long: --opt=value and --opt value, options before and after the
// operands, "--" ends the options, unique abbreviations, -h and --help. A Date value is
// JJJJ-MM-TT of a day that exists (ParseEntryDate's reasons: "hat nicht die Form
// JJJJ-MM-TT", "den 30. Februar 2024 gibt es nicht").
ParseOutcome ParseVerbArguments(const VerbRow& verb, const std::vector<std::string>& args, VerbArgs& out);
