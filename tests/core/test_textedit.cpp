// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The text edit hands to a text editor and what it makes of the text the editor leaves: the
// line ends, the lines left untouched, the lines add would refuse, and when to ask before an
// edit that removes much.
#include <QTest>
#include <algorithm>

#include "core/cp850.h"
#include "core/entryfields.h"
#include "core/textedit.h"

using Lines = std::vector<std::string>;
// Test columns hold values by their meta type, so both types are declared here, at global scope
// and ahead of their first use in addColumn and QFETCH.
Q_DECLARE_METATYPE(Lines)
Q_DECLARE_METATYPE(std::string)

namespace {

// Builds an entry of eight fields whose first name is the surname's first letter: e("Anna") gives
// "Anna;A;Geburtstag;01;01;1960;3;1". The surname must not be empty if that second field is to be
// filled.
std::string e(const std::string& surname, const std::string& year = "1960") {
    return surname + ";" + surname.substr(0, 1) + ";Geburtstag;01;01;" + year + ";3;1";
}

// The number in the surname keeps the entries distinct, so a removed one cannot be mistaken for
// another. Up to ten of them are also in text order already.
Lines entries(int n) {
    Lines out;
    for (int i = 0; i < n; ++i) out.push_back(e("Eintrag" + std::to_string(i)));
    return out;
}

// The text without its comment lines on top.
std::string bodyOf(const EditText& given) {
    // Walks the text line by line and drops those that start with '#', wherever they stand. It
    // relies on the text ending in a line end, so that end + 1 lands behind the last line and the
    // loop stops.
    std::string body;
    std::size_t at = 0;
    while (at < given.text.size()) {
        const std::size_t end = given.text.find('\n', at);
        const std::string line = given.text.substr(at, end - at);
        if (line.rfind('#', 0) != 0) body += line + "\n";
        at = end + 1;
    }
    return body;
}

// The body without its first n lines.
std::string dropLines(const std::string& body, int n) {
    // Each step moves just past the next line end: "a\nb\n" with n = 1 starts at 2 and leaves
    // "b\n". n may go up to the number of lines, which leaves an empty text.
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) at = body.find('\n', at) + 1;
    return body.substr(at);
}

// The text is taken by value, so the caller's string stays as it was.
std::string replaced(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

}  // namespace

class TestTextEdit : public QObject {
    Q_OBJECT

private slots:
    void anEditThatRemovesMuchIsAskedAbout_data() {
        // file: the list handed out; edited: the text the editor left, made from the text
        // handed out; left: the entries read back; asks: whether edit asks before saving.
        QTest::addColumn<Lines>("file");
        QTest::addColumn<std::string>("edited");
        QTest::addColumn<int>("left");
        QTest::addColumn<bool>("asks");
        // Both helpers start from the same text: this one keeps the comment lines on top, the next
        // one leaves them out. The arguments must match those in the test slot, which makes the
        // text anew for the comparison.
        const auto text = [](const Lines& file) { return MakeEditText(file, false, "/l/GEDENKOR.DAT").text; };
        const auto body = [](const Lines& file) { return bodyOf(MakeEditText(file, false, "/l/GEDENKOR.DAT")); };
        const Lines two = entries(2), five = entries(5), seven = entries(7);
        QTest::newRow("CR-only line ends read as the file's") << two << replaced(text(two), '\n', '\r') << 2 << false;
        // The CR goes in before the first line end alone, so this text mixes one CR LF line with
        // one LF line.
        QTest::newRow("CR LF line ends") << two << body(two).insert(body(two).find('\n'), "\r") << 2 << false;
        // The text handed out starts with a comment line. Without line ends that '#' covers all
        // that follows, and no entry is read back.
        QTest::newRow("all lines joined: one comment line") << two << replaced(text(two), '\n', ' ') << 0 << true;
        QTest::newRow("an empty file") << two << std::string() << 0 << true;
        // The rows from here on mark out when edit asks. Removing 3 of 5 asks and 3 of 7 does not,
        // so the number alone does not decide. Removing 2 of 3 is a larger share than 3 of 5 and
        // still passes, so the share alone does not either. A list left with no entry asks even
        // when it held just one.
        QTest::newRow("3 of 5 removed") << five << dropLines(body(five), 3) << 2 << true;
        QTest::newRow("2 of 2 removed") << two << dropLines(body(two), 2) << 0 << true;
        QTest::newRow("1 of 1 removed") << entries(1) << std::string("# nichts\n") << 0 << true;
        QTest::newRow("3 of 7 removed") << seven << dropLines(body(seven), 3) << 4 << false;
        QTest::newRow("2 of 3 removed") << entries(3) << dropLines(body(entries(3)), 2) << 1 << false;
    }
    void anEditThatRemovesMuchIsAskedAbout() {
        QFETCH(Lines, file);
        QFETCH(std::string, edited);
        QFETCH(int, left);
        QFETCH(bool, asks);
        SortEntryLines(file);
        const EditText given = MakeEditText(file, false, "/l/GEDENKOR.DAT");
        const EditedLines result = ReadEditedText(edited, given);
        QVERIFY(result.faults.empty());
        QCOMPARE(result.lines.size(), std::size_t(left));
        Lines mine = result.lines.toVector();
        // The list handed out was sorted above. The lines read back get the same order before the
        // two are compared.
        SortEntryLines(mine);
        const std::string question = RemovalQuestion(CountEditChanges(file, mine), file.size());
        // An empty question means that edit does not ask, so the check holds when exactly one of
        // the two is true. On a failure the question itself is printed.
        QVERIFY2(question.empty() != asks, question.c_str());
    }

    void theQuestionSaysHowMuchGoes() {
        QCOMPARE(RemovalQuestion({0, 0, 2}, 2), std::string("Die bearbeitete Fassung enthält keinen der 2 Einträge "
                                                            "der Liste mehr."));
        // A list of one entry has a sentence of its own, as the plural wording does not fit it.
        QCOMPARE(RemovalQuestion({0, 0, 1}, 1),
                 std::string("Die bearbeitete Fassung enthält den einen Eintrag der Liste nicht mehr."));
        // The third number is the entries removed, and the second argument is the size of the
        // list: 5 - 3 gives the 2 that are kept. The first two numbers do not show in the wording.
        QCOMPARE(RemovalQuestion({1, 1, 3}, 5),
                 std::string("Die bearbeitete Fassung entfernt 3 der 5 Einträge der Liste und behält nur 2."));
        // A changed entry is kept, not removed.
        QCOMPARE(RemovalQuestion(
                     CountEditChanges(Lines{e("Anna"), e("Berta")}, Lines{e("Anna", "1961"), e("Berta", "1962")}), 2),
                 std::string());
    }

    void untouchedLinesStayAndChangedOnesAreChecked_data() {
        // file: the list handed out; change: what the editor does to the body of the text
        // (the line that is replaced, and by what); refused: the start of the reason, "" for
        // a line that is saved.
        QTest::addColumn<Lines>("file");
        QTest::addColumn<std::string>("from");
        QTest::addColumn<std::string>("to");
        QTest::addColumn<QString>("refused");
        // 5 + 280 + 16 makes 301 characters, well past the 255 that a changed line may have.
        const std::string longLine = "Lang;" + std::string(280, 'x') + ";;01;01;1960;3;1";
        // A hex escape runs on over all hex digits that follow it. Here the ';' ends it, so the
        // byte is 0x07.
        const std::string bell = "Klingel;A\x07;;01;01;1960;3;1";
        const std::string other = e("Anna");
        // The edit touches the other line. The long one would be refused if it were checked as a
        // changed line, so this row shows that it is not.
        QTest::newRow("an untouched 300-character line") << Lines{longLine, other} << other << e("Anna", "1961") << "";
        QTest::newRow("an untouched line with 0x07") << Lines{bell, other} << other << e("Anna", "1961") << "";
        QTest::newRow("the 300-character line changed")
            << Lines{longLine, other} << longLine << "Lang;" + std::string(281, 'x') + ";;01;01;1960;3;1"
            << "länger als 255 Zeichen";
        QTest::newRow("the line with 0x07 changed")
            << Lines{bell, other} << bell << std::string("Klingel;A\x07;;02;01;1960;3;1")
            << "die Zeile enthält ein Steuerzeichen";
        QTest::newRow("month 13") << Lines{other} << other << std::string("Anna;A;Geburtstag;01;13;1960;3;1")
                                  << "das Datum \"01.13.1960\" ist kein gültiges Datum: einen Monat 13 gibt es nicht";
        QTest::newRow("no date at all") << Lines{other} << other << std::string("C;Short;Hochzeit")
                                        << "kein Datum: die Zeile hat 3 Felder";
        // With the separator between day and month missing, the later fields move up by one: 1403
        // is taken as the day, 1960 as the month and 3 as the year, which is how the reason quotes
        // them.
        QTest::newRow("a forgotten ;") << Lines{other} << other << std::string("E;Glued;;1403;1960;3;1")
                                       << "das Datum \"1403.1960.3\" ist kein Datum der Form";
        QTest::newRow("Vor no number") << Lines{other} << other << std::string("Anna;A;;01;01;1960;x;1")
                                       << "Vor \"x\" ist keine Zahl von höchstens drei Stellen";
        QTest::newRow("Rück no number") << Lines{other} << other << std::string("Anna;A;;01;01;1960;3;...")
                                        << "Rück \"...\" ist keine Zahl von höchstens drei Stellen";
        QTest::newRow("no name") << Lines{other} << other << std::string(";;;01;01;1960;3;1")
                                 << "Name und Vorname sind beide leer";
        // The empty year and the absent eighth field are both accepted, and the line is expected
        // back exactly as typed, with nothing filled in.
        QTest::newRow("no year, seven fields") << Lines{other} << other << std::string("Anna;A;;01;01;;3") << "";
    }
    void untouchedLinesStayAndChangedOnesAreChecked() {
        QFETCH(Lines, file);
        QFETCH(std::string, from);
        QFETCH(std::string, to);
        QFETCH(QString, refused);
        SortEntryLines(file);
        const EditText given = MakeEditText(file, false, "/l/GEDENKOR.DAT");
        std::string text = given.text;
        // The list holds code page 850 bytes while the text for the editor is UTF-8, so the line
        // is converted before the search. The line end in the pattern keeps it from matching the
        // start of a longer line.
        const std::size_t at = text.find(cp850::toUtf8(from) + "\n");
        // Must come before the replacement, since std::string::replace throws when its position is
        // past the end.
        QVERIFY(at != std::string::npos);
        text.replace(at, cp850::toUtf8(from).size(), cp850::toUtf8(to));
        const EditedLines result = ReadEditedText(text, given);
        if (refused.isEmpty()) {
            // The message is chosen by the same condition, so that faults[0] is not read from an
            // empty list.
            QVERIFY2(result.faults.empty(), result.faults.empty() ? "" : DescribeEditFault(result.faults[0]).c_str());
            Lines want = file;
            *std::find(want.begin(), want.end(), from) = to;
            // The new line may sort to another place than the one it replaces, so both lists are
            // sorted before the comparison.
            SortEntryLines(want);
            Lines got = result.lines.toVector();
            SortEntryLines(got);
            QCOMPARE(got, want);  // the untouched lines byte for byte
        } else {
            // Exactly one fault: the changed line is refused, and the untouched line beside it
            // adds none.
            QCOMPARE(result.faults.size(), std::size_t{1});
            QVERIFY2(QString::fromStdString(result.faults[0].reason).startsWith(refused),
                     result.faults[0].reason.c_str());
        }
    }

    void decomposedAccentsAreComposed() {
        // "u" + U+0308 is the ü of code page 850; "n" + U+0308, which it lacks, is refused as
        // a letter with an accent, not as a lone mark.
        const Lines file{e("Anna")};
        // The new lines are appended behind the text handed out, which works because its last line
        // is already ended.
        const EditText given = MakeEditText(file, false, "/l/GEDENKOR.DAT");
        const std::string text =
            given.text + "Mu\u0308ller;Jo\u0308rg;;02;01;1980;3;1\nMun\u0308ller;A;;02;01;1980;3;1\n";
        const EditedLines result = ReadEditedText(text, given);
        const Lines got = result.lines.toVector();
        // The good line is among the lines read although the other one is refused, so a fault does
        // not empty the result. 0x81 is ü and 0x94 is ö in code page 850.
        QVERIFY(std::find(got.begin(), got.end(), std::string("M\x81ller;J\x94rg;;02;01;1980;3;1")) != got.end());
        QCOMPARE(result.faults.size(), std::size_t{1});
        QVERIFY2(result.faults[0].reason.find("Akzent, den Codepage 850 nicht hat") != std::string::npos,
                 result.faults[0].reason.c_str());
    }
};

QTEST_APPLESS_MAIN(TestTextEdit)
#include "test_textedit.moc"
