// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// What a screen reader is told where Qt's own guess does not fit this program: the strips
// and panels inside a window are panels (Qt says "frame", as for a window), a message that
// comes up by itself is an alert, and a window can be a dialog described by its texts.
#pragma once

#include <QLabel>

// Installs the accessibility factory for the roles below. Called once, by the application.
void InstallAccessibleRoles();

// Windows of this class (its Qt class name) are dialogs, described by the texts of their
// labels in reading order (top to bottom, left to right), so that a reader speaks them when
// the window appears although nothing in it takes the focus. Called before the first
// window of the class is made.
void SetAccessibleDialogClass(const char* className);

// A label that comes up by itself to tell the user something (a wait, a refusal): an alert
// named by its text. Each time it is shown a listener hears it become showing.
class TAlertLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};
