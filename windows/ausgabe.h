// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The results window: runs a check from the data file to the list of result lines with
// their pictures, and shows it; in check mode it also decides how the program ends.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/evaluation.h"
#include "core/packedlines.h"
#include "ui/form.h"
#include "ui/imagelist.h"
#include "ui_ausgabe.h"

class TAusgabe : public TForm {
    Q_OBJECT
public:
    explicit TAusgabe(QWidget* parent = nullptr);

    Ui::TAusgabe ui;
    // Picture 0: the name lines; picture 1: the detail lines and the notice.
    TImageList ImageList1;
    // The lines of the data file during a check, CP850, in file order. Nothing shows
    // them, so they are kept packed as they were read instead of in a hidden list widget.
    PackedLines ListBox2;

    // Handlers, named as the window binds them. ListBox1 is the visible list of results.
    void ShowAusgabe();                            // runs the check from the data file and shows the results
    void AusgabeEnde(TForm::CloseAction& action);  // closed: in check mode the program ends
    void AusgabeClose();                           // Escape or Enter: closes, in check mode ends the program

    // Where the data file is looked for, and today's date; tests set both.
    void SetDataFilePathSource(std::function<std::string()> source) { dataFilePath_ = std::move(source); }
    void SetClock(TodayClock clock) { today_ = std::move(clock); }

protected:
    void build() override;

private:
    void clearLists();

    std::function<std::string()> dataFilePath_;
    TodayClock today_;
};

extern TAusgabe* Ausgabe;
