// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli list: every entry of the data file in its order, its eight fields as the
// check reads them, as UTF-8 lines with tabs between the fields or as one JSON document.
#include <string>

#include "cli/console.h"
#include "cli/json.h"
#include "cli/verbs.h"
#include "core/cp850.h"
#include "core/entryfields.h"
#include "core/entrylines.h"
#include "core/fileerror.h"
#include "core/utf8text.h"

namespace {

// The JSON names of the fields; the first six are those of check --json.
const char* const kFieldNames[8] = {"surname", "first_name", "kind", "day", "month", "year", "days_ahead", "days_back"};

// A field for a line of tab-separated fields: a tab or any other control character in it
// becomes U+FFFD, so that the columns stay where they are and the terminal takes no command.
void appendField(std::string& out, std::string_view field) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\t') continue;
        cp850::appendPrintableUtf8(out, field.substr(start, i - start));
        out += "\xEF\xBF\xBD";
        start = i + 1;
    }
    cp850::appendPrintableUtf8(out, field.substr(start));
}

}  // namespace

int RunListVerb(const VerbArgs& args) {
    const std::string path = args.dataFile();
    const bool json = args.flag("json");
    std::string out;
    out.reserve(1 << 16);
    std::uint64_t number = 0;
    Utf8LineTally tally;
    try {
        if (json) out += "{\"entries\":[";
        const bool found = ForEachEntryLine(path, [&](std::string_view line) {
            tally.add(line);
            const EntryFields f = SplitEntryLine(line);
            if (json) {
                out += number++ == 0 ? "\n" : ",\n";
                out += "{\"line\":" + std::to_string(number);
                for (int k = 0; k < 8; ++k) {
                    out += ",\"";
                    out += kFieldNames[k];
                    out += "\":";
                    AppendJsonCp850String(out, f.field[k]);
                }
                out += '}';
            } else {
                for (int k = 0; k < 8; ++k) {
                    if (k) out += '\t';
                    appendField(out, f.field[k]);
                }
                out += '\n';
            }
            if (out.size() >= (1 << 16) - 2048) {
                WriteStdout(out);
                out.clear();
            }
        });
        if (!found) {
            ReportMissingList(path);
            return 1;
        }
    } catch (const FileError& e) {
        // A document cut short is no document: nothing of it goes out.
        if (!json) WriteStdout(out);
        CliError(e.what());
        return 1;
    }
    if (json) out += std::string(number > 0 ? "\n" : "") + "]}\n";
    WriteStdout(out);
    const std::string warning = Utf8LinesWarning(tally, args.flag("file") ? args.path("file") : std::string());
    if (!warning.empty()) CliError(warning);
    return 0;
}
