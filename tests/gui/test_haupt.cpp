// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The main window: its layout and behaviour on resizing, the menu and the buttons doing
// the same, and every way out through it ending the program.
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "guitestmain.h"
#include "ui/endprogram.h"
#include "windowfixture.h"

// Operates the main window as a user would and checks its layout, its menu and the windows it
// opens. The fixture is started before and stopped after every test row, so a row may replace
// window handlers or end the main window without affecting the next. Tests that compare a button
// with its menu item run the same checks for both, chosen by a bool column. Results that depend on
// the window system, such as activation or resizing, are awaited with the QTRY macros, the others
// checked at once.
class TestHaupt : public QObject {
    Q_OBJECT
    WindowFixture fx;
private slots:
    void init() { fx.start(); }
    void cleanup() { fx.stop(); }

    void windowLayout() {
        Haupt->show();
        QCOMPARE(Haupt->windowTitle(), QStringLiteral("Gedenkor"));
        // The central widget is the area below the menu bar, so the bar's height does not enter
        // into these numbers.
        QCOMPARE(Haupt->centralWidget()->size(), QSize(391, 182));
        const Qt::WindowFlags flags = Haupt->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QCOMPARE(Haupt->ui.Panel2->geometry(), QRect(0, 0, 391, 38));
        QCOMPARE(Haupt->ui.ExplorerButton5->geometry(), QRect(10, 3, 32, 32));
        QCOMPARE(Haupt->ui.ExplorerButton1->geometry(), QRect(68, 3, 32, 32));
        QCOMPARE(Haupt->ui.ExplorerButton5->toolTip(), QStringLiteral("Jubiläums-Daten bearbeiten"));
        QCOMPARE(Haupt->ui.ExplorerButton1->toolTip(), QStringLiteral("Jubiläum checken"));
        // The panel is centred in both directions at this size: (391 - 359) / 2 = 16 and (182 -
        // 98) / 2 = 42.
        QCOMPARE(Haupt->ui.Panel1->geometry(), QRect(16, 42, 359, 98));
        // The four images form a ring inside the panel: Image9 ends at x 310 and Image8 starts at
        // 313, Image10 starts at y 45 where Image9 ends, and Image7 ends at x 349 like Image8.
        QCOMPARE(Haupt->ui.Image9->geometry(), QRect(10, 10, 300, 35));
        QCOMPARE(Haupt->ui.Image8->geometry(), QRect(313, 10, 36, 43));
        QCOMPARE(Haupt->ui.Image10->geometry(), QRect(10, 45, 36, 43));
        QCOMPARE(Haupt->ui.Image7->geometry(), QRect(49, 53, 300, 35));
        for (QLabel* image : {Haupt->ui.Image7, Haupt->ui.Image8, Haupt->ui.Image9, Haupt->ui.Image10})
            QVERIFY(!image->pixmap().isNull());
        // Red at the bottom, black at the top, behind everything else.
        const QImage back = Haupt->ui.Gradient2->grab().toImage();
        // The grab holds the gradient alone. The panels in front of it are its siblings and not
        // its children, so they do not cover the sampled pixels.
        QCOMPARE(QColor(back.pixel(200, back.height() - 1)), QColor(255, 0, 0));
        QCOMPARE(QColor(back.pixel(200, 0)), QColor(0, 0, 0));
        // Qt keeps sibling widgets in stacking order in children(), the lowest first, so a smaller
        // index means further back.
        const QObjectList stack = Haupt->centralWidget()->children();
        QVERIFY(stack.indexOf(Haupt->ui.Gradient2) < stack.indexOf(Haupt->ui.Panel2));
        QVERIFY(stack.indexOf(Haupt->ui.Gradient2) < stack.indexOf(Haupt->ui.Panel1));
    }

    void menuItemsHaveNoShortcuts() {
        struct Item {
            QMenu* menu;
            QString title;
            QStringList items;
        };
        // The empty string stands for the separator, whose action has no text.
        const QList<Item> want{{Haupt->ui.MenuItem1, "Datei", {"Öffnen", "", "Beenden"}},
                               {Haupt->ui.MenuItem5, "Check", {"Jubiläum Checken"}},
                               {Haupt->ui.MenuItem7, "Info", {"Über Gedenkor"}}};
        // Must come before the loop: a failed comparison leaves the slot, so the loop cannot index
        // past the end of the shorter list.
        QCOMPARE(Haupt->ui.MainMenu1->actions().size(), want.size());
        for (int i = 0; i < want.size(); ++i) {
            QCOMPARE(Haupt->ui.MainMenu1->actions()[i]->menu(), want[i].menu);
            QCOMPARE(want[i].menu->title(), want[i].title);
            QStringList texts;
            for (QAction* a : want[i].menu->actions()) {
                texts << a->text();
                QVERIFY(a->shortcut().isEmpty());
            }
            QCOMPARE(texts, want[i].items);
        }
        // An ordinary item without text would pass the comparison above too; this tells the two
        // apart.
        QVERIFY(Haupt->ui.MenuItem3->isSeparator());
    }

    void resizingKeepsThePanelsInPlace_data() {
        QTest::addColumn<QSize>("client");
        QTest::newRow("wider and higher") << QSize(640, 400);
        QTest::newRow("wider only") << QSize(800, 182);
        QTest::newRow("higher only") << QSize(391, 300);
    }
    void resizingKeepsThePanelsInPlace() {
        QFETCH(QSize, client);
        Haupt->show();
        Haupt->SetClientSize(client.width(), client.height());
        // The new size may arrive only after events have been processed, and the geometry checks
        // below rely on it.
        QTRY_COMPARE(Haupt->centralWidget()->size(), client);
        QCOMPARE(Haupt->ui.Panel2->geometry(), QRect(0, 0, client.width(), 38));
        QCOMPARE(Haupt->ui.ExplorerButton5->geometry(), QRect(10, 3, 32, 32));
        QCOMPARE(Haupt->ui.ExplorerButton1->geometry(), QRect(68, 3, 32, 32));
        QCOMPARE(Haupt->ui.Gradient2->geometry(), QRect(QPoint(0, 0), client));
        QCOMPARE(Haupt->ui.Panel1->size(), QSize(359, 98));
        // Compares centres because odd differences round. For 640 wide, the panel starts at (640 -
        // 359) / 2 = 140 and ends at 498, which gives centre 319, the same as for 0 to 639.
        QCOMPARE(Haupt->ui.Panel1->geometry().center(), QRect(QPoint(0, 0), client).center());
        QCOMPARE(Haupt->ui.Image7->geometry(), QRect(49, 53, 300, 35));
    }

    void checkButtonAndMenuItemDoTheSame_data() {
        QTest::addColumn<bool>("menu");
        QTest::newRow("ExplorerButton1") << false;
        QTest::newRow("Jubiläum Checken") << true;
    }
    void checkButtonAndMenuItemDoTheSame() {
        QFETCH(bool, menu);
        // The data must be in place before the check is started, since the number of results below
        // depends on it.
        QVERIFY(fx.copyData(QFINDTESTDATA("../data/check-2024-03-13.dat")));
        Haupt->show();
        if (menu)
            Haupt->ui.MenuItem6->trigger();
        else
            QTest::mouseClick(Haupt->ui.ExplorerButton1, Qt::LeftButton);
        QVERIFY(Ausgabe->isVisible());
        QCOMPARE(Ausgabe->ui.ListBox1->Count(), 16);
        QTRY_VERIFY(Ausgabe->isActiveWindow());
    }

    void editorButtonAndMenuItemDoTheSame_data() {
        QTest::addColumn<bool>("menu");
        QTest::newRow("ExplorerButton5") << false;
        QTest::newRow("Öffnen") << true;
    }
    void editorButtonAndMenuItemDoTheSame() {
        QFETCH(bool, menu);
        Haupt->show();
        int setups = 0;
        // The capture takes the present handler before the assignment replaces it, so the wrapper
        // counts the call and still does the original setup. It refers to a local counter and must
        // not be called after this slot has returned.
        EditForm->OnSetupShow = [&, own = EditForm->OnSetupShow] {
            ++setups;
            own();
        };
        for (int i = 0; i < 2; ++i) {
            if (menu)
                Haupt->ui.MenuItem2->trigger();
            else
                QTest::mouseClick(Haupt->ui.ExplorerButton5, Qt::LeftButton);
            QVERIFY(EditForm->isVisible());
            QTRY_VERIFY(EditForm->isActiveWindow());
        }
        QCOMPARE(setups, 1);  // the second opening finds the window on the screen
        // Opening an editor that is minimised must bring it back, not merely leave it counted as
        // visible.
        EditForm->showMinimized();
        Haupt->ui.MenuItem2->trigger();
        QVERIFY(!EditForm->isMinimized());
    }

    void aboutWindowIsShownModally() {
        Haupt->show();
        bool modal = false;
        // Queued before the trigger because trigger() returns only when the modal window has
        // closed. The timer fires inside that window's event loop, and its close() is what lets
        // the test go on.
        QTimer::singleShot(0, Info, [&] {
            modal = Info->isVisible() && Info->IsShownModally() && QApplication::activeModalWidget() == Info;
            Info->close();
        });
        Haupt->ui.MenuItem8->trigger();
        QVERIFY(modal);
        QVERIFY(!Info->isVisible());
    }

    void buttonShowsItsHint() {
        Haupt->show();
        QVERIFY(QTest::qWaitForWindowExposed(Haupt));
        QTest::mouseMove(Haupt->ui.ExplorerButton1);
        // Qt shows a tool tip only after a delay, so this waits for it.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Jubiläum checken"));
        // Keeps the tip from staying on the screen into the next test.
        QToolTip::hideText();
    }

    void everyWayOutThroughTheMainWindowEndsTheProgram_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("open");
        // Each way out is tried with no other window, with the results and with the editor open,
        // which makes six rows.
        for (const char* way : {"Beenden", "close"}) {
            QTest::addRow("%s", way) << way << "";
            QTest::addRow("%s with the results open", way) << way << "Ausgabe";
            QTest::addRow("%s with the editor open", way) << way << "EditForm";
        }
    }
    void everyWayOutThroughTheMainWindowEndsTheProgram() {
        QFETCH(QString, way);
        QFETCH(QString, open);
        QVERIFY(fx.copyData(QFINDTESTDATA("../data/check-2024-03-13.dat")));
        Haupt->show();
        if (open == "Ausgabe") Haupt->AusgabeOeffnen();
        if (open == "EditForm") Haupt->Editor();
        int closes = 0;
        // Both handlers are replaced, not wrapped, and add to one counter, so a close of either
        // window shows up below.
        Ausgabe->OnClose = [&](TForm::CloseAction&) { ++closes; };
        EditForm->OnCloseQuery = [&](bool&) { ++closes; };
        if (way == "Beenden")
            Haupt->ui.MenuItem4->trigger();
        else
            Haupt->close();
        // The fixture records the request to end, and the test process runs on to check what is
        // left. From here on Haupt must not be dereferenced.
        QCOMPARE(fx.ended().calls(), 1);
        QVERIFY(!Haupt);      // the main window object went first
        QCOMPARE(closes, 0);  // no other window was closed
    }
};

GEDENKOR_GUI_TEST_MAIN(TestHaupt)
#include "test_haupt.moc"
