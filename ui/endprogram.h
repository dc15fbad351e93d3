// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Ending the program: the one way out, exit code 0, never returning.
// Tests replace the exit with a recorded call that unwinds back to them.
#pragma once

// Runs the exit procedures and ends the process with exit code 0. No window is closed
// first and nothing is saved.
[[noreturn]] void EndProgram();

// What EndProgram throws while an EndProgramSeam is active. Deliberately no
// std::exception, so that the error handling never mistakes it for an error.
struct ProgramEnded {};

// True once EndProgram has been called under the seam: the program counts as ended, and
// every modal show returns by rethrowing ProgramEnded.
bool ProgramHasEnded();

// While it lives, EndProgram records the call and throws ProgramEnded instead of exiting.
// Seams nest: the innermost one that lives takes the calls.
class EndProgramSeam {
public:
    EndProgramSeam();
    ~EndProgramSeam();
    EndProgramSeam(const EndProgramSeam&) = delete;
    EndProgramSeam& operator=(const EndProgramSeam&) = delete;

    int calls() const { return calls_; }

private:
    friend void EndProgram();
    friend bool ProgramHasEnded();
    EndProgramSeam* outer_;
    int calls_ = 0;
};
