// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// UTF-8 meeting the code page 850 file: which lines look like UTF-8, the tally of a file read
// in stretches, the conversion's reasons, and the date forms of entries typed or imported.
#include <QTest>

#include "core/entryinput.h"
#include "core/utf8text.h"

class TestUtf8Text : public QObject {
    Q_OBJECT

private slots:
    void utf8Lines_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("ASCII only") << QByteArray("Muster;Erika;Geburtstag;12;08;1964;3;1") << false;
        QTest::newRow("CP850 umlauts") << QByteArray("M\x81ller;J\x94rg;;01;02;1960;3;1") << false;
        QTest::newRow("CP850 sharp s before two letters") << QByteArray(
                                                                 "Stra\xe1"
                                                                 "e;A;;1;1;1;3;1")
                                                          << false;
        QTest::newRow("UTF-8 umlauts, as an editor saves them")
            << QByteArray("J\xc3\xbcrgen;K\xc3\xb6hler;;01;02;1960;3;1") << true;
        QTest::newRow("a UTF-8 dash") << QByteArray("A;B;Firmen\xe2\x80\x93Jubil;1;1;1;3;1") << true;
        QTest::newRow("UTF-8 and a CP850 byte mixed") << QByteArray("J\xc3\xbcrgen;M\x81ller") << false;
        QTest::newRow("an overlong form is no UTF-8") << QByteArray(
                                                             "A;\xc0\xaf"
                                                             "B")
                                                      << false;
        QTest::newRow("a surrogate is no UTF-8") << QByteArray("A;\xed\xa0\x80") << false;
        QTest::newRow("cut short at the end") << QByteArray("A;\xc3") << false;
        QTest::newRow("a four-byte character") << QByteArray("A;\xf0\x9f\x8e\x82") << true;
        QTest::newRow("no separator: no entry") << QByteArray("J\xc3\xbcrgen") << false;
        QTest::newRow("a control character: garbage") << QByteArray("J\xc3\xbcrgen;\x01") << false;
    }
    void utf8Lines() {
        QFETCH(QByteArray, line);
        QFETCH(bool, utf8);
        const std::string_view text(line.constData(), static_cast<std::size_t>(line.size()));
        QCOMPARE(LooksLikeUtf8Line(text), utf8);
        Utf8LineTally tally;
        tally.add(text);
        QCOMPARE(tally.count, utf8 ? 1u : 0u);
    }

    // Stretches of a file, each with its own tally, joined in file order: the first line
    // number counts every line before it, whichever stretch it is in.
    void tallyOfStretchesNamesTheFirstLineOfTheFile() {
        const std::string ascii = "A;B;;1;1;1;3;1", utf = "J\xc3\xbcrgen;;;1;1;1;3;1";
        Utf8LineTally first, second, third, whole;
        for (const std::string* l : {&ascii, &ascii}) first.add(*l);
        for (const std::string* l : {&ascii, &utf, &ascii, &utf}) second.add(*l);
        third.add(utf);
        for (const std::string* l : {&ascii, &ascii, &ascii, &utf, &ascii, &utf, &utf}) whole.add(*l);
        first.append(second);
        first.append(third);
        QCOMPARE(first.count, whole.count);
        QCOMPARE(first.first, whole.first);
        QCOMPARE(first.first, 4u);
        QCOMPARE(first.lines, 7u);
        const std::string warning = Utf8LinesWarning(first, "/tmp/mein Ordner/L.dat");
        QVERIFY2(warning.find("3 Zeilen der Datendatei sehen nach UTF-8-Text aus (die erste ist Zeile 4)") == 0,
                 warning.c_str());
        QVERIFY2(warning.find("gedenkor-cli edit --file '/tmp/mein Ordner/L.dat'") != std::string::npos,
                 warning.c_str());
        QVERIFY(Utf8LinesWarning(Utf8LineTally{}, "").empty());
    }

    void toCp850_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("cp850");
        QTest::addColumn<QString>("why");
        QTest::newRow("umlauts") << QByteArray("J\xc3\xbcrgen M\xc3\xbc\xc3\x9f") << QByteArray("J\x81rgen M\x81\xe1")
                                 << QString();
        QTest::newRow("a letter CP850 lacks, named once")
            << QByteArray("\xc5\x81ukasz \xc5\x81") << QByteArray() << QString("\"Ł\" gibt es in Codepage 850 nicht");
        QTest::newRow("an invisible one by its number")
            << QByteArray(
                   "A\xe2\x80\xae"
                   "B")
            << QByteArray() << QString("\"U+202E\" gibt es in Codepage 850 nicht");
        // Characters that look like one that code page 850 has are named by their number.
        QTest::newRow("the Greek question mark, which looks like a semicolon")
            << QByteArray("Anna\xcd\xbe") << QByteArray() << QString("\"U+037E\" gibt es in Codepage 850 nicht");
        QTest::newRow("the Kelvin sign, which looks like K")
            << QByteArray(
                   "\xe2\x84\xaa"
                   "arl")
            << QByteArray() << QString("\"U+212A\" gibt es in Codepage 850 nicht");
        QTest::newRow("a full-width letter")
            << QByteArray("\xef\xbc\xa1nna") << QByteArray() << QString("\"U+FF21\" gibt es in Codepage 850 nicht");
        QTest::newRow("not UTF-8") << QByteArray("M\xfcller") << QByteArray() << QString("ist kein gültiges UTF-8");
    }
    void toCp850() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, cp850);
        QFETCH(QString, why);
        std::string out, reason;
        const bool ok =
            Utf8ToCp850(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), out, reason);
        QCOMPARE(ok, why.isEmpty());
        if (ok)
            QCOMPARE(QByteArray::fromStdString(out), cp850);
        else
            QCOMPARE(QString::fromStdString(reason), why);
    }

    // Accents written as marks of their own (u and U+0308, as macOS copies them) go on their
    // letters before the conversion; what code page 850 lacks is named as the letter it is.
    void composedToCp850_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("cp850");
        QTest::addColumn<QString>("why");
        QTest::newRow("u and a diaeresis") << QByteArray("Mu\xcc\x88ller") << QByteArray("M\x81ller") << QString();
        QTest::newRow("each accent of the table")
            << QByteArray("A\xcc\x8a c\xcc\xa7 N\xcc\x83 e\xcc\x81 i\xcc\x82 o\xcc\x80 y\xcc\x88")
            << QByteArray("\x8f \x87 \xa5 \x82 \x8c \x95 \x98") << QString();
        QTest::newRow("a composed letter stays") << QByteArray("J\xc3\xbcrgen") << QByteArray("J\x81rgen") << QString();
        QTest::newRow("n and a diaeresis, which code page 850 lacks")
            << QByteArray("Mun\xcc\x88ller") << QByteArray()
            << QString(
                   "\"n\u0308\" gibt es in Codepage 850 nicht (ein Buchstabe mit einem Akzent, den Codepage 850 "
                   "nicht hat)");
        QTest::newRow("two accents on one letter")
            << QByteArray("u\xcc\x88\xcc\x81") << QByteArray()
            << QString(
                   "\"\u00fc\u0301\" gibt es in Codepage 850 nicht (ein Buchstabe mit einem Akzent, den Codepage "
                   "850 nicht hat)");
        QTest::newRow("an accent on no letter")
            << QByteArray("\xcc\x88x") << QByteArray() << QString("\"U+0308\" gibt es in Codepage 850 nicht");
        QTest::newRow("bytes that are no UTF-8 stay")
            << QByteArray("M\xfcller") << QByteArray() << QString("ist kein gültiges UTF-8");
    }
    void composedToCp850() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, cp850);
        QFETCH(QString, why);
        const std::string whole =
            utf8::composed(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
        std::string out, reason;
        const bool ok = Utf8ToCp850(whole, out, reason);
        QCOMPARE(QString::fromStdString(reason), why);
        QCOMPARE(ok, why.isEmpty());
        if (ok) QCOMPARE(QByteArray::fromStdString(out), cp850);
    }

    void entryDates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("why");
        QTest::newRow("TT.MM.JJJJ") << "12.08.1964" << 12 << 8 << 1964 << "";
        QTest::newRow("JJJJ-MM-TT") << "1964-08-12" << 12 << 8 << 1964 << "";
        QTest::newRow("TT.MM. without a year") << "12.08." << 12 << 8 << 0 << "";
        QTest::newRow("one digit each") << "5.1." << 5 << 1 << 0 << "";
        QTest::newRow("29 February without a year") << "29.02." << 29 << 2 << 0 << "";
        QTest::newRow("29 February of a leap year") << "29.02.2000" << 29 << 2 << 2000 << "";
        QTest::newRow("29 February of 1900")
            << "29.02.1900" << 0 << 0 << 0 << "ist kein gültiges Datum: den 29. Februar 1900 gibt es nicht";
        QTest::newRow("31 April") << "31.04." << 0 << 0 << 0 << "ist kein gültiges Datum: den 31. April gibt es nicht";
        QTest::newRow("month 13") << "2024-13-01" << 0 << 0 << 0
                                  << "ist kein gültiges Datum: einen Monat 13 gibt es nicht";
        QTest::newRow("year 0") << "01.01.0000" << 0 << 0 << 0 << "ist kein gültiges Datum: ein Jahr 0 gibt es nicht";
        QTest::newRow("day 0") << "0.1." << 0 << 0 << 0 << "ist kein gültiges Datum: einen Tag 0 gibt es nicht";
        const QString form = "ist kein Datum der Form TT.MM.JJJJ, JJJJ-MM-TT oder TT.MM.";
        QTest::newRow("two-digit year") << "12.08.64" << 0 << 0 << 0 << form;
        QTest::newRow("no dots") << "12081964" << 0 << 0 << 0 << form;
        QTest::newRow("one dot") << "12.08" << 0 << 0 << 0 << form;
        QTest::newRow("letters") << "12.Aug.1964" << 0 << 0 << 0 << form;
        QTest::newRow("blank inside") << "12. 08.1964" << 0 << 0 << 0 << form;
        QTest::newRow("empty") << "" << 0 << 0 << 0 << form;
    }
    void entryDates() {
        QFETCH(QString, text);
        QFETCH(int, day);
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(QString, why);
        std::string reason;
        const std::optional<EntryDate> d = ParseEntryDate(text.toStdString(), &reason);
        QCOMPARE(d.has_value(), why.isEmpty());
        if (!d) {
            QCOMPARE(QString::fromStdString(reason), why);
            return;
        }
        QCOMPARE(d->day, day);
        QCOMPARE(d->month, month);
        QCOMPARE(d->year, year);
    }
};

QTEST_APPLESS_MAIN(TestUtf8Text)
#include "test_utf8text.moc"
