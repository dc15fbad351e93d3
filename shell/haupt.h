// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The main window: menu, toolbar strip and picture panel; the starting point of normal mode,
// and the window whose set-up decides the start mode.
#pragma once

#include <chrono>

#include "ui/form.h"
#include "ui_haupt.h"

class THaupt : public TForm {
    Q_OBJECT
public:
    explicit THaupt(QWidget* parent = nullptr);

    Ui::THaupt ui;

    // Handlers, named as the window binds them.
    void StartForm();                                   // set-up: decides the start mode; check mode runs the check
    void HauptformOnClose(TForm::CloseAction& action);  // closed: ends the program as Progende does
    void Progende();        // "Beenden" and the close: saves an open editor's changes, then ends the program
    void AusgabeOeffnen();  // "Jubiläum Checken" and its button: runs the check and shows the results window
    void Editor();          // "Öffnen" and its button: shows the editor window in front
    void InfoOeffnen();     // "Über Gedenkor": shows the about window modally

    // The blocking pause of check mode before the check runs; tests shorten it.
    void SetCheckPause(std::chrono::milliseconds pause) { checkPause_ = pause; }

private:
    void bindEvents();
    void openMenuBar();

    std::chrono::milliseconds checkPause_{1500};
};

extern THaupt* Haupt;
