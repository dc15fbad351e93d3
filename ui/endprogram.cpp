// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Ending the program, and the seam through which tests watch it happen.
#include "ui/endprogram.h"

#include <cstdio>
#include <cstdlib>

namespace {
EndProgramSeam* innermostEndSeam = nullptr;
}  // namespace

void EndProgram() {
    if (innermostEndSeam) {
        ++innermostEndSeam->calls_;
        throw ProgramEnded{};
    }
    // std::exit runs the exit procedures; the application object on main's stack is left
    // alone on purpose: the window system goes with the process.
    std::fflush(nullptr);
    std::exit(0);
}

bool ProgramHasEnded() { return innermostEndSeam && innermostEndSeam->calls_ > 0; }

EndProgramSeam::EndProgramSeam() : outer_(innermostEndSeam) { innermostEndSeam = this; }

EndProgramSeam::~EndProgramSeam() { innermostEndSeam = outer_; }
