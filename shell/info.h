// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The about window: which program this is, its version and the platforms it is made for,
// shown modally from the main window and closed with its OK button.
#pragma once

#include "ui/form.h"
#include "ui_info.h"

class TInfo : public TForm {
    Q_OBJECT
public:
    explicit TInfo(QWidget* parent = nullptr);

    Ui::TInfo ui;

    // The OK button's handler (Enter and Escape too): closes, which ends the modal show.
    void InfoClosen();

protected:
    void build() override;

private:
    void bindEvents();
};

extern TInfo* Info;
