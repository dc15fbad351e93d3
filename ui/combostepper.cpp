// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The drop-down's own stepping works from its current index, which typing and setting
// its text leave where it was; here the index follows the text instead.
#include "ui/combostepper.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

ComboStepper::ComboStepper(QComboBox* box)
    : QObject(box), box_(box), view_(box->view()), popup_(view_->parentWidget()) {
    box->setCompleter(nullptr);
    // Its text field takes the focus: a screen reader names it as the drop-down.
    if (QLineEdit* edit = box->lineEdit(); edit && edit->accessibleName().isEmpty())
        edit->setAccessibleName(box->accessibleName());
    // Its opened list is named after it too, not left an unnamed list.
    if (view_->accessibleName().isEmpty()) view_->setAccessibleName(box->accessibleName());
    // A wheel turned over the drop-down does not take the focus to it.
    box->setFocusPolicy(Qt::StrongFocus);
    box->installEventFilter(this);
    if (popup_) popup_->installEventFilter(this);
    view_->installEventFilter(this);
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
    if (watched == view_) {
        // A list opened on a text that is no item has no row to choose: Enter would do
        // nothing and leave the list open. Enter and Escape close it, the text unchanged.
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (key == Qt::Key_Escape || (enter && !view_->currentIndex().isValid())) {
            box_->hidePopup();
            return true;
        }
        return false;
    }
    if (watched == popup_ && event->type() == QEvent::MouseButtonPress) {
        // A press beside the opened list closes it, and Qt drops the press; it is given to
        // what lies under it, so that the click that closes the list also acts (a click
        // into another field puts the typing there, not into this drop-down).
        auto* press = static_cast<QMouseEvent*>(event);
        auto* list = static_cast<QWidget*>(popup_);
        if (!list->rect().contains(press->position().toPoint())) {
            const QPointF at = press->globalPosition();
            const Qt::MouseButton button = press->button();
            QTimer::singleShot(0, box_, [this, at, button] { replayPress(at, button); });
        }
        return false;
    }
    if (watched == popup_) {
        // The list opens at the shown item; at none when the text is no item. Set through
        // the view, so that the list taking the focus does not make its first row current.
        if (event->type() == QEvent::Show && shownItem() < 0) {
            view_->clearSelection();
            view_->setCurrentIndex(QModelIndex());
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

void ComboStepper::replayPress(QPointF at, Qt::MouseButton button) {
    QWidget* target = QApplication::widgetAt(at.toPoint());
    // Not on the drop-down itself (its arrow would open the list again), and only inside
    // its own window.
    if (!target || target == box_ || box_->isAncestorOf(target) || target->window() != box_->window()) return;
    // A press made by the program gives no focus by itself: the focus goes where a click
    // would put it, to the first widget from there up that takes it by a click.
    for (QWidget* w = target; w && !w->isWindow(); w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
            w->setFocus(Qt::MouseFocusReason);
            break;
        }
    }
    const QPointF local = target->mapFromGlobal(at);
    QMouseEvent pressEvent(QEvent::MouseButtonPress, local, at, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &pressEvent);
    QMouseEvent releaseEvent(QEvent::MouseButtonRelease, local, at, button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &releaseEvent);
}
