// Renders every window of the program to a PNG, for the screenshots of the documentation:
// the results window shows the check of a sample file on a fixed date.
#include <QFile>
#include <QDir>
#include <QTextStream>
#include <cstdio>

#include "check/ausgabe.h"
#include "check/auswert.h"
#include "database/editform.h"
#include "shell/haupt.h"
#include "shell/info.h"
#include "shell/startup.h"
#include "ui/application.h"

namespace {

bool save(QWidget* w, const QString& dir, const QString& name) {
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    if (!w->grab().save(path)) {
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
    EditForm->ui.ListBox1->setCurrentRow(1);
    ok &= save(EditForm, out, QStringLiteral("editform"));
    return ok ? 0 : 1;
}
