// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The colours are set where the window is built, from the palette the program starts with.
#include "ui/fixedcolours.h"

#include <QAbstractButton>
#include <QPalette>
#include <QWidget>

namespace {

// The light face of a button with a fixed caption colour under a dark palette: the blue
// 0x0000FF on it gives a contrast of 6.5:1.
const QColor kLightFace(0xE0, 0xE0, 0xE0);

}  // namespace

bool IsDarkPalette(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

void FixTextOnFixedBase(QWidget* widget) {
    QPalette p = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::Text, Qt::black);
    widget->setPalette(p);
}

void KeepFixedCaptionReadable(QAbstractButton* button) {
    if (!IsDarkPalette(button->palette())) return;
    QPalette p = button->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Button, kLightFace);
        p.setColor(group, QPalette::Window, kLightFace);
    }
    button->setPalette(p);
    button->setAutoFillBackground(true);
}
