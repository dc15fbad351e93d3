// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli notify: the check as `check` runs it, and when anything is due one desktop
// notification of the hits not shown yet that day; its action "Anzeigen" starts `gedenkor /C`.
#include <QtGlobal>
#include <cstdio>

#include "cli/console.h"
#include "cli/verbs.h"
#include "core/datafile.h"
#include "core/evaluation.h"
#include "core/notify_state.h"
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

    // What was shown today already; a second notify waits here until the first has written.
    std::string stateError;
    const std::string statePath = NotifyStatePath(stateError);
    NotifyState state(statePath, stateError);
    const bool all = args.flag("all");

    // The check, as check runs it; the hits not shown today are kept (the first lines for the
    // body, the keys of all of them to mark them shown).
    std::vector<DueLines> lines;
    std::vector<std::uint64_t> keys;
    std::int64_t today = 0;
    try {
        const CalendarDate todayDate = clock();
        today = DayNumber(todayDate.year, todayDate.month, todayDate.day);
        const EntryFile file(path);
        if (!file.found()) {
            ReportMissingList(path);
            return 1;
        }
        AnniversaryEvaluation eval(clock, [&](const CheckHit& h) {
            const std::uint64_t key = NotifyHitKey(h.nameLine, h.detailLine);
            if (!all && state.wasShown(today, key)) return;
            keys.push_back(key);
            if (keys.size() <= MaxNotificationLines) lines.push_back({h.nameLine, h.detailLine});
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
    const std::size_t hits = keys.size();
    if (hits == 0) return 0;
    // The state's trouble is told only when it matters, once, and never stops the notification.
    const std::string toldProblem = state.problem();
    if (!toldProblem.empty()) CliError(toldProblem);

    DesktopNotification notification;
    QString sendError;
    if (!notification.send(ComposeNotification(lines, hits), sendError)) {
        CliError(sendError.toStdString());
        return 1;
    }
    // Shown: it counts for the day, whatever becomes of the notification.
    for (const std::uint64_t key : keys) state.markShown(today, key);
    if (!state.save(today) && toldProblem.empty()) CliError(state.problem());
    if (!notification.hasAction() || notification.wait(wait) != DesktopNotification::Ending::ActionInvoked) return 0;
    if (!StartShowProgram(program, error)) {
        CliError(error);
        return 1;
    }
    return 0;
}
