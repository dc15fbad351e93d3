// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli notify: the check as `check` runs it, and when anything is due one desktop
// notification; its action "Anzeigen" starts `gedenkor /C` to show the results window.
#include <QtGlobal>
#include <cstdio>

#include "cli/console.h"
#include "cli/verbs.h"
#include "core/datafile.h"
#include "core/evaluation.h"
#include "interchange/notification.h"

namespace {

// Qt's own warnings (QtDBus sometimes says "Trying to construct an instance of an invalid
// type" while it sets up its types on a loaded machine) are not for the user: stderr keeps
// the one line that says what happened. Critical messages still go out.
void keepStderrForOurLines(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) CliError(message.toStdString());
}

}  // namespace

int RunNotifyVerb(const VerbArgs& args) {
    qInstallMessageHandler(keepStderrForOurLines);
    const int wait = static_cast<int>(args.count("wait", 600));  // 0..86400 by the table
    const std::string path = args.dataFile();
    const std::optional<CalendarDate> date = args.date("date");
    const TodayClock clock = date ? FixedToday(*date) : SystemToday();
    std::string error;
    const std::string program = ShowProgramPath(error);
    if (program.empty()) {
        CliError(error);
        return 2;
    }

    // The check, as check runs it; the first lines are kept for the body, all hits counted.
    std::vector<DueLines> lines;
    std::size_t hits = 0;
    try {
        const EntryFile file(path);
        if (!file.found()) {
            CliError("Die Datei \"" + path + "\" wurde nicht gefunden.");
            return 1;
        }
        AnniversaryEvaluation eval(clock, [&](const CheckHit& h) {
            if (++hits <= MaxNotificationLines) lines.push_back({h.nameLine, h.detailLine});
        });
        EntryLineSplitter splitter(
            [&](std::string_view line, int separators) { eval.addCountedLine(line, separators); });
        file.read(0, UINT64_MAX, splitter);
    } catch (const FileError& e) {
        CliError(e.what());
        return 1;
    } catch (const DateConversionError& e) {
        CliError(e.what());
        return 1;
    }
    if (hits == 0) return 0;

    DesktopNotification notification;
    QString sendError;
    if (!notification.send(ComposeNotification(lines, hits), sendError)) {
        CliError(sendError.toStdString());
        return 1;
    }
    if (!notification.hasAction() || notification.wait(wait) != DesktopNotification::Ending::ActionInvoked) return 0;
    if (!StartShowProgram(program, error)) {
        CliError(error);
        return 1;
    }
    return 0;
}
