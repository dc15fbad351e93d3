// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The about window.
#include "shell/info.h"

#include <QShortcut>

#include "ui/accessibleroles.h"
#include "ui/application.h"

TInfo* Info = nullptr;

TInfo::TInfo(QWidget* parent) : TForm(parent) {
    // Nothing in it takes the focus, so a screen reader learns what it says from the
    // window itself: a dialog with its texts as description.
    SetAccessibleDialogClass("TInfo");
    setWindowTitle(QStringLiteral("Gedenkor     Information"));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/gedenkor.png")));
    // A title bar with the caption alone: no system menu, no minimise, maximise or close
    // control; the fixed size of the description keeps it from being resized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    SetPlacement(Placement::ScreenCentre);
}

void TInfo::build() {
    ui.setupUi(this);
    bindEvents();
}

void TInfo::bindEvents() {
    Bind(ui.ExplorerButton1, &QToolButton::clicked, this, &TInfo::InfoClosen);
    // The OK button never takes the focus and the title bar has no close control: Enter
    // and Escape do what OK does, so the window can be closed from the keyboard.
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Escape)})
        Bind(new QShortcut(key, this), &QShortcut::activated, this, &TInfo::InfoClosen);
}

// Shown modally, the window leaves its modal show through the close.
void TInfo::InfoClosen() { close(); }
