// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli notify: the check as `check` runs it, and when anything is due one desktop
// notification of the hits not shown yet that day; its action "Anzeigen" starts `gedenkor /C`.
#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "cli/account_store.h"
#include "cli/console.h"
#include "cli/verbs.h"
#include "core/entrylines.h"
#include "core/envseconds.h"
#include "core/evaluation.h"
#include "core/fileerror.h"
#include "core/notify_state.h"
#include "interchange/notification.h"

namespace {

// Qt's own warnings (QtDBus sometimes says "Trying to construct an instance of an invalid
// type" while it sets up its types on a loaded machine) are not for the user: stderr keeps
// the one line that says what happened. Critical messages still go out.
void keepStderrForOurLines(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) CliError(message.toStdString());
}

// The delay of "Später erinnern": minutes, or GEDENKOR_SNOOZE_SECONDS seconds where that is
// set (the seam that lets a test see the reminder come back without waiting a minute); 0
// minutes (no such action) stays 0.
// False with why for a setting that is not a number of seconds from 1 to 86400.
bool SnoozeMilliseconds(long minutes, long& milliseconds, std::string& why) {
    milliseconds = 0;
    if (minutes == 0) return true;
    long seconds = minutes * 60;
    if (!ReadEnvSeconds("GEDENKOR_SNOOZE_SECONDS", 86400, seconds, why)) return false;
    milliseconds = seconds * 1000;
    return true;
}

// Sleeps with the event loop running, so QtDBus keeps the connection serviced.
void PauseFor(long milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(milliseconds), &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int RunNotifyVerb(const VerbArgs& args) {
    qInstallMessageHandler(keepStderrForOurLines);
    const int wait = static_cast<int>(args.count("wait", 600));  // 0..86400 by the table
    const std::string path = args.dataFile();
    const std::optional<CalendarDate> date = args.date("date");
    const TodayClock clock = date ? FixedToday(*date) : SystemToday();
    const bool fallback = args.flag("fallback-window");
    std::string program, why;
    long snoozeMs = 0;
    if (!ShowProgramPath(program, why) ||
        !SnoozeMilliseconds(args.count("snooze", 60), snoozeMs, why)) {  // 0..1440 by the table
        CliError(why);
        return 2;
    }

    const bool all = args.flag("all");
    // The check, as check runs it, of the hits that isNew lets through: the first lines for
    // the body, the keys of all of them to mark them shown. Status 1 on a file or date error.
    std::vector<DueLines> lines;
    std::vector<std::uint64_t> keys;
    std::int64_t today = 0;
    const auto check = [&](const std::function<bool(std::uint64_t)>& isNew) -> bool {
        lines.clear();
        keys.clear();
        try {
            const CalendarDate todayDate = clock();
            today = DayNumber(todayDate.year, todayDate.month, todayDate.day);
            const EntryFile file(path);
            if (!file.found()) {
                ReportMissingList(path);
                return false;
            }
            AnniversaryEvaluation eval(clock, [&](const CheckHit& h) {
                const std::uint64_t key = NotifyHitKey(h.nameLine, h.detailLine);
                if (!isNew(key)) return;
                keys.push_back(key);
                if (keys.size() <= MaxNotificationLines) lines.push_back({h.nameLine, h.detailLine});
            });
            EntryLineSplitter splitter(
                [&](std::string_view line, int separators) { eval.addCountedLine(line, separators); });
            file.read(0, UINT64_MAX, splitter);
        } catch (const FileError& e) {
            CliError(e.what());
            return false;
        } catch (const DateConversionError& e) {
            CliError(e.what());
            return false;
        }
        return true;
    };
    if (!check([](std::uint64_t) { return true; })) return 1;
    // An account whose daily sync failed on several days in a row is told once, in this
    // notification, or in one of its own when nothing is due.
    const SyncFailureNotice syncNotice = SyncFailuresToTellNow();
    if (keys.empty() && syncNotice.lines.empty()) return 0;  // nothing due: the state is not even looked at

    // What was shown today already; a second notify waits here until the first has written.
    std::string statePath, stateError;
    NotifyStatePath(statePath, stateError);  // no path: the state says why, and nothing is kept
    NotifyState state(statePath, stateError);
    const auto isNew = [&](std::uint64_t key) { return all || !state.wasShown(today, key); };
    // Only where some were shown already does the body need the check once more.
    if (!std::all_of(keys.begin(), keys.end(), isNew) && !check(isNew)) return 1;
    const std::size_t hits = keys.size();
    if (hits == 0 && syncNotice.lines.empty()) return 0;
    // The state's trouble is told only when it matters, once, and never stops the notification.
    const std::string toldProblem = state.problem();
    if (!toldProblem.empty()) CliError(toldProblem);

    NotificationText text = ComposeNotification(lines, hits);
    if (hits == 0) text = {QString("Gedenkor: Abgleich gescheitert"), QString()};
    for (const std::string& line : syncNotice.lines)
        text.body += (text.body.isEmpty() ? QString() : QString("\n")) +
                     QString::fromStdString(line).replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
    const auto markShown = [&] {
        MarkSyncFailuresTold(syncNotice);
        // Shown: it counts for the day, whatever becomes of it.
        for (const std::uint64_t key : keys) state.markShown(today, key);
        if (!state.save(today) && toldProblem.empty()) CliError(state.problem());
    };
    // "Später erinnern" needs a process that is still there to remind.
    const bool offerLater = wait > 0 && snoozeMs > 0;
    for (bool first = true;; first = false) {
        DesktopNotification notification;
        QString sendError;
        if (!notification.send(text, offerLater, sendError)) {
            if (!fallback || !notification.unreachable()) {
                CliError(sendError.toStdString());
                return 1;
            }
            // Nothing on the desktop takes notifications: the results window instead.
            if (!HaveDisplay()) {
                CliError(sendError.toStdString() +
                         " Das Ergebnisfenster geht auch nicht: weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt.");
                return 1;
            }
            if (!StartShowProgram(program, why)) {
                CliError(sendError.toStdString() + " " + why);
                return 1;
            }
            if (first) markShown();
            return 0;
        }
        if (first) markShown();
        if (!notification.hasAction()) return 0;
        switch (notification.wait(wait)) {
            case DesktopNotification::Ending::ActionInvoked:
                if (!StartShowProgram(program, why)) {
                    CliError(why);
                    return 1;
                }
                return 0;
            case DesktopNotification::Ending::LaterInvoked:
                // The same notification again after the delay, and then the whole wait again.
                PauseFor(snoozeMs);
                continue;
            default:
                return 0;
        }
    }
}
