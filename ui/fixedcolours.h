// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Colours a window fixes stay readable whatever the desktop's palette: a fixed background
// gets a fixed text colour beside it, and a fixed caption colour a face it can be read on.
#pragma once

#include <QColor>

class QAbstractButton;
class QPalette;
class QWidget;

// The widget's background (Base) is fixed by the window: its text is black, as on the
// light palette, also when the desktop's palette is dark and its own text light.
void FixTextOnFixedBase(QWidget* widget);

// The button's caption colour is fixed (the editor's blue OK): under a dark palette the
// button gets a light face of its own, on which the caption can be read.
void KeepFixedCaptionReadable(QAbstractButton* button);

// Whether a palette is a dark one: its window face darker than middle grey.
bool IsDarkPalette(const QPalette& palette);
