// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// One copy of the program with its editor window, driven line by line on stdin, so that a
// test can have two of them, or one beside a gedenkor-cli, at the same data file:
//
//   editor_instance PATH
//     open          opens the editor (it reads the file); "opened N" with its entry count
//     add NAME      a new entry with surname NAME (first name empty), as typed into "Name"
//     answer ja|nein   the answer to the next question
//     ok            presses OK; then "notice: ...", "question: ...", "error: ..." for what the
//                   user would have seen (line breaks as " | "), and "closed" or "open"
//     quit
//
// Every reply ends with a line "done".
#include <QAbstractButton>
#include <QCoreApplication>
#include <iostream>
#include <string>

#include "core/fileerror.h"
#include "shell/startup.h"
#include "ui/application.h"
#include "ui/warningbox.h"
#include "windows/editform.h"

namespace {

void say(const std::string& line) { std::cout << line << std::endl; }

void sayAll(const char* what, const QStringList& texts, int from) {
    for (int i = from; i < texts.size(); ++i) {
        QString t = texts[i];
        t.replace(QLatin1Char('\n'), QStringLiteral(" | "));
        say(std::string(what) + ": " + t.toStdString());
    }
}

QAbstractButton* button(const char* name) { return EditForm->findChild<QAbstractButton*>(QLatin1String(name)); }

}  // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "Aufruf: editor_instance PFAD\n";
        return 2;
    }
    IgnoreFileSizeSignal();
    const std::string path = argv[1];
    ErrorBoxSeam errors;
    WarningAnswerSeam answers;
    CreateWindows();
    EditForm->SetDataFilePathSource([path] { return path; });
    int seenErrors = 0, seenQuestions = 0, seenNotices = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "open") {
            EditForm->show();
            QCoreApplication::processEvents();
            say("opened " + std::to_string(EditForm->entryLines().size()));
        } else if (line.rfind("add ", 0) == 0) {
            button("ExplorerButton2")->click();
            EditForm->ui.Edit2->setText(QString::fromStdString(line.substr(4)));
            QCoreApplication::processEvents();
            say("added");
        } else if (line == "answer ja" || line == "answer nein") {
            answers.answerNext(line == "answer ja");
        } else if (line == "ok") {
            button("ExplorerButton5")->click();
            QCoreApplication::processEvents();
            sayAll("notice", answers.notices(), seenNotices);
            sayAll("question", answers.questions(), seenQuestions);
            sayAll("error", errors.messages(), seenErrors);
            seenNotices = answers.notices().size();
            seenQuestions = answers.questions().size();
            seenErrors = errors.messages().size();
            say(EditForm->isVisible() ? "open" : "closed");
        } else if (line == "quit") {
            break;
        } else {
            say("unknown: " + line);
        }
        say("done");
    }
    DestroyWindows();
    return 0;
}
