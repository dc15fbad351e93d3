// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli check --json: the check's hits as one JSON document, for status bars and
// scripts; the notice when nothing is due.
#include <cstdio>

#include "cli/console.h"
#include "cli/json.h"
#include "cli/verbs.h"
#include "core/entryfields.h"
#include "core/entrylines.h"
#include "core/evaluation.h"
#include "core/fileerror.h"
#include "core/stretchcheck.h"
#include "core/utf8text.h"

std::string IsoDate(const CalendarDate& d) {
    // Years 1 to 9999, as every date of the program.
    std::string s = "0000-00-00";
    const auto put = [&](std::size_t end, int value, int width) {
        for (int i = 1; i <= width; ++i, value /= 10)
            s[end - static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    };
    put(4, d.year, 4);
    put(7, d.month, 2);
    put(10, d.day, 2);
    return s;
}

namespace {

// One hit as a JSON object on a line of its own: the keys of the manual's schema, in its
// order, written as fixed text (the writer's bookkeeping is for documents of any shape).
void appendJsonHit(const CheckHit& h, std::string& out) {
    const EntryFields& f = h.fields;
    out += "\n{\"name\":";
    AppendJsonCp850String(out, h.nameLine);
    out += ",\"detail\":";
    AppendJsonCp850String(out, h.detailLine);
    out += ",\"date\":\"";
    out += IsoDate(DateOfDayNumber(h.dayNumber));
    out += "\",\"weekday\":\"";
    out += WeekdayName(WeekdayOf(h.dayNumber));
    out += "\",\"days\":";
    out += std::to_string(h.daysFromToday);
    static const char* const keys[6] = {
        ",\"surname\":", ",\"first_name\":", ",\"kind\":", ",\"day\":", ",\"month\":", ",\"year\":"};
    for (int k = 0; k < 6; ++k) {
        out += keys[k];
        AppendJsonCp850String(out, f.field[k]);
    }
    out += ",\"age\":";
    const std::optional<std::int64_t> age = KnownAge(h.year, f.field[5]);
    out += age ? std::to_string(*age) : std::string("null");
    out += '}';
}

}  // namespace

int RunCheckJson(const std::string& path, const std::function<TodayClock()>& makeClock, const std::string& fileOption) {
    CheckText text;
    text.hit = &appendJsonHit;
    text.separator = ",";
    text.write = [](std::string_view piece) { WriteStdout(piece); };  // a failure is reported at the end
    std::string warning;
    bool begun = false;  // the document's head is out: an error must end it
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
        WriteStdout("{\"today\":\"" + IsoDate(makeClock()()) + "\",\"hits\":[");
        begun = true;
        std::string end;
        const CheckedFile checked = CheckFileAsText(file, makeClock, text);
        warning = Utf8LinesWarning(checked.utf8Lines, fileOption);
        if (checked.anyHit) {
            end = "\n],\"notice\":null}\n";
        } else {
            end = "],\"notice\":";
            AppendJsonCp850String(end, NoAnniversariesNotice());
            end += "}\n";
        }
        WriteStdout(end);
    } catch (const FileError& e) {
        return fail(e.what());
    } catch (const DateConversionError& e) {
        return fail(e.what());
    }
    if (!warning.empty()) CliError(warning);
    return 0;
}
