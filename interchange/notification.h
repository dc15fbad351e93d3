// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The desktop notification of what the check found: one notification through the
// freedesktop Notifications service on the session bus (QtDBus), with an action that
// opens the results window.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

// One hit of the check: its name line and detail line, CP850.
struct DueLines {
    std::string nameLine;
    std::string detailLine;
};

struct NotificationText {
    QString summary;  // "Gedenkor: 1 Jubiläum", "Gedenkor: 2 Jubiläen"
    QString body;     // one line per hit, & < > escaped for servers that read markup
};

// At most this many hits get a line of the body; a last line counts the rest.
constexpr int MaxNotificationLines = 20;

// The notification for hitCount hits, of which the first lines are given.
NotificationText ComposeNotification(const std::vector<DueLines>& lines, std::size_t hitCount);

// One notification on the session bus, and the wait for what becomes of it.
class DesktopNotification : public QObject {
    Q_OBJECT
public:
    enum class Ending { ActionInvoked, LaterInvoked, Closed, TimedOut, ServiceGone };

    // Sends the notification: app name "Gedenkor", icon "gedenkor", urgency normal, and
    // where the server has actions the action "Anzeigen", with offerLater also "Später
    // erinnern". False with a German error line when there is no session bus, no
    // notification service on it, or the call fails.
    bool send(const NotificationText& text, bool offerLater, QString& error);
    // After a failed send: whether no notification service could be reached at all (no
    // session bus, no service on it, or one that does not answer), as opposed to one that
    // refused the notification.
    bool unreachable() const { return unreachable_; }
    // Whether the server took the actions (it has actions).
    bool hasAction() const { return hasAction_; }
    // Waits at most seconds for an action or the notification's closing.
    Ending wait(int seconds);

private slots:
    void onActionInvoked(uint id, const QString& key);
    void onClosed(uint id, uint reason);

private:
    uint id_ = 0;
    bool hasAction_ = false;
    bool unreachable_ = false;
    bool done_ = false;
    Ending ending_ = Ending::TimedOut;
    class QEventLoop* loop_ = nullptr;
    void end(Ending e);
};

// The program that the action starts: GEDENKOR_SHOW_PROGRAM when set (an absolute path, for
// tests), else "gedenkor" beside the running program. False with the German reason otherwise.
bool ShowProgramPath(std::string& path, std::string& why);
// Whether the environment names a session bus: DBUS_SESSION_BUS_ADDRESS set and not empty,
// or, without it, the user's bus at $XDG_RUNTIME_DIR/bus (a socket of this user's, where
// systemd's user session keeps it). Without either, notify has no bus and launches none.
bool SessionBusNamed();
// Whether there is a screen for a window: DISPLAY or WAYLAND_DISPLAY set.
bool HaveDisplay();
// Starts program with the single argument "/C" in a session of its own, not waiting for it.
// No shell is involved. False with a German error when it cannot be started.
bool StartShowProgram(const std::string& program, std::string& error);
