// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The windows from the keyboard: every key of a window does exactly what its button does,
// and the keys change nothing a mouse user sees (no tab stops, no mnemonics).
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "guitestmain.h"
#include "ui/bitmaplistview.h"
#include "windowfixture.h"

namespace {

QString editorFixture(const char* name) { return QStringLiteral(GEDENKOR_TEST_DATA "/editor/") + QLatin1String(name); }

// What a step in the editor left behind, for comparing a key with its button.
struct EditorOutcome {
    QStringList texts;
    QStringList lines;
    QStringList questions;
    bool open = false;
    QByteArray file;
    QString focus;
};

bool operator==(const EditorOutcome& a, const EditorOutcome& b) {
    return a.texts == b.texts && a.lines == b.lines && a.questions == b.questions && a.open == b.open &&
           a.file == b.file && a.focus == b.focus;
}

char* toString(const EditorOutcome& o) {
    return QTest::toString(QStringLiteral("texts %1 | lines %2 | asked %3 | open %4 | file %5 | focus %6")
                               .arg(o.texts.join(','), o.lines.join(','), o.questions.join(','))
                               .arg(o.open)
                               .arg(QString::fromLatin1(o.file.toPercentEncoding()), o.focus));
}

}  // namespace

class TestKeys : public QObject {
    Q_OBJECT

    WindowFixture fx;

    template <class T>
    static T* child(QWidget* window, const char* name) {
        T* w = window->findChild<T*>(QLatin1String(name));
        if (!w) qFatal("no control %s", name);
        return w;
    }
    static TBitmapListView* editorList() { return child<TBitmapListView>(EditForm, "ListBox1"); }
    static QLineEdit* editorEdit(const char* name) { return child<QLineEdit>(EditForm, name); }

    static void typeText(QWidget* w, const QString& text) {
        for (QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    static void clickRow(int row) {
        TBitmapListView* l = editorList();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualRect(l->model()->index(row, 0)).center());
    }

    // The editor on three entries, the second one shown, its name changed to "Neu" and not
    // yet committed; with inList the list has the focus again (the edit committed).
    bool openEditorWithAnEdit(bool inList) {
        if (!QFile::copy(editorFixture("three.dat"), fx.dataPath())) return false;
        EditForm->show();
        if (!QTest::qWaitForWindowActive(EditForm)) return false;
        clickRow(1);
        QLineEdit* name = editorEdit("Edit2");
        QTest::mouseClick(name, Qt::LeftButton);
        if (!QTest::qWaitFor([name] { return name->hasFocus(); })) return false;
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        typeText(name, QStringLiteral("Neu"));
        if (inList) {
            clickRow(1);
            if (!QTest::qWaitFor([] { return editorList()->hasFocus(); })) return false;
        }
        return true;
    }

    EditorOutcome editorOutcome() const {
        EditorOutcome o;
        for (int i = 0; i < editorList()->Count(); ++i) o.texts << editorList()->ItemText(i);
        for (const std::string& l : EditForm->entryLines())
            o.lines << QString::fromLatin1(l.data(), qsizetype(l.size()));
        o.questions = fx.answers().questions();
        o.open = EditForm->isVisible();
        o.file = fx.readData();
        if (QWidget* f = QApplication::focusWidget()) o.focus = f->objectName();
        return o;
    }

private slots:
    void init() { fx.start(); }
    void cleanup() { fx.stop(); }

    // Each key against the button it stands for, from the same start, every question
    // answered "Ja": the same lists, questions, file, window and focus afterwards.
    void editorKeyDoesWhatItsButtonDoes_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("inList");
        QTest::addColumn<QString>("button");
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("Insert in Name adds") << int(Qt::Key_Insert) << 0 << false << "ExplorerButton2";
        QTest::newRow("Insert in the list adds") << int(Qt::Key_Insert) << 0 << true << "ExplorerButton2";
        QTest::newRow("Ctrl+N adds") << int(Qt::Key_N) << ctrl << false << "ExplorerButton2";
        QTest::newRow("Delete in the list removes") << int(Qt::Key_Delete) << 0 << true << "ExplorerButton1";
        QTest::newRow("Ctrl+Return is OK") << int(Qt::Key_Return) << ctrl << false << "ExplorerButton5";
        QTest::newRow("Ctrl+Enter of the keypad is OK")
            << int(Qt::Key_Enter) << (ctrl | int(Qt::KeypadModifier)) << false << "ExplorerButton5";
        QTest::newRow("Ctrl+S in the list is OK") << int(Qt::Key_S) << ctrl << true << "ExplorerButton5";
        QTest::newRow("Escape in Name is Cancel") << int(Qt::Key_Escape) << 0 << false << "ExplorerButton3";
        QTest::newRow("Escape in the list is Cancel") << int(Qt::Key_Escape) << 0 << true << "ExplorerButton3";
    }
    void editorKeyDoesWhatItsButtonDoes() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, inList);
        QFETCH(QString, button);

        QVERIFY(openEditorWithAnEdit(inList));
        fx.answers().answerNext(true);
        QTest::mouseClick(child<QToolButton>(EditForm, button.toLatin1().constData()), Qt::LeftButton);
        const EditorOutcome clicked = editorOutcome();

        fx.start();
        QVERIFY(openEditorWithAnEdit(inList));
        fx.answers().answerNext(true);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const EditorOutcome typed = editorOutcome();

        QCOMPARE(typed, clicked);
        // The step did something at all: the lists or the window changed, or it asked.
        QVERIFY(!typed.open || typed.texts.size() != 3 || !typed.questions.isEmpty());
    }

    // Delete in the list does what the remove button does in that state: with nothing
    // selected the button is disabled, and the key asks nothing and removes nothing.
    void deleteWithNothingSelectedDoesNothing_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("removed");  // entries removed by the button before the key
        QTest::newRow("right after opening") << QByteArray("Muster;Erika;;12;08;1964;7;2\r\n") << 0;
        QTest::newRow("an empty list") << QByteArray() << 0;
        QTest::newRow("the only entry just removed") << QByteArray("Muster;Erika;;12;08;1964;7;2\r\n") << 1;
    }
    void deleteWithNothingSelectedDoesNothing() {
        QFETCH(QByteArray, data);
        QFETCH(int, removed);
        QVERIFY(fx.writeData(data));
        EditForm->show();
        QVERIFY(QTest::qWaitForWindowActive(EditForm));
        TBitmapListView* list = editorList();
        auto* remove = child<QToolButton>(EditForm, "ExplorerButton1");
        for (int i = 0; i < removed; ++i) {
            clickRow(0);
            fx.answers().answerNext(true);
            QTest::mouseClick(remove, Qt::LeftButton);
        }
        const int count = list->Count();
        const QStringList askedBefore = fx.answers().questions();
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        QCOMPARE(list->SelectedRow(), -1);
        QVERIFY(!remove->isEnabled());
        fx.answers().answerNext(true);
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(fx.answers().questions(), askedBefore);
        QCOMPARE(list->Count(), count);
        QVERIFY(EditForm->isVisible());
    }

    // Keys that mean something in a text field keep that meaning there.
    void editorKeysLeaveTheFieldsTheirEditing() {
        QVERIFY(openEditorWithAnEdit(false));
        QLineEdit* name = editorEdit("Edit2");
        QTest::keyClick(name, Qt::Key_Home);
        QTest::keyClick(name, Qt::Key_Delete);
        QCOMPARE(name->text(), QStringLiteral("eu"));
        QCOMPARE(editorList()->Count(), 3);
        QVERIFY(fx.answers().questions().isEmpty());
        QVERIFY(EditForm->isVisible());
    }

    // Vor and Rück have keys of their own and stay out of the tab order; what is typed
    // there after the key is committed like a typed value after a click.
    void editorKeysReachTheDayCounts_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("line");
        QTest::newRow("Alt+V: Vor") << int(Qt::Key_V) << "Edit4"
                                    << "Muster;Erika;Geburtstag;12;08;1964;9;2";
        QTest::newRow("Alt+R: Rück") << int(Qt::Key_R) << "Edit5"
                                     << "Muster;Erika;Geburtstag;12;08;1964;7;9";
    }
    void editorKeysReachTheDayCounts() {
        QFETCH(int, key);
        QFETCH(QString, field);
        QFETCH(QString, line);
        QVERIFY(QFile::copy(editorFixture("three.dat"), fx.dataPath()));
        EditForm->show();
        QVERIFY(QTest::qWaitForWindowActive(EditForm));
        // Nothing shown: the fields are disabled and the key goes nowhere.
        editorList()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(editorList()->hasFocus());
        QTest::keyClick(editorList(), Qt::Key(key), Qt::AltModifier);
        QVERIFY(editorList()->hasFocus());

        clickRow(1);
        QLineEdit* edit = editorEdit(field.toLatin1().constData());
        QTest::keyClick(editorList(), Qt::Key(key), Qt::AltModifier);
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        typeText(edit, QStringLiteral("9"));
        clickRow(1);
        QTRY_VERIFY(editorList()->hasFocus());
        QCOMPARE(QString::fromStdString(EditForm->entryLines().at(1)), line);
        QVERIFY(!(edit->focusPolicy() & Qt::TabFocus));

        // The tab order is still Name, Vorname, the date, the kind, the list.
        QStringList order;
        QWidget* w = editorEdit("Edit2");
        w->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(w->hasFocus());
        for (int i = 0; i < 7; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order,
                 (QStringList{"Edit2", "Edit3", "ComboBox2", "ComboBox3", "ComboBox4", "ComboBox1", "ListBox1"}));
    }

    // With no entry current, End goes to the last entry and Page Down a page down; Down and
    // Home to the first.
    void editorListFirstKey_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("row");  // -2: the last; -3: the last whole row on the screen
        QTest::newRow("End, three entries") << int(Qt::Key_End) << 3 << -2;
        QTest::newRow("End, forty entries") << int(Qt::Key_End) << 40 << -2;
        QTest::newRow("Page Down, forty entries") << int(Qt::Key_PageDown) << 40 << -3;
        QTest::newRow("Page Down, three entries") << int(Qt::Key_PageDown) << 3 << -2;
        QTest::newRow("Down") << int(Qt::Key_Down) << 40 << 0;
        QTest::newRow("Home") << int(Qt::Key_Home) << 40 << 0;
    }
    void editorListFirstKey() {
        QFETCH(int, key);
        QFETCH(int, entries);
        QFETCH(int, row);
        QByteArray data;
        for (int i = 0; i < entries; ++i)
            data += QStringLiteral("Name%1;Vorname;;01;01;1960;3;1\r\n").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
        QVERIFY(fx.writeData(data));
        EditForm->show();
        QVERIFY(QTest::qWaitForWindowActive(EditForm));
        TBitmapListView* list = editorList();
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key(key));
        const int itemHeight = list->visualRect(list->model()->index(0, 0)).height();
        const int want = row == -2 ? entries - 1 : row == -3 ? list->viewport()->height() / itemHeight - 1 : row;
        QVERIFY(want > 0 || row == 0);
        QCOMPARE(list->selectionModel()->selectedIndexes().size(), 1);
        QCOMPARE(list->SelectedRow(), want);
        QCOMPARE(editorEdit("Edit2")->text(), QStringLiteral("Name%1").arg(want, 2, 10, QLatin1Char('0')));
    }

    // A surname longer than its field shows its start when its entry is chosen.
    void longSurnameShowsItsStart() {
        const QString longName = QStringLiteral("Anfang") + QString(60, QLatin1Char('x')) + QStringLiteral("Ende");
        QVERIFY(fx.writeData((longName + QStringLiteral(";Erika;;01;01;1960;3;1\r\n")).toLatin1()));
        EditForm->show();
        QVERIFY(QTest::qWaitForWindowActive(EditForm));
        clickRow(0);
        QLineEdit* name = editorEdit("Edit2");
        QCOMPARE(name->text(), longName);
        QCOMPARE(name->cursorPosition(), 0);
        // What is drawn is the start: the field's left part shows "Anfang", so it differs
        // from the same field showing the end.
        const QImage start = name->grab().toImage();
        name->setCursorPosition(longName.size());
        QVERIFY(name->grab().toImage() != start);
    }

    // A drop-down opened on a text that is no item closes on Enter and on Escape, and
    // the text stays; typing then goes into the drop-down again.
    void dropDownOnAStrangeTextCloses_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void dropDownOnAStrangeTextCloses() {
        QFETCH(int, key);
        QVERIFY(QFile::copy(editorFixture("three.dat"), fx.dataPath()));
        EditForm->show();
        QVERIFY(QTest::qWaitForWindowActive(EditForm));
        clickRow(1);
        QComboBox* month = child<QComboBox>(EditForm, "ComboBox3");
        QTest::mouseClick(month->lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(month->hasFocus());
        QTest::keyClick(month->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        typeText(month->lineEdit(), QStringLiteral("2"));
        QTest::keyClick(month, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(month->view()->isVisible());
        QTest::keyClick(month->view(), Qt::Key(key));
        QTRY_VERIFY(!month->view()->isVisible());
        QCOMPARE(month->currentText(), QStringLiteral("2"));
        QTRY_VERIFY(month->hasFocus());
        typeText(month->lineEdit(), QStringLiteral("1"));
        QCOMPARE(month->currentText(), QStringLiteral("21"));
    }

    // Escape in an opened list closes the list alone, however it was opened: the window's
    // own Escape (Cancel, which would ask, since entering the drop-down marked the
    // database changed) waits for the next one. The key comes as the window system sends
    // it, to the window that has the keyboard.
    void escapeInAnOpenedListClosesOnlyTheList_data() {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("opened by Alt+Down") << false;
        QTest::newRow("opened by a click on the arrow") << true;
    }
    void escapeInAnOpenedListClosesOnlyTheList() {
        QFETCH(bool, byMouse);
        QVERIFY(QFile::copy(editorFixture("three.dat"), fx.dataPath()));
        EditForm->show();
        QVERIFY(QTest::qWaitForWindowActive(EditForm));
        clickRow(1);
        QComboBox* day = child<QComboBox>(EditForm, "ComboBox2");
        QTest::mouseClick(day->lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(day->hasFocus());
        if (byMouse)
            QTest::mouseClick(day, Qt::LeftButton, {}, QPoint(day->width() - 4, day->height() / 2));
        else
            QTest::keyClick(EditForm->windowHandle(), Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(day->view()->isVisible());
        QTest::keyClick(EditForm->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!day->view()->isVisible());
        QVERIFY2(fx.answers().questions().isEmpty(), qPrintable(fx.answers().questions().join('|')));
        QVERIFY(EditForm->isVisible());
        // (Offscreen gives the keyboard back to no window after a list opened by a click.)
        if (!EditForm->isActiveWindow()) EditForm->activateWindow();
        QTRY_VERIFY(day->hasFocus());
        // The next Escape is the window's again: Cancel asks about the change ("Nein" keeps
        // the window), or closes a window with none.
        fx.answers().answerNext(false);
        QTest::keyClick(EditForm->windowHandle(), Qt::Key_Escape);
        const QStringList asked = fx.answers().questions();
        QVERIFY(asked.isEmpty() ? !EditForm->isVisible() : EditForm->isVisible());
        QVERIFY(asked.isEmpty() || asked == QStringList{QStringLiteral(
                                                "Soll der Datenbank-Editor, OHNE zu speichern, geschlossen werden ?")});
    }

    // The results window closes by Escape and Enter as by OK; in check mode that ends
    // the program, as OK does.
    void resultsKeysDoWhatOkDoes_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("checkMode");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
        QTest::newRow("Return") << int(Qt::Key_Return) << false;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << false;
        QTest::newRow("Escape, check mode") << int(Qt::Key_Escape) << true;
        QTest::newRow("Return, check mode") << int(Qt::Key_Return) << true;
    }
    void resultsKeysDoWhatOkDoes() {
        QFETCH(int, key);
        QFETCH(bool, checkMode);
        QVERIFY(fx.copyData(QFINDTESTDATA("../data/check-2024-03-13.dat")));
        if (!checkMode) {
            Ausgabe->ShowAusgabe();
            QVERIFY(QTest::qWaitForWindowActive(Ausgabe));
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Ausgabe, Qt::Key(key));
            QVERIFY(!Ausgabe->isVisible());
            QVERIFY(!Ausgabe->HasOnScreenWindow());
            QCOMPARE(fx.ended().calls(), 0);
            return;
        }
        StartCheck = true;
        bool closedByKey = false;
        QTimer::singleShot(0, [&] {
            if (!QTest::qWaitForWindowActive(Ausgabe)) return;
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Ausgabe, Qt::Key(key));
            closedByKey = fx.ended().calls() == 1;
            // A key that did nothing: OK ends the modal show, so the test goes on.
            if (!closedByKey) Ausgabe->ui.ExplorerButton1->click();
        });
        try {
            Ausgabe->ShowAusgabe();
        } catch (const ProgramEnded&) {
        }
        QVERIFY(closedByKey);
        QCOMPARE(fx.ended().calls(), 1);
    }

    // F10 opens the main window's menu bar at its first menu; the menu items still carry
    // no shortcut and no mnemonic.
    void f10OpensTheMenuBar() {
        Haupt->show();
        QVERIFY(QTest::qWaitForWindowActive(Haupt));
        QTest::keyClick(Haupt, Qt::Key_F10);
        QTRY_VERIFY(Haupt->ui.MenuItem1->isVisible());
        QCOMPARE(Haupt->ui.MainMenu1->activeAction(), Haupt->ui.MenuItem1->menuAction());
        QTest::keyClick(Haupt->ui.MenuItem1, Qt::Key_Escape);
        for (QAction* menu : Haupt->ui.MainMenu1->actions()) QVERIFY(!menu->text().contains(QLatin1Char('&')));
    }
};

GEDENKOR_GUI_TEST_MAIN(TestKeys)
#include "test_keys.moc"
