// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli upcoming: every entry whose next anniversary falls within the next days, by
// date, as lines for a terminal or as one JSON document.
#include <string>

#include "cli/console.h"
#include "cli/json.h"
#include "cli/verbs.h"
#include "core/cp850.h"
#include "core/entryfields.h"
#include "core/entrylines.h"
#include "core/fileerror.h"
#include "core/upcoming.h"

namespace {

std::string nothingComing(long days) {
    if (days == 0) return "Heute steht kein Jubiläum an.";
    return "In den nächsten " + std::to_string(days) + " Tagen steht kein Jubiläum an.";
}

// One entry as a JSON object: the keys of README's schema, in its order.
void appendJsonEntry(const UpcomingEntry& e, std::string& out) {
    const EntryFields& f = e.fields;
    out += "{\"date\":\"";
    out += IsoDate(e.date);
    out += "\",\"weekday\":\"";
    out += WeekdayName(e.weekday);
    out += "\",\"days\":";
    out += std::to_string(e.daysLeft);
    static const char* const keys[6] = {
        ",\"surname\":", ",\"first_name\":", ",\"kind\":", ",\"day\":", ",\"month\":", ",\"year\":"};
    const int fields[6] = {0, 1, 2, 3, 4, 5};
    for (int k = 0; k < 6; ++k) {
        out += keys[k];
        AppendJsonCp850String(out, f.field[fields[k]]);
    }
    out += ",\"age\":";
    out += e.age ? std::to_string(*e.age) : std::string("null");
    out += '}';
}

// One entry as a terminal line.
void appendTextEntry(const UpcomingEntry& e, std::string& out) {
    thread_local std::string line;  // CP850
    line.clear();
    AppendUpcomingLine(line, e);
    // Control characters from a hand-edited file must not become terminal commands.
    cp850::appendPrintableUtf8(out, line);
    out += '\n';
}

}  // namespace

int RunUpcomingVerb(const VerbArgs& args) {
    const int days = static_cast<int>(args.count("days", DefaultUpcomingDays));  // 0..366 by the table
    const bool json = args.flag("json");
    const std::string path = args.dataFile();
    const std::optional<CalendarDate> date = args.date("date");
    const CalendarDate today = date ? *date : SystemToday()();

    UpcomingText text;
    text.format = json ? &appendJsonEntry : &appendTextEntry;
    text.write = [](std::string_view piece) { WriteStdout(piece); };  // a failure is reported at the end
    text.separator = json ? ",\n" : "";
    UpcomingCounts counts;
    bool begun = false;  // the JSON document's head is out: an error must end it
    const auto fail = [&](const char* message) {
        CliError(message);
        if (begun) WriteStdout(JsonErrorEnd(message));
        return 1;
    };
    try {
        const EntryFile file(path);
        if (!file.found()) {
            ReportMissingList(path);
            return 1;
        }
        if (json)
            WriteStdout("{\"today\":\"" + IsoDate(today) + "\",\"within_days\":" + std::to_string(days) +
                        ",\"entries\":[\n");
        begun = json;
        counts = WriteUpcoming(file, today, days, text);
    } catch (const FileError& e) {
        return fail(e.what());
    } catch (const DateConversionError& e) {
        return fail(e.what());
    }
    if (json)
        WriteStdout(std::string(counts.listed > 0 ? "\n" : "") + "],\"skipped\":" + std::to_string(counts.skipped) +
                    "}\n");
    else if (counts.listed == 0)
        WriteStdout(nothingComing(days) + "\n");
    const std::string warning = Utf8LinesWarning(counts.utf8Lines, args.flag("file") ? args.path("file") : "");
    if (!warning.empty()) CliError(warning);
    if (counts.skipped > 0)
        CliError(std::to_string(counts.skipped) + (counts.skipped == 1 ? " Zeile" : " Zeilen") +
                 " ohne gültiges Datum übersprungen.");
    return 0;
}
