// gedenkor-cli export-ics: the data file as an iCalendar file for calendar programs and phones,
// on stdout or replacing a file whole.
#include <QDateTime>
#include <QSaveFile>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "check/cli_verbs.h"
#include "check/ics_export.h"
#include "database/cp850.h"
#include "database/datafile.h"

namespace {

int usage() {
    std::fputs("Aufruf: gedenkor-cli export-ics [--file DATEI] [--output ICS-DATEI]\n", stderr);
    return 2;
}

// The new file replaces the old one only when every byte reached it: unbuffered, so that a
// short write (a full disk, a file size limit) is seen here and the old file is kept.
bool writeWhole(const QString& path, const std::string& bytes, QString& error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error = f.errorString();
        return false;
    }
    errno = 0;
    if (f.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        // A short write leaves Qt without an error of its own; the system's says why.
        error = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        error = f.errorString();
        return false;
    }
    return true;
}

}  // namespace

int RunExportIcsVerb(const std::vector<std::string>& args) {
    QString path, output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--file" || a == "--output") && i + 1 < args.size()) {
            (a == "--file" ? path : output) = QString::fromLocal8Bit(args[++i].c_str());
        } else {
            std::fprintf(stderr, "gedenkor-cli: unerwartetes Argument \"%s\"\n", a.c_str());
            return usage();
        }
    }
    if (path.isEmpty()) path = DataFilePath();

    EntryLines file;
    try {
        file = ReadEntryLines(path);
    } catch (const FileError& e) {
        std::fprintf(stderr, "gedenkor-cli: %s\n", e.what());
        return 1;
    }
    if (!file.found) {
        std::fprintf(stderr, "gedenkor-cli: Die Datei \"%s\" wurde nicht gefunden.\n", path.toLocal8Bit().constData());
        return 1;
    }

    const CalendarExport cal = ExportCalendar(file.lines, QDateTime::currentDateTimeUtc());
    for (const SkippedEntry& s : cal.skipped) {
        std::fprintf(stderr,
                     "gedenkor-cli: Zeile %zu \xC3\xBC"
                     "bersprungen, Tag oder Monat ung\xC3\xBC"
                     "ltig (die Pr\xC3\xBC"
                     "fung meldet den Eintrag nie): %s\n",
                     s.lineNumber, cp850::toPrintableUtf8(s.line).c_str());
    }

    if (output.isEmpty()) {
        std::fwrite(cal.text.data(), 1, cal.text.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    QString error;
    if (!writeWhole(output, cal.text, error)) {
        std::fprintf(stderr, "gedenkor-cli: Die Datei \"%s\" kann nicht geschrieben werden: %s\n",
                     output.toLocal8Bit().constData(), error.toLocal8Bit().constData());
        return 1;
    }
    std::printf(
        "%zu Termine nach \"%s\" exportiert, %zu Zeilen \xC3\xBC"
        "bersprungen.\n",
        cal.events, output.toLocal8Bit().constData(), cal.skipped.size());
    return 0;
}
