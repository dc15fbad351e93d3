// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The notification through org.freedesktop.Notifications (the freedesktop.org
// notification interface, version 1.2) on the session bus, by QtDBus.
#include "interchange/notification.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QTimer>
#include <QVariantMap>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "core/cp850.h"
#include "core/datalocation.h"
#include "core/fileerror.h"

// Composes one desktop notification from the hits, sends it over the session bus, waits for what
// becomes of it, and can start the program that shows the results. ComposeNotification makes the
// text that send hands to the service; send keeps the id from the reply, and the two slots compare
// each signal's id with it. Slots, timer and service watcher all report through end, which keeps
// the first outcome and stops the loop that wait runs. So send must have succeeded before wait can
// hear of an action or a closing. The functions after the class stand alone and use only the
// environment and the file system.
extern char** environ;

namespace {

const char* const kService = "org.freedesktop.Notifications";
const char* const kPath = "/org/freedesktop/Notifications";
const char* const kInterface = "org.freedesktop.Notifications";
// The key of the action that clicking the notification itself invokes on most servers.
const char* const kShowAction = "default";
const char* const kLaterAction = "later";
// Applies to each blocking call. send makes two, GetCapabilities and Notify, so it can hold its
// caller for about 30 seconds.
constexpr int kCallTimeoutMs = 15000;

QString bodyText(const std::string& cp850Text) {
    QString s = QString::fromStdString(cp850::toPrintableUtf8(cp850Text));
    // The ampersand goes first: replaced last, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    s.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
    return s;
}

// A service the bus would start on demand that did not start: the bus's own start
// (dunst installed, but the bus lacks the display it needs) or systemd's for the bus.
bool failedToStart(const QString& name) {
    return name.startsWith("org.freedesktop.DBus.Error.Spawn.") || name.startsWith("org.freedesktop.systemd1.");
}

// The German line for a failed call to the service; D-Bus names the cause.
QString serviceError(const QDBusMessage& reply) {
    const QString name = reply.errorName();
    if (name == "org.freedesktop.DBus.Error.ServiceUnknown" || name == "org.freedesktop.DBus.Error.NameHasNoOwner")
        return "Kein Benachrichtigungsdienst auf dem Sitzungsbus (" + QString(kService) + ").";
    if (name == "org.freedesktop.DBus.Error.NoReply" || name == "org.freedesktop.DBus.Error.Timeout")
        return "Der Benachrichtigungsdienst auf dem Sitzungsbus antwortet nicht.";
    if (failedToStart(name))
        return "Der Benachrichtigungsdienst auf dem Sitzungsbus lässt sich nicht starten (" + name + ").";
    return "Der Benachrichtigungsdienst auf dem Sitzungsbus ist nicht zu erreichen (" + name + ").";
}

// No service there, or none that answers (as opposed to one that answers no).
bool noServiceAnswers(const QDBusMessage& reply) {
    static const QStringList kinds = {"ServiceUnknown", "NameHasNoOwner", "NoReply",
                                      "Timeout",        "NoServer",       "Disconnected"};
    const QString name = reply.errorName();
    const QString prefix = "org.freedesktop.DBus.Error.";
    // Compares what follows the prefix: "org.freedesktop.DBus.Error.NoReply" gives "NoReply" and
    // counts as no service, while "AccessDenied" is not in the list and counts as a refusal.
    return failedToStart(name) || (name.startsWith(prefix) && kinds.contains(name.mid(prefix.size())));
}

}  // namespace

NotificationText ComposeNotification(const std::vector<DueLines>& lines, std::size_t hitCount) {
    NotificationText t;
    // Only exactly 1 takes the singular; 0 reads "0 Jubiläen".
    t.summary = hitCount == 1 ? QString("Gedenkor: 1 Jubiläum") : QString("Gedenkor: %1 Jubiläen").arg(hitCount);
    QStringList body;
    for (const DueLines& l : lines) {
        if (body.size() >= MaxNotificationLines) break;
        body << bodyText(l.nameLine) + ' ' + bodyText(l.detailLine);
    }
    // Counts against the lines really written, not the limit, because the caller may pass fewer
    // lines than hits. With 25 hits and 20 lines the last line says 5 more; with 3 hits and 3
    // lines there is none.
    if (hitCount > static_cast<std::size_t>(body.size()))
        body << QString("… und %1 weitere").arg(hitCount - static_cast<std::size_t>(body.size()));
    t.body = body.join('\n');
    return t;
}

bool SessionBusNamed() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) return *address != '\0';
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat st {};
    const std::string userBus = std::string(runtime) + "/bus";
    return stat(userBus.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == getuid();
}

bool DesktopNotification::send(const NotificationText& text, bool offerLater, QString& error) {
    // Asked for the session bus with none named, libdbus would launch one for the X display
    // (where dbus-x11 is installed), and that bus a notification service of its own: both
    // would outlive the command, and the notification would go to a service nobody watches.
    if (!SessionBusNamed()) {
        error = "Keine Verbindung zum Sitzungsbus (D-Bus), eine Benachrichtigung ist nicht möglich.";
        unreachable_ = true;
        return false;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        error = "Keine Verbindung zum Sitzungsbus (D-Bus), eine Benachrichtigung ist nicht möglich.";
        unreachable_ = true;
        return false;
    }
    const QDBusMessage caps = bus.call(QDBusMessage::createMethodCall(kService, kPath, kInterface, "GetCapabilities"),
                                       QDBus::Block, kCallTimeoutMs);
    if (caps.type() != QDBusMessage::ReplyMessage) {
        error = serviceError(caps);
        unreachable_ = noServiceAnswers(caps);
        return false;
    }
    hasAction_ = !caps.arguments().isEmpty() && caps.arguments().at(0).toStringList().contains("actions");

    // Listen before sending, so that no answer can come before it is heard.
    bus.connect(kService, kPath, kInterface, "ActionInvoked", this, SLOT(onActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, "NotificationClosed", this, SLOT(onClosed(uint, uint)));

    QVariantMap hints;
    hints.insert("urgency", QVariant::fromValue<uchar>(1));  // normal
    hints.insert("desktop-entry", QString("gedenkor"));
    QStringList actions;
    if (hasAction_) actions << kShowAction << "Anzeigen";
    if (hasAction_ && offerLater) actions << kLaterAction << "Später erinnern";
    QDBusMessage notify = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
    notify << QString("Gedenkor") << uint(0) << QString("gedenkor") << text.summary << text.body << actions << hints
           << int(-1);
    const QDBusMessage reply = bus.call(notify, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        unreachable_ = noServiceAnswers(reply);
        error = "Der Benachrichtigungsdienst hat die Benachrichtigung nicht angenommen (" + reply.errorName() + ").";
        return false;
    }
    id_ = reply.arguments().at(0).toUInt();
    return true;
}

DesktopNotification::Ending DesktopNotification::wait(int seconds) {
    // The outcome may have come in before this call, through another event loop; starting a loop
    // now would wait for a signal that is already spent.
    if (done_) return ending_;
    if (seconds <= 0) return Ending::TimedOut;
    QEventLoop loop;
    loop_ = &loop;
    QDBusServiceWatcher watcher(kService, QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForUnregistration);
    // Once the service leaves the bus, no action or closing can be signalled for this
    // notification, so waiting on would only use up the time.
    connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, [this] { end(Ending::ServiceGone); });
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, [this] { end(Ending::TimedOut); });
    // Computed in 64 bits and capped, as QTimer takes an int of milliseconds: 2147484 seconds
    // would be 2147484000 ms, just above INT_MAX.
    timer.start(static_cast<int>(std::min<long long>(seconds * 1000LL, INT_MAX)));
    loop.exec();
    loop_ = nullptr;
    return ending_;
}

void DesktopNotification::end(Ending e) {
    // The first outcome stands. A server that closes the notification after a click sends both
    // signals, and the closing must not overwrite the action.
    if (done_) return;
    done_ = true;
    ending_ = e;
    // loop_ is null outside wait; the outcome is then just recorded for the next wait to return.
    if (loop_) loop_->quit();
}

void DesktopNotification::onActionInvoked(uint id, const QString& key) {
    // The service signals for the notifications of other programs too, so a foreign id is ignored.
    if (id != id_) return;
    if (key == kShowAction) end(Ending::ActionInvoked);
    if (key == kLaterAction) end(Ending::LaterInvoked);
}

void DesktopNotification::onClosed(uint id, uint) {
    if (id == id_) end(Ending::Closed);
}

bool ShowProgramPath(std::string& path, std::string& why) {
    if (const char* hook = std::getenv("GEDENKOR_SHOW_PROGRAM"); hook && *hook) {
        if (hook[0] != '/') {
            why = "GEDENKOR_SHOW_PROGRAM muss ein absoluter Pfad sein, nicht \"" + std::string(hook) + "\".";
            return false;
        }
        path = hook;
        return true;
    }
    int err = 0;
    path = BesideProgram("gedenkor", err);
    if (path.empty()) why = "Der Ort des Programms ist nicht zu ermitteln: " + FileErrorCause(err);
    return !path.empty();
}

bool HaveDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

bool StartShowProgram(const std::string& program, std::string& error) {
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Ignored signals and the signal mask survive exec, so without this reset the window would
    // inherit whatever this process ignores or blocks.
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // A session of its own: the window stays when the terminal or login script ends.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // argv needs writable char pointers, so the strings are local copies that live until the spawn
    // returns.
    std::string arg0 = program, arg1 = "/C";
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns the error number itself instead of setting errno, so rc is what names
    // the cause.
    if (rc != 0) {
        error = "\"" + program + " /C\" kann nicht gestartet werden: " + FileErrorCause(rc);
        return false;
    }
    return true;
}
