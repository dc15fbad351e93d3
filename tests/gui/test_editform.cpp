// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The database editor as its user meets it: scenarios on the offscreen platform, from
// fixture files copied into a temporary folder, checked in the window and in the saved file.
#include <sys/resource.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <csignal>
#include <optional>

#include "guitestmain.h"
#include "shell/haupt.h"
#include "shell/startup.h"
#include "ui/application.h"
#include "ui/bitmaplistview.h"
#include "ui/endprogram.h"
#include "ui/updown.h"
#include "ui/warningbox.h"
#include "windowfixture.h"
#include "windows/editform.h"

namespace {

// While it lives, no file of this process can grow past a few bytes: every save fails.
class FileSizeLimit {
public:
    FileSizeLimit() {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit small = old_;
        small.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

const char* const kFieldNames[] = {"Edit2",     "Edit3",     "ComboBox1", "ComboBox2",
                                   "ComboBox3", "ComboBox4", "Edit4",     "Edit5"};

}  // namespace

class TestEditForm : public QObject {
    Q_OBJECT

    WindowFixture fx;
    TEditForm* form_ = nullptr;

    QString path() const { return fx.dataPath(); }
    QByteArray fileBytes() const { return fx.readData(); }
    static QString fixture(const QString& name) { return QStringLiteral(GEDENKOR_TEST_DATA "/editor/") + name; }

    template <class T>
    T* child(const char* name) const {
        T* w = form_->findChild<T*>(QLatin1String(name));
        if (!w) qFatal("no control %s", name);
        return w;
    }
    TBitmapListView* list() const { return child<TBitmapListView>("ListBox1"); }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(name); }
    QComboBox* combo(const char* name) const { return child<QComboBox>(name); }
    QStringList listTexts() const {
        QStringList out;
        for (int i = 0; i < list()->Count(); ++i) out << list()->ItemText(i);
        return out;
    }
    int selectedRow() const { return list()->SelectedRow(); }
    QStringList lines() const {
        QStringList out;
        for (const auto& l : form_->entryLines())
            out << QString::fromLatin1(l.data(), static_cast<qsizetype>(l.size()));
        return out;
    }

    void open(const QString& fixtureName = QString()) {
        if (!fixtureName.isEmpty() && !QFile::exists(path())) QVERIFY(QFile::copy(fixture(fixtureName), path()));
        form_->show();
        QVERIFY(QTest::qWaitForWindowActive(form_));
    }
    void clickRow(int row) {
        TBitmapListView* l = list();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualRect(l->model()->index(row, 0)).center());
    }
    void clickButton(const char* name) { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }
    // Clicks into a field and replaces its text by typing, leaving the focus there.
    void typeInto(QWidget* field, const QString& text) {
        activate();
        QTest::mouseClick(field, Qt::LeftButton);
        QTRY_VERIFY(field->hasFocus() || field->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            typeText(field, text);
    }
    // Key by key; keyClicks cannot type umlauts.
    static void typeText(QWidget* w, const QString& text) {
        for (QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void typeInto(QComboBox* box, const QString& text) { typeInto(static_cast<QWidget*>(box->lineEdit()), text); }
    // Leaves the focused field with the tab key.
    void leaveField() {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // A question box closing hands the activation back later.
    void activate() {
        if (form_->isActiveWindow()) return;
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_));
    }
    // The refusal hint on screen, whatever shows it.
    static QWidget* shownHint() {
        for (QWidget* w : QApplication::allWidgets())
            if (w->isVisible() &&
                (w->objectName() == QLatin1String("RefusalHint") || w->objectName() == QLatin1String("qtooltip_label")))
                return w;
        return nullptr;
    }
    // Where a field draws its text: a drop-down's own line edit.
    QWidget* textWidget(const char* name) const {
        QWidget* w = child<QWidget>(name);
        if (auto* box = qobject_cast<QComboBox*>(w)) return box->lineEdit();
        return w;
    }
    // The contrast ratio of two colours, as WCAG defines it.
    static double contrast(const QColor& a, const QColor& b) {
        const auto luminance = [](const QColor& c) {
            const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }
    // The next questions get these answers, in turn.
    void answer(const QList<bool>& answers) {
        for (bool yes : answers) fx.answers().answerNext(yes);
    }
    QStringList asked() const { return fx.answers().questions(); }

private slots:
    void init() {
        fx.start();
        QVERIFY(fx.folder().isValid());
        form_ = EditForm;
    }
    void cleanup() {
        fx.stop();
        form_ = nullptr;
    }

    void openingWithoutFileThenAddingCreatesIt() {
        open();
        QCOMPARE(list()->Count(), 0);
        QVERIFY(!edit("Edit2")->isEnabled());
        QVERIFY(!combo("ComboBox2")->isEnabled());
        QVERIFY(!child<QAbstractButton>("ExplorerButton1")->isEnabled());
        QVERIFY(child<QAbstractButton>("ExplorerButton2")->isEnabled());
        clickButton("ExplorerButton2");
        QCOMPARE(listTexts(), QStringList{QStringLiteral("  ")});
        QCOMPARE(selectedRow(), 0);
        QVERIFY(edit("Edit2")->isEnabled());
        QTRY_VERIFY(edit("Edit2")->hasFocus());
        clickButton("ExplorerButton5");
        QVERIFY(!form_->isVisible());
        QCOMPARE(fileBytes(), QByteArray(";;;01;01;1960;3;1\r\n"));
    }

    void newEntryKeepsTwoSpacesUntilItsNameIsCommitted() {
        open(QStringLiteral("one.dat"));
        clickButton("ExplorerButton2");
        QTRY_VERIFY(edit("Edit2")->hasFocus());
        typeText(edit("Edit2"), QStringLiteral("Neu"));
        QCOMPARE(listTexts().last(), QStringLiteral("  "));
        leaveField();
        QCOMPARE(listTexts(), (QStringList{QStringLiteral("Muster Erika"), QStringLiteral("Neu ")}));
        QCOMPARE(lines().last(), QStringLiteral("Neu;;;01;01;1960;3;1"));
    }

    void editsOfOneField_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("listText");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("only the day: list text stays")
            << "ComboBox2"
            << "25"
            << "Muster Erika" << QByteArray("Muster;Erika;Geburtstag;25;08;1964;7;2");
        QTest::newRow("single digit 5 is stored as 5")
            << "ComboBox2"
            << "5"
            << "Muster Erika" << QByteArray("Muster;Erika;Geburtstag;5;08;1964;7;2");
        QTest::newRow("typed 150 days ahead stays 150")
            << "Edit4"
            << "150"
            << "Muster Erika" << QByteArray("Muster;Erika;Geburtstag;12;08;1964;150;2");
        QTest::newRow("surname rebuilds the list text")
            << "Edit2"
            << "Mustermann"
            << "Mustermann Erika" << QByteArray("Mustermann;Erika;Geburtstag;12;08;1964;7;2");
        QTest::newRow("umlaut first name in code page 850")
            << "Edit3"
            << "Jürgen"
            << "Muster Jürgen" << QByteArray("Muster;J\x81rgen;Geburtstag;12;08;1964;7;2");
        QTest::newRow("free text kind") << "ComboBox1"
                                        << "Taufe"
                                        << "Muster Erika" << QByteArray("Muster;Erika;Taufe;12;08;1964;7;2");
        QTest::newRow("empty year") << "ComboBox4"
                                    << ""
                                    << "Muster Erika" << QByteArray("Muster;Erika;Geburtstag;12;08;;7;2");
    }
    void editsOfOneField() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, listText);
        QFETCH(QByteArray, line);
        open(QStringLiteral("three.dat"));
        clickRow(1);
        QWidget* w = child<QWidget>(field.toLatin1().constData());
        if (auto* box = qobject_cast<QComboBox*>(w))
            typeInto(box, typed);
        else
            typeInto(w, typed);
        leaveField();
        QCOMPARE(listTexts().at(1), listText);
        QCOMPARE(form_->entryLines().at(1), line.toStdString());
        clickButton("ExplorerButton5");
        QVERIFY(!form_->isVisible());
        QVERIFY2(fileBytes().contains("\n" + line + "\r\n"), fileBytes().constData());
    }

    // A drop-down stores what was typed into it: no item of its list completes the text.
    void typedTextIsNotCompleted_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("day 1 is not 10") << "ComboBox2"
                                         << "1" << QByteArray("Muster;Erika;Geburtstag;1;08;1964;7;2");
        QTest::newRow("day 2 is not 20") << "ComboBox2"
                                         << "2" << QByteArray("Muster;Erika;Geburtstag;2;08;1964;7;2");
        QTest::newRow("day 3 is not 30") << "ComboBox2"
                                         << "3" << QByteArray("Muster;Erika;Geburtstag;3;08;1964;7;2");
        QTest::newRow("month 1 is not 10") << "ComboBox3"
                                           << "1" << QByteArray("Muster;Erika;Geburtstag;12;1;1964;7;2");
        QTest::newRow("year 19 is not 1900") << "ComboBox4"
                                             << "19" << QByteArray("Muster;Erika;Geburtstag;12;08;19;7;2");
        QTest::newRow("kind Ge is not Geburtstag") << "ComboBox1"
                                                   << "Ge" << QByteArray("Muster;Erika;Ge;12;08;1964;7;2");
    }
    void typedTextIsNotCompleted() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QByteArray, line);
        open(QStringLiteral("three.dat"));
        clickRow(1);
        QComboBox* box = combo(field.toLatin1().constData());
        typeInto(box, typed);
        QCOMPARE(box->currentText(), typed);
        leaveField();
        QCOMPARE(form_->entryLines().at(1), line.toStdString());
    }

    // Arrow keys and the wheel move a drop-down from the value it shows; a text that is not
    // in its list stays as it is.
    void steppingMovesFromTheShownValue_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("step");  // "Down", "Up", "wheel down", "wheel up"
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QString>("after");
        // handedited.dat: 0 Aaa 12.08.1975 Geburtstag, 1 Bbb 5.45.1890 Taufe, 2 Ccc 013.03.01960
        QTest::newRow("day 12, Down: 13") << 0 << "ComboBox2"
                                          << "Down" << true << "13";
        QTest::newRow("day 12, Up: 11") << 0 << "ComboBox2"
                                        << "Up" << true << "11";
        QTest::newRow("month 08, Down: 09") << 0 << "ComboBox3"
                                            << "Down" << true << "09";
        QTest::newRow("year 1975, wheel down: 1976") << 0 << "ComboBox4"
                                                     << "wheel down" << true << "1976";
        QTest::newRow("year 1975, wheel up: 1974") << 0 << "ComboBox4"
                                                   << "wheel up" << true << "1974";
        QTest::newRow("kind Geburtstag, Down: Hochzeitstag") << 0 << "ComboBox1"
                                                             << "Down" << true << "Hochzeitstag";
        QTest::newRow("wheel over an unfocused year changes nothing") << 0 << "ComboBox4"
                                                                      << "wheel down" << false << "1975";
        QTest::newRow("day 5 is not in the list: Down keeps it") << 1 << "ComboBox2"
                                                                 << "Down" << true << "5";
        QTest::newRow("month 45 is not in the list: Down keeps it") << 1 << "ComboBox3"
                                                                    << "Down" << true << "45";
        QTest::newRow("year 1890 is not in the list: wheel keeps it") << 1 << "ComboBox4"
                                                                      << "wheel down" << true << "1890";
        QTest::newRow("kind Taufe is not in the list: Down keeps it") << 1 << "ComboBox1"
                                                                      << "Down" << true << "Taufe";
        QTest::newRow("day 013 is not in the list: Up keeps it") << 2 << "ComboBox2"
                                                                 << "Up" << true << "013";
    }
    void steppingMovesFromTheShownValue() {
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(QString, step);
        QFETCH(bool, focused);
        QFETCH(QString, after);
        open(QStringLiteral("handedited.dat"));
        clickRow(row);
        QComboBox* box = combo(field.toLatin1().constData());
        if (focused) {
            QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
            QTRY_VERIFY(box->hasFocus());
        }
        if (step.startsWith(QLatin1String("wheel"))) {
            const QPointF at = QRectF(box->rect()).center();
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(),
                              QPoint(0, step.endsWith(QLatin1String("up")) ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &wheel);
        } else {
            QTest::keyClick(box, step == QLatin1String("Up") ? Qt::Key_Up : Qt::Key_Down);
        }
        QCOMPARE(box->currentText(), after);
        if (!focused) {
            QVERIFY(!box->hasFocus());
            return;
        }
        leaveField();
        const AnniversaryEntry stored = ParseEntryLine(form_->entryLines().at(static_cast<std::size_t>(row)));
        const std::string shown[] = {stored.Kind, stored.Day, stored.Month, stored.Year};
        QCOMPARE(QString::fromStdString(shown[field.back().digitValue() - 1]), after);
    }

    void openedListStartsAtTheShownValue_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("current");  // empty: no item is current
        QTest::newRow("day 12") << 0 << "ComboBox2"
                                << "12";
        QTest::newRow("month 08") << 0 << "ComboBox3"
                                  << "08";
        QTest::newRow("year 1975") << 0 << "ComboBox4"
                                   << "1975";
        QTest::newRow("kind Geburtstag") << 0 << "ComboBox1"
                                         << "Geburtstag";
        QTest::newRow("day 5 is no item") << 1 << "ComboBox2"
                                          << "";
        QTest::newRow("year 1890 is no item") << 1 << "ComboBox4"
                                              << "";
    }
    void openedListStartsAtTheShownValue() {
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(QString, current);
        open(QStringLiteral("handedited.dat"));
        clickRow(row);
        QComboBox* box = combo(field.toLatin1().constData());
        const QString shown = box->currentText();
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        QCOMPARE(box->view()->currentIndex().data().toString(), current);
        box->hidePopup();
        QCOMPARE(box->currentText(), shown);
    }

    // What a user does not touch keeps its stored text, however long; the width of a field
    // limits only what is typed into it.
    void untouchedFieldsKeepTheirStoredText_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("day 013 and year 01960 survive a change of Vor")
            << 2 << "Edit4"
            << "4" << QByteArray("Ccc;Day3;;013;03;01960;4;1");
        QTest::newRow("day 013 and year 01960 survive a change of the name")
            << 2 << "Edit2"
            << "Cc" << QByteArray("Cc;Day3;;013;03;01960;3;1");
        QTest::newRow("month 45 and days ahead 45 survive a change of the kind")
            << 1 << "ComboBox1"
            << "Feier" << QByteArray("Bbb;Day2;Feier;5;45;1890;45;1");
    }
    void untouchedFieldsKeepTheirStoredText() {
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QByteArray, line);
        open(QStringLiteral("handedited.dat"));
        clickRow(row);
        if (row == 2) {
            QCOMPARE(combo("ComboBox2")->currentText(), QStringLiteral("013"));
            QCOMPARE(combo("ComboBox4")->currentText(), QStringLiteral("01960"));
        }
        QWidget* w = child<QWidget>(field.toLatin1().constData());
        if (auto* box = qobject_cast<QComboBox*>(w))
            typeInto(box, typed);
        else
            typeInto(w, typed);
        leaveField();
        QCOMPARE(form_->entryLines().at(static_cast<std::size_t>(row)), line.toStdString());
        clickButton("ExplorerButton5");
        QVERIFY2(fileBytes().contains(line + "\r\n"), fileBytes().constData());
    }

    void widthLimitsWhatIsTyped() {
        open(QStringLiteral("handedited.dat"));
        clickRow(2);
        QComboBox* day = combo("ComboBox2");
        QTest::mouseClick(day->lineEdit(), Qt::LeftButton);
        day->lineEdit()->end(false);
        QTest::keyClick(day, Qt::Key_4);  // the stored 013 may not grow
        QCOMPARE(day->currentText(), QStringLiteral("013"));
        QTest::keyClick(day, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(day, QStringLiteral("123"));
        QCOMPARE(day->currentText(), QStringLiteral("12"));
        QComboBox* year = combo("ComboBox4");
        QTest::mouseClick(year->lineEdit(), Qt::LeftButton);
        QTest::keyClick(year, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(year, QStringLiteral("19601"));
        QCOMPARE(year->currentText(), QStringLiteral("1960"));
        leaveField();
        QCOMPARE(lines().at(2), QStringLiteral("Ccc;Day3;;12;03;1960;3;1"));
    }

    // An edit typed after the editor was activated again (no focus change inside the window
    // tells of it) counts like any other: OK and the title bar save it, Cancel asks.
    void editAfterReactivationCounts_data() {
        QTest::addColumn<QString>("closeBy");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("questions");
        QTest::newRow("OK saves it") << "OK" << true << 0;
        QTest::newRow("the title bar saves it") << "title bar" << true << 0;
        QTest::newRow("Cancel asks, Ja drops it") << "Cancel" << false << 1;
    }
    void editAfterReactivationCounts() {
        QFETCH(QString, closeBy);
        QFETCH(bool, saved);
        open(QStringLiteral("three.dat"));
        const QByteArray before = fileBytes();
        clickRow(1);
        QTRY_VERIFY(list()->hasFocus());
        Haupt->show();
        Haupt->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Haupt));
        // The click into Name arrives before the editor is active again, as it does
        // without a window manager: the focus moves without any focus event.
        edit("Edit2")->setFocus(Qt::MouseFocusReason);
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_));
        QTRY_VERIFY(edit("Edit2")->hasFocus());
        edit("Edit2")->selectAll();
        typeText(edit("Edit2"), QStringLiteral("Neumann"));
        if (closeBy == QLatin1String("OK")) {
            clickButton("ExplorerButton5");
        } else if (closeBy == QLatin1String("title bar")) {
            form_->windowHandle()->close();
        } else {
            answer({true});
            clickButton("ExplorerButton3");
        }
        QTEST(static_cast<int>(asked().size()), "questions");
        QVERIFY(!form_->isVisible());
        if (saved)
            QVERIFY2(fileBytes().contains("\nNeumann;Erika;Geburtstag;12;08;1964;7;2\r\n"), fileBytes().constData());
        else
            QCOMPARE(fileBytes(), before);
    }

    void closingAfterOnlyLookingWritesNothing() {
        // Showing an entry is no change: OK after selecting one leaves the file alone.
        open(QStringLiteral("mixed.dat"));
        const QByteArray before = fileBytes();
        clickRow(1);
        clickButton("ExplorerButton5");
        QVERIFY(!form_->isVisible());
        QCOMPARE(fileBytes(), before);
    }

    // The hint of a refused character lies where it covers no field, and closes at the
    // next click or key without taking it.
    void refusalHintCoversNoField_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("semicolon in Name") << "Edit2"
                                           << ";";
        QTest::newRow("semicolon in Vorname") << "Edit3"
                                              << ";";
        QTest::newRow("third digit of the day") << "ComboBox2"
                                                << "123";
        QTest::newRow("fifth digit of the year") << "ComboBox4"
                                                 << "19601";
        QTest::newRow("semicolon in the kind") << "ComboBox1"
                                               << "a;";
        QTest::newRow("letter in Vor") << "Edit4"
                                       << "x";
        QTest::newRow("letter in Rück") << "Edit5"
                                        << "x";
    }
    void refusalHintCoversNoField() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        open(QStringLiteral("three.dat"));
        clickRow(1);
        QWidget* w = child<QWidget>(field.toLatin1().constData());
        if (auto* box = qobject_cast<QComboBox*>(w))
            typeInto(box, typed);
        else
            typeInto(w, typed);
        QWidget* hint = shownHint();
        QVERIFY(hint);
        const QRect hintArea(hint->mapToGlobal(QPoint(0, 0)), hint->size());
        for (const char* name : kFieldNames) {
            QWidget* f = child<QWidget>(name);
            const QRect area(f->mapToGlobal(QPoint(0, 0)), f->size());
            QVERIFY2(!hintArea.intersects(area), name);
        }
    }

    void refusalHintClosesAtTheNextClickOrKey_data() {
        QTest::addColumn<bool>("byClick");
        QTest::newRow("a click into Vorname lands there") << true;
        QTest::newRow("a key closes it") << false;
    }
    void refusalHintClosesAtTheNextClickOrKey() {
        QFETCH(bool, byClick);
        open(QStringLiteral("three.dat"));
        clickRow(1);
        typeInto(edit("Edit2"), QStringLiteral("A;"));
        QVERIFY(shownHint());
        if (byClick) {
            // Through the window, as a real click finds its widget.
            QLineEdit* first = edit("Edit3");
            const QPoint at = first->mapTo(form_, first->rect().center());
            QTest::mouseClick(form_->windowHandle(), Qt::LeftButton, {}, at);
            QTRY_VERIFY(first->hasFocus());
            QVERIFY(!shownHint());
            typeText(QApplication::focusWidget(), QStringLiteral("x"));
            QCOMPARE(first->text(), QStringLiteral("Erikax"));
            QCOMPARE(edit("Edit2")->text(), QStringLiteral("A"));
        } else {
            QTest::keyClick(edit("Edit2"), Qt::Key_B);
            QVERIFY(!shownHint());
            QCOMPARE(edit("Edit2")->text(), QStringLiteral("Ab"));
        }
    }

    // The fields of a removed or not yet chosen entry are greyed but readable.
    void disabledFieldsAreReadable() {
        open(QStringLiteral("one.dat"));
        clickRow(0);
        QHash<QString, double> enabledContrast;
        for (const char* name : kFieldNames) {
            const QWidget* text = textWidget(name);
            enabledContrast[name] = contrast(text->palette().color(QPalette::Active, QPalette::Text),
                                             text->palette().color(QPalette::Active, QPalette::Base));
        }
        answer({true});
        clickButton("ExplorerButton1");  // the only entry: the fields keep its texts, greyed
        QVERIFY(!edit("Edit2")->isEnabled());
        QCOMPARE(edit("Edit2")->text(), QStringLiteral("Muster"));
        for (const char* name : kFieldNames) {
            const QWidget* text = textWidget(name);
            QVERIFY2(!text->isEnabled(), name);
            const QPalette& p = text->palette();
            const double disabled =
                contrast(p.color(QPalette::Disabled, QPalette::Text), p.color(QPalette::Disabled, QPalette::Base));
            qInfo("%s: disabled text %s on %s, contrast %.2f:1 (enabled %.2f:1)", name,
                  qPrintable(p.color(QPalette::Disabled, QPalette::Text).name()),
                  qPrintable(p.color(QPalette::Disabled, QPalette::Base).name()), disabled, enabledContrast[name]);
            QVERIFY2(disabled >= 3.0, name);
            // Still plainly greyed: well below the contrast of an enabled field.
            QVERIFY2(disabled * 2 <= enabledContrast[name], name);
        }
    }

    void firstDownAfterOpeningSelectsTheFirstEntry_data() {
        QTest::addColumn<int>("reason");
        QTest::newRow("list entered by Tab") << int(Qt::TabFocusReason);
        QTest::newRow("list focused when the window opens") << int(Qt::ActiveWindowFocusReason);
    }
    void firstDownAfterOpeningSelectsTheFirstEntry() {
        QFETCH(int, reason);
        open(QStringLiteral("three.dat"));
        list()->setFocus(static_cast<Qt::FocusReason>(reason));
        QTRY_VERIFY(list()->hasFocus());
        // No row looks chosen while none is.
        QCOMPARE(list()->CurrentRow(), -1);
        QVERIFY(list()->selectionModel()->selectedIndexes().isEmpty());
        QTest::keyClick(list(), Qt::Key_Down);
        QCOMPARE(selectedRow(), 0);
        QCOMPARE(edit("Edit2")->text(), QStringLiteral("Beispiel"));
        QTest::keyClick(list(), Qt::Key_Down);
        QCOMPARE(selectedRow(), 1);
    }

    void typedSurnameGoesInBeforeAdding() {
        open(QStringLiteral("three.dat"));
        clickRow(1);
        typeInto(edit("Edit2"), QStringLiteral("Neumann"));
        clickButton("ExplorerButton2");
        QCOMPARE(listTexts(), (QStringList{"Beispiel Hans", "Neumann Erika", "Zimmer Anna", "  "}));
        QCOMPARE(lines().at(1), QStringLiteral("Neumann;Erika;Geburtstag;12;08;1964;7;2"));
        QCOMPARE(lines().at(3), QStringLiteral(";;;01;01;1960;3;1"));
        QCOMPARE(selectedRow(), 3);
        QCOMPARE(edit("Edit2")->text(), QString());
    }

    void commitGoesToTheShownEntryWhateverTheEventOrder() {
        open(QStringLiteral("three.dat"));
        clickRow(0);
        typeInto(edit("Edit2"), QStringLiteral("Anders"));
        // The selection moves while the field still holds its edit, as another toolkit
        // order of focus and selection events would have it.
        list()->SetCurrentRow(1);
        QCOMPARE(lines().at(0), QStringLiteral("Anders;Hans;Hochzeitstag;03;05;1980;3;1"));
        QCOMPARE(lines().at(1), QStringLiteral("Muster;Erika;Geburtstag;12;08;1964;7;2"));
        QCOMPARE(edit("Edit2")->text(), QStringLiteral("Muster"));
        leaveField();
        QCOMPARE(lines().at(1), QStringLiteral("Muster;Erika;Geburtstag;12;08;1964;7;2"));
        QCOMPARE(listTexts().at(0), QStringLiteral("Anders Hans"));
    }

    void removing_data() {
        QTest::addColumn<QString>("fixtureName");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("selectedAfter");
        QTest::addColumn<QString>("surnameAfter");
        QTest::addColumn<QStringList>("listAfter");
        const QString q = QStringLiteral("Soll der Eintrag   %1   wirklich gelöscht werden ?");
        QTest::newRow("first selects the new first") << "three.dat" << 0 << q.arg("Beispiel Hans") << 0 << "Muster"
                                                     << QStringList{"Muster Erika", "Zimmer Anna"};
        QTest::newRow("middle selects the one before") << "three.dat" << 1 << q.arg("Muster Erika") << 0 << "Beispiel"
                                                       << QStringList{"Beispiel Hans", "Zimmer Anna"};
        QTest::newRow("last selects the one before") << "three.dat" << 2 << q.arg("Zimmer Anna") << 1 << "Muster"
                                                     << QStringList{"Beispiel Hans", "Muster Erika"};
        QTest::newRow("only leaves nothing, fields keep its texts")
            << "one.dat" << 0 << q.arg("Muster Erika") << -1 << "Muster" << QStringList{};
    }
    void removing() {
        QFETCH(QString, fixtureName);
        QFETCH(int, row);
        QFETCH(int, selectedAfter);
        open(fixtureName);
        clickRow(row);
        answer({true});
        clickButton("ExplorerButton1");
        QTEST(asked().value(0), "question");
        QTEST(listTexts(), "listAfter");
        QCOMPARE(static_cast<int>(form_->entryLines().size()), list()->Count());
        QCOMPARE(selectedRow(), selectedAfter);
        QCOMPARE(form_->state().CurrentIndex, selectedAfter);
        QTEST(edit("Edit2")->text(), "surnameAfter");
        QCOMPARE(edit("Edit2")->isEnabled(), selectedAfter != -1);
        QCOMPARE(child<QAbstractButton>("ExplorerButton1")->isEnabled(), selectedAfter != -1);
        QVERIFY(form_->state().DatabaseChanged);
        clickButton("ExplorerButton5");
        QCOMPARE(fileBytes().count('\n'), list()->Count());
    }

    void droppingOnTheRemoveButtonRemovesTheSelected() {
        open(QStringLiteral("three.dat"));
        clickRow(1);
        QAbstractButton* remove = child<QAbstractButton>("ExplorerButton1");
        QMimeData* mime = list()->model()->mimeData({list()->currentIndex()});
        const QPoint at = remove->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
        QApplication::sendEvent(remove, &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
        QApplication::sendEvent(remove, &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
        answer({true});
        QApplication::sendEvent(remove, &drop);
        QVERIFY(drop.isAccepted());
        // A move would let the list take the item away by itself.
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        QTRY_COMPARE(listTexts(), (QStringList{"Beispiel Hans", "Zimmer Anna"}));
        QCOMPARE(asked(), QStringList{"Soll der Eintrag   Muster Erika   wirklich gelöscht werden ?"});
        delete mime;
    }

    void decliningChangesNothing() {
        open(QStringLiteral("three.dat"));
        clickRow(1);
        answer({false});
        clickButton("ExplorerButton1");
        QCOMPARE(asked().size(), 1);
        QCOMPARE(listTexts(), (QStringList{"Beispiel Hans", "Muster Erika", "Zimmer Anna"}));
        QCOMPARE(selectedRow(), 1);
        typeInto(combo("ComboBox2"), QStringLiteral("30"));
        leaveField();
        QVERIFY(form_->state().DatabaseChanged);
        answer({false});
        clickButton("ExplorerButton3");
        QCOMPARE(asked().value(1),
                 QStringLiteral("Soll der Datenbank-Editor, OHNE zu speichern, geschlossen werden ?"));
        QVERIFY(form_->isVisible());
        QVERIFY(form_->state().DatabaseChanged);
        QCOMPARE(lines().at(1), QStringLiteral("Muster;Erika;Geburtstag;30;08;1964;7;2"));
    }

    void cancel_data() {
        QTest::addColumn<bool>("change");
        QTest::addColumn<int>("questions");
        QTest::newRow("after a change asks, Ja drops it") << true << 1;
        QTest::newRow("without a change closes at once") << false << 0;
    }
    void cancel() {
        QFETCH(bool, change);
        open(QStringLiteral("mixed.dat"));
        const QByteArray before = fileBytes();
        if (change) {
            clickButton("ExplorerButton2");
            typeText(edit("Edit2"), QStringLiteral("Neu"));
            leaveField();
            answer({true});
        }
        clickButton("ExplorerButton3");
        QTEST(static_cast<int>(asked().size()), "questions");
        QVERIFY(!form_->isVisible());
        QVERIFY(!form_->state().DatabaseChanged);
        QCOMPARE(fileBytes(), before);
        open();
        QCOMPARE(listTexts(), (QStringList{"Alt Otto", "Sommer Eva", "Sommer Eva"}));
    }

    void titleBarCloseSavesWithoutAsking() {
        open(QStringLiteral("three.dat"));
        clickRow(2);
        typeInto(edit("Edit3"), QStringLiteral("Anne"));
        form_->windowHandle()->close();
        QVERIFY(!form_->isVisible());
        QVERIFY(asked().isEmpty());
        QCOMPARE(fileBytes(), QByteArray("Beispiel;Hans;Hochzeitstag;03;05;1980;3;1\r\n"
                                         "Muster;Erika;Geburtstag;12;08;1964;7;2\r\n"
                                         "Zimmer;Anne;;24;12;1950;45;0\r\n"));
    }

    void selectAndClickIntoAFieldMarksChanged() {
        // LF line ends, out of order, a seven-field line: a rewrite shows in every byte.
        open(QStringLiteral("mixed.dat"));
        clickRow(0);
        QVERIFY(!form_->state().DatabaseChanged);
        QTest::mouseClick(edit("Edit2"), Qt::LeftButton);
        QVERIFY(form_->state().DatabaseChanged);
        answer({false});
        clickButton("ExplorerButton3");
        QCOMPARE(asked().size(), 1);
        QVERIFY(form_->isVisible());
        clickButton("ExplorerButton5");
        QVERIFY(!form_->isVisible());
        QCOMPARE(fileBytes(), QByteArray("Alt;Otto;Jahrestag;1;1;2000;10;2\r\n"
                                         "Sommer;Eva;Geburtstag;01;02;1990;3;1\r\n"
                                         "Sommer;Eva;Namenstag;26;07;1990;5;1\r\n"));
    }

    void openingShowsEveryLineAsItsFieldsGiveIt_data() {
        // Each line beside a common one, which sorts last; the list and the hidden list hold
        // what splitting the line into its fields and joining them again gives.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("held");
        QTest::addColumn<QString>("text");
        QTest::newRow("a common line, byte for byte")
            << QByteArray("Muster;Erika;Geburtstag;12;08;1964;7;2")
            << QByteArray("Muster;Erika;Geburtstag;12;08;1964;7;2") << "Muster Erika";
        QTest::newRow("seven fields gain the eighth")
            << QByteArray("Sommer;Eva;Namenstag;26;07;1990;5") << QByteArray("Sommer;Eva;Namenstag;26;07;1990;5;1")
            << "Sommer Eva";
        QTest::newRow("a ninth field goes")
            << QByteArray("Neun;Felder;;1;2;3;4;5;6") << QByteArray("Neun;Felder;;1;2;3;4;5") << "Neun Felder";
        QTest::newRow("code page 850 names") << QByteArray("M\x81ller;J\x94rg;;01;01;1960;3;1")
                                             << QByteArray("M\x81ller;J\x94rg;;01;01;1960;3;1") << "Müller Jörg";
        QTest::newRow("no names") << QByteArray(";;;01;01;1960;3;1") << QByteArray(";;;01;01;1960;3;1") << " ";
        const QByteArray longKind(190, 'k');
        const QByteArray longLine = "Lang;Name;" + longKind + ";01;01;1960;3;1";
        QTest::newRow("eight fields past 200 characters: the cuts bite")
            << longLine << QByteArray::fromStdString(FormatEntryLine(ParseEntryLine(longLine.toStdString())))
            << "Lang Name";
    }
    void openingShowsEveryLineAsItsFieldsGiveIt() {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, held);
        QVERIFY(fx.writeData(line + "\r\nzzz;Letzter;;01;01;1960;3;1\r\n"));
        open();
        QCOMPARE(listTexts().size(), 2);
        QTEST(listTexts().at(0), "text");
        QCOMPARE(QByteArray::fromStdString(form_->entryLines().at(0)), held);
        QCOMPARE(QByteArray::fromStdString(form_->entryLines().at(0)),
                 QByteArray::fromStdString(FormatEntryLine(ParseEntryLine(line.toStdString()))));
        QCOMPARE(listTexts().at(1), QStringLiteral("zzz Letzter"));
    }

    void sameNamesAreEditedSeparately() {
        open(QStringLiteral("mixed.dat"));
        QCOMPARE(listTexts(), (QStringList{"Alt Otto", "Sommer Eva", "Sommer Eva"}));
        clickRow(2);
        QCOMPARE(combo("ComboBox1")->currentText(), QStringLiteral("Namenstag"));
        typeInto(combo("ComboBox2"), QStringLiteral("27"));
        leaveField();
        QCOMPARE(lines().at(1), QStringLiteral("Sommer;Eva;Geburtstag;01;02;1990;3;1"));
        QCOMPARE(lines().at(2), QStringLiteral("Sommer;Eva;Namenstag;27;07;1990;5;1"));
    }

    void spinnerStepsIntoItsField() {
        open(QStringLiteral("three.dat"));
        clickRow(1);  // days ahead 7, days back 2
        auto* ahead = child<UpDown>("UpDown1");
        QTest::mouseClick(ahead->upButton(), Qt::LeftButton);
        QTRY_VERIFY(edit("Edit4")->hasFocus());
        QCOMPARE(edit("Edit4")->text(), QStringLiteral("8"));
        QTest::mouseClick(child<UpDown>("UpDown2")->downButton(), Qt::LeftButton);
        QTRY_VERIFY(edit("Edit5")->hasFocus());
        QCOMPARE(edit("Edit5")->text(), QStringLiteral("1"));
        leaveField();
        QCOMPARE(lines().at(1), QStringLiteral("Muster;Erika;Geburtstag;12;08;1964;8;1"));
    }

    void stored45IsKeptUntilTheUserSteps() {
        open(QStringLiteral("three.dat"));
        clickRow(1);  // the spinner stands at 7 before the entry with 45 is shown
        clickRow(2);
        QCOMPARE(edit("Edit4")->text(), QStringLiteral("45"));
        QCOMPARE(child<UpDown>("UpDown1")->position(), 28);
        QTest::mouseClick(edit("Edit4"), Qt::LeftButton);
        leaveField();
        QCOMPARE(lines().at(2), QStringLiteral("Zimmer;Anna;;24;12;1950;45;0"));
        QTest::mouseClick(child<UpDown>("UpDown1")->downButton(), Qt::LeftButton);
        QCOMPARE(edit("Edit4")->text(), QStringLiteral("27"));
        leaveField();
        QCOMPARE(lines().at(2), QStringLiteral("Zimmer;Anna;;24;12;1950;27;0"));
    }

    void fieldsKeepOutWhatTheFileCannotHold() {
        open(QStringLiteral("three.dat"));
        clickRow(0);  // first name "Hans" and kind "Hochzeitstag" leave 218 for the surname
        typeInto(edit("Edit2"), QStringLiteral("A;B€"));
        QCOMPARE(edit("Edit2")->text(), QStringLiteral("AB"));
        edit("Edit2")->selectAll();
        edit("Edit2")->insert(QString(219, QLatin1Char('x')));
        QCOMPARE(edit("Edit2")->text(), QStringLiteral("AB"));
        edit("Edit2")->selectAll();
        edit("Edit2")->insert(QString(218, QLatin1Char('x')));
        QCOMPARE(edit("Edit2")->text().size(), 218);
        typeText(edit("Edit2"), QStringLiteral("y"));
        QCOMPARE(edit("Edit2")->text().size(), 218);
        leaveField();
        clickButton("ExplorerButton5");
        const QByteArray line = QByteArray(218, 'x') + ";Hans;Hochzeitstag;03;05;1980;3;1";
        QVERIFY2(fileBytes().endsWith("\r\n" + line + "\r\n"), fileBytes().constData());
        // The line reads back as it was written.
        QCOMPARE(FormatEntryLine(ParseEntryLine(line.toStdString())), line.toStdString());
    }

    void longStoredDatesLeaveLessRoomForNames() {
        open(QStringLiteral("handedited.dat"));
        // Ccc;Day3;;013;03;01960;3;1: day and year each one past their width, which the
        // surname gives up: 230 characters for it otherwise, 228 here.
        clickRow(2);
        QLineEdit* surname = edit("Edit2");
        typeInto(surname, QString());
        surname->insert(QString(229, QLatin1Char('x')));
        QCOMPARE(surname->text(), QString());
        surname->insert(QString(228, QLatin1Char('x')));
        QCOMPARE(surname->text().size(), 228);
        leaveField();
        clickButton("ExplorerButton5");
        const QByteArray line = QByteArray(228, 'x') + ";Day3;;013;03;01960;3;1";
        // Room is kept for the day counts at their full width, as for any entry.
        QCOMPARE(line.size(), 251);
        QVERIFY2(fileBytes().endsWith("\r\n" + line + "\r\n"), fileBytes().constData());
        QCOMPARE(FormatEntryLine(ParseEntryLine(line.toStdString())), line.toStdString());
    }

    void openingAgainWhileOpenDoesNotReload() {
        QVERIFY(QFile::copy(fixture(QStringLiteral("three.dat")), path()));
        Haupt->ui.MenuItem2->trigger();  // "Öffnen"
        QVERIFY(QTest::qWaitForWindowActive(form_));
        QCOMPARE(list()->Count(), 3);
        QVERIFY(QFile::remove(path()));
        QVERIFY(QFile::copy(fixture(QStringLiteral("one.dat")), path()));
        form_->setWindowState(Qt::WindowMinimized);
        Haupt->ui.ExplorerButton5->click();
        QVERIFY(!(form_->windowState() & Qt::WindowMinimized));
        QCOMPARE(list()->Count(), 3);
        clickButton("ExplorerButton5");
        QVERIFY(!form_->isVisible());
        Haupt->ui.MenuItem2->trigger();
        QVERIFY(form_->isVisible());
        QCOMPARE(listTexts(), QStringList{"Muster Erika"});
    }

    void failedSaveKeepsWindowAndChanges() {
        open(QStringLiteral("three.dat"));
        const QByteArray before = fileBytes();
        clickRow(1);
        typeInto(edit("Edit2"), QStringLiteral("Neumann"));
        {
            FileSizeLimit limit;
            clickButton("ExplorerButton5");
        }
        QCOMPARE(fx.errors().messages().size(), 1);
        QVERIFY2(fx.errors().messages().at(0).contains(path()), qPrintable(fx.errors().messages().at(0)));
        QVERIFY(form_->isVisible());
        QVERIFY(form_->state().DatabaseChanged);
        QCOMPARE(fileBytes(), before);
        QCOMPARE(QDir(fx.folder().path()).entryList(QDir::Files | QDir::Hidden), QStringList{"GEDENKOR.DAT"});
        // Once the disk takes it again, the same close saves.
        clickButton("ExplorerButton5");
        QVERIFY(!form_->isVisible());
        QVERIFY(fileBytes().contains("Neumann;Erika;Geburtstag;12;08;1964;7;2\r\n"));
    }

    void unreadableFileIsReportedAndNeverWritten() {
        QVERIFY(QDir(fx.folder().path()).mkdir(QStringLiteral("GEDENKOR.DAT")));
        open();
        QCOMPARE(fx.errors().messages().size(), 1);
        QCOMPARE(list()->Count(), 0);
        QVERIFY(!child<QAbstractButton>("ExplorerButton2")->isEnabled());
        clickButton("ExplorerButton5");
        QVERIFY(!form_->isVisible());
        QVERIFY(QFileInfo(path()).isDir());
        // A readable file at the next opening is loaded and may be changed again.
        QVERIFY(QDir(fx.folder().path()).rmdir(QStringLiteral("GEDENKOR.DAT")));
        QVERIFY(QFile::copy(fixture(QStringLiteral("one.dat")), path()));
        open();
        QCOMPARE(list()->Count(), 1);
        QVERIFY(child<QAbstractButton>("ExplorerButton2")->isEnabled());
    }

    void endingTheProgramSavesPendingChanges_data() {
        QTest::addColumn<bool>("byMenu");
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("Beenden saves") << true << false;
        QTest::newRow("closing the main window saves") << false << false;
        QTest::newRow("Beenden: a failed save keeps the program running") << true << true;
        QTest::newRow("closing: a failed save keeps the program running") << false << true;
    }
    void endingTheProgramSavesPendingChanges() {
        QFETCH(bool, byMenu);
        QFETCH(bool, diskFull);
        EndProgramSeam ended;
        Haupt->show();
        open(QStringLiteral("three.dat"));
        const QByteArray before = fileBytes();
        clickRow(2);
        typeInto(edit("Edit3"), QStringLiteral("Anne"));  // not yet committed: the field has the focus
        {
            std::optional<FileSizeLimit> limit;
            if (diskFull) limit.emplace();
            if (byMenu)
                Haupt->ui.MenuItem4->trigger();
            else
                Haupt->close();
        }
        if (diskFull) {
            QCOMPARE(ended.calls(), 0);
            QCOMPARE(fx.errors().messages().size(), 1);
            QVERIFY(Haupt && Haupt->isVisible());
            QVERIFY(form_->isVisible());
            QVERIFY(form_->state().DatabaseChanged);
            QCOMPARE(fileBytes(), before);
        } else {
            QCOMPARE(ended.calls(), 1);
            QVERIFY(fx.errors().messages().isEmpty());
            QVERIFY(fileBytes().endsWith("Zimmer;Anne;;24;12;1950;45;0\r\n"));
        }
    }

    void savedFileIsInByteOrder() {
        open(QStringLiteral("one.dat"));
        for (const QString name : {"Zeta", "alpha", "Ärger", "Zeta"}) {
            clickButton("ExplorerButton2");
            QTRY_VERIFY(edit("Edit2")->hasFocus());
            typeText(edit("Edit2"), name);
        }
        leaveField();
        // Entries added since opening stay at the end until the next opening.
        QCOMPARE(listTexts(), (QStringList{"Muster Erika", "Zeta ", "alpha ", "Ärger ", "Zeta "}));
        clickButton("ExplorerButton5");
        QCOMPARE(fileBytes(), QByteArray("Muster;Erika;Geburtstag;12;08;1964;7;2\r\n"
                                         "Zeta;;;01;01;1960;3;1\r\n"
                                         "Zeta;;;01;01;1960;3;1\r\n"
                                         "alpha;;;01;01;1960;3;1\r\n"
                                         "\x8Erger;;;01;01;1960;3;1\r\n"));
        open();
        QCOMPARE(listTexts(), (QStringList{"Muster Erika", "Zeta ", "Zeta ", "alpha ", "Ärger "}));
    }
};

GEDENKOR_GUI_TEST_MAIN(TestEditForm)
#include "test_editform.moc"
