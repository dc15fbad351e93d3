// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The verbs of gedenkor-cli, declared once, one row a verb: its name, the executable that runs
// it and its function there, operands, options and help texts. Parsing (cli/verb_parse.h),
// usage lines and --help (cli/verb_help.h) are all made from these rows.
#pragma once

#include <string>
#include <vector>

struct VerbArgs;

// gedenkor-cli itself loads nothing but the C library and the C++ runtime, so that the check
// starts as fast as a small Unix tool. A verb that needs more (Qt, libical, libcurl, D-Bus)
// runs in gedenkor-cli-helper, which lives beside it and which gedenkor-cli becomes by exec()
// with the same arguments: the same process, the same exit status, nothing left waiting.
enum class VerbHome { Cli, Helper };

// A verb's function: reads its parsed arguments, returns the exit status (0 done, 1 a file,
// date or server error).
using VerbRunner = int (*)(const VerbArgs& args);

enum class OptionKind {
    Flag,     // no value: --dry-run
    Path,     // a file name, passed on as bytes; an empty one is refused
    Date,     // JJJJ-MM-TT, a day that exists
    Count,    // a whole number from minimum to maximum
    Text,     // any text that is not empty (an address, a name)
    AnyText,  // any text, also an empty one (a kind of anniversary, which may be none)
};

// A paragraph of the manual page in roff. A type of its own, so that a row written without
// it ({..., "help", 0, 366}) fails to compile instead of taking the 0 for the text.
struct ManualText {
    ManualText(const char* text) : roff(text) {}  // NOLINT: a row gives a plain string literal
    ManualText(int) = delete;
    const char* roff;
};

struct OptionRow {
    const char* name;  // long name without "--"
    OptionKind kind;
    const char* valueName;  // shown in usage lines: "DATEI", "JJJJ-MM-TT"; nullptr for a flag
    const char* help;       // one line of the verb's --help
    // The option's paragraph in the verb's section of gedenkor-cli(1), roff, without the tag
    // line (.TP and .B/.BI with name and value are made from the row): gedenkor-cli-docs
    // writes it into the page (docs/man/gedenkor-cli.1.in). Never empty in the table.
    ManualText manual = "";
    long minimum = 0;  // Count only
    long maximum = 0;
    bool required = false;  // a value the verb cannot do without (add's --date)
};

// What the completions offer for an operand beyond its kind (a Path offers files, named
// NAME.ext: files ending in .ext).
enum class Offered { Typed, AccountNames };

struct OperandRow {
    const char* name;  // shown in usage lines: "KONTAKTE.vcf"
    OptionKind kind;   // Path or Text: an empty operand is refused; AnyText takes one
    const char* help;
    Offered offered = Offered::Typed;  // AccountNames: the names of sync's accounts
};

struct VerbRow {
    const char* name;
    VerbHome home;
    // The verb's function in the executable that runs it; nullptr in the other one. The rows
    // are data both executables share: each links the functions of its own rows (the
    // libraries gedenkor_cli_verbs and gedenkor_cli_helper_verbs), and the row's reference
    // to a function that is not linked in is nullptr (a weak reference, cli/verb_rows.cpp),
    // so gedenkor-cli never links what the helper needs.
    VerbRunner run;
    const char* brief;                 // a few words, for the zsh completion's list of verbs
    const char* summary;               // a few lines for --help, each ending in "\n"
    std::vector<OperandRow> operands;  // all of them required, in this order
    std::vector<OptionRow> options;
};

// HOW TO ADD A VERB
//  1. Add its row to the table in cli/verb_rows.cpp (name, home, &RunNameVerb, brief,
//     summary, operands, options with their manual texts), and declare RunNameVerb there
//     among the weak references: usage lines, --help of the verb and of gedenkor-cli, the
//     parsing with all its messages, the exec into the helper, the options parts of the
//     manual page and the completions follow from it.
//  2. Write cli/verb_NAME.cpp with int RunNameVerb(const VerbArgs& args), declare it in
//     cli/verbs.h and add the file to its home's library in cli/CMakeLists.txt
//     (gedenkor_cli_verbs: the core only, no Qt; gedenkor_cli_helper_verbs).
//     test_verb_rows fails for a row whose function is linked by neither library.
//  3. The verb reads only args (args.dataFile(), args.date("date"), args.flag("dry-run"),
//     args.count("days", 30), args.operands), writes stdout through WriteStdout() or stdio,
//     errors through CliError(), and returns 0 done, 1 a file, date or server error. Usage
//     errors (2) are the table's business; the dispatcher checks the end of stdout.
//  4. Give it a section in the manual page (docs/man/gedenkor-cli.1.in), its synopsis and
//     prose by hand, and where its options go the two marker lines
//       .\" The options of NAME: written from the verb table (cli/verb_rows.cpp) by gedenkor-cli-docs.
//       .\" End of the options of NAME.
//     Then `cmake --build build --target update-cli-docs` writes its options there and the
//     completions (resources/completion/); release_generated fails until it has.
const std::vector<VerbRow>& CliVerbTable();
const VerbRow* FindVerb(const std::string& name);

// "--name", as messages and help texts write an option.
inline std::string Dashed(const OptionRow& option) { return std::string("--") + option.name; }
