// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// A colour ramp behind its siblings: the background of the program's windows.
// It paints one-pixel bands from the start colour at one edge to the end colour at the other.
#pragma once

#include <QColor>
#include <QWidget>

class TGradient : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor)
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)
public:
    // The defaults are black to blue, vertical.
    explicit TGradient(QWidget* parent = nullptr);

    QColor startColor() const { return start_; }
    void setStartColor(const QColor& c);
    QColor endColor() const { return end_; }
    void setEndColor(const QColor& c);
    // Vertical: start colour in the bottom band, end colour in the top band.
    // Horizontal: start colour in the left band, end colour in the right band.
    Qt::Orientation orientation() const { return orientation_; }
    void setOrientation(Qt::Orientation o);

    // The colour of band i of n, each of red, green and blue changing linearly.
    static QColor BandColour(const QColor& start, const QColor& end, int band, int bands);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor start_{0, 0, 0};
    QColor end_{0, 0, 255};
    Qt::Orientation orientation_ = Qt::Vertical;
};
