// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The gradient: explicit one-pixel bands rather than QLinearGradient, so the colours are
// exactly the linear steps between the two ends whatever the paint engine interpolates.
#include "ui/gradient.h"

#include <QPaintEvent>
#include <QPainter>

TGradient::TGradient(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Siblings made after it lie on top of it anyway; this also covers those made before.
    lower();
}

void TGradient::setStartColor(const QColor& c) {
    start_ = c;
    update();
}

void TGradient::setEndColor(const QColor& c) {
    end_ = c;
    update();
}

void TGradient::setOrientation(Qt::Orientation o) {
    orientation_ = o;
    update();
}

QColor TGradient::BandColour(const QColor& start, const QColor& end, int band, int bands) {
    if (bands <= 1) return start;
    const auto mix = [&](int a, int b) { return a + (b - a) * band / (bands - 1); };
    return QColor(mix(start.red(), end.red()), mix(start.green(), end.green()), mix(start.blue(), end.blue()));
}

void TGradient::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect dirty = event->rect();
    if (orientation_ == Qt::Vertical) {
        const int h = height();
        for (int y = dirty.top(); y <= dirty.bottom(); ++y)
            p.fillRect(QRect(dirty.left(), y, dirty.width(), 1), BandColour(start_, end_, h - 1 - y, h));
    } else {
        const int w = width();
        for (int x = dirty.left(); x <= dirty.right(); ++x)
            p.fillRect(QRect(x, dirty.top(), 1, dirty.height()), BandColour(start_, end_, x, w));
    }
}
