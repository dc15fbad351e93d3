// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Where the windows lie and what they show at every size they can take: on the screen's
// available area whatever their stored position, every control reachable, and the
// editor's refusal hint over no field.
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "guitestmain.h"
#include "ui/bitmaplistview.h"
#include "windowfixture.h"

namespace {

const char* const kFieldNames[] = {"Edit2",     "Edit3",     "ComboBox1", "ComboBox2",
                                   "ComboBox3", "ComboBox4", "Edit4",     "Edit5"};

QRect globalRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// The refusal hint on screen.
QWidget* shownHint() {
    for (QWidget* w : QApplication::allWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String("RefusalHint")) return w;
    return nullptr;
}

}  // namespace

class TestGeometry : public QObject {
    Q_OBJECT

    WindowFixture fx;

    void openEditorOnAnEntry() {
        QVERIFY(fx.writeData("Muster;Erika;Geburtstag;12;08;1964;7;2\r\n"));
        EditForm->show();
        QVERIFY(QTest::qWaitForWindowActive(EditForm));
        TBitmapListView* list = EditForm->findChild<TBitmapListView*>(QStringLiteral("ListBox1"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        QTRY_COMPARE(EditForm->state().CurrentIndex, 0);
    }

private slots:
    void init() { fx.start(); }
    void cleanup() { fx.stop(); }

    // However far the user narrows the editor, every control stays whole in its window.
    void editorKeepsEveryControlWhole_data() {
        QTest::addColumn<QSize>("asked");
        QTest::newRow("narrowed to 300") << QSize(300, 442);
        QTest::newRow("lowered to 200") << QSize(622, 200);
        QTest::newRow("both") << QSize(300, 200);
        QTest::newRow("larger") << QSize(760, 520);
    }
    void editorKeepsEveryControlWhole() {
        QFETCH(QSize, asked);
        openEditorOnAnEntry();
        QCOMPARE(EditForm->minimumSize(), QSize(622, 442));
        EditForm->resize(asked);
        QTRY_VERIFY(EditForm->size().width() >= 622 && EditForm->size().height() >= 442);
        const QRect window = globalRect(EditForm);
        for (const char* name :
             {"Edit2", "Edit3", "ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4", "Edit4", "Edit5", "UpDown1",
              "UpDown2", "ListBox1", "ExplorerButton1", "ExplorerButton2", "ExplorerButton3", "ExplorerButton5"}) {
            const QWidget* w = EditForm->findChild<QWidget*>(QLatin1String(name));
            QVERIFY2(w && w->isVisible(), name);
            QVERIFY2(window.contains(globalRect(w)), name);
        }
    }

    // The hint of a refused character covers no field and lies inside the window, at the
    // smallest size the editor takes and at larger ones.
    void refusalHintCoversNoFieldAtEverySize_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("field");
        QTest::newRow("smallest, Name") << QSize(300, 200) << "Edit2";
        QTest::newRow("smallest, Vorname") << QSize(300, 200) << "Edit3";
        QTest::newRow("smallest, Rück") << QSize(300, 200) << "Edit5";
        QTest::newRow("larger, Vorname") << QSize(780, 560) << "Edit3";
    }
    void refusalHintCoversNoFieldAtEverySize() {
        QFETCH(QSize, size);
        QFETCH(QString, field);
        openEditorOnAnEntry();
        EditForm->resize(size);
        QLineEdit* edit = EditForm->findChild<QLineEdit*>(field);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_End);
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, field == "Edit5" ? "x" : ";", Qt::NoModifier);
        QWidget* hint = shownHint();
        QVERIFY(hint);
        const QRect hintArea = globalRect(hint);
        QVERIFY(globalRect(EditForm).contains(hintArea));
        for (const char* name : kFieldNames) {
            const QWidget* f = EditForm->findChild<QWidget*>(QLatin1String(name));
            QVERIFY2(!hintArea.intersects(globalRect(f)), name);
        }
    }

    // A window whose stored place lies off the screen is moved onto it, its title bar
    // first; one larger than the screen shrinks to it, and its controls scroll only when
    // the screen is smaller than they need.
    void windowsComeOntoTheScreen_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QSize>("size");
        QTest::newRow("past the lower right corner") << QPoint(700, 500) << QSize();
        QTest::newRow("above and left of the screen") << QPoint(-200, -100) << QSize();
        QTest::newRow("larger than the screen") << QPoint(50, 40) << QSize(1200, 900);
    }
    void windowsComeOntoTheScreen() {
        QFETCH(QPoint, at);
        QFETCH(QSize, size);
        QVERIFY(fx.copyData(QFINDTESTDATA("../data/check-2024-03-13.dat")));
        Ausgabe->EnsureBuilt();
        Ausgabe->move(at);
        if (size.isValid()) Ausgabe->resize(size);
        Ausgabe->ShowAusgabe();
        QVERIFY(QTest::qWaitForWindowExposed(Ausgabe));
        const QRect area = TForm::AvailableArea();
        QTRY_VERIFY2(area.contains(Ausgabe->frameGeometry()), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                                             .arg(Ausgabe->frameGeometry().x())
                                                                             .arg(Ausgabe->frameGeometry().y())
                                                                             .arg(Ausgabe->frameGeometry().width())
                                                                             .arg(Ausgabe->frameGeometry().height())));
        auto* scroll = Ausgabe->findChild<QScrollArea*>(QStringLiteral("ClientScroll"));
        QVERIFY(scroll);
        const bool cut = Ausgabe->centralWidget()->height() < 425;
        QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, cut);
    }
};

GEDENKOR_GUI_TEST_MAIN(TestGeometry)
#include "test_geometry.moc"
