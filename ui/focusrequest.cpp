// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Posted through the event queue; a widget gone by then is left alone.
#include "ui/focusrequest.h"

#include <QTimer>
#include <QWidget>

void PostFocusRequest(QWidget* widget) {
    QTimer::singleShot(0, widget, [widget] {
        QWidget* window = widget->window();
        window->raise();
        window->activateWindow();
        if (widget != window) widget->setFocus(Qt::OtherFocusReason);
    });
}
