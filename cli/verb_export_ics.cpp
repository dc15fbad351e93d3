// gedenkor-cli export-ics: the data file as an iCalendar file for calendar programs and phones,
// on stdout or replacing a file whole.
#include <QDateTime>
#include <cstdio>

#include "cli/console.h"
#include "cli/verbs.h"
#include "database/datafile.h"
#include "interchange/ics_export.h"

int RunExportIcsVerb(const VerbArgs& args) {
    const std::string path = args.path("file", DataFilePath());
    const std::string output = args.path("output");

    EntryLines file;
    try {
        file = ReadEntryLines(path);
    } catch (const FileError& e) {
        CliError(e.what());
        return 1;
    }
    if (!file.found) {
        CliError("Die Datei \"" + path + "\" wurde nicht gefunden.");
        return 1;
    }

    const CalendarExport cal = ExportCalendar(file.lines, QDateTime::currentDateTimeUtc());
    for (const SkippedEntry& s : cal.skipped) CliError(SkippedMessage(s));

    if (output.empty()) {
        // A calendar cut short is no calendar: a failed write is an error (see FinishStdout).
        WriteStdout(cal.text);
        return 0;
    }
    try {
        // Replaced whole or not at all, as the data file is.
        SaveFileAtomically(output, cal.text);
    } catch (const FileError& e) {
        CliError(e.what());
        return 1;
    }
    std::printf("%zu Termine nach \"%s\" exportiert, %zu Zeilen übersprungen.\n", cal.events, output.c_str(),
                cal.skipped.size());
    return 0;
}
