// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The search-in-progress window.
#include "windows/auswert.h"

#include "ui/endprogram.h"

TAuswert* Auswert = nullptr;

TAuswert::TAuswert(QWidget* parent) : TForm(parent) {
    ui.setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Wider than the description's 363 pixels: the window is its title bar, and the caption
    // must show whole there. In icewm's title font (sans-serif 12) it takes some 311 pixels
    // beside six buttons of 20, which 363 cut to "Gedenkor durchsucht die ..."; openbox's
    // smaller bold font fits either way.
    setFixedSize(480, 1);
    SetPlacement(Placement::ScreenCentre);
    // In check mode an error of the check stands in the error box while this window is up;
    // closing it then still ends the program.
    SetClosableUnderErrorBox(true);
    bindEvents();
}

void TAuswert::bindEvents() {
    OnClose = [this](CloseAction& action) { ParmEnde(action); };
}

void TAuswert::ParmEnde(TForm::CloseAction&) { EndProgram(); }
