// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-gendata COUNT DIR: writes DIR/GEDENKOR.DAT (as a save would: sorted, CR LF) and
// the same list for remind (DIR/reminders.rem) and BSD calendar (DIR/calendar.txt).
#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "bench/datagen.h"
#include "core/entryupdate.h"
#include "core/fileerror.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("Aufruf: gedenkor-gendata ANZAHL ORDNER\n", stderr);
        return 2;
    }
    const auto count = static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10));
    const QString dir = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(dir);
    const auto entries = GenerateEntries(count);
    std::vector<std::string> lines;
    lines.reserve(entries.size());
    std::ofstream rem(QDir(dir).filePath("reminders.rem").toStdString());
    std::ofstream cal(QDir(dir).filePath("calendar.txt").toStdString());
    for (const auto& e : entries) {
        lines.push_back(DataFileLine(e));
        rem << RemindLine(e) << '\n';
        cal << CalendarLine(e) << '\n';
    }
    try {
        WriteEntryLines(QDir(dir).filePath("GEDENKOR.DAT").toStdString(), std::move(lines));
    } catch (const FileError& err) {
        std::fprintf(stderr, "%s\n", err.what());
        return 1;
    }
    return rem && cal ? 0 : 1;
}
