// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The up-down spinner: its range, when it writes into its field, and the announcement
// that comes before every step.
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "ui/updown.h"

// Drives an up-down spinner and the line edit attached to it as its buddy, and checks the
// spinner's position and the field's text after a move. The rows of a _data function feed the test
// of the same name, and spinner and field are made anew for every row. Range and buddy are set
// before the field gets its text, so what the field holds afterwards shows whether the tested move
// wrote into it.
class TestUpDown : public QObject {
    Q_OBJECT

private slots:
    void moves_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("fieldText");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("fieldAfter");
        QTest::newRow("inside the range writes") << 3 << "3" << 7 << 7 << "7";
        QTest::newRow("above the range stops at 28 and writes") << 3 << "45" << 45 << 28 << "28";
        // The target 45 is cut to 28, the position already held; without a change of position
        // nothing is written, even though the text 45 disagrees with it.
        QTest::newRow("already at 28: the field keeps 45") << 28 << "45" << 45 << 28 << "45";
        QTest::newRow("below the range stops at 0") << 5 << "-4" << -4 << 0 << "0";
        QTest::newRow("same position leaves a typed text") << 3 << "150" << 3 << 3 << "150";
    }
    void moves() {
        QFETCH(int, start);
        QFETCH(QString, fieldText);
        QFETCH(int, target);
        QLineEdit edit;
        UpDown spin;
        spin.setMaximum(28);
        spin.setPosition(start);
        spin.setBuddy(&edit);
        edit.setText(fieldText);
        spin.setPosition(target);
        QTEST(spin.position(), "position");
        QTEST(edit.text(), "fieldAfter");
    }

    void keepTextMovesWithoutWriting() {
        QLineEdit edit;
        UpDown spin;
        spin.setMaximum(28);
        spin.setBuddy(&edit);
        edit.setText(QStringLiteral("45"));
        QSignalSpy moved(&spin, &UpDown::positionChanged);
        // Still cut from 45 to 28 and signalled once. The field is left alone, so text and
        // position differ afterwards.
        spin.setPosition(45, UpDown::KeepBuddyText);
        QCOMPARE(spin.position(), 28);
        QCOMPARE(edit.text(), QStringLiteral("45"));
        QCOMPARE(moved.count(), 1);
    }

    void clicksAnnounceThenStep_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("fieldAfter");
        QTest::newRow("up from 3") << 3 << true << 4 << "4";
        QTest::newRow("down from 3") << 3 << false << 2 << "2";
        QTest::newRow("up at 28 writes nothing") << 28 << true << 28 << "old";
        QTest::newRow("down at 0 writes nothing") << 0 << false << 0 << "old";
    }
    void clicksAnnounceThenStep() {
        QFETCH(int, start);
        QFETCH(bool, up);
        QLineEdit edit;
        UpDown spin;
        spin.setMaximum(28);
        spin.setPosition(start);
        spin.setBuddy(&edit);
        edit.setText(QStringLiteral("old"));
        spin.resize(17, 35);
        QStringList seenAtAnnouncement;
        // Connected within one thread, the lambda runs during the click and records the text of
        // that moment. In the row "up from 3", a step that wrote first would leave "4" here
        // instead of "old".
        connect(&spin, &UpDown::changing, &spin, [&] { seenAtAnnouncement << edit.text(); });
        QTest::mouseClick(up ? spin.upButton() : spin.downButton(), Qt::LeftButton);
        // Announced once, before the field was written, even when the range stops the step.
        QCOMPARE(seenAtAnnouncement, QStringList{QStringLiteral("old")});
        QTEST(spin.position(), "position");
        QTEST(edit.text(), "fieldAfter");
    }
};

QTEST_MAIN(TestUpDown)
#include "test_updown.moc"
