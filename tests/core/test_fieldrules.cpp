// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The free-text budget of an entry: every entry it lets through reads back unchanged,
// and one character more would not.
#include <QTest>

#include "core/entryfields.h"
#include "core/entrylines.h"
#include "core/fieldrules.h"

class TestFieldRules : public QObject {
    Q_OBJECT

private slots:
    void budget_data() {
        QTest::addColumn<int>("surname");
        QTest::addColumn<int>("firstName");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("fits");
        QTest::newRow("empty entry") << 0 << 0 << 0 << true;
        QTest::newRow("line exactly 255") << 55 << 100 << 79 << true;
        QTest::newRow("line 256") << 56 << 100 << 79 << false;
        QTest::newRow("first name and kind fill the rest after the surname") << 0 << 180 << 0 << true;
        QTest::newRow("one more after the surname is cut on reading") << 0 << 181 << 0 << false;
        QTest::newRow("kind alone just past the rest") << 0 << 0 << 181 << false;
        QTest::newRow("long surname alone") << 234 << 0 << 0 << true;
        QTest::newRow("surname too long for the line") << 235 << 0 << 0 << false;
    }
    void budget() {
        QFETCH(int, surname);
        QFETCH(int, firstName);
        QFETCH(int, kind);
        QFETCH(bool, fits);
        QCOMPARE(FreeTextsFit(surname, firstName, kind), fits);

        // With the short fields at their widest, the verdict matches what the file does.
        AnniversaryEntry e{std::string(surname, 'S'),
                           std::string(firstName, 'F'),
                           std::string(kind, 'K'),
                           "31",
                           "12",
                           "2020",
                           "999",
                           "999"};
        const std::string line = FormatEntryLine(e);
        const bool survives = line.size() <= MaxLineLength && ParseEntryLine(line) == e;
        QCOMPARE(survives, fits);
    }
};

QTEST_MAIN(TestFieldRules)
#include "test_fieldrules.moc"
