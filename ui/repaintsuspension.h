// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Counted suspension of a widget's repainting while it is filled: nested suspensions need
// as many resumptions, and the widget repaints once when the last one ends.
#pragma once

#include <QPointer>
#include <QWidget>

void SuspendRepaint(QWidget* widget);
void ResumeRepaint(QWidget* widget);
int RepaintSuspensions(const QWidget* widget);

// Suspends for its lifetime, so an error while filling never leaves the widget frozen.
class RepaintSuspension {
public:
    explicit RepaintSuspension(QWidget* widget);
    ~RepaintSuspension();
    RepaintSuspension(const RepaintSuspension&) = delete;
    RepaintSuspension& operator=(const RepaintSuspension&) = delete;

private:
    QPointer<QWidget> widget_;
};
