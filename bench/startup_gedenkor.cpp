// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The program's own start-up in normal mode, ended the moment its main window is on the
// screen: the one half of the start-up benchmark.
#include "shell/startup.h"
#include "shownwatcher.h"
#include "ui/application.h"

int main(int argc, char** argv) {
    KeepCommandLine(argc, argv);
    TApplication app(argc, argv);
    ShownWatcher watcher(QStringLiteral("Gedenkor"));
    app.installEventFilter(&watcher);
    CreateWindows();
    RunProgram();
}
