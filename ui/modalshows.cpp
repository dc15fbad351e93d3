// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
#include "ui/modalshows.h"

#include <QApplication>
#include <algorithm>
#include <vector>

#include "ui/form.h"

namespace {
// The modal shows that run, innermost last.
std::vector<TForm*> modalForms;
}  // namespace

namespace ModalShows {

void Enter(TForm* form) { modalForms.push_back(form); }

void Leave(TForm* form) { modalForms.erase(std::remove(modalForms.begin(), modalForms.end(), form), modalForms.end()); }

TForm* Innermost() { return modalForms.empty() ? nullptr : modalForms.back(); }

void EndInnermost() {
    if (TForm* modal = Innermost()) modal->EndModal(TForm::ModalResult::Cancel);
}

void EndAll() {
    for (TForm* form : modalForms) form->EndModal(TForm::ModalResult::Cancel);
}

bool ShownWindowClosableUnderErrorBox() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const TForm* form = qobject_cast<const TForm*>(w);
        if (form && form->isVisible() && form->ClosableUnderErrorBox()) return true;
    }
    return false;
}

}  // namespace ModalShows
