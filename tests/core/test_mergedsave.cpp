// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The save with merge of the editor window and of edit, with a question that answers by
// script: when it is asked, what it says, the file changed while it is open, the lock busy.
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <sstream>

#include "core/datafilelock.h"
#include "core/entryfields.h"
#include "core/entryupdate.h"
#include "core/fileerror.h"
#include "core/mergedsave.h"

using Lines = std::vector<std::string>;
Q_DECLARE_METATYPE(Lines)

namespace {

std::string e(const std::string& surname, const std::string& year = "1960") {
    return surname + ";" + surname.substr(0, 1) + ";Geburtstag;01;01;" + year + ";3;1";
}

void writeFile(const std::string& path, const Lines& lines) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string& l : lines) out << l << "\r\n";
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string joined(Lines lines) {
    SortEntryLines(lines);
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

PackedLines readSorted(const DataFileLock& held) {
    PackedLines lines = ReadEntryFileForUpdate(held).lines;
    SortEntryLines(lines);
    return lines;
}

// The hooks of a test: the questions asked are kept, and answer gives the reply (and may act
// on the file meanwhile).
struct Script {
    std::vector<std::string> questions;
    std::function<bool(const std::string&)> answer = [](const std::string&) { return true; };
    int waits = 0;
    MergedSaveHooks hooks() {
        MergedSaveHooks h;
        h.readFile = &readSorted;
        h.consent = [this](const std::string& q) {
            questions.push_back(q);
            return answer(q);
        };
        h.stillWaiting = [this] { ++waits; };
        h.wait = std::chrono::milliseconds(300);
        return h;
    }
};

}  // namespace

class TestMergedSave : public QObject {
    Q_OBJECT

private slots:
    void savesAndAsksAsTheFileWasChanged_data() {
        // seen: the file when the copy read it (and the copy then); mine: the copy now; now:
        // the file at the save; yes: the answer to a question. asked: the start of the question,
        // "" for none; file: what the file holds afterwards; said: part of what the save says.
        QTest::addColumn<Lines>("seen");
        QTest::addColumn<Lines>("mine");
        QTest::addColumn<Lines>("now");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<Lines>("file");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("said");
        const std::string a = e("Anton"), b = e("Berta"), n = e("Neu"), x = e("Xaver");
        const Lines ab{a, b};
        QTest::newRow("nothing happened elsewhere: the copy, no question, nothing said")
            << ab << Lines{a, n} << ab << true << "" << Lines{a, n} << true << "";
        QTest::newRow("an entry added elsewhere: kept, no question, named")
            << ab << Lines{a, b, n} << Lines{a, b, x} << true << "" << Lines{a, b, n, x} << true
            << "1 Eintrag hinzugekommen (X Xaver, Geburtstag am 01.01.1960)";
        QTest::newRow("both changed Berta, yes: this version, the rest kept")
            << ab << Lines{a, e("Berta", "1961")} << Lines{a, e("Berta", "1999"), x} << true
            << "Die Datei \"%1\" ist geändert worden, seit sie gelesen wurde, und zwar auch an Einträgen, die hier "
               "geändert oder gelöscht wurden (B Berta, Geburtstag am 01.01.1960)."
            << Lines{a, e("Berta", "1961"), x} << true << "1 Eintrag hinzugekommen (X Xaver";
        QTest::newRow("both changed Berta, no: nothing written")
            << ab << Lines{a, e("Berta", "1961")} << Lines{a, e("Berta", "1999")} << false
            << "Die Datei \"%1\" ist geändert worden" << Lines{a, e("Berta", "1999")} << false
            << "Nichts gespeichert: die Datei \"%1\" bleibt, wie sie ist.";
        QTest::newRow("emptied elsewhere: asked with the count")
            << ab << Lines{a, b, n} << Lines{} << true
            << "Keiner der 2 Einträge, die beim Öffnen gelesen wurden, ist noch in der Datei \"%1\"." << Lines{a, b, n}
            << true << "";
        QTest::newRow("replaced by another list: the same question")
            << ab << Lines{a, n} << Lines{x} << false << "Keiner der 2 Einträge, die beim Öffnen gelesen wurden"
            << Lines{x} << false << "Nichts gespeichert";
        QTest::newRow("the only entry gone: said in the singular")
            << Lines{a} << Lines{a, n} << Lines{} << true
            << "Der Eintrag, der beim Öffnen gelesen wurde, ist nicht mehr in der Datei \"%1\"." << Lines{a, n} << true
            << "";
    }
    void savesAndAsksAsTheFileWasChanged() {
        QFETCH(Lines, seen);
        QFETCH(Lines, mine);
        QFETCH(Lines, now);
        QFETCH(bool, yes);
        QFETCH(QString, asked);
        QFETCH(Lines, file);
        QFETCH(bool, saved);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("GEDENKOR.DAT")).toStdString();
        writeFile(path, now);
        Script script;
        script.answer = [yes](const std::string&) { return yes; };
        SortEntryLines(seen);
        const MergedSave result = SaveWithMerge(path, seen, mine, seen, script.hooks());
        const QString where = QString::fromStdString(path);
        if (asked.isEmpty()) {
            QVERIFY2(script.questions.empty(), script.questions.empty() ? "" : script.questions.front().c_str());
        } else {
            QCOMPARE(script.questions.size(), std::size_t{1});
            QVERIFY2(QString::fromStdString(script.questions[0]).startsWith(asked.arg(where)),
                     script.questions[0].c_str());
        }
        QCOMPARE(result.saved, saved);
        QCOMPARE(fileBytes(path), joined(file));
        if (saved) {
            SortEntryLines(file);
            QVERIFY(result.written == file);
        }
        const QString text = QString::fromStdString(DescribeMergedSave(path, result));
        if (said.isEmpty())
            QVERIFY2(text.isEmpty(), qPrintable(text));
        else
            QVERIFY2(text.contains(said.arg(where)), qPrintable(text));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral(".GEDENKOR.DAT.lock"))));
    }

    void theLockIsFreeWhileTheQuestionIsOpen() {
        // Another writer can save while the user thinks: the question holds no lock, and what
        // that writer saved is weighed anew: asked again, then kept beside this version.
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("GEDENKOR.DAT")).toStdString();
        const Lines seen{e("Anton"), e("Berta")};
        writeFile(path, {e("Anton"), e("Berta", "1999")});
        Script script;
        script.answer = [&](const std::string&) {
            if (script.questions.size() == 1) {
                const DataFileLock other(path, std::chrono::milliseconds(0));
                writeFile(path, {e("Anton"), e("Berta", "1999"), e("Xaver")});
            }
            return true;
        };
        const MergedSave result =
            SaveWithMerge(path, seen, Lines{e("Anton"), e("Berta", "1961")}, seen, script.hooks());
        QVERIFY(result.saved);
        QCOMPARE(script.questions.size(), std::size_t{2});
        QCOMPARE(fileBytes(path), joined({e("Anton"), e("Berta", "1961"), e("Xaver")}));
        QVERIFY(QString::fromStdString(DescribeMergedSave(path, result)).contains(QStringLiteral("X Xaver")));
    }

    void aFileStillAsSeenIsNotReadAgain() {
        // A long list's quick road: the front end says the file is as seen, and the copy is
        // saved without the file being read into memory once more. Where it says no, the
        // file is read and merged.
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("GEDENKOR.DAT")).toStdString();
        const Lines seen{e("Anton")};
        for (const bool still : {true, false}) {
            writeFile(path, {e("Anton"), e("Xaver")});
            Script script;
            MergedSaveHooks hooks = script.hooks();
            int reads = 0;
            hooks.readFile = [&](const DataFileLock& held) {
                ++reads;
                return readSorted(held);
            };
            hooks.stillAsSeen = [&](const DataFileLock&, const PackedLines& lines) { return still && lines == seen; };
            const MergedSave result = SaveWithMerge(path, seen, Lines{e("Neu")}, seen, hooks);
            QVERIFY(result.saved);
            QCOMPARE(reads, still ? 0 : 1);
            QCOMPARE(result.merged, !still);
            QCOMPARE(fileBytes(path), still ? joined({e("Neu")}) : joined({e("Neu"), e("Xaver")}));
        }
    }

    void aBusyLockIsWaitedForWithWordOfIt() {
        // The writer that holds the lock lets go after a while: the save waits for it, says
        // that it waits (stillWaiting), and then saves.
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("GEDENKOR.DAT")).toStdString();
        const Lines seen{e("Anton")};
        writeFile(path, seen);
        std::optional<DataFileLock> other(std::in_place, path);
        Script script;
        MergedSaveHooks hooks = script.hooks();
        hooks.stillWaiting = [&] {
            if (++script.waits == 3) other.reset();
        };
        const MergedSave result = SaveWithMerge(path, seen, Lines{e("Neu")}, seen, hooks);
        QVERIFY(result.saved);
        QCOMPARE(script.waits, 3);
        QCOMPARE(fileBytes(path), joined({e("Neu")}));
    }

    void aLockHeldTooLongSavesNothing() {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("GEDENKOR.DAT")).toStdString();
        const Lines seen{e("Anton")};
        writeFile(path, seen);
        const DataFileLock other(path);
        Script script;
        QVERIFY_THROWS_EXCEPTION(FileError, SaveWithMerge(path, seen, Lines{e("Neu")}, seen, script.hooks()));
        QVERIFY(script.waits > 0);
        QCOMPARE(fileBytes(path), joined(seen));
    }

    void aLockHeldAfterTheQuestionSavesNothing() {
        // Consent given, but the lock is then another writer's for longer than the wait.
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("GEDENKOR.DAT")).toStdString();
        const Lines seen{e("Anton")};
        writeFile(path, {});
        std::optional<DataFileLock> other;
        Script script;
        script.answer = [&](const std::string&) {
            other.emplace(path);
            return true;
        };
        QVERIFY_THROWS_EXCEPTION(FileError,
                                 SaveWithMerge(path, seen, Lines{e("Anton"), e("Neu")}, seen, script.hooks()));
        QCOMPARE(script.questions.size(), std::size_t{1});
        QCOMPARE(fileBytes(path), std::string());
    }
};

QTEST_APPLESS_MAIN(TestMergedSave)
#include "test_mergedsave.moc"
