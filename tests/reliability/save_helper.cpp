// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// A process that does nothing but save: the tests kill it in the middle of a save, or
// let a check read the file while it saves, or save onto a full disk.
//
//   save_helper loop PATH LINES FIRST   saves generations FIRST, FIRST+1, ... until killed;
//                                       "saving G" and "saved G" on stdout around each save
//   save_helper once PATH LINES G       saves generation G once; "saved G" or "error: ..."
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/entryupdate.h"
#include "core/fileerror.h"
#include "generations.h"

namespace {

// Straight to the file descriptor: the test must see each line before the next step,
// and a SIGKILL leaves no buffer behind to flush.
void say(const std::string& text) {
    const std::string line = text + "\n";
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, line.data(), line.size());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fputs("Aufruf: save_helper loop|once PFAD ZEILEN GENERATION\n", stderr);
        return 2;
    }
    const std::string mode = argv[1];
    const std::string path = argv[2];
    const int lines = std::atoi(argv[3]);
    const int first = std::atoi(argv[4]);
    try {
        if (mode == "once") {
            WriteEntryLines(path, GenerationLines(first, lines));
            say("saved " + std::to_string(first));
            return 0;
        }
        say("ready");
        for (int g = first;; ++g) {
            std::vector<std::string> list = GenerationLines(g, lines);
            say("saving " + std::to_string(g));
            WriteEntryLines(path, std::move(list));
            say("saved " + std::to_string(g));
        }
    } catch (const FileError& e) {
        say(std::string("error: ") + e.what());
        return 1;
    }
}
