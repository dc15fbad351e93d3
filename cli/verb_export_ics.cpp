// gedenkor-cli export-ics: the data file as an iCalendar file for calendar programs and phones,
// on stdout or replacing a file whole.
#include <QDateTime>
#include <cstdio>

#include "cli/verbs.h"
#include "interchange/ics_export.h"
#include "database/datafile.h"

namespace {

int usage() {
    std::fputs("Aufruf: gedenkor-cli export-ics [--file DATEI] [--output ICS-DATEI]\n", stderr);
    return 2;
}

}  // namespace

int RunExportIcsVerb(const std::vector<std::string>& args) {
    std::string path, output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--file" || a == "--output") && i + 1 < args.size()) {
            (a == "--file" ? path : output) = args[++i];
        } else {
            std::fprintf(stderr, "gedenkor-cli: unerwartetes Argument \"%s\"\n", a.c_str());
            return usage();
        }
    }
    if (path.empty()) path = DataFilePath();

    EntryLines file;
    try {
        file = ReadEntryLines(path);
    } catch (const FileError& e) {
        std::fprintf(stderr, "gedenkor-cli: %s\n", e.what());
        return 1;
    }
    if (!file.found) {
        std::fprintf(stderr, "gedenkor-cli: Die Datei \"%s\" wurde nicht gefunden.\n", path.c_str());
        return 1;
    }

    const CalendarExport cal = ExportCalendar(file.lines, QDateTime::currentDateTimeUtc());
    for (const SkippedEntry& s : cal.skipped) std::fprintf(stderr, "gedenkor-cli: %s\n", SkippedMessage(s).c_str());

    if (output.empty()) {
        std::fwrite(cal.text.data(), 1, cal.text.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    try {
        // Replaced whole or not at all, as the data file is.
        SaveFileAtomically(output, cal.text);
    } catch (const FileError& e) {
        std::fprintf(stderr, "gedenkor-cli: %s\n", e.what());
        return 1;
    }
    std::printf(
        "%zu Termine nach \"%s\" exportiert, %zu Zeilen \xC3\xBC"
        "bersprungen.\n",
        cal.events, output.c_str(), cal.skipped.size());
    return 0;
}
