// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// A spreadsheet's table on the import road: the header's columns, the text cells as a person
// types them (blanks, a formula mark, accents of their own), the day counts, and the export's
// table read back into the same lines.
#include <QTest>

#include "core/cp850.h"
#include "core/csv.h"
#include "core/csvimport.h"
#include "core/importplan.h"

using Lines = std::vector<std::string>;
Q_DECLARE_METATYPE(Lines)

namespace {

// Passes the size along, so that a NUL byte in a table would not cut the text short.
std::string S(const QByteArray& b) { return std::string(b.constData(), static_cast<std::size_t>(b.size())); }

// Turns CP850 lines into UTF-8 strings, so that expected values can be typed with their umlauts
// and QCOMPARE prints them readably when they differ.
QStringList Utf8Lines(const Lines& lines) {
    QStringList out;
    for (const std::string& l : lines) out << QString::fromStdString(cp850::toUtf8(l));
    return out;
}

// Gives the refusals as the full messages in the plan's order, so a comparison checks the wording,
// the line number and the sequence at once.
QStringList Refusals(const ImportPlan& plan) {
    QStringList out;
    for (const ImportRefusal& r : plan.refused) out << QString::fromStdString(RefusalMessage(r));
    return out;
}

}  // namespace

// The tests follow one path: ReadCsvImport turns table text into a CsvImport or gives a reason,
// and PlanImport weighs its input against the lines of an existing list. A fault of the whole
// table shows up in the first step, a fault of a single row as a refusal in the plan.
class TestCsvImport : public QObject {
    Q_OBJECT

private slots:
    // A table planned against a list: what is added, how many were there already, what is
    // refused and why.
    void rows_data() {
        QTest::addColumn<QByteArray>("table");  // UTF-8
        QTest::addColumn<Lines>("list");        // CP850
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<int>("duplicates");
        QTest::addColumn<QStringList>("refused");
        const Lines erika{"Muster;Erika;Geburtstag;12;08;1964;3;1"};
        QTest::newRow("blanks around the cells are no part of them")
            << QByteArray("Name,Vorname,Art,Datum\nMuster, Erika, Geburtstag, 12.08.1964\n") << erika << QStringList()
            << 1 << QStringList();
        // Here the blanks are on the stored side, "Muster " and " Erika". They are ignored for the
        // comparison, and the stored line is not replaced by a trimmed one, which rows() checks
        // through plan.replaced.
        QTest::newRow("a stored field with blanks is the same person and stays")
            << QByteArray("Name,Vorname,Art,Datum\nMuster,Erika,Geburtstag,12.08.1964\n")
            << Lines{"Muster ; Erika;Geburtstag;12;08;1964;3;1"} << QStringList() << 1 << QStringList();
        // The table has no columns for the day counts, so the added line ends in the defaults 3
        // and 1. The date cell 02.01.1980 is split into day 02, month 01 and year 1980.
        QTest::newRow("blanks are trimmed off what is added")
            << QByteArray("Name;Vorname;Art;Datum\n  Neu ;\tNina ; Geburtstag ;02.01.1980\n") << Lines{}
            << QStringList{"Neu;Nina;Geburtstag;02;01;1980;3;1"} << 0 << QStringList();
        QTest::newRow("a name of blanks only is empty")
            << QByteArray("Name,Vorname,Datum\n   ,  ,02.01.1980\n") << Lines{} << QStringList() << 0
            << QStringList{"abgelehnt: (ohne Namen) in Zeile 2: Name und Vorname sind beide leer"};
        QTest::newRow("Vor ... and Rück --- are no numbers")
            << QByteArray(
                   "Name,Vorname,Datum,Vor,Rück\nA,B,01.01.2000,...,1\nC,D,01.01.2000,3,---\nE,F,01.01.2000,+7,-1\n")
            << Lines{} << QStringList{"E;F;;01;01;2000;+7;-1"} << 0
            << QStringList{"abgelehnt: B A in Zeile 2: Vor \"...\" ist keine Zahl von höchstens drei Stellen",
                           "abgelehnt: D C in Zeile 3: Rück \"---\" ist keine Zahl von höchstens drei Stellen"};
        // The bytes CC 88 are U+0308, a diaeresis that follows its letter. "u" and the accent must
        // become the single letter "ü", which code page 850 has, before the line can be stored.
        QTest::newRow("accents of their own go on their letters")
            << QByteArray("Name,Vorname,Art,Datum\nMu\xcc\x88ller,Jo\xcc\x88rg,Namenstag,01.02.1990\n") << Lines{}
            << QStringList{"Müller;Jörg;Namenstag;01;02;1990;3;1"} << 0 << QStringList();
        // The stored name has ü as the one byte 0x81 and the table has it as a letter plus accent.
        // Both must come to the same form before they are compared, or Karl would be added a
        // second time.
        QTest::newRow("a decomposed name finds the composed entry")
            << QByteArray("Name,Vorname,Art,Datum\nMu\xcc\x88ller,Karl,Geburtstag,01.02.1990\n")
            << Lines{"M\x81ller;Karl;Geburtstag;01;02;1990;3;1"} << QStringList() << 1 << QStringList();
        // Code page 850 has no n with a diaeresis, so the row is refused. The message quotes
        // letter and accent together, as the accent alone would be hard to recognise.
        QTest::newRow("an accent code page 850 lacks is named as a letter")
            << QByteArray("Name,Vorname,Datum\nMun\xcc\x88ller,Karl,01.02.1990\n") << Lines{} << QStringList() << 0
            << QStringList{
                   "abgelehnt: Karl Mun\u0308ller in Zeile 2: \"n\u0308\" gibt es in Codepage 850 nicht (ein "
                   "Buchstabe mit einem Akzent, den Codepage 850 nicht hat)"};
        // One leading apostrophe goes, whatever follows it: "'''x" becomes "''x" and "''" becomes
        // "'". A hand-typed "'t Hooft" therefore loses its apostrophe too, because it looks the
        // same as a marked cell.
        QTest::newRow("the formula mark is dropped once")
            << QByteArray("Name,Vorname,Datum\n'=1+1,'t Hooft,01.02.1990\n'''x,'',02.02.1990\n") << Lines{}
            << QStringList{"=1+1;t Hooft;;01;02;1990;3;1", "''x;';;02;02;1990;3;1"} << 0 << QStringList();
    }
    void rows() {
        QFETCH(QByteArray, table);
        QFETCH(Lines, list);
        QFETCH(QStringList, added);
        QFETCH(int, duplicates);
        QFETCH(QStringList, refused);
        CsvImport in;
        std::string why;
        QVERIFY2(ReadCsvImport(S(table), in, why), why.c_str());
        const ImportPlan plan = PlanImport(in.input, list);
        // The refusals are compared first, so a row refused by mistake fails with its message and
        // not just with a missing line.
        QCOMPARE(Refusals(plan), refused);
        QCOMPARE(Utf8Lines(plan.added.toVector()), added);
        QCOMPARE(plan.duplicates, static_cast<std::size_t>(duplicates));
        QVERIFY(plan.replaced.empty());
    }

    // A table that would lose a column of every row is refused before a row is read.
    void tables_data() {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("why");  // empty: read
        QTest::newRow("two byte order marks keep the Name column")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFName,Vorname,Datum\nA,B,01.01.2000\n") << QString();
        QTest::newRow("no Vorname column")
            << QByteArray("Name,Datum\nA,01.01.2000\n")
            << QString("hat keine Spalte \"Vorname\" (die erste Zeile ist \"Name,Datum\")");
        // "Vorname" contains "name" but does not pass for the Name column.
        QTest::newRow("no Name column")
            << QByteArray("Vorname;Geburtstag\nA;01.01.2000\n")
            << QString("hat keine Spalte \"Name\" (die erste Zeile ist \"Vorname;Geburtstag\")");
        // Marks are dropped at the start of the text; inside the header one stays part of its
        // cell, which then is not "Name". The message shows it as U+FFFD, since the mark itself
        // would be invisible.
        QTest::newRow("a byte order mark inside the header hides the Name column")
            << QByteArray("Vorname,\xEF\xBB\xBFName,Datum\nA,B,01.01.2000\n")
            << QString("hat keine Spalte \"Name\" (die erste Zeile ist \"Vorname,\uFFFDName,Datum\")");
    }
    void tables() {
        QFETCH(QByteArray, table);
        QFETCH(QString, why);
        CsvImport in;
        std::string reason;
        // An empty why in the test row means that reading must succeed, and the next line then
        // also demands that no reason was left behind.
        QCOMPARE(ReadCsvImport(S(table), in, reason), why.isEmpty());
        QCOMPARE(QString::fromStdString(reason), why);
        if (why.isEmpty()) {
            QCOMPARE(in.input.items.size(), std::size_t{1});
            QCOMPARE(QString::fromStdString(in.input.items[0].text.surname), QString("A"));
        }
    }

    // The export's table imported into an empty list gives the list's lines byte for byte,
    // names a spreadsheet would evaluate among them.
    void exportReadsBack() {
        // The first three fields hold the starts the export marks: "=", "-", "@", "+" and the
        // apostrophe. The surname "''", for example, is written as "'''" and loses one again. Day
        // counts such as 7;0 and 0;9 differ from the defaults 3;1, so a lost column would show,
        // and 29;02 without a year must pass as a date.
        const Lines lines{"=1+1;Erika;Geburtstag;12;08;1964;3;1", "-;@x;'t Hooft;01;02;1960;7;0",
                          "'';'=x;+49;29;02;;3;1", "M\x81ller;J\x94rg;Hochzeitstag;05;07;1946;0;9"};
        for (const char separator : {',', ';'}) {
            std::string table;
            AppendCsvHeader(table, separator);
            for (const std::string& l : lines) AppendCsvEntry(table, l, separator);
            CsvImport in;
            std::string why;
            QVERIFY2(ReadCsvImport(table, in, why), why.c_str());
            // Planned against an empty list, so no line can be taken for a stored entry and all
            // four must turn up as added, in their order.
            const ImportPlan plan = PlanImport(in.input, {});
            QCOMPARE(Refusals(plan), QStringList());
            QCOMPARE(Utf8Lines(plan.added.toVector()), Utf8Lines(lines));
        }
    }
};

QTEST_APPLESS_MAIN(TestCsvImport)
#include "test_csvimport.moc"
