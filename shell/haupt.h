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
    void StartForm();
    void HauptformOnClose(TForm::CloseAction& action);
    void Progende();
    void AusgabeOeffnen();
    void Editor();
    void InfoOeffnen();

    // The blocking pause of check mode before the check runs; tests shorten it.
    void SetCheckPause(std::chrono::milliseconds pause) { checkPause_ = pause; }

private:
    void bindEvents();
    void openMenuBar();

    std::chrono::milliseconds checkPause_{1500};
};

extern THaupt* Haupt;
