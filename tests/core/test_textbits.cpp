// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The small text pieces the imports, the calendar export and the DAV client share: trimming
// by the blanks each of them means, and two-digit numbers.
#include <QTest>

#include "core/textbits.h"

// Qt Test pairs slots by name: trimmed_data fills a table, and trimmed then runs once for each row
// of it.
class TestTextBits : public QObject {
    Q_OBJECT

private slots:
    void trimmed_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("blanks");  // empty: the default, white space
        QTest::addColumn<QByteArray>("want");
        QTest::newRow("white space by default")
            << QByteArray(" \t\"abc\"\r\n") << QByteArray() << QByteArray("\"abc\"");
        QTest::newRow("inner blanks stay")
            << QByteArray("  Anna Maria ") << QByteArray(" ") << QByteArray("Anna Maria");
        // With the space as the sole blank, trimming from the left stops at once at the tab, while
        // the space at the end still goes.
        QTest::newRow("a tab is no blank of a name")
            << QByteArray("\tAnna ") << QByteArray(" ") << QByteArray("\tAnna");
        QTest::newRow("a table's cell: blanks and tabs")
            << QByteArray("\t 12 \t") << QByteArray(" \t") << QByteArray("12");
        QTest::newRow("only blanks") << QByteArray("   ") << QByteArray(" ") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("nothing to trim") << QByteArray("x") << QByteArray() << QByteArray("x");
    }
    void trimmed() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, blanks);
        QFETCH(QByteArray, want);
        // An empty blanks column selects the call without a second argument, so a row cannot ask
        // for an empty set of blanks.
        const std::string got =
            blanks.isEmpty() ? Trimmed(text.toStdString()) : Trimmed(text.toStdString(), blanks.toStdString());
        QCOMPARE(QByteArray::fromStdString(got), want);
        // constData gives a bare pointer without a length, so a row's text must hold no zero byte.
        // The view owns nothing and need not end in a zero byte, hence the copy below by pointer
        // and size.
        const std::string_view view =
            blanks.isEmpty() ? TrimmedView(text.constData()) : TrimmedView(text.constData(), blanks.constData());
        QCOMPARE(QByteArray(view.data(), static_cast<qsizetype>(view.size())), want);
    }

    void twoDigits() {
        QCOMPARE(TwoDigits(0), std::string("00"));
        QCOMPARE(TwoDigits(7), std::string("07"));
        QCOMPARE(TwoDigits(31), std::string("31"));
        // Two digits are the least, not the most: 7 is padded to "07", but 2024 keeps all four.
        QCOMPARE(TwoDigits(2024), std::string("2024"));
    }
};

QTEST_APPLESS_MAIN(TestTextBits)
#include "test_textbits.moc"
