// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli check: streams the data file through the evaluation onto stdout.
#include "cli/console.h"
#include "cli/verbs.h"
#include "core/cp850.h"
#include "core/entrylines.h"
#include "core/evaluation.h"
#include "core/fileerror.h"
#include "core/stretchcheck.h"
#include "core/utf8text.h"

int RunCheckVerb(const VerbArgs& args) {
    std::function<TodayClock()> makeClock = [] { return SystemToday(); };
    if (const std::optional<CalendarDate> date = args.date("date"))
        makeClock = [fixed = *date] { return FixedToday(fixed); };
    const std::string path = args.dataFile();
    const std::string fileOption = args.flag("file") ? args.path("file") : "";
    if (args.flag("json")) return RunCheckJson(path, makeClock, fileOption);

    CheckText text;
    text.line = [](const ResultLine& r, std::string& out) {
        // Control characters from a hand-edited file must not become terminal commands.
        cp850::appendPrintableUtf8(out, r.LineText);
        out += '\n';
    };
    text.write = [](std::string_view piece) { WriteStdout(piece); };  // a failure is reported at the end
    // A FileError or DateConversionError ends the check with its message and 1 (RunVerb).
    const EntryFile file(path);
    if (!file.found()) {
        ReportMissingList(path);
        return 1;
    }
    const CheckedFile checked = CheckFileAsText(file, makeClock, text);
    if (!checked.anyHit) {
        std::string notice;
        text.line(ResultLine{1, NoAnniversariesNotice()}, notice);
        WriteStdout(notice);
    }
    const std::string warning = Utf8LinesWarning(checked.utf8Lines, fileOption);
    // After the lines, which a reader may be waiting for; once, whatever the size of the file.
    if (!warning.empty()) CliError(warning);
    return 0;
}
