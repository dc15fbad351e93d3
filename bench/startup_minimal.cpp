// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The smallest Qt Widgets program with a window of the main window's size, ended the moment
// it is on the screen: the yardstick of the start-up benchmark.
#include <QApplication>
#include <QWidget>

#include "shownwatcher.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ShownWatcher watcher(QStringLiteral("Minimal"));
    app.installEventFilter(&watcher);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(391, 182);
    window.show();
    return app.exec();
}
