// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// What is coming: the calendar edges over fixed dates, the order, lines that are never
// reported, the passes a small memory bound forces, the terminal columns, and agreement
// with the check.
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <vector>

#include "core/evaluation.h"
#include "core/fieldrules.h"
#include "core/upcoming.h"
#include "tests/testpaths.h"

namespace {

struct Listed {
    QStringList lines;  // FormatUpcomingLine, CP850 read as Latin-1 (the tests use ASCII)
    std::vector<UpcomingEntry> entries;
    std::vector<std::string> entryLines;  // the data file line of each entry
    UpcomingCounts counts;
};

}  // namespace

class TestUpcoming : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    int files_ = 0;

    std::string write(const QByteArray& bytes) {
        const QString path = dir_.filePath(QString("u%1.DAT").arg(++files_));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return NativePath(path);
    }
    Listed list(const std::string& path, CalendarDate today, int days, std::size_t bound = DefaultUpcomingMemory) {
        Listed out;
        const EntryFile file(path);
        out.counts = ListUpcoming(
            file, today, days,
            [&](const UpcomingEntry& e) {
                const std::string text = FormatUpcomingLine(e);
                out.lines << QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
                const std::string line(e.line);
                UpcomingEntry copy = e;
                copy.line = {};
                copy.fields = EntryFields{};  // the views die with the call
                out.entries.push_back(copy);
                out.entryLines.push_back(line);
            },
            bound);
        return out;
    }
    static QByteArray crlf(const QStringList& lines) {
        QByteArray b;
        for (const QString& l : lines) b += l.toLatin1() + "\r\n";
        return b;
    }

private slots:
    void calendar_data() {
        QTest::addColumn<QStringList>("file");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("skipped");

        QTest::newRow("29.02. in a common year is 1 March")
            << QStringList{"Muster;Otto;Geburtstag;29;02;1960;3;1"} << QDate(2023, 2, 27) << 5
            << QStringList{"Mi 01.03.2023  in 2 Tagen    Otto Muster               Geburtstag             wird 63"}
            << 0;
        QTest::newRow("29.02. in a leap year stays")
            << QStringList{"Muster;Otto;Geburtstag;29;02;1960;3;1"} << QDate(2024, 2, 27) << 5
            << QStringList{"Do 29.02.2024  in 2 Tagen    Otto Muster               Geburtstag             wird 64"}
            << 0;
        QTest::newRow("29.02. passed: next year's, 29 February of 2024")
            << QStringList{"Muster;Otto;Geburtstag;29;02;1960;3;1"} << QDate(2023, 3, 2) << 366
            << QStringList{"Do 29.02.2024  in 364 Tagen  Otto Muster               Geburtstag             wird 64"}
            << 0;
        QTest::newRow("31.04. is 1 May")
            << QStringList{"A;B;X;31;04;2000;3;1"} << QDate(2024, 4, 29) << 3
            << QStringList{"Mi 01.05.2024  in 2 Tagen    B A                       X                      wird 24"}
            << 0;
        QTest::newRow("31.12. to January across the year change, age of the coming year")
            << QStringList{"Neu;Jahr;Geburtstag;02;01;1990;3;1", "Alt;Jahr;Geburtstag;31;12;1990;3;1",
                           "Erst;Jahr;Geburtstag;01;01;1990;3;1"}
            << QDate(2026, 12, 31) << 3
            << QStringList{"Do 31.12.2026  heute         Jahr Alt                  Geburtstag             wird 36",
                           "Fr 01.01.2027  morgen        Jahr Erst                 Geburtstag             wird 37",
                           "Sa 02.01.2027  in 2 Tagen    Jahr Neu                  Geburtstag             wird 37"}
            << 0;
        QTest::newRow("1.1.: December is this year's, not last year's")
            << QStringList{"A;B;X;31;12;1950;3;1", "C;D;X;01;01;1950;3;1"} << QDate(2024, 1, 1) << 366
            << QStringList{"Mo 01.01.2024  heute         D C                       X                      wird 74",
                           "Di 31.12.2024  in 365 Tagen  B A                       X                      wird 74"}
            << 0;
        QTest::newRow("N = 0: today only")
            << QStringList{"A;B;X;13;03;1960;3;1", "C;D;X;14;03;1960;3;1"} << QDate(2024, 3, 13) << 0
            << QStringList{"Mi 13.03.2024  heute         B A                       X                      wird 64"}
            << 0;
        QTest::newRow("N = 366: yesterday's comes again in 365 days over 29 February")
            << QStringList{"A;B;X;12;03;1960;3;1"} << QDate(2023, 3, 13) << 366
            << QStringList{"Di 12.03.2024  in 365 Tagen  B A                       X                      wird 64"}
            << 0;
        QTest::newRow("N = 364: 365 days is too far")
            << QStringList{"A;B;X;12;03;1960;3;1"} << QDate(2023, 3, 13) << 364 << QStringList{} << 0;
        QTest::newRow("no year, a year that is no number: no age")
            << QStringList{"A;B;X;14;03;;3;1", "C;D;;14;03;19x0;3;1", "E;F;X;14;03; $7B0 ;3;1"} << QDate(2024, 3, 13)
            << 30
            << QStringList{"Do 14.03.2024  morgen        B A                       X",
                           "Do 14.03.2024  morgen        D C                       irgendeinen Jahrestag",
                           "Do 14.03.2024  morgen        F E                       X                      wird 56"}
            << 0;
        QTest::newRow("hand-edited garbage is skipped and counted")
            << QStringList{"kaputt",
                           "",
                           "A;B;X;32;03;1960;3;1",
                           "A;B;X;14;13;1960;3;1",
                           "A;B;X;0;03;1960;3;1",
                           "A;B;X;14;03;1960;3;1"}
            << QDate(2024, 3, 13) << 30
            << QStringList{"Do 14.03.2024  morgen        B A                       X                      wird 64"}
            << 5;
        QTest::newRow("by date, identical dates in file order")
            << QStringList{"Spaet;Sepp;X;20;03;1960;3;1", "Zeta;Zora;X;15;03;1960;3;1", "Alpha;Anton;X;15;03;1970;3;1",
                           "Zeta;Zora;X;15;03;1960;3;1"}
            << QDate(2024, 3, 13) << 30
            << QStringList{"Fr 15.03.2024  in 2 Tagen    Zora Zeta                 X                      wird 64",
                           "Fr 15.03.2024  in 2 Tagen    Anton Alpha               X                      wird 54",
                           "Fr 15.03.2024  in 2 Tagen    Zora Zeta                 X                      wird 64",
                           "Mi 20.03.2024  in 7 Tagen    Sepp Spaet                X                      wird 64"}
            << 0;
        QTest::newRow("own windows do not matter, seven fields and long texts do not either")
            << QStringList{"A;B;X;14;03;1960;-1;0", "C;D;X;14;03;1960",
                           "Lang;" + QString(40, 'n') + ";" + QString(30, 'k') + ";14;03;2000;3;1"}
            << QDate(2024, 3, 13) << 1
            << QStringList{"Do 14.03.2024  morgen        B A                       X                      wird 64",
                           "Do 14.03.2024  morgen        D C                       X                      wird 64",
                           "Do 14.03.2024  morgen        " + QString(40, 'n') + " Lang  " + QString(30, 'k') +
                               "  wird 24"}
            << 0;
        QTest::newRow("negative and zero ages as the check counts them")
            << QStringList{"A;B;X;14;03;2027;3;1", "C;D;X;14;03;2024;3;1"} << QDate(2024, 3, 13) << 1
            << QStringList{"Do 14.03.2024  morgen        B A                       X                      wird -3",
                           "Do 14.03.2024  morgen        D C                       X                      wird 0"}
            << 0;
    }
    void calendar() {
        QFETCH(QStringList, file);
        QFETCH(QDate, today);
        QFETCH(int, days);
        QFETCH(QStringList, expected);
        QFETCH(int, skipped);
        const std::string path = write(crlf(file));
        const CalendarDate t{today.year(), today.month(), today.day()};
        const Listed l = list(path, t, days);
        QCOMPARE(l.lines, expected);
        QCOMPARE(l.counts.skipped, std::uint64_t(skipped));
        QCOMPARE(l.counts.listed, std::uint64_t(expected.size()));
        QCOMPARE(l.counts.passes, 1);
        // Every field of the entries agrees with the date it is listed on.
        for (const UpcomingEntry& e : l.entries) {
            QCOMPARE(e.dayNumber, DayNumber(e.date.year, e.date.month, e.date.day));
            QCOMPARE(e.dayNumber - DayNumber(t.year, t.month, t.day), std::int64_t(e.daysLeft));
            QVERIFY(e.daysLeft >= 0 && e.daysLeft <= days);
        }
    }

    // A small memory bound gives the same list in more passes, also when one day alone
    // is over the bound (that day goes out as it is read).
    void memoryBoundKeepsTheList() {
        QStringList file;
        for (int i = 0; i < 400; ++i)
            file << QString("N%1;V;X;%2;%3;19%4;3;1")
                        .arg(i)
                        .arg(i % 31 + 1)
                        .arg(i % 12 + 1)
                        .arg(i % 100, 2, 10, QChar('0'));
        for (int i = 0; i < 50; ++i) file << QString("Heute%1;V;X;13;03;1960;3;1").arg(i);
        const std::string path = write(crlf(file));
        const CalendarDate t{2024, 3, 13};
        const Listed whole = list(path, t, MaxUpcomingDays);
        QCOMPARE(whole.counts.passes, 1);
        QCOMPARE(whole.counts.listed, std::uint64_t(450));
        for (std::size_t bound : {std::size_t{300}, std::size_t{2000}, std::size_t{0}}) {
            const Listed small = list(path, t, MaxUpcomingDays, bound);
            QCOMPARE(small.lines, whole.lines);
            QVERIFY2(small.counts.passes > 2, qPrintable(QString::number(small.counts.passes)));
        }
    }

    // A file large enough to be read in parts, with more due lines than one batch holds:
    // the texts made on several processors come out as the entries do, in order, with the
    // separator between them only; also when the bound forces more passes.
    void textsInPartsKeepTheOrder() {
        QByteArray bytes;
        for (int i = 0; i < 60000; ++i)
            bytes += QString("Name%1;Vorname;Geburtstag;%2;%3;19%4;3;1\r\n")
                         .arg(i)
                         .arg(i % 29 + 1)
                         .arg(i % 3 == 0 ? 3 : 4)
                         .arg(i % 90 + 10)
                         .toLatin1();
        QVERIFY(bytes.size() > 2 * (1 << 20));
        const std::string path = write(bytes);
        const CalendarDate t{2024, 3, 13};
        const Listed whole = list(path, t, 45);
        QVERIFY(whole.counts.listed > 30000);
        // By date, and in file order within a day, across the parts.
        for (std::size_t i = 1; i < whole.entries.size(); ++i) {
            const auto number = [&](std::size_t k) { return std::stoi(whole.entryLines[k].substr(4)); };
            const bool sameDay = whole.entries[i].dayNumber == whole.entries[i - 1].dayNumber;
            QVERIFY(whole.entries[i].dayNumber >= whole.entries[i - 1].dayNumber);
            if (sameDay) QVERIFY(number(i) > number(i - 1));
        }
        QString expected = whole.lines.join(",");
        for (std::size_t bound : {DefaultUpcomingMemory, std::size_t{100000}}) {
            QString got;
            UpcomingText text;
            text.format = [](const UpcomingEntry& e, std::string& out) { AppendUpcomingLine(out, e); };
            text.write = [&](std::string_view piece) {
                got += QString::fromLatin1(piece.data(), static_cast<qsizetype>(piece.size()));
            };
            text.separator = ",";
            const EntryFile file(path);
            const UpcomingCounts c = WriteUpcoming(file, t, 45, text, bound);
            QCOMPARE(c.listed, whole.counts.listed);
            QVERIFY(got == expected);
            if (bound != DefaultUpcomingMemory) QVERIFY(c.passes > 2);
        }
    }

    // A file rewritten in place between two passes (not by the editor, which replaces it
    // whole) gives an error, not a list with lines missing or twice.
    void fileChangedBetweenPasses() {
        QByteArray bytes;
        for (int i = 0; i < 200; ++i) bytes += QString("N%1;V;X;%2;03;1960;3;1\r\n").arg(i).arg(i % 20 + 13).toLatin1();
        const std::string path = write(bytes);
        const EntryFile file(path);
        bool rewritten = false;
        QVERIFY_THROWS_EXCEPTION(FileError, ListUpcoming(
                                                file, CalendarDate{2024, 3, 13}, 30,
                                                [&](const UpcomingEntry&) {
                                                    if (rewritten) return;
                                                    rewritten = true;
                                                    QFile f(QString::fromStdString(path));
                                                    if (!f.open(QIODevice::ReadWrite)) qFatal("cannot open");
                                                    f.write(QByteArray(40, 'x'));  // two lines become one
                                                },
                                                500));
        QVERIFY(rewritten);
    }

    void refusesWhatItCannotCount() {
        const std::string path = write("A;B;X;01;01;1960;3;1\r\nC;D;X;31;12;1960;3;1\r\n");
        // On the last day the calendar counts, January is next looked for in the year 10000.
        QVERIFY_THROWS_EXCEPTION(DateConversionError, list(path, CalendarDate{9999, 12, 31}, 1));
        // ... unless it could not be near enough anyway.
        const Listed l = list(path, CalendarDate{9999, 12, 31}, 0);
        QCOMPARE(l.counts.listed, std::uint64_t(1));
        const EntryFile file(path);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ListUpcoming(file, CalendarDate{2024, 1, 1}, 367, {}));
    }

    // What the check reports as coming is listed with the same day, weekday and age, for
    // every day and month on dates around the year change and 29 February; what is listed
    // within an entry's DaysAhead is reported by the check, except where the check looks
    // for the anniversary in this year only (from 15 December, February is not seen).
    void agreesWithTheCheck_data() {
        QTest::addColumn<QDate>("today");
        for (const QDate d : {QDate(2024, 3, 13), QDate(2023, 2, 28), QDate(2024, 2, 28), QDate(2026, 12, 24),
                              QDate(2026, 12, 31), QDate(2027, 1, 1), QDate(2024, 12, 15)})
            QTest::newRow(qPrintable(d.toString(Qt::ISODate))) << d;
    }
    void agreesWithTheCheck() {
        QFETCH(QDate, today);
        const CalendarDate t{today.year(), today.month(), today.day()};
        QStringList file;
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= 31; ++d) file << QString("S%1;F%2;X;%2;%1;1950;366;1").arg(m).arg(d);
        const Listed l = list(write(crlf(file)), t, MaxUpcomingDays);
        QCOMPARE(l.counts.listed, std::uint64_t(file.size()));  // every day and month comes within 366 days

        struct Seen {
            std::int64_t dayNumber, days, age;
        };
        std::map<std::string, Seen> checked;
        for (const QString& line : file) {
            const std::string text = line.toStdString();
            AnniversaryEvaluation eval(FixedToday(t), [&](const CheckHit& h) {
                if (!h.past) checked[text] = Seen{h.dayNumber, h.daysFromToday, *KnownAge(h.year, h.fields.field[5])};
            });
            eval.addLine(text);
        }
        std::size_t both = 0;
        for (std::size_t i = 0; i < l.entries.size(); ++i) {
            const UpcomingEntry& e = l.entries[i];
            const auto it = checked.find(l.entryLines[i]);
            const int month = ReadNumber(SplitEntryLine(l.entryLines[i]).field[4]);
            const int checkYear = t.year + (t.month == 12 && month == 1) - (t.month == 1 && month == 12);
            const bool checkLooksThere = e.year == checkYear;
            if (it == checked.end()) {
                QVERIFY2(!checkLooksThere, l.entryLines[i].c_str());
                continue;
            }
            ++both;
            QCOMPARE(it->second.dayNumber, e.dayNumber);
            QCOMPARE(it->second.days, std::int64_t(e.daysLeft));
            QCOMPARE(it->second.age, *e.age);
        }
        QCOMPARE(both, checked.size());
        if (today == QDate(2024, 12, 15)) QVERIFY(both < l.entries.size());
    }
};

QTEST_GUILESS_MAIN(TestUpcoming)
#include "test_upcoming.moc"
