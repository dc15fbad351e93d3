// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The start mode the check's windows follow: a check started with "/C" ends the program
// when its window closes, and shows no main window.
#pragma once

// True exactly when the first command-line argument is "/C" or "/c"; set once at
// start-up (StartForm of the main window) and read by the check's windows.
extern bool StartCheck;
