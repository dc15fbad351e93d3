// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// What a screen reader hears of a drop-down: on Linux Qt names a combo box by the text it
// shows, so "Tag" would be read as "11"; here a drop-down is read by its own name.
#pragma once

// Installs the accessibility factory for the drop-downs: each is named by its accessible
// name (or its label), and its shown text is its value. Called once, by the application.
void InstallAccessibleDropDowns();
