// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The drop-down's own stepping works from its current index, which typing and setting
// its text leave where it was; here the index follows the text instead.
#include "ui/combostepper.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>
#include <algorithm>

ComboStepper::ComboStepper(QComboBox* box) : QObject(box), box_(box), popup_(box->view()->parentWidget()) {
    box->setCompleter(nullptr);
    // Its text field takes the focus: a screen reader names it as the drop-down.
    if (QLineEdit* edit = box->lineEdit(); edit && edit->accessibleName().isEmpty())
        edit->setAccessibleName(box->accessibleName());
    // A wheel turned over the drop-down does not take the focus to it.
    box->setFocusPolicy(Qt::StrongFocus);
    box->installEventFilter(this);
    if (popup_) popup_->installEventFilter(this);
    box->view()->installEventFilter(this);
    connect(box, &QComboBox::editTextChanged, this, &ComboStepper::followText);
    followText();
}

int ComboStepper::shownItem() const { return box_->findText(box_->currentText(), Qt::MatchExactly); }

void ComboStepper::followText() {
    // The text is the item's already, so setting the index leaves the text alone.
    const int item = shownItem();
    if (item >= 0 && item != box_->currentIndex()) box_->setCurrentIndex(item);
}

void ComboStepper::step(int delta) {
    const int item = shownItem();
    if (item < 0) return;
    const int target = std::clamp(item + delta, 0, box_->count() - 1);
    if (target != item) box_->setCurrentIndex(target);
}

bool ComboStepper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_->view()) {
        // A list opened on a text that is no item has no row to choose: Enter would do
        // nothing and leave the list open. Enter and Escape close it, the text unchanged.
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (key == Qt::Key_Escape || (enter && !box_->view()->currentIndex().isValid())) {
            box_->hidePopup();
            return true;
        }
        return false;
    }
    if (watched == popup_) {
        // The list opens at the shown item; at none when the text is no item. Set through
        // the view, so that the list taking the focus does not make its first row current.
        if (event->type() == QEvent::Show && shownItem() < 0) {
            box_->view()->clearSelection();
            box_->view()->setCurrentIndex(QModelIndex());
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & Qt::AltModifier) return false;  // Alt+Down opens the list
        const int page = std::max(1, box_->maxVisibleItems() - 1);
        switch (key->key()) {
            case Qt::Key_Up:
                step(-1);
                return true;
            case Qt::Key_Down:
                step(1);
                return true;
            case Qt::Key_PageUp:
                step(-page);
                return true;
            case Qt::Key_PageDown:
                step(page);
                return true;
            default:
                return false;
        }
    }
    if (event->type() == QEvent::Wheel) {
        const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (box_->hasFocus() && dy != 0) step(dy > 0 ? -1 : 1);
        return true;
    }
    return false;
}
