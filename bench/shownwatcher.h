// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// For the start-up benchmark: ends the process as soon as a window of the given title is
// mapped: its first expose event, which comes when the window system has put it on the
// screen.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

class ShownWatcher : public QObject {
public:
    explicit ShownWatcher(QString title) : title_(std::move(title)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isExposed() && window->title() == title_) {
                std::fflush(nullptr);
                std::_Exit(0);
            }
        }
        return false;
    }

private:
    QString title_;
};
