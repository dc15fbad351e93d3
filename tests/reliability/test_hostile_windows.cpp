// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Hostile data files through the windows that read the data file: the check of the results
// window and the opening of the editor. No crash, no hang, the error box where the file
// cannot be read, and nothing written.
#include <QAbstractButton>
#include <QFile>
#include <QTest>

#include "core/entrylines.h"
#include "core/evaluation.h"
#include "guitestmain.h"
#include "hostile_files.h"
#include "tests/testpaths.h"
#include "ui/application.h"
#include "ui/cp850text.h"
#include "windowfixture.h"

Q_DECLARE_METATYPE(std::string)

namespace {

QStringList texts(const TBitmapListView* list) {
    QStringList out;
    for (int i = 0; i < list->Count(); ++i) out << list->ItemText(i);
    return out;
}

// What the results list must hold for a file, worked out the slow way.
QStringList expectedResults(const QString& file) {
    QStringList out;
    for (const ResultLine& l :
         EvaluateAnniversaries(ReadEntryLines(NativePath(file)).lines, FixedToday({2024, 3, 13})).Lines)
        out << cp850::toUnicode(l.LineText);
    return out;
}

QString notice() { return cp850::toUnicode(NoAnniversariesNotice()); }

}  // namespace

class TestHostileWindows : public QObject {
    Q_OBJECT
    WindowFixture fx;

    QString dir() const { return QFileInfo(fx.dataPath()).absolutePath(); }

    // The rows of both tables: every hostile file, and whether it can be read at all.
    static void hostileFiles() {
        QTest::addColumn<hostile::Maker>("make");
        QTest::addColumn<bool>("readable");
        QTest::newRow("binary garbage") << &hostile::garbage << true;
        QTest::newRow("NUL bytes") << &hostile::nulBytes << true;
        QTest::newRow("one 10 MB line") << &hostile::tenMegabyteLine << true;
        QTest::newRow("10^6 empty lines") << &hostile::millionEmptyLines << true;
        QTest::newRow("only line ends") << &hostile::onlyLineEnds << true;
        QTest::newRow("CP850 control characters") << &hostile::cp850Controls << true;
        QTest::newRow("folder named GEDENKOR.DAT") << &hostile::folder << false;
        QTest::newRow("FIFO named GEDENKOR.DAT") << &hostile::fifo << false;
        QTest::newRow("endless device named GEDENKOR.DAT") << &hostile::endlessDevice << false;
        QTest::newRow("link to itself") << &hostile::linkToItself << false;
    }

private slots:
    void init() { fx.start(); }
    void cleanup() { fx.stop(); }

    void check_data() { hostileFiles(); }
    void check() {
        QFETCH(hostile::Maker, make);
        QFETCH(bool, readable);
        QVERIFY(make(fx.dataPath()));
        const QStringList before = hostile::snapshot(dir());
        ErrorBoxSeam errors;
        Haupt->show();
        Haupt->ui.ExplorerButton1->click();

        TBitmapListView* list = Ausgabe->ui.ListBox1;
        if (readable) {
            QCOMPARE(errors.messages(), QStringList());
            const QStringList want = expectedResults(fx.dataPath());
            QVERIFY(!want.isEmpty());
            QCOMPARE(texts(list), want);
            QVERIFY(Ausgabe->isVisible());
        } else {
            QCOMPARE(errors.messages().size(), 1);
            QVERIFY2(errors.messages().first().contains(fx.dataPath()), qPrintable(errors.messages().first()));
            QVERIFY(!Ausgabe->isVisible());
            QCOMPARE(list->Count(), 0);
            QVERIFY(Ausgabe->ListBox2.empty());
        }
        QVERIFY(list->updatesEnabled());
        QVERIFY(Haupt->isVisible());
        QCOMPARE(hostile::snapshot(dir()), before);
    }

    void knownResults_data() {
        QTest::addColumn<hostile::Maker>("make");
        QTest::addColumn<QStringList>("results");
        const QString hit = QStringLiteral("hat heute (Mittwoch) X ! (13.03.1960)  64 Jahr(e)");
        QTest::newRow("NUL bytes") << &hostile::nulBytes << QStringList{QStringLiteral("C A") + QChar(0) + "B", hit};
        QTest::newRow("one 10 MB line") << &hostile::tenMegabyteLine << QStringList{"B A", hit};
        QTest::newRow("10^6 empty lines") << &hostile::millionEmptyLines << QStringList{notice()};
        QTest::newRow("only line ends") << &hostile::onlyLineEnds << QStringList{notice()};
    }
    void knownResults() {
        // The slow road above could share a fault with the window; these are known by hand.
        QFETCH(hostile::Maker, make);
        QFETCH(QStringList, results);
        QVERIFY(make(fx.dataPath()));
        Ausgabe->ShowAusgabe();
        QCOMPARE(texts(Ausgabe->ui.ListBox1), results);
    }

    void editorOpening_data() { hostileFiles(); }
    void editorOpening() {
        QFETCH(hostile::Maker, make);
        QFETCH(bool, readable);
        QVERIFY(make(fx.dataPath()));
        const QStringList before = hostile::snapshot(dir());
        EditForm->SetDataFilePathSource([this] { return QFile::encodeName(fx.dataPath()).toStdString(); });
        ErrorBoxSeam errors;
        EditForm->show();
        QVERIFY(EditForm->isVisible());
        TBitmapListView* list = EditForm->findChild<TBitmapListView*>(QStringLiteral("ListBox1"));
        QVERIFY(list);
        if (readable) {
            QCOMPARE(errors.messages(), QStringList());
            // Every line of the file is an entry, whatever it holds.
            const std::size_t lines = ReadEntryLines(NativePath(fx.dataPath())).lines.size();
            QCOMPARE(static_cast<std::size_t>(list->Count()), lines);
            QCOMPARE(EditForm->entryLines().size(), lines);
        } else {
            QCOMPARE(errors.messages().size(), 1);
            QVERIFY2(errors.messages().first().contains(fx.dataPath()), qPrintable(errors.messages().first()));
            QCOMPARE(list->Count(), 0);
            QVERIFY(!EditForm->findChild<QAbstractButton*>(QStringLiteral("ExplorerButton2"))->isEnabled());
        }
        QVERIFY(list->updatesEnabled());
        // Closing without a change writes nothing, not even for a file that was cut on reading.
        EditForm->findChild<QAbstractButton*>(QStringLiteral("ExplorerButton5"))->click();
        QVERIFY(!EditForm->isVisible());
        QCOMPARE(errors.messages().size(), readable ? 0 : 1);
        QCOMPARE(hostile::snapshot(dir()), before);
    }

    void fileThatComesAndGoes() {
        // The file appears and vanishes all the time, also between the check's look for it
        // and its reading: each check shows nothing (no file) or all of it, never the
        // notice of an empty file.
        const QString source = dir() + QStringLiteral("/quelle.dat");
        QVERIFY(hostile::writeBytes(source, "A;B;X;13;03;1960;3;1\r\nC;D;Y;14;03;1960;3;1\r\n"));
        const QStringList whole = expectedResults(source);
        const hostile::ComingAndGoing flicker(source, fx.dataPath());
        int shown = 0, missing = 0;
        for (int i = 0; i < 2000 && QTest::currentTestFailed() == false; ++i) {
            Ausgabe->close();
            Ausgabe->ShowAusgabe();
            if (Ausgabe->isVisible()) {
                QCOMPARE(texts(Ausgabe->ui.ListBox1), whole);
                ++shown;
            } else {
                QCOMPARE(Ausgabe->ui.ListBox1->Count(), 0);
                ++missing;
            }
        }
        qInfo("%d checks found the file, %d did not", shown, missing);
    }
};

GEDENKOR_GUI_TEST_MAIN(TestHostileWindows)
#include "test_hostile_windows.moc"
