// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Where the start-up's time goes: the program's own steps (application object, each window
// object, the main window's show) timed one by one, until its main window is exposed.
// Prints one line per step in ms since main() was entered (what comes before it, the loading
// of the libraries, is the whole run less the last figure). Run in an X server:
//   tests/xserver.sh build/bench/bench_startup_profile
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#include "shell/haupt.h"
#include "shell/info.h"
#include "shell/startup.h"
#include "ui/application.h"
#include "windows/ausgabe.h"
#include "windows/auswert.h"
#include "windows/editform.h"

namespace {

QElapsedTimer sinceMain;

void step(const char* what) { std::printf("%7.1f ms  %s\n", sinceMain.nsecsElapsed() / 1e6, what); }

class ExposeWatcher : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isExposed() && window->title() == QStringLiteral("Gedenkor")) {
                step("main window exposed");
                std::fflush(nullptr);
                std::_Exit(0);
            }
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    sinceMain.start();
    KeepCommandLine(argc, argv);
    TApplication app(argc, argv);
    step("application object (X connection, Qt's translations)");
    ExposeWatcher watcher;
    app.installEventFilter(&watcher);
    Haupt = new THaupt;
    step("THaupt object");
    Auswert = new TAuswert;
    step("TAuswert object");
    Ausgabe = new TAusgabe;
    step("TAusgabe object");
    Info = new TInfo;
    step("TInfo object");
    EditForm = new TEditForm;
    step("TEditForm object");
    Haupt->show();
    step("main window shown (set-up, mapped)");
    return app.exec();
}
