// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli export-ics: the data file as an iCalendar file for calendar programs and phones,
// on stdout or replacing a file whole.
#include <QDateTime>
#include <cstdio>

#include "cli/console.h"
#include "cli/verbs.h"
#include "core/atomicsave.h"
#include "core/entrylines.h"
#include "core/fileerror.h"
#include "interchange/ics_export.h"

int RunExportIcsVerb(const VerbArgs& args) {
    const std::string path = args.dataFile();
    const std::string output = args.path("output");

    {  // a FileError ends the verb with its message and 1 (RunVerb)
        // The calendar is written while the file is read, in pieces: memory stays the same
        // whatever the length of the list.
        // Both walked once: the file read and the file replaced are the ones compared.
        const WalkedPath list(path);
        const EntryFile file(list);
        if (!file.found()) {
            ReportMissingList(path);
            return 1;
        }
        const SkippedSink report = [](const SkippedEntry& s) { CliError(SkippedMessage(s)); };
        const QDateTime now = QDateTime::currentDateTimeUtc();
        if (output.empty()) {
            // A calendar cut short is no calendar: a failed write is an error (see FinishStdout).
            StreamCalendar(file, now, &WriteStdout, report);
            return 0;
        }
        const WalkedPath target(output);
        if (target.SameFileAs(list)) {
            ReportOutputIsTheList(output, path);
            return 1;
        }
        // Replaced whole or not at all, as the data file is.
        StreamedCalendar cal;
        SaveFileAtomically(
            target, [&](const ByteWriter& write) { cal = StreamCalendar(file, now, write, report); },
            ExportSaveRules(list));
        std::printf("%zu %s nach \"%s\" exportiert, %zu %s übersprungen.\n", cal.events,
                    cal.events == 1 ? "Termin" : "Termine", output.c_str(), cal.skipped,
                    cal.skipped == 1 ? "Zeile" : "Zeilen");
    }
    return 0;
}
