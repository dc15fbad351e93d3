// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The field guard: what it keeps out of a field, typed or pasted, what it lets stand,
// and that it says why.
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "ui/fieldguard.h"

// Drives a FieldGuard on a real line edit with key events and with insert(), then compares the
// field's text and the guard's lastRefusal(). Each slot whose rows come from a table is preceded
// by the slot of the same name ending in _data, which Qt Test calls first. Every slot builds its
// own field and guard, so no text or refusal carries over between rows. setTextUnchecked() puts in
// text that the rules themselves would refuse, and the edits that follow show how the guard treats
// it.
class TestFieldGuard : public QObject {
    Q_OBJECT

private slots:
    void filters_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");   // sent as key strokes
        QTest::addColumn<QString>("pasted");  // inserted at once, as a paste does
        QTest::addColumn<bool>("digitsOnly");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("why");  // part of the refusal, empty: nothing refused
        // The keys arrive one by one: "s" and "t" go in, ";" does not. The reason is read only
        // after the "t", so an accepted key must not wipe the refusal before it.
        QTest::newRow("typed semicolon") << "Mu"
                                         << "s;t"
                                         << "" << false << "Must"
                                         << "\";\"";
        // Only the offending character is dropped from a paste; the other six letters still go in.
        QTest::newRow("pasted semicolon") << ""
                                          << ""
                                          << "Mül;ler" << false << "Müller"
                                          << "\";\"";
        QTest::newRow("euro sign is not in code page 850") << ""
                                                           << ""
                                                           << "5 €" << false << "5 "
                                                           << "850";
        // The emoji takes two QChars (a surrogate pair). Both halves must go: a single half left
        // over would make the result differ from "AB".
        QTest::newRow("emoji outside the plane") << ""
                                                 << ""
                                                 << "A\U0001F600B" << false << "AB"
                                                 << "850";
        QTest::newRow("umlauts and accents pass") << ""
                                                  << ""
                                                  << "Ärger Élise ß" << false << "Ärger Élise ß"
                                                  << "";
        // The expected word comes from the message that filters() hands to setAllowedCharacters().
        QTest::newRow("day count: letters refused") << ""
                                                    << "1a2"
                                                    << "" << true << "12"
                                                    << "Ziffern";
        // Each character is checked against the allowed set by itself. Whether the whole text
        // reads as a number plays no part, so "-.+" passes.
        QTest::newRow("day count: signs and dot pass") << ""
                                                       << ""
                                                       << "-.+" << true << "-.+"
                                                       << "";
        // Only what is newly entered is judged. If the whole text "ab7" were checked, the letters
        // already there would block the digit.
        QTest::newRow("stored junk stays, a digit joins it") << "ab"
                                                             << "7"
                                                             << "" << true << "ab7"
                                                             << "";
    }
    // The column "after" is not fetched here because QTEST looks it up by name itself.
    void filters() {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(bool, digitsOnly);
        QFETCH(QString, why);
        QLineEdit field;
        auto* guard = new FieldGuard(&field);
        // The allowed set is in force before the text is put in, so the comparison after
        // setTextUnchecked() also proves that this call bypasses it.
        if (digitsOnly) guard->setAllowedCharacters(QStringLiteral("0123456789+-."), QStringLiteral("Nur Ziffern"));
        guard->setTextUnchecked(before);
        QCOMPARE(field.text(), before);
        // Puts the cursor at the end without selecting anything, so that the input is appended and
        // replaces nothing.
        field.end(false);
        if (!typed.isEmpty()) QTest::keyClicks(&field, typed);
        if (!pasted.isEmpty()) field.insert(pasted);
        QTEST(field.text(), "after");
        if (why.isEmpty())
            QVERIFY2(guard->lastRefusal().isEmpty(), qPrintable(guard->lastRefusal()));
        else
            QVERIFY2(guard->lastRefusal().contains(why), qPrintable(guard->lastRefusal()));
    }

    // The growth check judges the text as it would be after the edit, and a refusal drops the
    // whole insertion instead of cutting it. Edits that shorten the text pass even when the result
    // still fails the check.
    void growthRefusedWholeShrinkingAllowed() {
        QLineEdit field;
        auto* guard = new FieldGuard(&field);
        guard->setGrowthCheck([](const QString& t) { return t.size() <= 5; }, QStringLiteral("voll"));
        // A stored text already past the budget is shown as it is and may still shrink.
        guard->setTextUnchecked(QStringLiteral("1234567"));
        QCOMPARE(field.text(), QStringLiteral("1234567"));
        field.end(false);
        // The result has six characters, still more than the five allowed, yet deleting must work
        // and must not count as a refusal.
        QTest::keyClick(&field, Qt::Key_Backspace);
        QCOMPARE(field.text(), QStringLiteral("123456"));
        QVERIFY(guard->lastRefusal().isEmpty());
        QTest::keyClicks(&field, QStringLiteral("x"));
        QCOMPARE(field.text(), QStringLiteral("123456"));
        QCOMPARE(guard->lastRefusal(), QStringLiteral("voll"));

        guard->setTextUnchecked(QStringLiteral("12"));
        field.setCursorPosition(1);
        // Two characters plus four make six, one too many. The insertion alone would fit, so this
        // also shows that the check sees the resulting text.
        field.insert(QStringLiteral("abcd"));  // a paste that does not fit is refused whole
        QCOMPARE(field.text(), QStringLiteral("12"));
        // A refused insertion must leave the cursor where it was, or the next input would land in
        // the wrong place.
        QCOMPARE(field.cursorPosition(), 1);
        // Two plus three is exactly five, the largest length that the check accepts. The result
        // also shows that the text goes in at the cursor.
        field.insert(QStringLiteral("abc"));
        QCOMPARE(field.text(), QStringLiteral("1abc2"));
    }

    // The width limits what is typed or pasted; a longer text the program put in stays and
    // may shrink, but never grow.
    void widthLimitsOnlyTyping_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("selectFrom");  // -1: cursor at the end, nothing selected
        QTest::addColumn<int>("selectLength");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("refused");
        QTest::newRow("stored 013 is shown whole") << "013" << -1 << 0 << ""
                                                   << "013" << false;
        // The width is 2 in every row. A text already longer is limited by its own length, here 3,
        // so a fourth character is refused.
        QTest::newRow("stored 013 does not grow") << "013" << -1 << 0 << "4"
                                                  << "013" << true;
        QTest::newRow("stored 013: one digit replaced") << "013" << 1 << 1 << "2"
                                                        << "023" << false;
        // With the "1" selected, "0" and "3" remain and leave room for one character up to the old
        // length of 3. Of "25" only the "2" goes in, and the cut is reported.
        QTest::newRow("stored 013: two for one cut to the old length") << "013" << 1 << 1 << "25"
                                                                       << "023" << true;
        // The length before the edit counts, including the selected part: three characters may
        // replace three although the width is 2.
        QTest::newRow("stored 013 replaced whole by a paste no longer than it") << "013" << 0 << 3 << "123"
                                                                                << "123" << false;
        // Unlike the growth check, the width keeps the part that fits, here the first two
        // characters, and still reports a refusal.
        QTest::newRow("paste into an empty field cut to the width") << "" << -1 << 0 << "12345"
                                                                    << "12" << true;
        QTest::newRow("within the width") << "1" << -1 << 0 << "2"
                                          << "12" << false;
    }
    void widthLimitsOnlyTyping() {
        QFETCH(QString, stored);
        QFETCH(int, selectFrom);
        QFETCH(int, selectLength);
        QFETCH(QString, inserted);
        QFETCH(bool, refused);
        QLineEdit field;
        auto* guard = new FieldGuard(&field);
        // The width is set on the guard and not on the line edit, whose own maximum length would
        // cut "013" to two characters as soon as it was put in.
        guard->setMaxLength(2);
        guard->setTextUnchecked(stored);
        if (selectFrom >= 0)
            field.setSelection(selectFrom, selectLength);
        else
            field.end(false);
        if (!inserted.isEmpty()) field.insert(inserted);
        QTEST(field.text(), "after");
        // Compares in both directions: the message must name the width when something was cut and
        // must not when everything fitted.
        QCOMPARE(guard->lastRefusal().contains(QLatin1String("2 Zeichen")), refused);
    }

    // The left half of the window holds both fields, and the right half is free for the hint. The
    // positions are compared in the window's coordinates.
    void hintLiesBesideAndGoesAtTheNextKey() {
        QWidget window;
        window.resize(400, 200);
        QWidget beside(&window);
        beside.setGeometry(0, 0, 200, 200);
        QLineEdit field(&beside);
        field.setGeometry(20, 80, 150, 22);
        QLineEdit below(&beside);
        below.setGeometry(20, 110, 150, 22);
        auto* guard = new FieldGuard(&field);
        guard->setHintBeside(&beside);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        field.setFocus();
        QTest::keyClicks(&field, QStringLiteral("a;"));
        QCOMPARE(field.text(), QStringLiteral("a"));
        auto* hint = window.findChild<QWidget*>(QStringLiteral("RefusalHint"));
        QVERIFY(hint && hint->isVisible());
        // Right of the widget it is placed beside, level with the field, over no field.
        QVERIFY(hint->geometry().left() >= beside.geometry().right());
        // The field's lower edge lies at 80 + 22 = 102 in the window; the hint may begin no lower
        // than that.
        QVERIFY(hint->geometry().top() <= field.mapTo(&window, QPoint(0, field.height())).y());
        QVERIFY(!hint->geometry().intersects(QRect(below.mapTo(&window, QPoint(0, 0)), below.size())));
        // Clicks pass through the hint to whatever lies beneath it.
        QVERIFY(hint->testAttribute(Qt::WA_TransparentForMouseEvents));
        QTest::keyClicks(&field, QStringLiteral("b"));
        QVERIFY(!hint->isVisible());
        QCOMPARE(field.text(), QStringLiteral("ab"));
    }

    // Here the limit is the line edit's own maximum length, set before the guard is made. The
    // third key has no room, and the guard must still give the width as the reason.
    void fullFieldSaysWhy() {
        QComboBox day;
        day.setEditable(true);
        day.lineEdit()->setMaxLength(2);
        auto* guard = new FieldGuard(day.lineEdit(), &day);
        day.show();
        day.setFocus();
        // The keys go to the combo box, which passes them on to its line edit.
        QTest::keyClicks(&day, QStringLiteral("123"));
        QCOMPARE(day.currentText(), QStringLiteral("12"));
        QVERIFY2(guard->lastRefusal().contains(QLatin1String("2 Zeichen")), qPrintable(guard->lastRefusal()));
    }
};

QTEST_MAIN(TestFieldGuard)
#include "test_fieldguard.moc"
