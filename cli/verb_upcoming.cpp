// gedenkor-cli upcoming: every entry whose next anniversary falls within the next days, by
// date, as lines for a terminal or as one JSON document.
#include <string>

#include "check/upcoming.h"
#include "cli/console.h"
#include "cli/json.h"
#include "cli/verbs.h"
#include "database/cp850.h"
#include "database/datafile.h"

namespace {

// Text for stdout in pieces of about 64 KiB.
struct Chunked {
    std::string text;
    Chunked() { text.reserve(1 << 16); }
    void maybeWrite() {
        if (text.size() >= (1 << 16) - 1024) write();
    }
    // After a failed write the rest is dropped; the end of the verb reports the failure.
    void write() {
        WriteStdout(text);
        text.clear();
    }
};

std::string nothingComing(long days) {
    if (days == 0) return "Heute steht kein Jubiläum an.";
    return "In den nächsten " + std::to_string(days) + " Tagen steht kein Jubiläum an.";
}

}  // namespace

int RunUpcomingVerb(const VerbArgs& args) {
    const int days = static_cast<int>(args.count("days", DefaultUpcomingDays));  // 0..366 by the table
    const bool json = args.flag("json");
    const std::string path = args.path("file", DataFilePath());
    const std::optional<CalendarDate> date = args.date("date");
    const CalendarDate today = date ? *date : SystemToday()();

    Chunked out;
    JsonWriter w(out.text);
    UpcomingCounts counts;
    try {
        const EntryFile file(path);
        if (!file.found()) {
            CliError("Die Datei \"" + path + "\" wurde nicht gefunden.");
            return 1;
        }
        if (json) {
            w.beginObject().key("today").string(IsoDate(today)).key("within_days").number(days);
            w.key("entries").beginArray();
        }
        counts = ListUpcoming(file, today, days, [&](const UpcomingEntry& e) {
            if (json) {
                const EntryFields& f = e.fields;
                w.lineBreak().beginObject();
                w.key("date").string(IsoDate(e.date)).key("weekday").string(WeekdayName(e.weekday));
                w.key("days").number(e.daysLeft);
                w.key("surname").cp850(f.field[0]).key("first_name").cp850(f.field[1]).key("kind").cp850(f.field[2]);
                w.key("day").cp850(f.field[3]).key("month").cp850(f.field[4]).key("year").cp850(f.field[5]);
                w.key("age").number(e.age);
                w.endObject();
            } else {
                // Control characters from a hand-edited file must not become terminal commands.
                cp850::appendPrintableUtf8(out.text, FormatUpcomingLine(e));
                out.text += '\n';
            }
            out.maybeWrite();
        });
    } catch (const FileError& e) {
        out.write();
        CliError(e.what());
        return 1;
    } catch (const DateConversionError& e) {
        out.write();
        CliError(e.what());
        return 1;
    }
    if (json) {
        if (counts.listed > 0) w.lineBreak();
        w.endArray().key("skipped").number(static_cast<std::int64_t>(counts.skipped)).endObject().lineBreak();
    } else if (counts.listed == 0) {
        out.text += nothingComing(days) + "\n";
    }
    out.write();
    if (counts.skipped > 0)
        CliError(std::to_string(counts.skipped) + (counts.skipped == 1 ? " Zeile" : " Zeilen") +
                 " ohne gültiges Datum übersprungen.");
    return 0;
}
