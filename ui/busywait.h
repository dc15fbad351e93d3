// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// A window that waits for something outside the program (another writer's lock on the data
// file) shows that it waits, keeps being drawn, and takes no input until the wait is over.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// Lives for the wait. Nothing shows unless stillWaiting is called: a wait that ends at
// once does not make the cursor flicker.
class BusyWait : public QObject {
public:
    // text: shown at place in textHost (a strip of the waiting window) once the wait begins.
    BusyWait(QWidget* textHost, const QRect& place, QString text);
    ~BusyWait() override;
    BusyWait(const BusyWait&) = delete;
    BusyWait& operator=(const BusyWait&) = delete;

    // One moment of the wait: the first shows the busy cursor and the text; each lets the
    // windows be drawn and drops what the user did meanwhile (clicks, keys, requests to
    // close a window), so that no handler runs again while the one that waits is under way.
    void stillWaiting();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> textHost_;
    QRect place_;
    QString text_;
    QLabel* label_ = nullptr;
    bool began_ = false;
};
