// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Start-up: the creation order of the windows and the run of the program.
#include "shell/startup.h"

#include <QApplication>
#include <vector>

#include "shell/haupt.h"
#include "shell/info.h"
#include "ui/application.h"
#include "ui/endprogram.h"
#include "windows/ausgabe.h"
#include "windows/auswert.h"
#include "windows/editform.h"

namespace {
std::vector<std::string> arguments;
}

void KeepCommandLine(int argc, const char* const* argv) {
    arguments.clear();
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
}

std::optional<std::string> FirstArgument() {
    if (arguments.empty()) return std::nullopt;
    return arguments.front();
}

bool SelectsCheckMode(const std::optional<std::string>& firstArgument) {
    return firstArgument && (*firstArgument == "/C" || *firstArgument == "/c");
}

void CreateWindows() {
    // Haupt is made first: it is the program's main window.
    Haupt = new THaupt;
    Auswert = new TAuswert;
    Ausgabe = new TAusgabe;
    Info = new TInfo;
    EditForm = new TEditForm;
}

void DestroyWindows() {
    delete EditForm;
    EditForm = nullptr;
    delete Info;
    Info = nullptr;
    delete Ausgabe;
    Ausgabe = nullptr;
    delete Auswert;
    Auswert = nullptr;
    delete Haupt;
    Haupt = nullptr;
}

bool ShowMainWindow() {
    // Making the main window's on-screen window runs StartForm; in check mode the whole
    // check happens inside this call. An error of the check outside the results window's
    // modal show has been reported by the time show() returns, and the window stays hidden.
    Haupt->show();
    if (ProgramHasEnded()) throw ProgramEnded{};
    return Haupt->HasOnScreenWindow();
}

void RunProgram() {
    // The event loop ends only through the program's own ways out.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!ShowMainWindow()) EndProgram();
    QApplication::exec();
    EndProgram();
}
