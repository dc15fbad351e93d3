// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Saves that go wrong: the saving process killed at any moment, a disk that fills up, a
// check that reads while a save is under way. The data file must always be one whole list.
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>

#include "core/entryfields.h"
#include "core/entrylines.h"
#include "core/entryupdate.h"
#include "core/fileerror.h"
#include "generations.h"
#include "tests/testpaths.h"

namespace {

std::string readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

// The generation whose file the bytes are, among the candidates; -1 for none.
int generationOf(const std::string& bytes, std::initializer_list<int> candidates, int lines) {
    for (const int g : candidates)
        if (g >= 0 && bytes == GenerationFile(g, lines)) return g;
    return -1;
}

// What the check prints for generation g: every entry is due today.
QByteArray checkOutput(int g, int lines) {
    QByteArray out;
    const int n = GenerationSize(g, lines);
    const QByteArray name = " G" + QByteArray::number(g) + '\n';
    for (int i = 0; i < n; ++i)
        out += QByteArray::number(i).rightJustified(7, '0') + name +
               "hat heute (Mittwoch) Geburtstag ! (13.03.1960)  64 Jahr(e)\n";
    return out;
}

// The save helper, started in a loop from generation first; returns once it is ready.
bool startSaving(QProcess& p, const QString& path, int lines, int first) {
    p.start(QStringLiteral(SAVE_HELPER), {"loop", path, QString::number(lines), QString::number(first)});
    if (!p.waitForStarted()) return false;
    QByteArray seen;
    while (!seen.contains("ready\n")) {
        if (!p.waitForReadyRead(30000)) return false;
        seen += p.peek(p.bytesAvailable());
    }
    return true;
}

}  // namespace

class TestSaveFaults : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString path() const { return dir_.filePath(QStringLiteral("GEDENKOR.DAT")); }

    // Each test starts in an empty folder.
    void clearFolder() {
        for (const QString& f : QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(dir_.filePath(f));
    }

private slots:
    void init() { clearFolder(); }

    void killedDuringSave() {
        const int lines = 100000;
        QElapsedTimer timer;
        timer.start();
        WriteEntryLines(NativePath(path()), GenerationLines(0, lines));
        const int saveMs = static_cast<int>(timer.elapsed()) + 1;

        QRandomGenerator rng(6);  // the same moments on every run
        const int rounds = 30;
        int inSave = 0;
        int current = 0;  // the generation in the file
        int next = 1;     // the first one the next saver writes
        for (int round = 0; round < rounds; ++round) {
            QProcess saver;
            QVERIFY(startSaving(saver, path(), lines, next));
            // Up to three saves' time: the kill lands before, inside or after a save.
            QThread::msleep(rng.bounded(3 * saveMs));
            ::kill(static_cast<pid_t>(saver.processId()), SIGKILL);
            QVERIFY(saver.waitForFinished(30000));
            QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

            const QString log = QString::fromLatin1(saver.readAllStandardOutput());
            int saved = current, saving = -1;
            for (const QRegularExpressionMatch& m :
                 QRegularExpression(QStringLiteral("^(saving|saved) (\\d+)$"), QRegularExpression::MultilineOption)
                     .globalMatch(log)) {
                (m.captured(1) == QLatin1String("saved") ? saved : saving) = m.captured(2).toInt();
            }
            const bool killedInSave = saving > saved;
            const int found = generationOf(readAll(path()), {saved, killedInSave ? saving : -1}, lines);
            if (found < 0)
                QFAIL(qPrintable(QStringLiteral("round %1: the file is neither generation %2 nor %3 (%4 bytes)")
                                     .arg(round)
                                     .arg(saved)
                                     .arg(saving)
                                     .arg(QFileInfo(path()).size())));
            inSave += killedInSave;
            current = found;
            next = std::max(saved, saving) + 1;
        }
        qInfo("%d of %d kills came during a save (a save takes about %d ms here)", inSave, rounds, saveMs);
        QVERIFY2(inSave >= rounds / 5, "too few kills landed inside a save to show anything");
        // Each saver removed the temporary file the one killed before it left; the next save
        // removes the last one, and the lock file of a writer killed while it held the lock.
        const auto leftovers = [&] {
            return QDir(dir_.path()).entryList({QStringLiteral(".GEDENKOR.DAT.*")}, QDir::Files | QDir::Hidden);
        };
        QVERIFY2(leftovers().size() <= 2, qPrintable(leftovers().join(' ')));
        WriteEntryLines(NativePath(path()), GenerationLines(next, lines));
        QCOMPARE(leftovers(), QStringList());
    }

    void checkWhileSaving() {
        // Large enough for the check to read it in two halves.
        const int lines = 240000;
        WriteEntryLines(NativePath(path()), GenerationLines(0, lines));
        QProcess saver;
        QVERIFY(startSaving(saver, path(), lines, 1));

        QSet<int> seen;
        for (int round = 0; round < 8; ++round) {
            QProcess check;
            check.start(QStringLiteral(GEDENKOR_CLI), {"check", "--date", "2024-03-13", "--file", path()});
            QVERIFY(check.waitForFinished(60000));
            QCOMPARE(check.exitCode(), 0);
            const QByteArray out = check.readAllStandardOutput();
            // The generation is named at the end of the first line.
            const int g = out.left(out.indexOf('\n')).mid(9).toInt();
            if (out != checkOutput(g, lines))
                QFAIL(qPrintable(QStringLiteral("round %1: the check saw a file that is no whole generation (%2 "
                                                "bytes of output, first line \"%3\")")
                                     .arg(round)
                                     .arg(out.size())
                                     .arg(QString::fromLatin1(out.left(out.indexOf('\n'))))));
            seen << g;

            // The editor and the results window read with ReadEntryLines.
            const EntryLines read = ReadEntryLines(NativePath(path()));
            QVERIFY(read.found && !read.lines.empty());
            std::vector<std::string> want = GenerationLines(std::stoi(read.lines.front().substr(1)), lines);
            SortEntryLines(want);
            QVERIFY2(read.lines == want, "ReadEntryLines saw a file that is no whole generation");
        }
        ::kill(static_cast<pid_t>(saver.processId()), SIGKILL);
        QVERIFY(saver.waitForFinished(30000));
        qInfo("the checks saw %lld different generations", static_cast<long long>(seen.size()));
        QVERIFY2(seen.size() >= 2, "the saves were too slow to overlap with the checks");
    }

    void fullDisk() {
        // A small memory file system over the test folder, in a mount namespace of a child
        // process of its own, so that nothing outside the child ever sees it.
        const pid_t pid = ::fork();
        if (pid == 0) {
            const QByteArray dir = QFile::encodeName(dir_.path());
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("gedenkor-test", dir.constData(), "tmpfs", 0, "size=64k") != 0)
                ::_exit(77);
            int result = 0;
            try {
                WriteEntryLines(NativePath(path()), GenerationLines(0, 100));
                try {
                    WriteEntryLines(NativePath(path()), GenerationLines(1, 20000));  // 700 KB
                    result = 1;
                } catch (const FileError& e) {
                    std::fprintf(stderr, "%s\n", e.what());
                }
            } catch (const FileError& e) {
                std::fprintf(stderr, "the first, small save failed: %s\n", e.what());
                ::_exit(4);
            }
            if (result == 0 && readAll(path()) != GenerationFile(0, 100)) result = 2;
            if (result == 0 && QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden) != QStringList{"GEDENKOR.DAT"})
                result = 3;
            ::_exit(result);
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77) QSKIP("no mount namespace here for a small file system");
        QVERIFY2(WEXITSTATUS(status) != 1, "the save onto a full disk reported no error");
        QVERIFY2(WEXITSTATUS(status) != 2, "the save onto a full disk changed the old file");
        QVERIFY2(WEXITSTATUS(status) != 3, "the save onto a full disk left a temporary file behind");
        QCOMPARE(WEXITSTATUS(status), 0);
    }
};

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "test_save_faults.moc"
