// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The verbs of gedenkor-cli, declared once: name, operands, options, help texts, and which of
// the two executables runs it. Parsing, usage lines and --help are all made from this table.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/evaluation.h"

// gedenkor-cli itself loads nothing but the C library and the C++ runtime, so that the check
// starts as fast as a small Unix tool. A verb that needs more (Qt, libical, libcurl, D-Bus)
// runs in gedenkor-cli-helper, which lives beside it and which gedenkor-cli becomes by exec()
// with the same arguments: the same process, the same exit status, nothing left waiting.
enum class VerbHome { Cli, Helper };

enum class OptionKind {
    Flag,     // no value: --dry-run
    Path,     // a file name, passed on as bytes; an empty one is refused
    Date,     // JJJJ-MM-TT, a day that exists
    Count,    // a whole number from minimum to maximum
    Text,     // any text that is not empty (an address, a name)
    AnyText,  // any text, also an empty one (a kind of anniversary, which may be none)
};

struct OptionSpec {
    const char* name;  // long name without "--"
    OptionKind kind;
    const char* valueName;  // shown in usage lines: "DATEI", "JJJJ-MM-TT"; nullptr for a flag
    const char* help;       // one line of the verb's --help
    long minimum = 0;       // Count only
    long maximum = 0;
    bool required = false;  // a value the verb cannot do without (add's --date)
};

struct OperandSpec {
    const char* name;  // shown in usage lines: "KONTAKTE.vcf"
    OptionKind kind;   // Path or Text: an empty operand is refused; AnyText takes one
    const char* help;
};

struct VerbSpec {
    const char* name;
    VerbHome home;
    const char* summary;                // a few lines for --help, each ending in "\n"
    std::vector<OperandSpec> operands;  // all of them required, in this order
    std::vector<OptionSpec> options;
};

// HOW TO ADD A VERB
//  1. Add its VerbSpec to the table in cli/verb_table.cpp (name, home, summary, operands,
//     options): usage lines, --help of the verb and of gedenkor-cli, the parsing with all
//     its messages and the exec into the helper follow from it.
//  2. Write cli/verb_NAME.cpp with int RunNameVerb(const VerbArgs& args), declare it in
//     cli/verbs.h, and list it in the runners of its home: cli/runners_core.cpp (home Cli:
//     the core only, no Qt) or cli/runners_helper.cpp (home Helper); add the file to that
//     home's library in cli/CMakeLists.txt (gedenkor_cli_verbs, gedenkor_cli_helper_verbs).
//     test_verb_runners fails for a row without its runner, or a runner without its row.
//  3. The verb reads only args (args.dataFile(), args.date("date"), args.flag("dry-run"),
//     args.count("days", 30), args.operands), writes stdout through WriteStdout() or stdio,
//     errors through CliError(), and returns 0 done, 1 a file, date or server error. Usage
//     errors (2) are the table's business; the dispatcher checks the end of stdout.
//  4. Describe it in the manual page (docs/man/gedenkor-cli.1.in) and the completions
//     (resources/completion/): both are written by hand, and tests/release holds them
//     against what gedenkor-cli --help and each VERB --help list, which this table makes.
const std::vector<VerbSpec>& CliVerbTable();
const VerbSpec* FindVerb(const std::string& name);

// The arguments of one verb after parsing: every value already checked against its kind.
struct VerbArgs {
    const VerbSpec* verb = nullptr;
    std::vector<std::string> operands;
    std::map<std::string, std::string> values;  // by long name; a flag has ""; the last given counts

    bool flag(const std::string& name) const { return values.count(name) > 0; }
    // The path given, or fallback when the option was not given.
    std::string path(const std::string& name, const std::string& fallback = std::string()) const;
    // The data file: --file when given, else GEDENKOR.DAT where this build keeps it (asked
    // for only then, so a --file works where that place cannot be found). Throws FileError.
    std::string dataFile() const;
    std::string text(const std::string& name, const std::string& fallback = std::string()) const;
    std::optional<CalendarDate> date(const std::string& name) const;
    long count(const std::string& name, long fallback) const;
};

struct ParseOutcome {
    enum Kind { Run, Help, UsageError } kind = UsageError;
    std::string error;  // for UsageError: the German reason, without "gedenkor-cli: "
};

// GNU habits by getopt_long: --opt=value and --opt value, options before and after the
// operands, "--" ends the options, unique abbreviations, -h and --help.
ParseOutcome ParseVerbArguments(const VerbSpec& verb, const std::vector<std::string>& args, VerbArgs& out);

// A date written JJJJ-MM-TT that exists in the Gregorian calendar (year 1 to 9999). On
// failure, why holds the German reason ("hat nicht die Form JJJJ-MM-TT", "den 30. Februar
// 2024 gibt es nicht").
std::optional<CalendarDate> ParseIsoDate(const std::string& text, std::string* why = nullptr);

// "gedenkor-cli check [--date JJJJ-MM-TT] [--file DATEI]"
std::string VerbSynopsis(const VerbSpec& verb);
// The help of one verb (VERB --help) and of the whole program (--help).
std::string VerbHelp(const VerbSpec& verb);
std::string ProgramHelp();
// "Aufruf: ..." with every verb, for a call without any.
std::string ProgramUsage();
