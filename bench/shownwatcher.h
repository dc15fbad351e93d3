// For the start-up benchmark: ends the process as soon as a window of the given title has
// been exposed and painted for the first time, the moment the user sees it.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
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
                // The expose paints the window; the end comes once that is done.
                QTimer::singleShot(0, [] {
                    std::fflush(nullptr);
                    std::_Exit(0);
                });
            }
        }
        return false;
    }

private:
    QString title_;
};
