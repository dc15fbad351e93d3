// Start-up: the five windows, the first argument that decides the mode, and the endings
// of check mode.
#include <QTest>

#include "guitestmain.h"
#include "ui/endprogram.h"
#include "windowfixture.h"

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
        EndProgramSeam seam;
        bool ended = false;
        try {
            Haupt->show();  // no data file: check mode ends the program at once
        } catch (const ProgramEnded&) {
            ended = true;
        }
        QCOMPARE(StartCheck, check);
        QCOMPARE(ended, check);
        QCOMPARE(Haupt->isVisible(), !check);
        QCOMPARE(Auswert->HasOnScreenWindow(), check);
        QVERIFY(!Ausgabe->isVisible());
    }
};

GEDENKOR_GUI_TEST_MAIN(TestStartup)
#include "test_startup.moc"
