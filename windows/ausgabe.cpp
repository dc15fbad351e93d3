// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The results window and the check it runs.
#include "windows/ausgabe.h"

#include <new>

#include "core/datalocation.h"
#include "core/entrylines.h"
#include "ui/application.h"
#include "ui/cp850text.h"
#include "ui/endprogram.h"
#include "ui/fixedcolours.h"
#include "ui/focusrequest.h"
#include "ui/keys.h"
#include "ui/repaintsuspension.h"
#include "windows/auswert.h"
#include "windows/startmode.h"

TAusgabe* Ausgabe = nullptr;

TAusgabe::TAusgabe(QWidget* parent)
    : TForm(parent),
      ImageList1({{QStringLiteral(":/pictures/heartarrow.png"), QSize(32, 32)},
                  {QStringLiteral(":/pictures/exclamation.png"), QSize(20, 20)}}),
      dataFilePath_(&DataFilePath),
      today_(SystemToday()) {
    setWindowTitle(QStringLiteral("Gedenkor  Ausgabe"));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/heartarrow.png")));
    PlaceFromBottomLeft(155, 73, 453);
    OnClose = [this](CloseAction& action) { AusgabeEnde(action); };
}

void TAusgabe::build() {
    ui.setupUi(this);
    KeepClientReachable(QSize(481, 425));
    // The list's grey is fixed, and so is its text, on a dark desktop too.
    FixTextOnFixedBase(ui.ListBox1);
    Bind(ui.ExplorerButton1, &QToolButton::clicked, this, &TAusgabe::AusgabeClose);
    // The OK button takes no focus, and with no window manager there is no other way out:
    // Escape and Enter do what OK does.
    BindKeys(this, {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, this,
             &TAusgabe::AusgabeClose);
}

void TAusgabe::clearLists() {
    ui.ListBox1->Clear();
    ListBox2.clear();
}

void TAusgabe::ShowAusgabe() {
    const std::string path = dataFilePath_();
    EnsureBuilt();
    clearLists();
    // Whether there is a file is the reading's own answer: a look beforehand can be out of
    // date by the time the file is opened (it would then pass for an empty one), and a
    // name that cannot even be looked up, such as a link to itself, is no missing file.
    PackedLines file;
    if (!ReadEntryLines(path, file)) {
        if (StartCheck) EndProgram();
        return;
    }
    bool anyHit = false;
    try {
        // Lifted at the end of the block even when evaluating fails, so a failed check
        // never leaves the list frozen.
        RepaintSuspension suspended(ui.ListBox1);
        TBitmapListView::Filling filling(ui.ListBox1);
        ListBox2 = std::move(file);
        // Both pictures are drawn once at the list's item size; every line names one of them.
        const QSize square(ui.ListBox1->itemHeight(), ui.ListBox1->itemHeight());
        ui.ListBox1->SetPictures({ImageList1.Picture(0, square), ImageList1.Picture(1, square)});
        // Line by line, so that the lines made before a date error stay in the list.
        AnniversaryEvaluation evaluation(today_, [&](const ResultLine& line) {
            ui.ListBox1->AddItem(line.PictureIndex == 0 ? 0 : 1, line.LineText);
        });
        for (std::string_view line : ListBox2) evaluation.addLine(line);
        evaluation.finish();
        anyHit = evaluation.anyHit();
    } catch (const std::bad_alloc&) {
        // A list too long for the memory: what was made of it goes, so that the program
        // has room again, and the check ends with its error.
        const int made = ui.ListBox1->Count();
        clearLists();
        throw OutOfMemory(QStringLiteral("Zu wenig Arbeitsspeicher für die Ergebnisse: die Prüfung wurde nach "
                                         "%1 Zeilen abgebrochen.")
                              .arg(made)
                              .toStdString());
    }
    // Every check shows its first line at the top, however far the last one was scrolled.
    ui.ListBox1->scrollToTop();
    if (StartCheck) {
        Auswert->hide();
        if (!anyHit) EndProgram();
        // Returns only when an error ended the modal show; the window then stays as in
        // normal mode.
        ShowModal();
    }
    show();
    PostFocusRequest(this);
    setWindowState(windowState() & ~Qt::WindowMinimized);
}

void TAusgabe::AusgabeEnde(TForm::CloseAction&) {
    if (StartCheck) EndProgram();
}

void TAusgabe::AusgabeClose() {
    CloseFromHandler();
    if (StartCheck) EndProgram();
}
