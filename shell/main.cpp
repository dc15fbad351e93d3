// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Gedenkor: the program's entry. Everything else lives in the libraries.
#include "core/fileerror.h"
#include "shell/startup.h"
#include "ui/application.h"

int main(int argc, char** argv) {
    // A save past the file-size limit is then an error box, not the end of the program.
    IgnoreFileSizeSignal();
    KeepCommandLine(argc, argv);
    TApplication app(argc, argv);
    CreateWindows();
    RunProgram();
}
