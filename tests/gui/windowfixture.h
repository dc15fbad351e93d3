// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The fixture of every window test: fresh windows for each test case, every one of them
// pointed at a data file in the case's own temporary folder and at a fixed date, the check
// mode's pause cut to nothing, and the three seams (error box, question answers, end of
// the program) owned here, so no case shows a box, waits for an answer or leaves the process.
#pragma once

#include <QFile>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "shell/haupt.h"
#include "shell/info.h"
#include "shell/startup.h"
#include "tests/testpaths.h"
#include "ui/application.h"
#include "ui/endprogram.h"
#include "ui/warningbox.h"
#include "windows/ausgabe.h"
#include "windows/auswert.h"
#include "windows/editform.h"

class WindowFixture {
public:
    // In a test's init(): a new folder, new seams, new windows.
    void start() {
        stop();
        folder_ = std::make_unique<TempDataFolder>();
        errors_ = std::make_unique<ErrorBoxSeam>();
        answers_ = std::make_unique<WarningAnswerSeam>();
        ended_ = std::make_unique<EndProgramSeam>();
        StartCheck = false;
        KeepCommandLine(0, nullptr);
        CreateWindows();
        Haupt->SetCheckPause(std::chrono::milliseconds(0));
        const std::string path = NativePath(dataPath());
        Ausgabe->SetDataFilePathSource([path] { return path; });
        EditForm->SetDataFilePathSource([path] { return path; });
        Ausgabe->SetClock(FixedToday({2024, 3, 13}));
    }
    // In a test's cleanup(): the windows go first, while the seams still catch what their
    // destruction might raise, then the seams, then the folder.
    void stop() {
        DestroyWindows();
        StartCheck = false;
        KeepCommandLine(0, nullptr);
        ended_.reset();
        answers_.reset();
        errors_.reset();
        folder_.reset();
    }

    const TempDataFolder& folder() const { return *folder_; }
    QString dataPath() const { return folder_->dataPath(); }
    QByteArray readData() const { return folder_->readData(); }
    bool writeData(const QByteArray& bytes) const { return folder_->writeData(bytes); }
    bool copyData(const QString& fixture) const { return folder_->copyData(fixture); }

    // The error boxes shown so far, as texts.
    ErrorBoxSeam& errors() { return *errors_; }
    const ErrorBoxSeam& errors() const { return *errors_; }
    // Answers the next questions ("Nein" when none is queued) and records them.
    WarningAnswerSeam& answers() { return *answers_; }
    const WarningAnswerSeam& answers() const { return *answers_; }
    // Counts the ends of the program, each of which unwinds as ProgramEnded.
    EndProgramSeam& ended() { return *ended_; }
    const EndProgramSeam& ended() const { return *ended_; }

    // The program started with these arguments (after its own path).
    static void commandLine(const std::vector<std::string>& args) {
        std::vector<const char*> argv{"gedenkor"};
        for (const auto& a : args) argv.push_back(a.c_str());
        KeepCommandLine(static_cast<int>(argv.size()), argv.data());
    }

private:
    std::unique_ptr<TempDataFolder> folder_;
    std::unique_ptr<ErrorBoxSeam> errors_;
    std::unique_ptr<WarningAnswerSeam> answers_;
    std::unique_ptr<EndProgramSeam> ended_;
};
