// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli check --json: the check's hits as one JSON document, for status bars and
// scripts; the notice when nothing is due.
#include <cstdio>

#include "cli/console.h"
#include "cli/json.h"
#include "cli/verbs.h"
#include "core/datafile.h"
#include "core/evaluation.h"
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

int RunCheckJson(const std::string& path, const TodayClock& clock, const std::string& fileOption) {
    std::string text;
    Utf8LineTally utf8Lines;
    JsonWriter w(text);
    const auto flush = [&] {
        WriteStdout(text);
        text.clear();
    };
    try {
        const EntryFile file(path);
        if (!file.found()) {
            ReportMissingList(path);
            return 1;
        }
        w.beginObject().key("today").string(IsoDate(clock())).key("hits").beginArray();
        AnniversaryEvaluation eval(clock, [&](const CheckHit& h) {
            const EntryFields& f = h.fields;
            w.lineBreak().beginObject();
            w.key("name").cp850(h.nameLine).key("detail").cp850(h.detailLine);
            w.key("date").string(IsoDate(DateOfDayNumber(h.dayNumber)));
            w.key("weekday").string(WeekdayName(WeekdayOf(h.dayNumber)));
            w.key("days").number(h.daysFromToday);
            w.key("surname").cp850(f.field[0]).key("first_name").cp850(f.field[1]).key("kind").cp850(f.field[2]);
            w.key("day").cp850(f.field[3]).key("month").cp850(f.field[4]).key("year").cp850(f.field[5]);
            w.key("age").number(KnownAge(h.year, f.field[5]));
            w.endObject();
            if (text.size() >= (1 << 16)) flush();
        });
        EntryLineSplitter splitter([&](std::string_view line, int separators) {
            utf8Lines.add(line);
            eval.addCountedLine(line, separators);
        });
        file.read(0, UINT64_MAX, splitter);
        if (eval.anyHit()) w.lineBreak();
        w.endArray().key("notice");
        if (eval.anyHit())
            w.null();
        else
            w.cp850(NoAnniversariesNotice());
        w.endObject().lineBreak();
    } catch (const FileError& e) {
        flush();
        CliError(e.what());
        return 1;
    } catch (const DateConversionError& e) {
        flush();
        CliError(e.what());
        return 1;
    }
    flush();
    const std::string warning = Utf8LinesWarning(utf8Lines, fileOption);
    if (!warning.empty()) CliError(warning);
    return 0;
}
