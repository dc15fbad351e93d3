// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// With no window manager on the X display nobody gives a window the keyboard: the program
// gives it itself, to its first window and to the window below one that closes.
#pragma once

// Whether a window manager runs on the program's X display now (it names its check window
// on the root window, _NET_SUPPORTING_WM_CHECK, and that window names itself); true on
// every other platform, where the desktop gives the focus.
bool WindowManagerRuns();

// Installs the application-wide watch: while no window manager runs, a window shown while
// none of the program's windows has the keyboard gets it, and when a window or box of the
// program closes, the window below it (its parent, else the one last active) gets it.
// Called once, by the application.
void KeepKeyboardWithoutWindowManager();
