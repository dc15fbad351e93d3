// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// CSV after RFC 4180 as the spreadsheets write it: quoting, the separator told from the header,
// line ends, and every row written by the export read back as the same fields.
#include <QTest>

#include "core/csv.h"

// QTest's data tables store cells by metatype, so the nested vector has to be registered before
// addColumn and QFETCH use it. Rows is an alias of the same type and needs no declaration of its
// own.
Q_DECLARE_METATYPE(std::vector<std::vector<std::string>>)

using Rows = std::vector<std::vector<std::string>>;

// QTest pairs slots by name: read_data fills a table and read runs once for every row of it, so
// the two halves must be renamed together. The first two pairs drive ParseCsv, formulaCells drives
// AppendCsvEntry, and exportedRowsReadBack joins the two.
class TestCsv : public QObject {
    Q_OBJECT

private slots:
    void read_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<char>("separator");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("commas, LF") << QByteArray("a,b\nc,d\n") << ',' << Rows{{"a", "b"}, {"c", "d"}};
        QTest::newRow("semicolons, CR LF, no end") << QByteArray("a;b\r\nc;d") << ';' << Rows{{"a", "b"}, {"c", "d"}};
        // The second line holds one comma and one semicolon. As the header shows a semicolon
        // alone, the comma stays inside the field "x,y".
        QTest::newRow("the header decides, not the rows")
            << QByteArray("a;b\nx,y;z\n") << ';' << Rows{{"a", "b"}, {"x,y", "z"}};
        // Of the three quotes that end the last field, the first two stand for one quote in the
        // text and the third closes the field.
        QTest::newRow("a quoted comma and doubled quotes")
            << QByteArray("a,b\n\"M, jr.\",\"J \"\"Jo\"\"\"\n") << ',' << Rows{{"a", "b"}, {"M, jr.", "J \"Jo\""}};
        // The CR LF inside the quotes neither ends the row nor is turned into a plain LF.
        QTest::newRow("a quoted line break")
            << QByteArray("a,b\n\"x\r\ny\",z\n") << ',' << Rows{{"a", "b"}, {"x\r\ny", "z"}};
        QTest::newRow("empty fields at the end")
            << QByteArray("a,b,c\nx,,\n") << ',' << Rows{{"a", "b", "c"}, {"x", "", ""}};
        // The text stops right at the closing quote, with no line end to finish the row. The empty
        // field must still count, or the row would have one field instead of two.
        QTest::newRow("an empty quoted field last") << QByteArray("a,b\nx,\"\"") << ',' << Rows{{"a", "b"}, {"x", ""}};
        QTest::newRow("a byte order mark") << QByteArray("\xEF\xBB\xBFName;Rück\r\n") << ';' << Rows{{"Name", "Rück"}};
        QTest::newRow("two byte order marks of joined files")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFName;Rück\r\n") << ';' << Rows{{"Name", "Rück"}};
        // A header of one column shows no separator at all, and the comma is then reported. The
        // final LF adds no fourth row.
        QTest::newRow("a blank line is a row of one empty field")
            << QByteArray("a\n\nb\n") << ',' << Rows{{"a"}, {""}, {"b"}};
    }
    void read() {
        QFETCH(QByteArray, text);
        QFETCH(char, separator);
        QFETCH(Rows, rows);
        CsvTable table;
        std::string why;
        QVERIFY2(ParseCsv(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), table, why),
                 why.c_str());
        QCOMPARE(table.separator, separator);
        // A failure here says that the rows differ but not where; the name of the test row is the
        // lead.
        QVERIFY(table.rows == rows);
    }

    void refused_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("why");
        QTest::newRow("never closed") << QByteArray("a\n\"b\nc\n")
                                      << "hat in Zeile 2 ein Anführungszeichen, das nie geschlossen wird";
        QTest::newRow("a quote inside")
            << QByteArray("a\nb\"c\n")
            << "hat in Zeile 2 ein Anführungszeichen mitten in einem Feld ohne Anführungszeichen";
        QTest::newRow("text after the closing quote")
            << QByteArray("a,b\n\"x\"y,z\n")
            << "hat in Zeile 2 nach einem schließenden Anführungszeichen kein Trennzeichen";
        QTest::newRow("Latin-1") << QByteArray("a\nM\xfcller\n") << "ist kein UTF-8 (Zeile 2)";
        // The length 5 has to be given: without it QByteArray would stop at the NUL and the test
        // would parse just "a" and its line end.
        QTest::newRow("a NUL byte") << QByteArray("a\n\0b\n", 5) << "enthält ein Null-Byte (Zeile 2)";
    }
    void refused() {
        QFETCH(QByteArray, text);
        QFETCH(QString, why);
        CsvTable table;
        std::string reason;
        QVERIFY(!ParseCsv(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), table, reason));
        QCOMPARE(QString::fromStdString(reason), why);
    }

    // A text cell that a spreadsheet would evaluate gets a "'" in front, and so does one that
    // begins with "'" (which the import drops again); the numbers never do.
    void formulaCells_data() {
        QTest::addColumn<QByteArray>("line");  // CP850
        QTest::addColumn<QByteArray>("row");   // UTF-8, CR LF
        QTest::newRow("=1+1") << QByteArray("=1+1;A;;01;02;1960;3;1") << QByteArray("'=1+1,A,,01,02,1960,3,1\r\n");
        QTest::newRow("a lone -") << QByteArray("-;A;;01;02;1960;3;1") << QByteArray("'-,A,,01,02,1960,3,1\r\n");
        QTest::newRow("@x as a kind") << QByteArray("A;B;@x;01;02;1960;3;1")
                                      << QByteArray("A,B,'@x,01,02,1960,3,1\r\n");
        QTest::newRow("+ and a tab") << QByteArray("+49;\tB;;01;02;1960;3;1")
                                     << QByteArray("'+49,'\tB,,01,02,1960,3,1\r\n");
        // The export doubles the apostrophe because the import takes one away; written as it
        // stands, the name would come back as "t Hooft".
        QTest::newRow("'t Hooft") << QByteArray("'t Hooft;Gerard;;05;07;1946;3;1")
                                  << QByteArray("''t Hooft,Gerard,,05,07,1946,3,1\r\n");
        QTest::newRow("''") << QByteArray("'';A;;01;02;1960;3;1") << QByteArray("''',A,,01,02,1960,3,1\r\n");
        QTest::newRow("'=x") << QByteArray("'=x;A;;01;02;1960;3;1") << QByteArray("''=x,A,,01,02,1960,3,1\r\n");
        // A hex escape in C++ takes in all hex digits that follow. These names work because "l"
        // and "r" are none; a letter from a to f there would need a split literal.
        QTest::newRow("a plain name") << QByteArray("M\x81ller;J\x94rg;Geburtstag;01;02;1960;3;1")
                                      << QByteArray("Müller,Jörg,Geburtstag,01,02,1960,3,1\r\n");
        // The position decides, not the content: "=3" and "@" pass unmarked in the last five
        // fields, while the same signs get a mark in the first three.
        QTest::newRow("numbers as they stand")
            << QByteArray("A;B;;-1;+2;=3;-5;@") << QByteArray("A,B,,-1,+2,=3,-5,@\r\n");
    }
    void formulaCells() {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, row);
        std::string out;
        AppendCsvEntry(out, std::string_view(line.constData(), static_cast<std::size_t>(line.size())), ',');
        QCOMPARE(QByteArray::fromStdString(out), row);
    }

    // Every field an entry can hold, separator, quote and all, comes back from the export as it went.
    void exportedRowsReadBack() {
        for (const char separator : {',', ';'}) {
            std::string text;
            // The header must be written with the same separator as the entries, since ParseCsv
            // takes the separator from it.
            AppendCsvHeader(text, separator);
            AppendCsvEntry(text, "M\x81ller, jr.;J\x94rg \"Jo\";Art, \"x\";01;02;;3;1", separator);
            AppendCsvEntry(text, "A;B", separator);
            CsvTable table;
            std::string why;
            QVERIFY2(ParseCsv(text, table, why), why.c_str());
            QCOMPARE(table.separator, separator);
            QCOMPARE(table.rows.size(), std::size_t{3});
            QVERIFY(table.rows[1] ==
                    (std::vector<std::string>{"Müller, jr.", "Jörg \"Jo\"", "Art, \"x\"", "01", "02", "", "3", "1"}));
            // A line of two parts is filled up on export: the last part, "B", is repeated up to
            // the seventh field and the eighth becomes "1".
            QVERIFY(table.rows[2] == (std::vector<std::string>{"A", "B", "B", "B", "B", "B", "B", "1"}));
        }
    }
};

// The class is declared in a .cpp file, so the moc output has to be included here, after the
// declaration.
QTEST_APPLESS_MAIN(TestCsv)
#include "test_csv.moc"
