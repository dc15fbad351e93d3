// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The input is dropped, not held back: QEventLoop::ExcludeUserInputEvents would keep it and
// hand it over after the wait, when the click on OK or the close it meant has been done.
#include "ui/busywait.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>

#include "ui/accessibleroles.h"

BusyWait::BusyWait(QWidget* textHost, const QRect& place, QString text)
    : textHost_(textHost), place_(place), text_(std::move(text)) {}

BusyWait::~BusyWait() {
    if (!began_) return;
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    delete label_;
}

void BusyWait::stillWaiting() {
    if (!began_) {
        began_ = true;
        qApp->installEventFilter(this);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (textHost_) {
            // An alert: a screen reader hears the text when the wait begins.
            label_ = new TAlertLabel(text_, textHost_);
            label_->setGeometry(place_);
            label_->setAutoFillBackground(true);
            label_->show();
        }
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool BusyWait::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Close:
            event->ignore();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return QObject::eventFilter(watched, event);
    }
}
