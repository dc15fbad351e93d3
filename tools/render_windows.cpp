// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Renders every window of the program to a PNG, for the screenshots of the documentation:
// the results window shows the check of a sample file on a fixed date. Under a window
// manager (the xcb platform, as scripts/screenshots.sh runs it) each picture is the
// screen's area of the window with its frame and title bar; offscreen it is the client area.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTextStream>
#include <QWindow>
#include <cstdio>

#include "shell/haupt.h"
#include "shell/info.h"
#include "shell/startup.h"
#include "ui/application.h"
#include "windows/ausgabe.h"
#include "windows/auswert.h"
#include "windows/editform.h"

namespace {

void waitFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QPixmap picture(QWidget* w) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return w->grab();
    // Wait until the window manager has framed the window and it is on the screen, then
    // give the frame and the window a moment to paint.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000 &&
           (!w->windowHandle() || !w->windowHandle()->isExposed() || w->frameGeometry() == w->geometry()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    waitFor(500);
    const QRect frame = w->frameGeometry();
    return w->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
}

bool save(QWidget* w, const QString& dir, const QString& name) {
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    const QPixmap shot = picture(w);
    // Each window alone on the screen: the next one must not show it behind itself.
    w->hide();
    if (!shot.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_windows DATAFILE OUTDIR  (the check runs on 13.03.2024)\n");
        return 2;
    }
    const QString data = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    CreateWindows();

    bool ok = true;
    Haupt->show();
    ok &= save(Haupt, out, QStringLiteral("haupt"));

    Ausgabe->SetDataFilePathSource([data] { return QFile::encodeName(data).toStdString(); });
    Ausgabe->SetClock(FixedToday({2024, 3, 13}));
    Ausgabe->ShowAusgabe();
    ok &= save(Ausgabe, out, QStringLiteral("ausgabe"));

    Auswert->setWindowTitle(QStringLiteral("Gedenkor durchsucht die Datenbank"));
    Auswert->show();
    ok &= save(Auswert, out, QStringLiteral("auswert"));

    Info->show();
    ok &= save(Info, out, QStringLiteral("info"));
    // The editor on the same sample file, its second entry shown in the fields.
    EditForm->SetDataFilePathSource([data] { return QFile::encodeName(data).toStdString(); });
    EditForm->show();
    EditForm->ui.ListBox1->SetCurrentRow(1);
    ok &= save(EditForm, out, QStringLiteral("editform"));
    return ok ? 0 : 1;
}
