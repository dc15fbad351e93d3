// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The editor's changes applied to a file that another program saved meanwhile.
#include <QTest>

#include "core/merge.h"

using Lines = std::vector<std::string>;
// Makes the vector known to Qt's meta-type system, through which addColumn() and QFETCH pass the
// values of a column.
Q_DECLARE_METATYPE(Lines)

namespace {

// An entry: its surname (with the first name and kind, the entry's identity) and its year,
// which stands for everything a change can touch.
std::string e(const std::string& surname, const std::string& year = "1960") {
    // e("Anton") gives "Anton;A;;01;01;1960;3;1". The first name is the surname's first letter, so
    // e("Anton", "1961") is the same entry changed, while e("Bertha") is a different entry from
    // e("Berta").
    return surname + ";" + surname.substr(0, 1) + ";;01;01;" + year + ";3;1";
}

// "before > after" for each change, to compare as lines.
Lines changes(const std::vector<EntryChange>& list) {
    Lines out;
    for (const EntryChange& c : list) out.push_back(c.before + " > " + c.after);
    return out;
}

}  // namespace

// A single table drives a single test. MergeEntryLines gets four lists: base against mine shows
// what the editor did, seen against now what happened elsewhere. The lists are compared in order,
// and the merged ones here run alphabetically by surname.
class TestMerge : public QObject {
    Q_OBJECT

private slots:
    void merge_data() {
        // base: the editor's lines when it read the file; mine: its lines now; seen: the
        // file then; now: the file now. merged: what is saved (with the user's consent where
        // there are conflicts or the file lost every entry).
        QTest::addColumn<Lines>("base");
        QTest::addColumn<Lines>("mine");
        QTest::addColumn<Lines>("seen");
        QTest::addColumn<Lines>("now");
        QTest::addColumn<Lines>("merged");
        // The columns from here on describe the step from seen to now, so far as the editor did
        // not do the same. A conflict is given as the line before either change, and gone counts
        // the lost entries when none of those seen is left in the file.
        QTest::addColumn<Lines>("addedElsewhere");
        QTest::addColumn<Lines>("removedElsewhere");
        QTest::addColumn<Lines>("changedElsewhere");
        QTest::addColumn<Lines>("conflicts");
        QTest::addColumn<int>("gone");
        const std::string a = e("Anton"), b = e("Berta"), c = e("Caesar"), d = e("Dora"), n = e("Neu");
        const Lines ab{a, b}, abcd{a, b, c, d};
        // The editor removed a and added c. With seen and now equal there is nothing to merge, and
        // its lines are saved as they are.
        QTest::newRow("nothing happened elsewhere: the editor's lines")
            << ab << Lines{b, c} << ab << ab << Lines{b, c} << Lines{} << Lines{} << Lines{} << Lines{} << 0;
        QTest::newRow("an import added three, the editor one")
            << ab << Lines{a, b, n} << ab << Lines{a, b, e("X"), e("Y"), e("Z")}
            << Lines{a, b, n, e("X"), e("Y"), e("Z")} << Lines{e("X"), e("Y"), e("Z")} << Lines{} << Lines{} << Lines{}
            << 0;
        // The two sides touched different entries, so both changes hold: Anton gets 1961, and
        // Berta goes because the editor had left her alone. No conflict arises.
        QTest::newRow("the editor changed a, elsewhere b went")
            << ab << Lines{e("Anton", "1961"), b} << ab << Lines{a} << Lines{e("Anton", "1961")} << Lines{} << Lines{b}
            << Lines{} << Lines{} << 0;
        // Anton is 1961 here and 1962 there: the editor's 1961 is kept and the old line is the
        // conflict. Dora changed only elsewhere, so her 1970 is taken without a question.
        QTest::newRow("both changed the same entry: the editor's version, the rest merged")
            << abcd << Lines{e("Anton", "1961"), b, c, d, n} << abcd
            << Lines{e("Anton", "1962"), b, c, e("Dora", "1970"), e("X")}
            << Lines{e("Anton", "1961"), b, c, e("Dora", "1970"), n, e("X")} << Lines{e("X")} << Lines{}
            << Lines{d + " > " + e("Dora", "1970")} << Lines{a} << 0;
        // The case of a rename in the window, an import and a change elsewhere: "Ja" must
        // keep the imported entries.
        QTest::newRow("renamed here, changed elsewhere, two imported")
            << abcd << Lines{a, e("Bertha"), c, d, n} << abcd << Lines{a, e("Berta", "1999"), c, d, e("X"), e("Y")}
            << Lines{a, e("Bertha"), c, d, n, e("X"), e("Y")} << Lines{e("X"), e("Y")} << Lines{} << Lines{} << Lines{b}
            << 0;
        // The editor's removal wins over the change elsewhere, so the 1999 version would be lost;
        // this is why it counts as a conflict and needs consent.
        QTest::newRow("removed here, changed elsewhere") << ab << Lines{a} << ab << Lines{a, e("Berta", "1999")}
                                                         << Lines{a} << Lines{} << Lines{} << Lines{} << Lines{b} << 0;
        // The reverse case also keeps the editor's side. Berta is then listed as a conflict only,
        // not as removed elsewhere as well.
        QTest::newRow("changed here, removed elsewhere")
            << ab << Lines{a, e("Berta", "1999")} << ab << Lines{a} << Lines{a, e("Berta", "1999")} << Lines{}
            << Lines{} << Lines{} << Lines{b} << 0;
        QTest::newRow("both made the same change: once, no conflict")
            << ab << Lines{a, e("Berta", "1999")} << ab << Lines{a, e("Berta", "1999")} << Lines{a, e("Berta", "1999")}
            << Lines{} << Lines{} << Lines{} << Lines{} << 0;
        QTest::newRow("both added the same entry: once")
            << ab << Lines{a, b, n} << ab << Lines{a, b, n} << Lines{a, b, n} << Lines{} << Lines{} << Lines{}
            << Lines{} << 0;
        QTest::newRow("the editor removed what is gone already")
            << ab << Lines{b} << ab << Lines{b} << Lines{b} << Lines{} << Lines{} << Lines{} << Lines{} << 0;
        // Dora's old and new lines are paired by surname, first name and kind, so she is one
        // change. Caesar has no partner in the file and is a real removal.
        QTest::newRow("a change elsewhere is one changed entry, not one added and one removed")
            << abcd << Lines{a, b, c, d, n} << abcd << Lines{a, b, e("Dora", "1970"), e("X")}
            << Lines{a, b, e("Dora", "1970"), n, e("X")} << Lines{e("X")} << Lines{c}
            << Lines{d + " > " + e("Dora", "1970")} << Lines{} << 0;
        QTest::newRow("another first name is another entry")
            << ab << ab << ab << Lines{a, "Berta;Bea;;01;01;1960;3;1"} << Lines{a, "Berta;Bea;;01;01;1960;3;1"}
            << Lines{"Berta;Bea;;01;01;1960;3;1"} << Lines{b} << Lines{} << Lines{} << 0;
        // Copies are added up: two at first, one less by the editor and one more elsewhere makes
        // two.
        QTest::newRow("identical lines are counted") << Lines{d, d} << Lines{d} << Lines{d, d} << Lines{d, d, d}
                                                     << Lines{d, d} << Lines{d} << Lines{} << Lines{} << Lines{} << 0;
        // Two copies less one on each side leaves none. The file still holds one copy, so nothing
        // counts as gone and no consent is needed.
        QTest::newRow("one copy of two removed elsewhere, the editor removes the other")
            << Lines{d, d} << Lines{d} << Lines{d, d} << Lines{d} << Lines{} << Lines{} << Lines{d} << Lines{}
            << Lines{} << 0;
        // X is already in seen, so it is no news from elsewhere, but base lacks it. Comparing mine
        // with seen would take X for an entry the editor removed and drop it; comparing mine with
        // base finds only the new M.
        QTest::newRow("after a merged save the editor's lines are no longer the file's")
            << Lines{a, n} << Lines{a, n, e("M")} << Lines{a, n, e("X")} << Lines{a, n, e("X")}
            << Lines{a, e("M"), n, e("X")} << Lines{} << Lines{} << Lines{} << Lines{} << 0;
        QTest::newRow("a file that was missing and now is there")
            << Lines{} << Lines{n} << Lines{} << Lines{e("X")} << Lines{n, e("X")} << Lines{e("X")} << Lines{}
            << Lines{} << Lines{} << 0;
        // Losing every entry is not followed like single removals: the editor's entries stay,
        // removedElsewhere is empty, and the count of 4 makes the user decide.
        QTest::newRow("the file emptied or removed: the editor's entries, asked for")
            << abcd << Lines{a, b, c, d, n} << abcd << Lines{} << Lines{a, b, c, d, n} << Lines{} << Lines{} << Lines{}
            << Lines{} << 4;
        // The count is that of the entries the file had, 4, although the editor itself had removed
        // one of them.
        QTest::newRow("the file emptied after the editor removed and changed entries")
            << abcd << Lines{a, e("Berta", "1999"), d} << abcd << Lines{} << Lines{a, e("Berta", "1999"), d} << Lines{}
            << Lines{} << Lines{} << Lines{} << 4;
        // None of the file's former entries is left in the editor either, so both sides agree and
        // the count is 0.
        QTest::newRow("the file emptied after the editor removed every entry: nothing to ask")
            << ab << Lines{n} << ab << Lines{} << Lines{n} << Lines{} << Lines{} << Lines{} << Lines{} << 0;
        // The file is not empty, but neither a nor b is in it. That is treated like an emptied
        // file: 2 gone, and both lists are kept together.
        QTest::newRow("the file replaced by another list: both")
            << ab << Lines{a, b, n} << ab << Lines{e("X")} << Lines{a, b, n, e("X")} << Lines{e("X")} << Lines{}
            << Lines{} << Lines{} << 2;
        QTest::newRow("every entry changed elsewhere is not gone")
            << ab << Lines{a, b, n} << ab << Lines{e("Anton", "1961"), e("Berta", "1962")}
            << Lines{e("Anton", "1961"), e("Berta", "1962"), n} << Lines{} << Lines{}
            << Lines{a + " > " + e("Anton", "1961"), b + " > " + e("Berta", "1962")} << Lines{} << 0;
        QTest::newRow("a file read empty and still empty")
            << Lines{} << Lines{n} << Lines{} << Lines{} << Lines{n} << Lines{} << Lines{} << Lines{} << Lines{} << 0;
    }
    void merge() {
        QFETCH(Lines, base);
        QFETCH(Lines, mine);
        QFETCH(Lines, seen);
        QFETCH(Lines, now);
        QFETCH(Lines, conflicts);
        QFETCH(int, gone);
        const EntryMerge m = MergeEntryLines(base, mine, seen, now);
        // QTEST takes the expected value from the named column itself, so these columns need no
        // QFETCH. conflicts and gone are fetched because the last check needs them too.
        QTEST(m.lines, "merged");
        QTEST(m.addedElsewhere, "addedElsewhere");
        QTEST(m.removedElsewhere, "removedElsewhere");
        QTEST(changes(m.changedElsewhere), "changedElsewhere");
        QCOMPARE(m.conflicts, conflicts);
        QCOMPARE(m.goneElsewhere, static_cast<std::size_t>(gone));
        // Additions, removals and changes elsewhere are merged without asking; only a conflict or
        // a file that lost all its entries needs consent.
        QCOMPARE(m.needsConsent(), gone > 0 || !conflicts.empty());
    }
};

QTEST_GUILESS_MAIN(TestMerge)
#include "test_merge.moc"
