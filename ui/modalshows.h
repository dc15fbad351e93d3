// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The modal shows that run at a time, innermost last, and what the standard error box asks
// of the windows: ending the innermost show after an error, ending all when the program ends.
#pragma once

class TForm;

namespace ModalShows {

// TForm::ShowModal registers its form for the time of the show (nested shows stack).
void Enter(TForm* form);
void Leave(TForm* form);  // also for a form destroyed while it shows

// The form whose modal show is the innermost one, or nullptr.
TForm* Innermost();
// Ends the innermost modal show with "cancel" (a modal window gives up after an error in
// one of its handlers); nothing where none runs.
void EndInnermost();
// Ends every modal show at once (the program has ended under the test seam).
void EndAll();

// True while a shown window must stay closable under the standard error box (then the
// box blocks no window instead of every one).
bool ShownWindowClosableUnderErrorBox();

}  // namespace ModalShows
