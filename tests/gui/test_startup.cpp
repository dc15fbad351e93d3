// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Start-up: the five windows, the first argument that decides the mode, and the endings
// of check mode.
#include <QDir>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "guitestmain.h"
#include "ui/application.h"
#include "ui/endprogram.h"
#include "windowfixture.h"

namespace {

// Runs the start-up's part that shows the main window, in check mode; true when the
// program ended inside it.
bool startInCheckMode() {
    WindowFixture::commandLine({"/C"});
    try {
        ShowMainWindow();
    } catch (const ProgramEnded&) {
        return true;
    }
    return false;
}

// What the screen held while the results window was shown modally.
struct ModalScene {
    bool seen = false;
    bool modal = false;
    bool searchHidden = false;
    bool mainHidden = false;
    int lines = 0;
};

void watchModalShow(ModalScene& scene, std::function<void()> then) {
    QTimer::singleShot(0, Ausgabe, [&scene, then] {
        scene.seen = Ausgabe->isVisible();
        scene.modal = Ausgabe->IsShownModally() && QApplication::activeModalWidget() == Ausgabe;
        scene.searchHidden = !Auswert->isVisible();
        scene.mainHidden = !Haupt->isVisible();
        scene.lines = Ausgabe->ui.ListBox1->Count();
        then();
    });
}

// An object whose event handler fails: a stand-in for any handler that raises while the
// results window is shown modally.
struct FailingHandler : QObject {
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw std::runtime_error("Fehler im Handler");
        return QObject::event(e);
    }
};

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT
    WindowFixture fx;
private slots:
    void init() { fx.start(); }
    void cleanup() { fx.stop(); }

    void fiveWindowsExistBeforeAnyIsShown() {
        const QList<TForm*> forms{Haupt, Auswert, Ausgabe, Info, EditForm};
        for (TForm* f : forms) {
            QVERIFY(f);
            QVERIFY(!f->isVisible());
            QVERIFY(!f->HasOnScreenWindow());
            QVERIFY(!f->windowIcon().isNull());
        }
        QCOMPARE(Haupt->windowTitle(), QStringLiteral("Gedenkor"));
        QCOMPARE(Auswert->windowTitle(), QStringLiteral("Gedenkor  durchsucht die Datenbank"));
        QCOMPARE(Ausgabe->windowTitle(), QStringLiteral("Gedenkor  Ausgabe"));
        QCOMPARE(Info->windowTitle(), QStringLiteral("Gedenkor     Information"));
        QCOMPARE(EditForm->windowTitle(), QStringLiteral("Gedenkor    Datenbank"));
        // The windows that normal mode does not show make their controls only when they are
        // first shown: start-up pays nothing for them.
        ShowMainWindow();
        for (TForm* f : {static_cast<TForm*>(Ausgabe), static_cast<TForm*>(Info), static_cast<TForm*>(EditForm)}) {
            QVERIFY(!f->IsBuilt());
            QVERIFY2(!f->findChild<QWidget*>(), qPrintable(f->windowTitle()));
        }
        Haupt->Editor();
        QVERIFY(EditForm->IsBuilt());
        QVERIFY(EditForm->findChild<QWidget*>(QStringLiteral("ListBox1")));
    }

    void firstArgumentDecidesTheMode_data() {
        QTest::addColumn<std::vector<std::string>>("args");
        QTest::addColumn<bool>("check");
        using A = std::vector<std::string>;
        QTest::newRow("no argument") << A{} << false;
        QTest::newRow("empty argument") << A{""} << false;
        QTest::newRow("C") << A{"C"} << false;
        QTest::newRow("-C") << A{"-C"} << false;
        QTest::newRow("/C5") << A{"/C5"} << false;
        QTest::newRow("/CHECK") << A{"/CHECK"} << false;
        QTest::newRow("/C with a blank") << A{"/C "} << false;
        QTest::newRow("/C only second") << A{"x", "/C"} << false;
        QTest::newRow("/C") << A{"/C"} << true;
        QTest::newRow("/c") << A{"/c"} << true;
        QTest::newRow("/C, then more") << A{"/C", "/X"} << true;
    }
    void firstArgumentDecidesTheMode() {
        QFETCH(std::vector<std::string>, args);
        QFETCH(bool, check);
        WindowFixture::commandLine(args);
        bool ended = false;
        try {
            ShowMainWindow();  // no data file: check mode ends the program at once
        } catch (const ProgramEnded&) {
            ended = true;
        }
        QCOMPARE(StartCheck, check);
        QCOMPARE(ended, check);
        QCOMPARE(Haupt->isVisible(), !check);
        QCOMPARE(Auswert->HasOnScreenWindow(), check);
        QVERIFY(!Ausgabe->isVisible());
    }

    void checkModeWithoutDataFileEndsWhileTheSearchWindowIsUp() {
        QVERIFY(startInCheckMode());
        QCOMPARE(fx.ended().calls(), 1);
        QVERIFY(Auswert->isVisible());  // it goes with the program
        QCOMPARE(Auswert->windowTitle(), QStringLiteral("Gedenkor durchsucht die Datenbank"));
        QVERIFY(!Ausgabe->HasOnScreenWindow());
        QVERIFY(!Haupt->isVisible());
    }

    void checkModeWithNothingDueEnds_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("no line due") << QByteArray("Muster;Otto;Geburtstag;05;02;1960;3;1\r\n");
        QTest::newRow("file without lines") << QByteArray();
    }
    void checkModeWithNothingDueEnds() {
        QFETCH(QByteArray, data);
        QVERIFY(fx.writeData(data));
        QVERIFY(startInCheckMode());
        QCOMPARE(fx.ended().calls(), 1);
        QVERIFY(Auswert->HasOnScreenWindow());
        QVERIFY(!Auswert->isVisible());
        QVERIFY(!Ausgabe->HasOnScreenWindow());
        QVERIFY(!Haupt->isVisible());
    }

    void checkModeWithHitsEndsWhenTheResultsAreClosed_data() {
        QTest::addColumn<bool>("okButton");
        QTest::newRow("OK button") << true;
        QTest::newRow("window's close command") << false;
    }
    void checkModeWithHitsEndsWhenTheResultsAreClosed() {
        QFETCH(bool, okButton);
        QVERIFY(fx.copyData(QFINDTESTDATA("../data/check-2024-03-13.dat")));
        ModalScene scene;
        watchModalShow(scene, [okButton] {
            if (okButton)
                QTest::mouseClick(Ausgabe->ui.ExplorerButton1, Qt::LeftButton);
            else
                Ausgabe->close();
        });
        QVERIFY(startInCheckMode());
        QVERIFY(scene.seen);
        QVERIFY(scene.modal);
        QVERIFY(scene.searchHidden);
        QVERIFY(scene.mainHidden);
        QCOMPARE(scene.lines, 16);
        QCOMPARE(fx.ended().calls(), 1);
        QVERIFY(!Haupt->isVisible());
    }

    void errorDuringTheModalShowLeavesTheProgramRunning() {
        QVERIFY(fx.copyData(QFINDTESTDATA("../data/check-2024-03-13.dat")));
        FailingHandler failing;
        ModalScene scene;
        watchModalShow(scene, [&failing] { QCoreApplication::postEvent(&failing, new QEvent(QEvent::User)); });
        QVERIFY(!startInCheckMode());
        QVERIFY(scene.modal);
        QCOMPARE(fx.errors().messages(), QStringList{"Fehler im Handler"});
        QCOMPARE(fx.ended().calls(), 0);
        // The results stay, no longer modal; the main window comes up minimized.
        QVERIFY(Ausgabe->isVisible());
        QVERIFY(!Ausgabe->IsShownModally());
        QCOMPARE(Ausgabe->ui.ListBox1->Count(), 16);
        QVERIFY(Haupt->isVisible());
        QVERIFY(Haupt->isMinimized());
        QVERIFY(StartCheck);
        // Closing the results now ends the program, as in check mode.
        Ausgabe->close();
        QCOMPARE(fx.ended().calls(), 1);
    }

    void checkModeErrorOutsideTheModalShowLeavesStartUp() {
        QVERIFY(QDir().mkdir(fx.dataPath()));
        WindowFixture::commandLine({"/C"});
        QVERIFY(!ShowMainWindow());  // start-up then goes on to the end of the program
        QCOMPARE(fx.errors().messages().size(), 1);
        QVERIFY2(fx.errors().messages().first().contains("GEDENKOR.DAT"), qPrintable(fx.errors().messages().join('|')));
        QCOMPARE(fx.ended().calls(), 0);
        QVERIFY(!Haupt->isVisible());
        QVERIFY(!Ausgabe->HasOnScreenWindow());
        QVERIFY(Auswert->isVisible());  // it stays up under the error box
    }

    void closingTheSearchWindowEndsTheProgram_data() {
        QTest::addColumn<bool>("checkMode");
        QTest::newRow("check mode") << true;
        QTest::newRow("normal mode") << false;
    }
    void closingTheSearchWindowEndsTheProgram() {
        QFETCH(bool, checkMode);
        StartCheck = checkMode;
        Auswert->show();
        // Its title bar shows the whole caption under icewm too (see TAuswert).
        QCOMPARE(Auswert->centralWidget()->size(), QSize(440, 1));
        QVERIFY(!(Auswert->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(Auswert->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(Auswert->minimumSize(), Auswert->maximumSize());
        Auswert->close();
        QCOMPARE(fx.ended().calls(), 1);
    }
};

GEDENKOR_GUI_TEST_MAIN(TestStartup)
#include "test_startup.moc"
