// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli export-csv: the list as a CSV table for spreadsheets (UTF-8, a header row,
// RFC 4180), on stdout or replacing a file whole; import-csv reads it back unchanged.
#include <optional>
#include <string>

#include "cli/console.h"
#include "cli/verbs.h"
#include "core/atomicsave.h"
#include "core/csv.h"
#include "core/entrylines.h"
#include "core/fileerror.h"
#include "core/utf8text.h"

int RunExportCsvVerb(const VerbArgs& args) {
    const std::string path = args.dataFile();
    const std::string output = args.path("output");
    const char separator = args.flag("semicolon") ? ';' : ',';
    Utf8LineTally tally;
    std::uint64_t rows = 0;
    {  // a FileError ends the verb with its message and 1 (RunVerb)
        // Both walked once: the file read and the file replaced are the ones compared.
        const WalkedPath list(path);
        const EntryFile file(list);
        if (!file.found()) {
            ReportMissingList(path);
            return 1;
        }
        std::optional<WalkedPath> target;
        if (!output.empty()) {
            target.emplace(output);
            if (target->SameFileAs(list)) {
                ReportOutputIsTheList(output, path);
                return 1;
            }
        }
        // Written while the file is read, in pieces: memory stays the same whatever the length.
        const auto produce = [&](const ByteWriter& write) {
            std::string out = args.flag("bom") ? "\xEF\xBB\xBF" : "";
            AppendCsvHeader(out, separator);
            bool going = true;
            EntryLineSplitter splitter([&](std::string_view line) {
                tally.add(line);
                ++rows;
                AppendCsvEntry(out, line, separator);
                if (out.size() >= (1 << 16) - 2048 && going) {
                    going = write(out);
                    out.clear();
                }
            });
            file.read(0, UINT64_MAX, splitter);
            if (going) write(out);
        };
        if (output.empty()) {
            // A table cut short is no table: a failed write is an error (see FinishStdout).
            produce([](std::string_view piece) { return WriteStdout(piece); });
        } else {
            SaveFileAtomically(*target, produce, ExportSaveRules(list));
            WriteStdout(std::to_string(rows) + (rows == 1 ? " Eintrag" : " Einträge") + " nach \"" + output +
                        "\" exportiert.\n");
        }
    }
    const std::string warning = Utf8LinesWarning(tally, args.flag("file") ? args.path("file") : "");
    if (!warning.empty()) CliError(warning);
    return 0;
}
