// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The editor's save when the disk is full, and a check that reads the file while the editor
// saves it: the window keeps its changes, and every reader sees one whole list.
#include <sched.h>
#include <sys/mount.h>

#include <QAbstractButton>
#include <QFile>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "core/entryfields.h"
#include "core/entrylines.h"
#include "core/entryupdate.h"
#include "generations.h"
#include "guitestmain.h"
#include "tests/testpaths.h"
#include "ui/application.h"
#include "windowfixture.h"

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QAbstractButton* button(const char* name) { return EditForm->findChild<QAbstractButton*>(QLatin1String(name)); }

// The line of an entry added and saved untouched.
const std::string kNewEntry = ";;;01;01;1960;3;1";

}  // namespace

class TestEditorSaves : public QObject {
    Q_OBJECT
    WindowFixture fx;

    QString dir() const { return QFileInfo(fx.dataPath()).absolutePath(); }

private slots:
    void init() {
        fx.start();
        EditForm->SetDataFilePathSource([this] { return QFile::encodeName(fx.dataPath()).toStdString(); });
    }
    void cleanup() { fx.stop(); }

    void fullDiskKeepsTheEditorOpenWithItsChanges() {
        // A small memory file system over the test folder, seen by this process only.
        const QByteArray mountPoint = QFile::encodeName(dir());
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            QSKIP("no mount namespace here for a small file system");
        QVERIFY2(::mount("gedenkor-test", mountPoint.constData(), "tmpfs", 0, "size=128k") == 0, std::strerror(errno));
        struct Unmount {
            QByteArray at;
            ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
        } unmount{mountPoint};

        WriteEntryLines(NativePath(fx.dataPath()), GenerationLines(0, 100));
        const QByteArray old = readFile(fx.dataPath());
        // Then the disk is filled to the last block.
        const QString filler = dir() + QStringLiteral("/fuellung");
        {
            QFile f(filler);
            QVERIFY(f.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (f.write(block) == block.size() && f.flush()) {
            }
        }

        ErrorBoxSeam errors;
        EditForm->show();
        QCOMPARE(EditForm->findChild<TBitmapListView*>(QStringLiteral("ListBox1"))->Count(), 100);
        button("ExplorerButton2")->click();  // a new entry
        button("ExplorerButton5")->click();  // OK: save and close
        QCOMPARE(errors.messages().size(), 1);
        QVERIFY2(errors.messages().first().contains(fx.dataPath()) &&
                     errors.messages().first().endsWith(QStringLiteral(": kein Platz mehr auf dem Datenträger")),
                 qPrintable(errors.messages().first()));
        QVERIFY(EditForm->isVisible());
        QVERIFY(EditForm->state().DatabaseChanged);
        QCOMPARE(EditForm->entryLines().size(), std::size_t(101));
        QCOMPARE(readFile(fx.dataPath()), old);
        QStringList files = QDir(dir()).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        QCOMPARE(files, (QStringList{"GEDENKOR.DAT", "fuellung"}));  // no temporary file left

        // With room again, the same OK saves what the window kept.
        QVERIFY(QFile::remove(filler));
        button("ExplorerButton5")->click();
        QCOMPARE(errors.messages().size(), 1);
        QVERIFY(!EditForm->isVisible());
        QVERIFY(readFile(fx.dataPath()).startsWith(QByteArray::fromStdString(kNewEntry + "\r\n") + old));
    }

    void sameEntryChangedElsewhereIsOverwrittenOnlyAfterJa() {
        // The editor changes Anna's entry; meanwhile another program changes it too. The save
        // cannot merge the two: it asks, "Nein" writes nothing and keeps the window open with
        // its changes, "Ja" writes the editor's list.
        const std::string anna = "Anna;A;;01;01;1960;3;1", berta = "Berta;B;;02;02;1961;3;1";
        WriteEntryLines(NativePath(fx.dataPath()), {anna, berta});
        EditForm->show();
        auto* list = EditForm->findChild<TBitmapListView*>(QStringLiteral("ListBox1"));
        list->SetCurrentRow(0);
        EditForm->ui.Edit2->setText(QStringLiteral("Anne"));
        const std::string elsewhere = "Anna;A;;01;01;1960;7;1";
        WriteEntryLines(NativePath(fx.dataPath()), {elsewhere, berta});
        const QByteArray theirs = readFile(fx.dataPath());

        button("ExplorerButton5")->click();  // no answer queued: "Nein"
        QCOMPARE(fx.answers().questions().size(), 1);
        QVERIFY2(fx.answers().questions().first().contains(QStringLiteral("(A Anna am 01.01.1960)")) &&
                     fx.answers().questions().first().contains(QStringLiteral("geht dabei verloren")),
                 qPrintable(fx.answers().questions().first()));
        QCOMPARE(readFile(fx.dataPath()), theirs);
        QVERIFY(EditForm->isVisible());
        QVERIFY(EditForm->state().DatabaseChanged);
        QCOMPARE(fx.errors().messages(), QStringList());

        fx.answers().answerNext(true);
        button("ExplorerButton5")->click();
        QCOMPARE(fx.answers().questions().size(), 2);
        QVERIFY(!EditForm->isVisible());
        QCOMPARE(readFile(fx.dataPath()), QByteArray("Anne;A;;01;01;1960;3;1\r\nBerta;B;;02;02;1961;3;1\r\n"));
    }

    void entriesRemovedElsewhereStayRemoved() {
        // Another program removed an entry while the editor was open and the user added one:
        // the save keeps the removal and says so.
        WriteEntryLines(NativePath(fx.dataPath()), {"Anna;A;;01;01;1960;3;1", "Berta;B;;02;02;1961;3;1"});
        EditForm->show();
        WriteEntryLines(NativePath(fx.dataPath()), {"Berta;B;;02;02;1961;3;1"});
        button("ExplorerButton2")->click();
        button("ExplorerButton5")->click();
        QVERIFY(!EditForm->isVisible());
        QCOMPARE(fx.answers().questions(), QStringList());
        QCOMPARE(fx.answers().notices().size(), 1);
        QVERIFY2(fx.answers().notices().first().contains(QStringLiteral("1 Eintrag entfernt (A Anna am 01.01.1960)")),
                 qPrintable(fx.answers().notices().first()));
        QCOMPARE(readFile(fx.dataPath()), QByteArray::fromStdString(kNewEntry + "\r\nBerta;B;;02;02;1961;3;1\r\n"));
    }

    void checkWhileTheEditorSaves() {
        // A reader in another thread, as a check in another process would read, while the
        // editor opens, gains an entry and saves, again and again: every read is the list
        // of one save, never a mix or a part.
        const int lines = 60000;
        std::vector<std::string> base = GenerationLines(0, lines);
        SortEntryLines(base);
        WriteEntryLines(NativePath(fx.dataPath()), base);
        const int saves = 4;

        std::atomic<bool> stop{false};
        std::atomic<int> reads{0}, bad{-1};
        std::thread reader([&] {
            while (!stop) {
                const EntryLines r = ReadEntryLines(NativePath(fx.dataPath()));
                const std::size_t added = r.lines.size() - base.size();
                const bool whole = r.found && r.lines.size() >= base.size() && added <= saves &&
                                   std::all_of(r.lines.begin(), r.lines.begin() + added,
                                               [](const std::string& l) { return l == kNewEntry; }) &&
                                   std::equal(base.begin(), base.end(), r.lines.begin() + added);
                if (!whole && bad < 0) bad = reads.load();
                ++reads;
            }
        });
        const auto joinReader = qScopeGuard([&] {
            stop = true;
            reader.join();
        });

        ErrorBoxSeam errors;
        for (int i = 0; i < saves; ++i) {
            EditForm->show();
            button("ExplorerButton2")->click();
            button("ExplorerButton5")->click();
            QVERIFY(!EditForm->isVisible());
        }
        QCOMPARE(errors.messages(), QStringList());
        QCOMPARE(ReadEntryLines(NativePath(fx.dataPath())).lines.size(), base.size() + saves);
        stop = true;
        QVERIFY2(bad < 0, qPrintable(QStringLiteral("read %1 was no whole list").arg(bad.load())));
        qInfo("%d reads while the editor saved %d times", reads.load(), saves);
    }
};

GEDENKOR_GUI_TEST_MAIN(TestEditorSaves)
#include "test_editor_saves.moc"
