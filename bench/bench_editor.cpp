// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Times the editor on a large data file: opening until the list is painted, saving, and
// stepping the list page by page; and the memory the open editor takes. A measurement to
// run by hand, not a test.
#include <malloc.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/datagen.h"
#include "core/entryupdate.h"
#include "shell/startup.h"
#include "tests/testpaths.h"
#include "ui/application.h"
#include "windows/editform.h"

namespace {

// Counts the paint events of a widget: proof that a page was really painted.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// A figure of /proc/self/status in KiB: VmRSS (resident now), VmHWM (the peak since the
// last reset).
long statusKiB(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(static_cast<qsizetype>(std::strlen(name))).trimmed().split(' ').first().toLong();
    return 0;
}

// From here on VmHWM counts the peak anew, so that making the test file does not count.
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;

    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("GEDENKOR.DAT"));
    {
        std::vector<std::string> lines;
        for (const GeneratedEntry& e : GenerateEntries(count)) lines.push_back(DataFileLine(e));
        WriteEntryLines(NativePath(path), lines);
    }

    CreateWindows();
    EditForm->SetDataFilePathSource([path] { return QFile::encodeName(path).toStdString(); });
    EditForm->EnsureBuilt();
    TBitmapListView* list = EditForm->ui.ListBox1;

    PaintCounter counter;
    list->viewport()->installEventFilter(&counter);
    std::vector<double> open, save, page;
    int pagesPainted = 0;
    malloc_trim(0);  // the generated list goes back to the system: "before" is the program's own
    resetPeak();
    const long before = statusKiB("VmRSS:");
    long openResident = 0;
    long openPeak = 0;
    for (int run = 0; run < runs; ++run) {
        const int paintsAtOpen = counter.paints;
        QElapsedTimer t;
        t.start();
        EditForm->show();
        // Shown means on the screen: the window system has exposed the window and the
        // list has painted its first page.
        while (!EditForm->windowHandle()->isExposed() || counter.paints == paintsAtOpen)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        open.push_back(t.nsecsElapsed() / 1e6);
        if (run == 0) {
            openResident = statusKiB("VmRSS:");
            openPeak = statusKiB("VmHWM:");
        }
        if (list->Count() != static_cast<int>(count)) {
            std::fprintf(stderr, "list holds %d of %zu entries\n", list->Count(), count);
            return 1;
        }

        t.restart();
        EditForm->ShowSaven();
        save.push_back(t.nsecsElapsed() / 1e6);

        // Page by page through the first thousand pages, each page painted.
        const int rowsPerPage = std::max(1, list->viewport()->height() / 30);
        const int pages = std::min(1000, list->Count() / rowsPerPage);
        const int paintsBefore = counter.paints;
        t.restart();
        for (int p = 0; p < pages; ++p) {
            list->scrollTo(list->model()->index(p * rowsPerPage, 0), QAbstractItemView::PositionAtTop);
            list->viewport()->repaint();
        }
        page.push_back(t.nsecsElapsed() / 1e6 / std::max(1, pages));
        pagesPainted = counter.paints - paintsBefore;
        EditForm->close();
    }
    std::printf("entries %zu, runs %d (medians)\n", count, runs);
    std::printf("open until the list is painted: %8.1f ms\n", median(open));
    std::printf("save (sort, write, flush, rename): %6.1f ms\n", median(save));
    std::printf("one page of the list, painted: %9.3f ms (%d pages painted in the last run)\n", median(page),
                pagesPainted);
    std::printf(
        "resident before the first opening %ld KiB, open %ld KiB (+%.0f bytes per entry); peak while opening %ld KiB\n",
        before, openResident, count ? (openResident - before) * 1024.0 / static_cast<double>(count) : 0.0, openPeak);
    std::printf("peak over all runs (opening, saving, paging) %ld KiB\n", statusKiB("VmHWM:"));
    DestroyWindows();
    return 0;
}
