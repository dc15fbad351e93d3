// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The search-in-progress window of check mode: a title bar that says the program is going
// through the database, until the results take over or the program ends.
#pragma once

#include "ui/form.h"
#include "ui_auswert.h"

class TAuswert : public TForm {
    Q_OBJECT
public:
    explicit TAuswert(QWidget* parent = nullptr);

    Ui::TAuswert ui;

    // Closing the window ends the program, in every mode.
    void ParmEnde(TForm::CloseAction& action);

private:
    void bindEvents();
};

extern TAuswert* Auswert;
