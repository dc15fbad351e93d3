// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The search-in-progress window.
#include "windows/auswert.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "ui/endprogram.h"

TAuswert* Auswert = nullptr;

TAuswert::TAuswert(QWidget* parent) : TForm(parent) {
    ui.setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The description's client area is 363 x 1, and the window is its title bar, where
    // the caption must show whole. The window manager's title font does not follow the
    // program's scale, so the width it needs is one of device pixels: icewm's (sans-serif
    // 12) took 440 beside its buttons when measured (363 cut the caption to "Gedenkor
    // durchsucht die ..."); openbox's smaller bold font fits in 363. Never wider than the
    // screen's area, with room for the borders.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal scale = screen ? screen->devicePixelRatio() : 1.0;
    int width = std::max(363, static_cast<int>(std::ceil(440 / scale)));
    const QRect area = SafeArea(scale);
    if (!area.isEmpty()) width = std::min(width, area.width() - static_cast<int>(std::ceil(16 / scale)));
    setFixedSize(width, 1);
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
