// gedenkor-cli check: streams the data file through the evaluation onto stdout.
#include "check/cli_verbs.h"

#include "check/evaluation.h"
#include "database/cp850.h"
#include "database/datafile.h"

#include <QDate>
#include <QString>

#include <cstdio>

namespace {

// Result lines go to terminals: control characters from a hand-edited file must not
// become terminal commands, so they are shown as U+FFFD.
void appendTerminalText(std::string& out, std::string_view cp850Text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < cp850Text.size(); ++i) {
        const auto b = static_cast<unsigned char>(cp850Text[i]);
        if ((b < 0x20 && b != '\t') || b == 0x7F) {
            cp850::appendUtf8(out, cp850Text.substr(start, i - start));
            out += "\xEF\xBF\xBD";
            start = i + 1;
        }
    }
    cp850::appendUtf8(out, cp850Text.substr(start));
}

int usage() {
    std::fputs("Aufruf: gedenkor-cli check [--date JJJJ-MM-TT] [--file DATEI]\n", stderr);
    return 2;
}

}  // namespace

int RunCheckVerb(const std::vector<std::string>& args) {
    QString path;
    TodayClock today = SystemToday();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--date" || a == "--file") && i + 1 < args.size()) {
            const std::string& v = args[++i];
            if (a == "--file") {
                path = QString::fromLocal8Bit(v.c_str());
                continue;
            }
            const QDate d = QDate::fromString(QString::fromStdString(v), QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid() || d.year() < 1) {
                std::fprintf(stderr, "gedenkor-cli: \"%s\" ist kein Datum der Form JJJJ-MM-TT\n", v.c_str());
                return usage();
            }
            today = FixedToday(CalendarDate{d.year(), d.month(), d.day()});
        } else {
            std::fprintf(stderr, "gedenkor-cli: unerwartetes Argument \"%s\"\n", a.c_str());
            return usage();
        }
    }
    if (path.isEmpty()) path = DataFilePath();

    std::string out;
    out.reserve(1 << 16);
    const auto flush = [&] {
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
    };
    try {
        AnniversaryEvaluation eval(today, [&](const ResultLine& r) {
            appendTerminalText(out, r.LineText);
            out += '\n';
            if (out.size() >= (1 << 16) - 1024) flush();
        });
        const bool found = ForEachEntryLine(path, [&](std::string_view line) { eval.addLine(line); });
        if (!found) {
            flush();
            std::fprintf(stderr, "gedenkor-cli: Die Datei \"%s\" wurde nicht gefunden.\n", path.toLocal8Bit().constData());
            return 1;
        }
        eval.finish();
    } catch (const FileError& e) {
        flush();
        std::fprintf(stderr, "gedenkor-cli: %s\n", e.what());
        return 1;
    } catch (const DateConversionError& e) {
        flush();
        std::fprintf(stderr, "gedenkor-cli: %s\n", e.what());
        return 1;
    }
    flush();
    if (std::fflush(stdout) != 0) return 1;
    return 0;
}
