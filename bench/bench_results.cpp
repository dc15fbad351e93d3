// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The results window on a huge check: every entry of the list due today, so a list of N
// entries gives 2 N result lines. Prints the time of the check until the list is painted
// and the memory it takes (peak resident size, and the growth over the program before the
// check). A measurement to run by hand, not a test:
//   /usr/bin/time -v build/bench/bench_results 1000000
#include <malloc.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/datagen.h"
#include "core/entryupdate.h"
#include "shell/startup.h"
#include "tests/testpaths.h"
#include "ui/application.h"
#include "windows/ausgabe.h"

namespace {

long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;

    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("GEDENKOR.DAT"));
    {
        std::vector<std::string> lines;
        for (GeneratedEntry e : GenerateEntries(count)) {
            e.day = 13;
            e.month = 3;
            lines.push_back(DataFileLine(e));
        }
        WriteEntryLines(NativePath(path), lines);
    }
    malloc_trim(0);  // the generated list goes back to the system: "before" is the program's own

    CreateWindows();
    Ausgabe->SetDataFilePathSource([p = NativePath(path)] { return p; });
    Ausgabe->SetClock(FixedToday({2024, 3, 13}));
    // The window's on-screen window and pictures once, so that the figures are the check's.
    Ausgabe->show();
    QCoreApplication::processEvents();
    Ausgabe->hide();
    malloc_trim(0);
    const long before = residentKiB();

    QElapsedTimer timer;
    timer.start();
    Ausgabe->ShowAusgabe();
    Ausgabe->ui.ListBox1->viewport()->repaint();
    QCoreApplication::processEvents();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const int lines = Ausgabe->ui.ListBox1->Count();
    const long after = residentKiB();

    std::printf("entries %zu, result lines %d, check until painted %.2f s\n", count, lines, seconds);
    std::printf(
        "resident before the check %ld KiB, after %ld KiB (+%ld KiB, %.0f bytes per result line); peak %ld KiB\n",
        before, after, after - before, lines ? (after - before) * 1024.0 / lines : 0.0, peakKiB());
    DestroyWindows();
    return lines == static_cast<int>(2 * count) ? 0 : 1;
}
