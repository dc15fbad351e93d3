// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The up-down spinner: two auto-repeating arrow buttons, never a focus target.
#include "ui/updown.h"

#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

UpDown::UpDown(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    setFocusPolicy(Qt::NoFocus);
    for (QToolButton* b : {up_, down_}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    setBuddy(nullptr);
    connect(up_, &QToolButton::clicked, this, [this] { step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
}

void UpDown::setBuddy(QLineEdit* edit) {
    buddy_ = edit;
    const QString field = edit ? edit->accessibleName().section(QLatin1Char(':'), 0, 0).trimmed() : QString();
    const QString prefix = field.isEmpty() ? QString() : field + QStringLiteral(": ");
    up_->setAccessibleName(prefix + QStringLiteral("ein Tag mehr"));
    down_->setAccessibleName(prefix + QStringLiteral("ein Tag weniger"));
}

void UpDown::setMinimum(int value) {
    minimum_ = value;
    maximum_ = std::max(maximum_, value);
    position_ = std::clamp(position_, minimum_, maximum_);
}

void UpDown::setMaximum(int value) {
    maximum_ = value;
    minimum_ = std::min(minimum_, value);
    position_ = std::clamp(position_, minimum_, maximum_);
}

void UpDown::setPosition(int p, BuddyWrite write) {
    const int limited = std::clamp(p, minimum_, maximum_);
    if (limited == position_) return;
    position_ = limited;
    if (write == WriteBuddy && buddy_) buddy_->setText(QString::number(position_));
    emit positionChanged(position_);
}

void UpDown::step(int delta) {
    emit changing();
    // The handler of changing() may have moved the position; step from where it is now.
    setPosition(position_ + delta);
}

void UpDown::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int upper = height() / 2;
    up_->setGeometry(0, 0, width(), upper);
    down_->setGeometry(0, upper, width(), height() - upper);
}
