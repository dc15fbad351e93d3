// Ending the program, and the seam through which tests watch it happen.
#include "ui/endprogram.h"

#include <cstdio>
#include <cstdlib>

namespace {
bool seamActive = false;
int seamCalls = 0;
}  // namespace

void EndProgram() {
    if (seamActive) {
        ++seamCalls;
        throw ProgramEnded{};
    }
    // std::exit runs the exit procedures; the application object on main's stack is left
    // alone on purpose: the window system goes with the process.
    std::fflush(nullptr);
    std::exit(0);
}

bool ProgramHasEnded() { return seamActive && seamCalls > 0; }

EndProgramSeam::EndProgramSeam() {
    seamActive = true;
    seamCalls = 0;
}

EndProgramSeam::~EndProgramSeam() {
    seamActive = false;
    seamCalls = 0;
}

int EndProgramSeam::calls() const { return seamCalls; }
