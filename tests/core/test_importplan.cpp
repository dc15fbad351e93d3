// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The import road every source shares: changed dates named or taken (--update), several
// entries of one person and kind left alone, a record's dates of one kind kept apart, names
// in their nearest code page 850 spelling (--translit), labels the kind field cannot hold.
#include <QTest>
#include <algorithm>

#include "core/cp850.h"
#include "core/importplan.h"

using Lines = std::vector<std::string>;
Q_DECLARE_METATYPE(Lines)

namespace {

// "Surname|FirstName|Kind|DD.MM.YYYY|record", the date without a year as "DD.MM.".
ImportItem Item(const QString& row) {
    // value() gives an empty string for a column that is not there, so a short row yields empty
    // texts instead of reading out of range.
    const QStringList f = row.split('|');
    ImportItem item;
    item.text.surname = f.value(0).toStdString();
    item.text.firstName = f.value(1).toStdString();
    item.text.kind = f.value(2).toStdString();
    const QStringList d = f.value(3).split('.');
    // A trailing dot leaves an empty third part, and toInt() makes 0 of it: "15.03." becomes day
    // 15, month 3, year 0, which is how an item without a year reaches the plan. "15.03.1960"
    // gives 15, 3, 1960.
    item.text.date = EntryDate{d.value(0).toInt(), d.value(1).toInt(), d.value(2).toInt()};
    // Items with the same number belong to one record of the source. The rows below depend on
    // this: two dates of one record are treated differently from the same two dates of two
    // records.
    item.record = f.value(4).toULong();
    return item;
}

// Keeps the order of the rows. That order matters where two records disagree, because the first
// one then decides the date.
ImportInput Input(const QStringList& rows) {
    ImportInput input;
    for (const QString& s : rows) input.items.push_back(Item(s));
    return input;
}

// Takes its own copy, so the caller's lines keep their order. Sorting comes before the conversion
// to UTF-8, so expected lists must be written in the byte order of the code page 850 lines,
// compared as text: "Muster;Otto;Hochzeitstag;01;09;2005" stands before
// "Muster;Otto;Hochzeitstag;15;06;1990", though it is the later date.
QStringList Sorted(Lines lines) {
    std::sort(lines.begin(), lines.end());
    QStringList out;
    for (const std::string& l : lines) out << QString::fromStdString(cp850::toUtf8(l));
    return out;
}

// "who|source date|list dates joined by +|changed|why not"
QStringList Differences(const ImportPlan& plan) {
    // Flattens each difference to one string, so that a failing QCOMPARE shows who, which dates
    // and which reason. The order of plan.differences is kept and is therefore tested too.
    QStringList out;
    for (const ImportDifference& d : plan.differences) {
        QStringList dates;
        for (const std::string& l : d.listDates) dates << QString::fromStdString(l);
        // An empty whyNot leaves a trailing "|". "…|0|" with nothing after it is a difference
        // named because no update was asked for; "…|1|" is one that was taken.
        out << QString::fromStdString(d.who) + "|" + QString::fromStdString(d.sourceDate) + "|" + dates.join('+') +
                   "|" + (d.changed ? "1" : "0") + "|" + QString::fromStdString(d.whyNot);
    }
    return out;
}

// The tables are written in UTF-8, while the list's lines go to the plan as code page 850 bytes.
// The items of the source stay UTF-8, so only the list passes through here.
Lines Cp850(const QStringList& utf8) {
    Lines out;
    for (const QString& s : utf8) out.push_back(cp850::fromUtf8(s.toStdString()));
    return out;
}

}  // namespace

// Every test hands PlanImport a source and a list built in memory and looks at the plan it
// returns, partly through applyTo(); no data file is read or written. The tests share no state, so
// they can run in any order.
class TestImportPlan : public QObject {
    Q_OBJECT
private slots:
    void changedDates_data() {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("update");
        QTest::addColumn<QStringList>("after");        // the file's lines after the plan, sorted
        QTest::addColumn<QStringList>("differences");  // as Differences() writes them
        QTest::addColumn<int>("duplicates");
        // The last two fields are 7 and 2 on purpose: an entry new to the list gets 3 and 1, so a
        // change that replaced the whole line instead of just its date would show.
        const QString anna = "Beispiel;Anna;Geburtstag;14;03;1960;7;2";
        QTest::newRow("a changed birthday is named, not doubled")
            << QStringList{anna} << QStringList{"Beispiel|Anna|Geburtstag|15.03.1960|0"} << false << QStringList{anna}
            << QStringList{"Anna Beispiel, Geburtstag|15.03.1960|14.03.1960|0|"} << 0;
        QTest::newRow("--update takes the date and keeps the days ahead and back")
            << QStringList{anna} << QStringList{"Beispiel|Anna|Geburtstag|15.03.1960|0"} << true
            << QStringList{"Beispiel;Anna;Geburtstag;15;03;1960;7;2"}
            << QStringList{"Anna Beispiel, Geburtstag|15.03.1960|14.03.1960|1|"} << 0;
        // Day and month agree, but both sides name a year and the years differ, so this is a
        // changed date and no duplicate.
        QTest::newRow("another year only") << QStringList{anna} << QStringList{"Beispiel|Anna|Geburtstag|14.03.1961|0"}
                                           << true << QStringList{"Beispiel;Anna;Geburtstag;14;03;1961;7;2"}
                                           << QStringList{"Anna Beispiel, Geburtstag|14.03.1961|14.03.1960|1|"} << 0;
        // The result is put together from both sides: day and month 15.03. from the source, 1960
        // from the list. The difference still names the source's date as it came, without a year.
        QTest::newRow("a source without a year keeps the list's year")
            << QStringList{anna} << QStringList{"Beispiel|Anna|Geburtstag|15.03.|0"} << true
            << QStringList{"Beispiel;Anna;Geburtstag;15;03;1960;7;2"}
            << QStringList{"Anna Beispiel, Geburtstag|15.03.|14.03.1960|1|"} << 0;
        // The empty field between the two semicolons is the missing year. Day and month match, yet
        // the entry counts as changed, since the source knows more than the list. In the opposite
        // case, the next row, there is nothing to gain.
        QTest::newRow("a list without the year gets the source's")
            << QStringList{"Beispiel;Anna;Geburtstag;14;03;;3;1"}
            << QStringList{"Beispiel|Anna|Geburtstag|14.03.1960|0"} << true
            << QStringList{"Beispiel;Anna;Geburtstag;14;03;1960;3;1"}
            << QStringList{"Anna Beispiel, Geburtstag|14.03.1960|14.03.|1|"} << 0;
        // Even with --update the year 1960 must not be lost to a source that has none: the item is
        // a duplicate and no difference is reported.
        QTest::newRow("a source without a year matches any year")
            << QStringList{anna} << QStringList{"Beispiel|Anna|Geburtstag|14.03.|0"} << true << QStringList{anna}
            << QStringList{} << 1;
        QTest::newRow("several entries of that person and kind: none changed, all named")
            << QStringList{anna, "Beispiel;Anna;Geburtstag;16;03;1960;3;1"}
            << QStringList{"Beispiel|Anna|Geburtstag|15.03.1960|0"} << true
            << QStringList{anna, "Beispiel;Anna;Geburtstag;16;03;1960;3;1"}
            << QStringList{
                   "Anna Beispiel, Geburtstag|15.03.1960|14.03.1960+16.03.1960|0|die Liste hat mehrere solche Einträge"}
            << 0;
        // An exact match with any of the entries settles the item before their number matters.
        // Without that, this row would be reported as ambiguous like the one above.
        QTest::newRow("one of several entries has the date: a duplicate")
            << QStringList{anna, "Beispiel;Anna;Geburtstag;15;03;1960;3;1"}
            << QStringList{"Beispiel|Anna|Geburtstag|15.03.1960|0"} << true
            << QStringList{anna, "Beispiel;Anna;Geburtstag;15;03;1960;3;1"} << QStringList{} << 1;
        // Both items are of record 0. The first is found in the list, so the second cannot be its
        // correction and becomes an entry of its own, even with --update.
        QTest::newRow("a second wedding day beside the one the list has is added")
            << QStringList{"Muster;Otto;Hochzeitstag;15;06;1990;3;1"}
            << QStringList{"Muster|Otto|Hochzeitstag|15.06.1990|0", "Muster|Otto|Hochzeitstag|01.09.2005|0"} << true
            << QStringList{"Muster;Otto;Hochzeitstag;01;09;2005;3;1", "Muster;Otto;Hochzeitstag;15;06;1990;3;1"}
            << QStringList{} << 1;
        // Neither date of the record is in the list, so nothing tells which of them would replace
        // 01.01.1980. Taking one would be a guess; both are named with the same reason.
        QTest::newRow("two new wedding days against another one: none changed")
            << QStringList{"Muster;Otto;Hochzeitstag;01;01;1980;3;1"}
            << QStringList{"Muster|Otto|Hochzeitstag|15.06.1990|0", "Muster|Otto|Hochzeitstag|01.09.2005|0"} << true
            << QStringList{"Muster;Otto;Hochzeitstag;01;01;1980;3;1"}
            << QStringList{"Otto Muster, Hochzeitstag|15.06.1990|01.01.1980|0|die Quelle hat mehrere solche Daten",
                           "Otto Muster, Hochzeitstag|01.09.2005|01.01.1980|0|die Quelle hat mehrere solche Daten"}
            << 0;
        // With no entry to compare with, the two dates must not be weighed against each other
        // either: both are added, and neither is counted as a duplicate.
        QTest::newRow("two wedding days of one record into an empty list: two entries")
            << QStringList{}
            << QStringList{"Muster|Otto|Hochzeitstag|15.06.1990|0", "Muster|Otto|Hochzeitstag|01.09.2005|0"} << false
            << QStringList{"Muster;Otto;Hochzeitstag;01;09;2005;3;1", "Muster;Otto;Hochzeitstag;15;06;1990;3;1"}
            << QStringList{} << 0;
        // Here the two dates come from records 0 and 1. The first item changes the entry, the
        // second finds it already changed. Both differences name 14.03.1960, the list's date
        // before the import, not the one just taken.
        QTest::newRow("two records of one person with two dates: the entry is changed once")
            << QStringList{anna}
            << QStringList{"Beispiel|Anna|Geburtstag|15.03.1960|0", "Beispiel|Anna|Geburtstag|16.03.1960|1"} << true
            << QStringList{"Beispiel;Anna;Geburtstag;15;03;1960;7;2"}
            << QStringList{"Anna Beispiel, Geburtstag|15.03.1960|14.03.1960|1|",
                           "Anna Beispiel, Geburtstag|16.03.1960|14.03.1960|0|der Eintrag wurde bei diesem Import "
                           "schon "
                           "geändert"}
            << 0;
        // The list already has record 0's date, which makes one duplicate. Taking 16.03. from
        // record 1 would let each import undo the one before, so it is only named. Compare the
        // second wedding day above, where the same record holds both dates and the other one is
        // added.
        QTest::newRow("the next import: the other record's date stays, and nothing flips")
            << QStringList{"Beispiel;Anna;Geburtstag;15;03;1960;7;2"}
            << QStringList{"Beispiel|Anna|Geburtstag|15.03.1960|0", "Beispiel|Anna|Geburtstag|16.03.1960|1"} << true
            << QStringList{"Beispiel;Anna;Geburtstag;15;03;1960;7;2"}
            << QStringList{"Anna Beispiel, Geburtstag|16.03.1960|15.03.1960|0|die Quelle hat auch das Datum der Liste"}
            << 1;
        // The kind is part of what identifies an entry, so a different date under Namenstag is no
        // difference to the birthday. The missing year is written as an empty field.
        QTest::newRow("another kind is another entry")
            << QStringList{anna} << QStringList{"Beispiel|Anna|Namenstag|26.07.|0"} << true
            << QStringList{anna, "Beispiel;Anna;Namenstag;26;07;;3;1"} << QStringList{} << 0;
        // Found by fuzz_vcard: the first import kept one of the two, the second added the other.
        QTest::newRow("one day and month in two years of one record: two entries, and then nothing more")
            << QStringList{}
            << QStringList{"Schmidt|Anna|Hochzeitstag|10.07.1999|0", "Schmidt|Anna|Hochzeitstag|10.07.0332|0"} << false
            << QStringList{"Schmidt;Anna;Hochzeitstag;10;07;0332;3;1", "Schmidt;Anna;Hochzeitstag;10;07;1999;3;1"}
            << QStringList{} << 0;
        // The second item is compared with what this same import is about to add, not just with
        // the list, which is empty here.
        QTest::newRow("a date without a year after the same with one: a duplicate")
            << QStringList{} << QStringList{"Schmidt|Anna|Geburtstag|10.07.1999|0", "Schmidt|Anna|Geburtstag|10.07.|1"}
            << false << QStringList{"Schmidt;Anna;Geburtstag;10;07;1999;3;1"} << QStringList{} << 1;
        // Duplicates within the source count as well: two records, one entry, one duplicate.
        QTest::newRow("the same record twice: one entry")
            << QStringList{}
            << QStringList{"Beispiel|Anna|Geburtstag|15.03.1960|0", "Beispiel|Anna|Geburtstag|15.03.1960|1"} << false
            << QStringList{"Beispiel;Anna;Geburtstag;15;03;1960;3;1"} << QStringList{} << 1;
    }
    void changedDates() {
        QFETCH(QStringList, list);
        QFETCH(QStringList, items);
        QFETCH(bool, update);
        QFETCH(QStringList, after);
        QFETCH(QStringList, differences);
        QFETCH(int, duplicates);
        ImportPlanOptions options;
        options.update = update;
        const Lines lines = Cp850(list);
        const ImportPlan plan = PlanImport(Input(items), lines, options);
        // The lines are passed to applyTo() again further down, so every use starts from the list
        // as it was before the import.
        QCOMPARE(Sorted(plan.applyTo(lines)), after);
        QCOMPARE(Differences(plan), differences);
        QCOMPARE(plan.duplicates, std::size_t(duplicates));
        // changesFile() has to agree with a comparison of the contents. Both sides are sorted, so
        // a different order alone does not count as a change.
        QCOMPARE(plan.changesFile(), Sorted(lines) != after);
        // Planned again against its own result, nothing changes any more (unless two records
        // of the source disagree, where each import takes the first).
        if (!differences.join('\n').contains("schon geändert")) {
            // The guard looks for the German reason inside the joined differences; whoever rewords
            // that reason must change it here too. The second plan may still report duplicates and
            // differences, as with several entries of one person, but it must write nothing.
            const ImportPlan again = PlanImport(Input(items), plan.applyTo(lines), options);
            QVERIFY(again.replaced.empty() && again.added.empty());
        }
    }

    // --translit stores what iconv's CP850//TRANSLIT gives and names each change; without it
    // the refusal says what the option would store; what has no spelling stays refused.
    void transliteration_data() {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("stored");   // with --translit; empty: refused even so
        QTest::addColumn<QString>("refusal");  // without --translit: the reason, whole
        // The refusal quotes the characters that do not fit and then the whole name as it would be
        // stored, first name before surname.
        QTest::newRow("Ł") << "Łukasz"
                           << "Lukasz"
                           << "\"Ł\" gibt es in Codepage 850 nicht; mit --translit: \"Anna Lukasz\"";
        QTest::newRow("ő (Hungarian double acute)")
            << "Erdős"
            << "Erdos"
            << "\"ő\" gibt es in Codepage 850 nicht; mit --translit: \"Anna Erdos\"";
        // Only what does not fit is replaced: ř becomes r, while á stays. Stripping every accent
        // would give "Dvorak" and fail here.
        QTest::newRow("ř beside á, which code page 850 has")
            << "Dvořák"
            << "Dvorák"
            << "\"ř\" gibt es in Codepage 850 nicht; mit --translit: \"Anna Dvorák\"";
        QTest::newRow("Ş") << "Şahin"
                           << "Sahin"
                           << "\"Ş\" gibt es in Codepage 850 nicht; mit --translit: \"Anna Sahin\"";
        // One character with two marks loses both, although code page 850 does have ê.
        QTest::newRow("ễ (two marks)") << "Nguyễn"
                                       << "Nguyen"
                                       << "\"ễ\" gibt es in Codepage 850 nicht; mit --translit: \"Anna Nguyen\"";
        // One character can become two, so a respelt name may be longer than the one in the
        // source.
        QTest::newRow("Œ becomes two letters")
            << "Œuvre"
            << "OEuvre"
            << "\"Œ\" gibt es in Codepage 850 nicht; mit --translit: \"Anna OEuvre\"";
        QTest::newRow("İ") << "İlkay"
                           << "Ilkay"
                           << "\"İ\" gibt es in Codepage 850 nicht; mit --translit: \"Anna Ilkay\"";
        // Several missing characters are listed in the order in which they occur in the name; ó is
        // not among them because it fits.
        QTest::newRow("ź beside ó") << "Łódź"
                                    << "Lódz"
                                    << "\"Ł\", \"ź\" gibt es in Codepage 850 nicht; mit --translit: \"Anna Lódz\"";
        QTest::newRow("đ beside Ð") << "Ðorđević"
                                    << "Ðordevic"
                                    << "\"đ\", \"ć\" gibt es in Codepage 850 nicht; mit --translit: \"Anna Ðordevic\"";
        // The hint at --translit is left out where the option would not help.
        QTest::newRow("Cyrillic has no spelling") << "Дима"
                                                  << ""
                                                  << "\"Д\", \"и\", \"м\", \"а\" gibt es in Codepage 850 nicht";
        // A single character without a spelling is enough to refuse the entry; it is not dropped
        // to save "Muster".
        QTest::newRow("an emoji has none") << "Muster🎂"
                                           << ""
                                           << "\"🎂\" gibt es in Codepage 850 nicht";
        // The message gives the code point instead of the character, which is invisible and would
        // turn round the display of the text after it.
        QTest::newRow("a right-to-left mark never vanishes") << "Muster\u202E"
                                                             << ""
                                                             << "\"U+202E\" gibt es in Codepage 850 nicht";
    }
    void transliteration() {
        QFETCH(QString, surname);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        // "Anna" fits code page 850, so the surname alone decides the outcome of every row.
        const ImportInput input = Input({surname + "|Anna|Geburtstag|15.03.1960|0"});
        const ImportPlan without = PlanImport(input, {});
        QVERIFY(without.added.empty());
        QCOMPARE(without.refused.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(without.refused[0].reason), refusal);

        ImportPlanOptions options;
        options.transliterate = true;
        const ImportPlan with = PlanImport(input, {}, options);
        if (stored.isEmpty()) {
            QVERIFY(with.added.empty());
            QCOMPARE(with.refused.size(), std::size_t{1});
            // Only the end of the reason is compared: with the option on, it has to say that even
            // --translit could not help.
            QVERIFY2(QString::fromStdString(with.refused[0].reason)
                         .endsWith("und --translit kennt keine nähere "
                                   "Schreibweise dafür"),
                     with.refused[0].reason.c_str());
            return;
        }
        QVERIFY(with.refused.empty());
        QCOMPARE(Sorted(with.added.toVector()), QStringList{stored + ";Anna;Geburtstag;15;03;1960;3;1"});
        QCOMPARE(with.respelled.size(), std::size_t{1});
        // Both spellings are whole names in UTF-8, for example from "Anna Erdős" to "Anna Erdos".
        QCOMPARE(QString::fromStdString(with.respelled[0].from), "Anna " + surname);
        QCOMPARE(QString::fromStdString(with.respelled[0].to), "Anna " + stored);
    }

    // A respelt name whose entry is not written (there already, or there with another date)
    // says that nothing was written for it, as the summary does; the first import's says
    // where it was stored.
    void respellingsSayWhetherTheyWereWritten() {
        ImportPlanOptions options;
        options.transliterate = true;
        const ImportInput input = Input({"Łukasz|Anna|Geburtstag|15.03.1960|0"});
        const ImportPlan first = PlanImport(input, {}, options);
        QCOMPARE(first.respelled.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(first.respelled[0].unsaved), QString());
        // The list now holds "Lukasz" while the source still says "Łukasz". The entry is found
        // only because the name is compared in its respelt form; otherwise every import would add
        // it again.
        const ImportPlan second = PlanImport(input, first.applyTo({}), options);
        QVERIFY(second.added.empty());
        QCOMPARE(second.respelled.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(second.respelled[0].unsaved), QString("schon vorhanden"));
        // The same person with 16.03. instead of 15.03., and --update still off: the difference is
        // named but not written, and the respelling must say so.
        const ImportPlan other = PlanImport(Input({"Łukasz|Anna|Geburtstag|16.03.1960|0"}), first.applyTo({}), options);
        QCOMPARE(other.differences.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(other.respelled[0].unsaved), QString("mit anderem Datum in der Liste"));
        // The same input once more with --update: the entry is now replaced, so the respelling was
        // written and unsaved is empty again.
        options.update = true;
        const ImportPlan changed =
            PlanImport(Input({"Łukasz|Anna|Geburtstag|16.03.1960|0"}), first.applyTo({}), options);
        QCOMPARE(changed.replaced.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(changed.respelled[0].unsaved), QString());
    }

    // A name code page 850 holds is never respelt, with or without the option.
    void namesThatFitStayAsTheyAre() {
        // Å and ö are not ASCII but are in code page 850, so the option must leave them alone and
        // report no respelling.
        ImportPlanOptions options;
        options.transliterate = true;
        const ImportPlan plan = PlanImport(Input({"Ångström|Jörg|Geburtstag|15.03.1960|0"}), {}, options);
        QCOMPARE(Sorted(plan.added.toVector()), QStringList{"Ångström;Jörg;Geburtstag;15;03;1960;3;1"});
        QVERIFY(plan.respelled.empty());
    }

    // A label becomes the kind where it fits; else the entry is a "Jahrestag" and the plan
    // says why; a kind that is no label is never replaced.
    void labels_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("isLabel");
        QTest::addColumn<QString>("kind");    // what the entry gets; empty: refused
        QTest::addColumn<QString>("reason");  // of the relabel, or empty for none
        QTest::newRow("a label that fits") << "Kennenlerntag" << true << "Kennenlerntag"
                                           << "";
        QTest::newRow("umlauts fit") << "Dienstjubiläum" << true << "Dienstjubiläum"
                                     << "";
        // A label is not respelt unasked: without the option it falls back to "Jahrestag", and the
        // reason names the spelling the option would store.
        QTest::newRow("a character code page 850 lacks")
            << "Imieniny Świętego" << true << "Jahrestag"
            << "\"Ś\", \"ę\" gibt es in Codepage 850 nicht; mit --translit: \"Imieniny Swietego\"";
        QTest::newRow("the separator") << "Tag;Nacht" << true << "Jahrestag"
                                       << "die Art enthält \";\", das Trennzeichen der Datei";
        QTest::newRow("a line break") << "Tag\nNacht" << true << "Jahrestag"
                                      << "die Art enthält einen Zeilenumbruch oder ein Steuerzeichen";
        // 220 characters are too many for the kind even beside empty names, so the fallback does
        // not depend on how long "Muster" and "Erika" are.
        QTest::newRow("too long for the line") << QString(220, 'x') << true << "Jahrestag"
                                               << "zu lang für das Feld Art";
        // The same text as in the separator row, but not marked as a label. It shows that the mark
        // alone decides between falling back and refusing.
        QTest::newRow("no label: refused") << "Tag;Nacht" << false << ""
                                           << "";
    }
    void labels() {
        QFETCH(QString, label);
        QFETCH(bool, isLabel);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // The row leaves the kind empty, and the label is set on the item directly, so its text
        // reaches the plan without passing through the row format.
        ImportInput input = Input({"Muster|Erika||01.09.2010|0"});
        input.items[0].text.kind = label.toStdString();
        input.items[0].kindIsLabel = isLabel;
        const ImportPlan plan = PlanImport(input, {});
        if (kind.isEmpty()) {
            QVERIFY(plan.added.empty());
            QCOMPARE(plan.refused.size(), std::size_t{1});
            return;
        }
        QCOMPARE(Sorted(plan.added.toVector()), QStringList{"Muster;Erika;" + kind + ";01;09;2010;3;1"});
        // A relabelling is reported exactly where a reason is expected; a label that was kept as
        // the kind must not appear in the list.
        QCOMPARE(plan.relabelled.size(), std::size_t(reason.isEmpty() ? 0 : 1));
        if (!reason.isEmpty()) QCOMPARE(QString::fromStdString(plan.relabelled[0].reason), reason);
    }

    // What a reader could not read is refused in its place, with the reader's reason.
    void readersRefusals() {
        // The first item has a usable date all the same, so its refusal can only come from the
        // problem set below. The second belongs to the same record and must still be added.
        ImportInput input = Input({"Muster|Erika|Geburtstag|01.09.2010|0", "Muster|Erika|Hochzeitstag|01.01.2000|0"});
        input.items[0].problem = "\"circa 1800\" ist kein Datum";
        // One person with two skipped properties: skippedCount() counts the properties, so 2 is
        // expected below and not 1.
        input.skipped.push_back({"Erika Muster", {"DEATHDATE", "X-FOO"}});
        const ImportPlan plan = PlanImport(input, {});
        QCOMPARE(plan.refused.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(RefusalMessage(plan.refused[0])),
                 "abgelehnt: Erika Muster (Geburtstag): \"circa 1800\" ist kein Datum");
        QCOMPARE(Sorted(plan.added.toVector()), QStringList{"Muster;Erika;Hochzeitstag;01;01;2000;3;1"});
        QCOMPARE(plan.skippedCount(), std::size_t{2});
    }
};

// The test needs no windows, so it runs with a QCoreApplication and without a display.
QTEST_GUILESS_MAIN(TestImportPlan)
#include "test_importplan.moc"
