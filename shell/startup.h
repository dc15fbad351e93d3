// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Start-up and shutdown: the five windows of the program, the first command-line argument
// that decides the start mode, and the run from the first show to the end.
#pragma once

#include <optional>
#include <string>

#include "windows/startmode.h"

// Keeps the command line as the system gave it, before Qt takes out the options it knows.
void KeepCommandLine(int argc, const char* const* argv);
// The first argument after the program's own path, if there is one.
std::optional<std::string> FirstArgument();
// The rule of the start mode: the whole first argument is "/C" or "/c", byte for byte.
bool SelectsCheckMode(const std::optional<std::string>& firstArgument);

// Creates the five window objects: Haupt first, then Auswert, Ausgabe, Info, EditForm.
void CreateWindows();
// Destroys those that are left (tests make fresh windows for every case).
void DestroyWindows();

// Shows the main window, which runs StartForm first (in check mode the whole check). False
// when an error of the check stopped the show: it has been reported, and start-up goes on
// to the end of the program. Under the test seam, the end of the program inside it unwinds
// out of this call as ProgramEnded.
bool ShowMainWindow();

// Shows the main window, runs the event loop and ends the program. Never returns.
[[noreturn]] void RunProgram();
