// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The editor's changes applied to a file that another program saved meanwhile.
#include <QTest>

#include "core/merge.h"

using Lines = std::vector<std::string>;
Q_DECLARE_METATYPE(Lines)

class TestMerge : public QObject {
    Q_OBJECT

private slots:
    void merge_data() {
        // base: the editor's lines when it read the file; mine: its lines now; seen: the
        // file then; now: the file now.
        QTest::addColumn<Lines>("base");
        QTest::addColumn<Lines>("mine");
        QTest::addColumn<Lines>("seen");
        QTest::addColumn<Lines>("now");
        QTest::addColumn<Lines>("merged");
        QTest::addColumn<Lines>("addedElsewhere");
        QTest::addColumn<Lines>("removedElsewhere");
        QTest::addColumn<Lines>("conflicts");
        const Lines ab{"a", "b"};
        QTest::newRow("nothing happened elsewhere: the editor's lines")
            << ab << Lines{"b", "c"} << ab << ab << Lines{"b", "c"} << Lines{} << Lines{} << Lines{};
        QTest::newRow("an import added three, the editor one")
            << ab << Lines{"a", "b", "n"} << ab << Lines{"a", "b", "x", "y", "z"} << Lines{"a", "b", "n", "x", "y", "z"}
            << Lines{"x", "y", "z"} << Lines{} << Lines{};
        QTest::newRow("the editor changed a, elsewhere b went")
            << ab << Lines{"a2", "b"} << ab << Lines{"a"} << Lines{"a2"} << Lines{} << Lines{"b"} << Lines{};
        QTest::newRow("both changed the same entry")
            << ab << Lines{"a2", "b"} << ab << Lines{"a3", "b"} << Lines{"a2", "a3", "b"} << Lines{"a3"} << Lines{"a"}
            << Lines{"a"};
        QTest::newRow("the editor removed what is gone already")
            << ab << Lines{"b"} << ab << Lines{"b"} << Lines{"b"} << Lines{} << Lines{"a"} << Lines{"a"};
        QTest::newRow("identical lines are counted")
            << Lines{"d", "d"} << Lines{"d"} << Lines{"d", "d"} << Lines{"d", "d", "d"} << Lines{"d", "d"} << Lines{"d"}
            << Lines{} << Lines{};
        QTest::newRow("one copy of two removed elsewhere, the editor removes the other")
            << Lines{"d", "d"} << Lines{"d"} << Lines{"d", "d"} << Lines{"d"} << Lines{} << Lines{} << Lines{"d"}
            << Lines{};
        QTest::newRow("after a merged save the editor's lines are no longer the file's")
            << Lines{"a", "n"} << Lines{"a", "n", "m"} << Lines{"a", "n", "x"} << Lines{"a", "n", "x"}
            << Lines{"a", "m", "n", "x"} << Lines{} << Lines{} << Lines{};
        QTest::newRow("a file that was missing and now is there")
            << Lines{} << Lines{"n"} << Lines{} << Lines{"x"} << Lines{"n", "x"} << Lines{"x"} << Lines{} << Lines{};
    }
    void merge() {
        QFETCH(Lines, base);
        QFETCH(Lines, mine);
        QFETCH(Lines, seen);
        QFETCH(Lines, now);
        const EntryMerge m = MergeEntryLines(base, mine, seen, now);
        QTEST(m.addedElsewhere, "addedElsewhere");
        QTEST(m.removedElsewhere, "removedElsewhere");
        QTEST(m.conflicts, "conflicts");
        if (m.possible()) QTEST(m.lines, "merged");
    }
};

QTEST_GUILESS_MAIN(TestMerge)
#include "test_merge.moc"
