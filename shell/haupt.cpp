// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The main window and the start-mode decision.
#include "shell/haupt.h"

#include <algorithm>
#include <thread>

#include "shell/info.h"
#include "shell/startup.h"
#include "ui/application.h"
#include "ui/endprogram.h"
#include "ui/focusrequest.h"
#include "ui/keys.h"
#include "windows/ausgabe.h"
#include "windows/auswert.h"
#include "windows/editform.h"

THaupt* Haupt = nullptr;

THaupt::THaupt(QWidget* parent) : TForm(parent) {
    ui.setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The strip's face is a system colour, which a window description cannot name.
    ui.Panel2->setBackgroundRole(QPalette::Dark);
    SetClientSize(391, 182);
    SetPlacement(Placement::ScreenCentre);
    bindEvents();
}

void THaupt::bindEvents() {
    OnSetupShow = [this] { StartForm(); };
    OnClose = [this](CloseAction& action) { HauptformOnClose(action); };
    Bind(ui.ExplorerButton5, &QToolButton::clicked, this, &THaupt::Editor);
    Bind(ui.MenuItem2, &QAction::triggered, this, &THaupt::Editor);
    Bind(ui.ExplorerButton1, &QToolButton::clicked, this, &THaupt::AusgabeOeffnen);
    Bind(ui.MenuItem6, &QAction::triggered, this, &THaupt::AusgabeOeffnen);
    Bind(ui.MenuItem4, &QAction::triggered, this, &THaupt::Progende);
    Bind(ui.MenuItem8, &QAction::triggered, this, &THaupt::InfoOeffnen);
    // The menu items carry no mnemonic; F10 opens the menu bar as on every desktop (a plain
    // Alt tap reaches it too, through Qt).
    BindKeys(this, {QKeySequence(Qt::Key_F10)}, this, &THaupt::openMenuBar);
}

void THaupt::openMenuBar() {
    // Its first menu drops down, and the arrow keys go on from there.
    const QList<QAction*> menus = ui.MainMenu1->actions();
    if (!menus.isEmpty()) ui.MainMenu1->setActiveAction(menus.first());
}

void THaupt::StartForm() {
    StartCheck = false;
    if (SelectsCheckMode(FirstArgument())) StartCheck = true;
    if (!StartCheck) return;
    // Takes effect only if the main window is ever shown in this mode.
    setWindowState(Qt::WindowMinimized);
    Auswert->setWindowTitle(QStringLiteral("Gedenkor durchsucht die Datenbank"));
    Auswert->show();
    // A window manager frames the window only once it is on the screen: the first moments
    // of the pause wait for that frame (no input is handled), so that the window is centred
    // by it. The rest blocks on purpose: no message is handled then.
    const auto framing = Auswert->AwaitFrame(std::min(checkPause_, std::chrono::milliseconds(200)));
    std::this_thread::sleep_for(checkPause_ - framing);
    Ausgabe->ShowAusgabe();
}

void THaupt::HauptformOnClose(TForm::CloseAction&) { Progende(); }

void THaupt::Progende() {
    // Pending changes of an open editor are saved first, as its own close saves them; a
    // failed save raises its error here, and the program goes on with the changes.
    EditForm->SavePendingChanges();
    // The main window goes with its controls; no other window is closed.
    delete Haupt;
    Haupt = nullptr;
    EndProgram();
}

void THaupt::AusgabeOeffnen() { Ausgabe->ShowAusgabe(); }

void THaupt::Editor() {
    EditForm->show();
    PostFocusRequest(EditForm);
    EditForm->setWindowState(EditForm->windowState() & ~Qt::WindowMinimized);
}

void THaupt::InfoOeffnen() { Info->ShowModal(); }
