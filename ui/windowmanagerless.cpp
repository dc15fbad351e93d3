// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The window manager is looked for whenever the focus is needed, not once: one can start
// (or end) while the program runs. Without one, Qt's activateWindow sets the X input focus
// itself.
#include "ui/windowmanagerless.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <memory>

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The window a window property names, or 0.
xcb_window_t windowProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

bool isNormalWindow(const QWidget* w) {
    if (!w->isWindow()) return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

class KeyboardKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowActivate)
            return QObject::eventFilter(watched, event);
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !isNormalWindow(w)) return QObject::eventFilter(watched, event);
        if (type == QEvent::WindowActivate) {
            lastActive_.removeAll(w);
            lastActive_.prepend(w);
        } else if (type == QEvent::Show) {
            QPointer<QWidget> shown(w);
            QTimer::singleShot(0, this, [shown] {
                if (shown && shown->isVisible() && !QApplication::activeWindow() && !WindowManagerRuns())
                    shown->activateWindow();
            });
        } else {
            QPointer<QWidget> parent(w->parentWidget() ? w->parentWidget()->window() : nullptr);
            QTimer::singleShot(0, this, [this, parent] { giveToWindowBelow(parent); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void giveToWindowBelow(QWidget* parent) {
        if (QApplication::activePopupWidget() || WindowManagerRuns()) return;
        // A modal window still shown (a box over a box) keeps the keyboard: Qt gave it.
        if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) return;
        QWidget* below = parent && parent->isVisible() ? parent : nullptr;
        for (auto it = lastActive_.begin(); !below && it != lastActive_.end(); ++it)
            if (*it && (*it)->isVisible()) below = *it;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) below = modal;
        if (below) below->activateWindow();
    }

    QList<QPointer<QWidget>> lastActive_;
};

}  // namespace

bool WindowManagerRuns() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return true;
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, 24, "_NET_SUPPORTING_WM_CHECK"), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t check = windowProperty(c, root, atom->atom);
    // A manager that ended leaves its name on the root window; its check window is gone.
    return check != 0 && windowProperty(c, check, atom->atom) == check;
}

void KeepKeyboardWithoutWindowManager() { qApp->installEventFilter(new KeyboardKeeper(qApp)); }
