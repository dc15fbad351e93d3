// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The up-down spinner beside a day-count field: two arrow buttons that step a position
// within a small range and write it into the field they are tied to.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

class UpDown : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int position READ position WRITE setPosition)

public:
    // Whether moving the position writes it into the tied field.
    enum BuddyWrite { WriteBuddy, KeepBuddyText };

    explicit UpDown(QWidget* parent = nullptr);

    // Ties the spinner to its field; its arrows are named after the field's name (the part
    // before a colon), "Vor: ein Tag mehr" and "Vor: ein Tag weniger".
    void setBuddy(QLineEdit* edit);
    QLineEdit* buddy() const { return buddy_; }

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    void setMinimum(int value);
    void setMaximum(int value);
    int position() const { return position_; }

    // Limits p to the range. Only when that changes the position is the new one written
    // into the field (as decimal text), unless the caller keeps the field's text.
    void setPosition(int p) { setPosition(p, WriteBuddy); }
    void setPosition(int p, BuddyWrite write);

    // What a click on an arrow does: announce the step, then move by delta.
    void step(int delta);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    // Before every step, also one that the range then stops.
    void changing();
    void positionChanged(int position);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* up_;
    QToolButton* down_;
    QLineEdit* buddy_ = nullptr;
    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
};
