// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Keeps an editable drop-down to the text it shows: its items never complete what is
// typed, and the arrow keys, the wheel and the opened list start from the shown text.
#pragma once

#include <QObject>
#include <QPointF>

class QAbstractItemView;
class QComboBox;

// Attached to one drop-down, which owns it. A shown text that is one of the items makes
// that item the current one, so a step goes to its neighbour and the opened list starts
// there. A text that is no item (a hand-edited "5" or "1890") is never replaced by one:
// stepping from it does nothing. The wheel steps only a drop-down that has the focus, so
// scrolling over the window changes no value. A click beside the opened list closes it and
// acts where it lands.
class ComboStepper : public QObject {
    Q_OBJECT

public:
    explicit ComboStepper(QComboBox* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int shownItem() const;
    void followText();
    void step(int delta);
    void replayPress(QPointF at, Qt::MouseButton button);

    QComboBox* box_;
    // Kept apart from the box: while the box is being destroyed its children still get
    // events, and asking the half-destroyed box for its view then is undefined.
    QAbstractItemView* view_;
    QObject* popup_;
};
