// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The about window: opened modally from the main window, closed by OK, the main window
// deaf while it is open, and the fixed look of its description.
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

#include "guitestmain.h"
#include "windowfixture.h"

namespace {

// Runs `whileOpen` inside the modal show that the menu item "Über Gedenkor" starts, then
// presses OK. Returns false when the window never came up modally.
bool WithInfoOpen(const std::function<void()>& whileOpen) {
    // Stays false unless the timer's function finds the window open, so the caller also notices
    // when the modal show did not happen.
    bool wasModal = false;
    // Has to be queued before the trigger, which blocks until the window closes. The function then
    // runs inside the modal event loop.
    QTimer::singleShot(0, [&] {
        wasModal =
            Info->isVisible() && Info->IsShownModally() && QGuiApplication::modalWindow() == Info->windowHandle();
        // An early return from whileOpen leaves only that function, so OK is still pressed and the
        // modal loop ends. Callers store what they measure and compare it after the window has
        // closed.
        if (whileOpen) whileOpen();
        QTest::mouseClick(Info->ui.ExplorerButton1, Qt::LeftButton);
    });
    Haupt->ui.MenuItem8->trigger();
    return wasModal;
}

// The three ways into the main window: its two buttons and its menu bar.
enum class MainInput { CheckButton, EditorButton, MenuBar };

// Clicks as the window system delivers them, through the main window's on-screen window,
// so that a modal window elsewhere can block them (a click sent straight to a widget
// would not be).
void ClickInMainWindow(QWidget* w, QPoint pos) {
    // The position is given in the widget's coordinates and has to be converted to those of the
    // main window, because the event goes to the window as a whole.
    QTest::mouseClick(Haupt->windowHandle(), Qt::LeftButton, {}, w->mapTo(Haupt, pos));
    // Gives the click time to take effect. Where no reaction is expected there is nothing to wait
    // for, and checking at once could miss a late one.
    QTest::qWait(50);
}

// Carries out one of the three inputs; Reacted() looks for the effect belonging to the same value,
// so a new enumerator needs a case in both.
void Press(MainInput input) {
    switch (input) {
        case MainInput::CheckButton:
            ClickInMainWindow(Haupt->ui.ExplorerButton1, Haupt->ui.ExplorerButton1->rect().center());
            break;
        case MainInput::EditorButton:
            ClickInMainWindow(Haupt->ui.ExplorerButton5, Haupt->ui.ExplorerButton5->rect().center());
            break;
        case MainInput::MenuBar: {
            QMenuBar* bar = Haupt->ui.MainMenu1;
            // The menu titles are not widgets of their own. The bar reports the rectangle of the
            // menu's action, and its centre is clicked.
            ClickInMainWindow(bar, bar->actionGeometry(Haupt->ui.MenuItem7->menuAction()).center());
            break;
        }
    }
}

// Each input has its own visible effect: the results window, the editor or the opened menu.
bool Reacted(MainInput input) {
    switch (input) {
        case MainInput::CheckButton:
            return Ausgabe->isVisible();
        case MainInput::EditorButton:
            return EditForm->isVisible();
        case MainInput::MenuBar:
            return Haupt->ui.MenuItem7->isVisible();
    }
    // Reached only for a value outside the enumerators; the function must return something on that
    // path too.
    return false;
}

// The limits leave room for smoothed edges: (230, 40, 40) counts as red, while (180, 0, 0) is too
// dark and (255, 100, 100) too pale.
bool IsReddish(QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; }

}  // namespace

// Lets MainInput be a column type in the test table. The macro has to stand at global scope, after
// the enum and before its first use as a column.
Q_DECLARE_METATYPE(MainInput)

class TestInfo : public QObject {
    Q_OBJECT
    WindowFixture fx;
private slots:
    void init() {
        fx.start();
        QVERIFY(fx.writeData("Beispiel;Anna;Geburtstag;14;03;1960;3;1\r\n"));
        Haupt->show();
        // Clicks are sent through the main window's native window, so it must be on the screen
        // before a test begins.
        QVERIFY(QTest::qWaitForWindowExposed(Haupt));
    }
    void cleanup() { fx.stop(); }

    // Opens the window twice and compares the two pictures, so anything left over from the first
    // showing, such as a changed state of the button, would be noticed.
    void okClosesAndEveryShowingLooksTheSame() {
        QImage first, second;
        QVERIFY(WithInfoOpen([&] { first = Info->grab().toImage(); }));
        QVERIFY(!Info->isVisible());
        QVERIFY(!Info->IsShownModally());
        // Checks the application too: a modal window still registered there would go on blocking
        // the main window.
        QCOMPARE(QGuiApplication::modalWindow(), nullptr);
        QVERIFY(WithInfoOpen([&] { second = Info->grab().toImage(); }));
        QVERIFY(!Info->isVisible());
        // Two null images compare equal, so without this line two failed grabs would pass.
        QVERIFY(!first.isNull());
        QCOMPARE(second, first);
    }

    void keyboardClosesLikeOk_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        // Return is the key on the main keyboard and Enter the one on the keypad; Qt reports them
        // as different keys.
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    // Does not use WithInfoOpen(), which presses OK in any case and would hide whether the key
    // closed the window.
    void keyboardClosesLikeOk() {
        QFETCH(int, key);
        bool wasOpen = false, closedByKey = false;
        QTimer::singleShot(0, [&] {
            wasOpen = Info->isVisible() && Info->IsShownModally();
            Info->activateWindow();
            // If the window does not become active, the key is not tried. OK then ends the modal
            // loop, so that the test fails on closedByKey instead of hanging.
            if (!QTest::qWaitForWindowActive(Info)) {
                QTest::mouseClick(Info->ui.ExplorerButton1, Qt::LeftButton);
                return;
            }
            QTest::keyClick(Info, Qt::Key(key));
            closedByKey = !Info->isVisible();
            // The same way out when the key had no effect: trigger() below would otherwise not
            // return.
            if (!closedByKey) QTest::mouseClick(Info->ui.ExplorerButton1, Qt::LeftButton);
        });
        Haupt->ui.MenuItem8->trigger();
        QVERIFY(wasOpen);
        QVERIFY(closedByKey);
        QVERIFY(!Info->IsShownModally());
    }

    void mainWindowTakesNoInputWhileOpen_data() {
        QTest::addColumn<MainInput>("input");
        QTest::newRow("check button") << MainInput::CheckButton;
        QTest::newRow("editor button") << MainInput::EditorButton;
        QTest::newRow("menu bar") << MainInput::MenuBar;
    }
    void mainWindowTakesNoInputWhileOpen() {
        QFETCH(MainInput, input);
        // Starts as true so that the test fails if the function that sets it never runs.
        bool reactedWhileOpen = true;
        QVERIFY(WithInfoOpen([&] {
            Press(input);
            reactedWhileOpen = Reacted(input);
        }));
        QVERIFY(!reactedWhileOpen);
        // Once OK was pressed the same input reaches the main window again.
        Press(input);
        // Proves that the input works at all. Without this, a click that missed its target would
        // look like a blocked one.
        QTRY_VERIFY(Reacted(input));
        // Only the menu bar row leaves a popup open; it is closed so that it does not take the
        // input of the next test.
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }

    void titleBarHasNoControlsAndSizeIsFixed() {
        Info->EnsureBuilt();  // the size is the description's
        const Qt::WindowFlags flags = Info->windowFlags();
        // With this flag the title bar shows only what is asked for explicitly, here the title and
        // none of the controls tested below.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        for (Qt::WindowType hint : {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                    Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint}) {
            QVERIFY2(!flags.testFlag(hint), qPrintable(QString::number(hint, 16)));
        }
        QCOMPARE(Info->minimumSize(), QSize(392, 272));
        QCOMPARE(Info->maximumSize(), QSize(392, 272));
        QSize shown;
        QPoint centreOffset;
        QVERIFY(WithInfoOpen([&] {
            // Asks for a larger size while the window is open. Minimum and maximum are equal, so
            // it has to stay at 392 by 272.
            Info->resize(500, 400);
            shown = Info->size();
            centreOffset = Info->geometry().center() - Info->screen()->availableGeometry().center();
        }));
        QCOMPARE(shown, QSize(392, 272));
        // Allows two pixels in all, horizontal and vertical deviation added together, for rounding
        // when the centres are computed.
        QVERIFY2(centreOffset.manhattanLength() <= 2, "not centred on the screen");
    }

    // Placement as the window system counts it: left edge and lower edge in the parent.
    void controlsSitWhereTheDescriptionPutsThem_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        // Not an ordinary rectangle: y is the distance from the parent's lower edge to the
        // control's lower edge. The test converts it to Qt's distance from the top.
        QTest::addColumn<QRect>("leftBottomSize");
        QTest::addColumn<bool>("centred");
        const QString client = QStringLiteral("ClientArea"), panel = QStringLiteral("Panel1");
        QTest::newRow("Gradient1") << "Gradient1" << client << QRect(0, 0, 392, 272) << false;
        QTest::newRow("Image1") << "Image1" << client << QRect(180, 220, 32, 32) << true;
        QTest::newRow("Panel1") << "Panel1" << client << QRect(16, 9, 360, 193) << true;
        QTest::newRow("ExplorerButton1") << "ExplorerButton1" << panel << QRect(134, 24, 92, 40) << true;
        QTest::newRow("Label1") << "Label1" << panel << QRect(7, 163, 346, 20) << true;
        QTest::newRow("Label2") << "Label2" << panel << QRect(7, 142, 346, 20) << true;
        QTest::newRow("Label3 between 2 and 4") << "Label3" << panel << QRect(7, 120, 346, 20) << true;
        QTest::newRow("Label4") << "Label4" << panel << QRect(7, 98, 346, 20) << true;
        QTest::newRow("Label5") << "Label5" << panel << QRect(7, 76, 346, 20) << true;
    }
    void controlsSitWhereTheDescriptionPutsThem() {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, leftBottomSize);
        QFETCH(bool, centred);
        QRect geometry;
        QString parentName;
        int parentWidth = 0;
        QVERIFY(WithInfoOpen([&] {
            auto* w = Info->findChild<QWidget*>(name);
            // A missing control leaves parentName empty, so the comparison after the window has
            // closed fails.
            if (!w) return;
            geometry = w->geometry();
            parentName = w->parentWidget()->objectName();
            parentWidth = w->parentWidget()->width();
        }));
        QCOMPARE(parentName, parent);
        const int parentHeight = parent == QStringLiteral("Panel1") ? 193 : 272;
        // For Panel1 this gives 272 - 9 - 193 = 70, for Label1 within the panel 193 - 163 - 20 =
        // 10.
        const int top = parentHeight - leftBottomSize.y() - leftBottomSize.height();
        QCOMPARE(geometry, QRect(leftBottomSize.x(), top, leftBottomSize.width(), leftBottomSize.height()));
        // Uses the parent's measured width: for a label (360 - 346) / 2 = 7, for Image1 (392 - 32)
        // / 2 = 180.
        if (centred) QCOMPARE(geometry.x(), (parentWidth - geometry.width()) / 2);
    }

    // Needs no showing: colours, alignment and texts are there once the window has been built.
    void labelsAreRedCentredAndTrue() {
        Info->EnsureBuilt();
        const QList<QLabel*> labels{Info->ui.Label1, Info->ui.Label2, Info->ui.Label3, Info->ui.Label4,
                                    Info->ui.Label5};
        for (QLabel* l : labels) {
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
            QCOMPARE(l->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
            // Without this the label would not paint its background, and the colour checked above
            // would have no visible effect.
            QVERIFY(l->autoFillBackground());
            QVERIFY(l->alignment().testFlag(Qt::AlignHCenter));
            QVERIFY(!l->wordWrap());
        }
        QCOMPARE(Info->ui.Label2->text(), QStringLiteral("Gedenkor 1.1"));
        QVERIFY(!Info->ui.Label1->text().isEmpty());
        QVERIFY(!Info->ui.Label3->text().isEmpty());
        // No web or e-mail address exists to show: the two labels stay empty.
        QVERIFY(Info->ui.Label4->text().isEmpty());
        QVERIFY(Info->ui.Label5->text().isEmpty());
        // Every text fits its label on one line.
        for (QLabel* l : labels)
            QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(), qPrintable(l->objectName()));
    }

    // The rendered window: the ramp from black at the bottom to green at the top, the
    // panel in the dialog colour, red text, the picture and the glyph drawn.
    void windowPaintsItsDescription() {
        QImage shot;
        QVERIFY(WithInfoOpen([&] { shot = Info->grab().toImage(); }));
        QCOMPARE(shot.size(), QSize(392, 272));
        // Column 3 lies left of the panel, which begins at x 16, so the gradient is bare there
        // from top to bottom.
        QCOMPARE(QColor(shot.pixel(3, 271)), QColor(0, 0, 0));
        QCOMPARE(QColor(shot.pixel(3, 0)), QColor(0, 0x80, 0));
        // Halfway up, the green should be about half of 0x80, that is 0x40. The open range from
        // 0x30 to 0x50 allows for rounding and for ramps drawn in steps.
        const QColor middle(shot.pixel(3, 136));
        QVERIFY(middle.green() > 0x30 && middle.green() < 0x50 && middle.red() == 0 && middle.blue() == 0);

        const QRect panel = Info->ui.Panel1->geometry();
        const QColor dialog = QApplication::palette().color(QPalette::Window);
        // Three pixels in from the corner is inside the panel but still left of the labels, which
        // begin at x 7.
        QCOMPARE(QColor(shot.pixel(panel.left() + 3, panel.top() + 3)), dialog);

        // The label's geometry is relative to the panel and has to be moved by the panel's corner
        // to match the picture of the whole window.
        const QRect label2 = Info->ui.Label2->geometry().translated(panel.topLeft());
        // One reddish pixel is enough, and both loops stop at it. The test asks whether text was
        // drawn, not what it looks like.
        bool red = false;
        for (int y = label2.top(); y <= label2.bottom() && !red; ++y)
            for (int x = label2.left(); x <= label2.right() && !red; ++x) red = IsReddish(shot.pixel(x, y));
        QVERIFY2(red, "no red text in Label2");

        QVERIFY(!Info->ui.Image1->pixmap().isNull());
        bool heart = false;
        // No shift is needed here, since the image lies directly in the client area and not in the
        // panel.
        const QRect image = Info->ui.Image1->geometry();
        for (int y = image.top(); y <= image.bottom() && !heart; ++y)
            for (int x = image.left(); x <= image.right() && !heart; ++x) heart = IsReddish(shot.pixel(x, y));
        QVERIFY2(heart, "Image1 shows no red heart");
        QVERIFY(!Info->ui.ExplorerButton1->icon().isNull());
        QCOMPARE(Info->ui.ExplorerButton1->text(), QStringLiteral("OK"));
        QVERIFY(!Info->windowIcon().pixmap(32, 32).isNull());
    }
};

GEDENKOR_GUI_TEST_MAIN(TestInfo)
#include "test_info.moc"
