// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The counter lives in a dynamic property of the widget, so any widget can be suspended.
#include "ui/repaintsuspension.h"

#include <QVariant>

namespace {
constexpr const char* counterName = "gedenkorRepaintSuspensions";
}

int RepaintSuspensions(const QWidget* widget) { return widget ? widget->property(counterName).toInt() : 0; }

void SuspendRepaint(QWidget* widget) {
    if (!widget) return;
    const int n = RepaintSuspensions(widget);
    widget->setProperty(counterName, n + 1);
    if (n == 0) widget->setUpdatesEnabled(false);
}

void ResumeRepaint(QWidget* widget) {
    if (!widget) return;
    const int n = RepaintSuspensions(widget);
    if (n == 0) return;
    widget->setProperty(counterName, n - 1);
    if (n == 1) widget->setUpdatesEnabled(true);
}

RepaintSuspension::RepaintSuspension(QWidget* widget) : widget_(widget) { SuspendRepaint(widget); }

RepaintSuspension::~RepaintSuspension() { ResumeRepaint(widget_); }
