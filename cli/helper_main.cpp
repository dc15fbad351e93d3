// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli-helper: the verbs of gedenkor-cli that need more than the program's core
// (Qt, libical, and what the calendar and address-book servers need). Users never call it:
// gedenkor-cli becomes it by exec() for these verbs, with the same arguments.
#include <QCoreApplication>

#include "cli/dispatch.h"

int main(int argc, char** argv) {
    // Qt sees no argument but the program's name: the arguments are the verb's alone.
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);
    return RunCli(argc, argv, VerbHome::Helper);
}
