// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The evaluation: the detail line of every kind of hit, the edge cases of the calendar and the windows,
// number reading, and the clock read once per line.
#include <QDate>
#include <QTest>
#include <algorithm>
#include <limits>

#include "core/cp850.h"
#include "core/evaluation.h"

namespace {

CalendarDate date(int y, int m, int d) { return CalendarDate{y, m, d}; }

// Latin-1 turns each byte into exactly one character, so comparing these strings compares the
// stored bytes. Umlauts of the code page are not readable this way; noLinesGiveTheNotice converts
// them properly.
QStringList texts(const EvaluationResult& r) {
    QStringList out;
    for (const auto& l : r.Lines)
        out << QString::fromLatin1(l.LineText.data(), static_cast<qsizetype>(l.LineText.size()));
    return out;
}

// Read with the same byte-for-byte mapping as texts(), so that the two can be compared directly.
QString notice() { return QString::fromLatin1(NoAnniversariesNotice().c_str()); }

// The same evaluation through the streaming path that the check of a file takes: each
// line with its counted separators, numbers read from the line's end where it can.
EvaluationResult countedEvaluation(const std::vector<std::string>& lines, const TodayClock& clock) {
    EvaluationResult r;
    // The callback holds r by reference and appends the lines in the order in which the evaluation
    // hands them out.
    AnniversaryEvaluation eval(clock, [&](const ResultLine& l) { r.Lines.push_back(l); });
    // The second argument is the number of semicolons, not of fields: "A;B;X;14;03;1960;3;1" has
    // eight fields and is passed with 7.
    for (const auto& l : lines) eval.addCountedLine(l, static_cast<int>(std::count(l.begin(), l.end(), ';')));
    // finish() has to follow the last line, because only then is it known whether the notice about
    // no anniversaries is due.
    eval.finish();
    r.AnyHit = eval.anyHit();
    return r;
}

}  // namespace

// The tables hold one line of the data file and one day each, and the tests send them through the
// whole-list call, the counted streaming path and the hit callback. Every clock but the one in
// systemClockGivesToday is made up, so results do not depend on the day of the run.
class TestEvaluation : public QObject {
    Q_OBJECT
private slots:
    // A line reads surname, first name, kind, day, month, Year, DaysAhead, DaysBack. The expected
    // text carries the date as stored, but the weekday and the age of the occurrence that was hit.
    void detailLines_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("detail");  // empty: no hit
        // A Wednesday in a leap year; most rows count from it.
        const QDate d13(2024, 3, 13);
        QTest::newRow("morgen") << QByteArray("Beispiel;Anna;Geburtstag;14;03;1960;3;1") << d13
                                << "hat morgen (Donnerstag) Geburtstag ! (14.03.1960)  64 Jahr(e)";
        QTest::newRow("heute") << QByteArray("Beispiel;Anna;Geburtstag;13;03;1960;3;1") << d13
                               << "hat heute (Mittwoch) Geburtstag ! (13.03.1960)  64 Jahr(e)";
        QTest::newRow("in 3 Tagen") << QByteArray("Beispiel;Anna;Geburtstag;16;03;1960;3;1") << d13
                                    << "hat in 3 Tagen (Samstag) Geburtstag ! (16.03.1960)  64 Jahr(e)";
        // From the 13th to the 17th is 4 days, one more than DaysAhead allows; the row before,
        // with 3 days, is the last that hits.
        QTest::newRow("4 ahead, window 3") << QByteArray("Beispiel;Anna;Geburtstag;17;03;1960;3;1") << d13 << "";
        QTest::newRow("gestern") << QByteArray("Beispiel;Anna;Geburtstag;12;03;1960;3;2") << d13
                                 << "hatte gestern (Dienstag) Geburtstag ! (12.03.1960)  64 Jahr(e)";
        QTest::newRow("vorgestern") << QByteArray("Beispiel;Anna;Geburtstag;11;03;1960;3;2") << d13
                                    << "hatte vorgestern (Montag) Geburtstag ! (11.03.1960)  64 Jahr(e)";
        QTest::newRow("vor 5 Tagen") << QByteArray("Beispiel;Anna;Geburtstag;08;03;1960;3;5") << d13
                                     << "hatte vor 5 Tagen (Freitag) Geburtstag ! (08.03.1960)  64 Jahr(e)";
        // From the 7th to the 13th is 6 days, one beyond the DaysBack of 5.
        QTest::newRow("6 back, window 5") << QByteArray("Beispiel;Anna;Geburtstag;07;03;1960;3;5") << d13 << "";
        // The age belongs to the year of the occurrence, not of today: 2 January 2024 gives 2024 -
        // 1990 = 34, although today is still in 2023.
        QTest::newRow("30.12. looks at January of next year")
            << QByteArray("Muster;Otto;Hochzeitstag;02;01;1990;3;1") << QDate(2023, 12, 30)
            << "hat in 3 Tagen (Dienstag) Hochzeitstag ! (02.01.1990)  34 Jahr(e)";
        // The mirror case: the occurrence is 31 December 2023, so the age is 2023 - 1950 = 73 and
        // not 74.
        QTest::newRow("1.1. looks at December of last year")
            << QByteArray("Muster;Otto;Hochzeitstag;31;12;1950;3;1") << QDate(2024, 1, 1)
            << "hatte gestern (Sonntag) Hochzeitstag ! (31.12.1950)  73 Jahr(e)";
        // The day rolls over to 1 March, yet the text still shows the stored 29.02. An empty kind
        // is replaced by "irgendeinen Jahrestag".
        QTest::newRow("29.02. in a common year is 1 March, empty kind")
            << QByteArray("Muster;Otto;;29;02;1960;3;1") << QDate(2023, 2, 28)
            << "hat morgen (Mittwoch) irgendeinen Jahrestag ! (29.02.1960)  63 Jahr(e)";
        // 5 February is 52 days ahead (16 + 31 + 5) and so inside the window of 60. It still gives
        // no hit, because from December only January of the next year is looked at.
        QTest::newRow("15.12. does not look at February")
            << QByteArray("Muster;Otto;Geburtstag;05;02;1960;60;1") << QDate(2023, 12, 15) << "";
        // A line may end after DaysAhead. The hit lies one day ahead, so DaysBack does not decide
        // it.
        QTest::newRow("seven fields: DaysBack 1") << QByteArray("Muster;Otto;Geburtstag;14;03;1960;3") << d13
                                                  << "hat morgen (Donnerstag) Geburtstag ! (14.03.1960)  64 Jahr(e)";
        QTest::newRow("window 0 0 reports today") << QByteArray("Muster;Otto;Geburtstag;13;03;1960;0;0") << d13
                                                  << "hat heute (Mittwoch) Geburtstag ! (13.03.1960)  64 Jahr(e)";
        // Further edges.
        QTest::newRow("29.02. in a leap year stays")
            << QByteArray("A;B;;29;02;1960;3;1") << QDate(2024, 2, 28)
            << "hat morgen (Donnerstag) irgendeinen Jahrestag ! (29.02.1960)  64 Jahr(e)";
        QTest::newRow("31.04. is 1 May") << QByteArray("A;B;X;31;04;2000;3;1") << QDate(2024, 4, 30)
                                         << "hat morgen (Mittwoch) X ! (31.04.2000)  24 Jahr(e)";
        // February 2024 has 29 days, so day 31 lands two days into March; in the next row February
        // 2023 has 28 and it lands on the 3rd.
        QTest::newRow("31.02. is 2 March in a leap year") << QByteArray("A;B;X;31;02;2000;0;1") << QDate(2024, 3, 2)
                                                          << "hat heute (Samstag) X ! (31.02.2000)  24 Jahr(e)";
        QTest::newRow("31.02. is 3 March in a common year") << QByteArray("A;B;X;31;02;2000;0;1") << QDate(2023, 3, 3)
                                                            << "hat heute (Freitag) X ! (31.02.2000)  23 Jahr(e)";
        QTest::newRow("DaysAhead 0 does not report tomorrow") << QByteArray("A;B;X;14;03;1960;0;1") << d13 << "";
        // Today belongs to the DaysAhead side as distance 0, so -1 shuts it out and even a
        // DaysBack of 9 does not bring it back.
        QTest::newRow("DaysAhead -1 does not report today") << QByteArray("A;B;X;13;03;1960;-1;9") << d13 << "";
        QTest::newRow("DaysBack 0 reports nothing past") << QByteArray("A;B;X;12;03;1960;9;0") << d13 << "";
        // The Year is taken literally and no century is added: 2024 - 60 = 1964.
        QTest::newRow("stored texts shown as stored")
            << QByteArray("A;B;X;5;3;60;9;1") << QDate(2024, 3, 5) << "hat heute (Dienstag) X ! (5.3.60)  1964 Jahr(e)";
        QTest::newRow("later Year gives a negative age")
            << QByteArray("A;B;X;13;03;2027;3;1") << d13 << "hat heute (Mittwoch) X ! (13.03.2027)  -3 Jahr(e)";
        QTest::newRow("same Year gives 0")
            << QByteArray("A;B;X;13;03;2024;3;1") << d13 << "hat heute (Mittwoch) X ! (13.03.2024)  0 Jahr(e)";
        // $E is 14, and blanks around a number and a plus sign are accepted, so the date is 14
        // March, 2 days ahead. The output keeps the field texts with their blanks and signs.
        QTest::newRow("hex and blanks in numbers") << QByteArray("A;B;X; $E ;+3;1960; 2 ;1") << QDate(2024, 3, 12)
                                                   << "hat in 2 Tagen (Donnerstag) X ! ( $E .+3.1960)  64 Jahr(e)";
        QTest::newRow("five digits with leading zeros") << QByteArray("A;B;X;00014;03;1960;3;1") << d13
                                                        << "hat morgen (Donnerstag) X ! (00014.03.1960)  64 Jahr(e)";
        // An empty last field is not the same as a missing one: here DaysBack is 0, so yesterday
        // is not reported.
        QTest::newRow("empty DaysBack is 0") << QByteArray("A;B;X;12;03;1960;3;") << d13 << "";
        // A Year that is no number by the number rule gives no age (it counted from year 0:
        // "(14.03.)  2024 Jahr(e)"); every Year that is a number keeps the age as it was.
        QTest::newRow("empty Year: no age")
            << QByteArray("A;B;X;14;03;;3;1") << d13 << "hat morgen (Donnerstag) X ! (14.03.)";
        QTest::newRow("Year of blanks: no age")
            << QByteArray("A;B;X;14;03;  ;3;1") << d13 << "hat morgen (Donnerstag) X ! (14.03.  )";
        // A hit in the past follows the same rule: the text ends after the bracket, without the
        // two blanks and the age.
        QTest::newRow("Year abc: no age")
            << QByteArray("A;B;Geburtstag;12;03;abc;3;1") << d13 << "hatte gestern (Dienstag) Geburtstag ! (12.03.abc)";
        QTest::newRow("Year 12x: no age")
            << QByteArray("A;B;X;13;03;12x;3;1") << d13 << "hat heute (Mittwoch) X ! (13.03.12x)";
        QTest::newRow("Year $: no age") << QByteArray("A;B;X;13;03;$;3;1") << d13
                                        << "hat heute (Mittwoch) X ! (13.03.$)";
        QTest::newRow("Year -: no age") << QByteArray("A;B;X;13;03;-;3;1") << d13
                                        << "hat heute (Mittwoch) X ! (13.03.-)";
        // Zero and unreadable text both come out of ReadNumber as 0, so the age must depend on
        // whether the text was a number, not on its value.
        QTest::newRow("Year 0 is a number")
            << QByteArray("A;B;X;13;03;0;3;1") << d13 << "hat heute (Mittwoch) X ! (13.03.0)  2024 Jahr(e)";
        QTest::newRow("Year 0000 is a number")
            << QByteArray("A;B;X;13;03;0000;3;1") << d13 << "hat heute (Mittwoch) X ! (13.03.0000)  2024 Jahr(e)";
        // $7D0 is 7 * 256 + 13 * 16 = 2000, which gives an age of 24.
        QTest::newRow("Year $7D0 is a number")
            << QByteArray("A;B;X;13;03;$7D0;3;1") << d13 << "hat heute (Mittwoch) X ! (13.03.$7D0)  24 Jahr(e)";
        QTest::newRow("Year with blanks around is a number")
            << QByteArray("A;B;X;13;03; 1960 ;3;1") << d13 << "hat heute (Mittwoch) X ! (13.03. 1960 )  64 Jahr(e)";
        // Subtracting a negative Year adds to it: 2024 - (-5) = 2029.
        QTest::newRow("Year -5 is a number")
            << QByteArray("A;B;X;13;03;-5;3;1") << d13 << "hat heute (Mittwoch) X ! (13.03.-5)  2029 Jahr(e)";
        // $7FFFFFFF is 2147483647, the largest value a 32-bit number can take. The day hit, 374068
        // days before 13 March 2024, is 13 January 1000.
        QTest::newRow("month 13 without a Year: no age, in year 1000")
            << QByteArray("A;B;X;13;13;;0;$7FFFFFFF") << d13 << "hatte vor 374068 Tagen (Montag) X ! (13.13.)";
        QTest::newRow("nine fields: the rest is ignored")
            << QByteArray("A;B;X;14;03;1960;3;1;9;9") << d13 << "hat morgen (Donnerstag) X ! (14.03.1960)  64 Jahr(e)";
        // Seven days are left to 31 March and five more lead to 5 April.
        QTest::newRow("in 12 Tagen, across a month end") << QByteArray("A;B;X;05;04;1990;20;1") << QDate(2024, 3, 24)
                                                         << "hat in 12 Tagen (Freitag) X ! (05.04.1990)  34 Jahr(e)";
        // The windows of 999 days in this and the next three rows are wide enough that the missing
        // hit comes from the day or month itself, not from the distance.
        QTest::newRow("day 0 never") << QByteArray("A;B;X;0;03;1960;999;999") << d13 << "";
        QTest::newRow("day 32 never") << QByteArray("A;B;X;32;03;1960;999;999") << d13 << "";
        QTest::newRow("month 13 never") << QByteArray("A;B;X;13;13;1960;999;999") << d13 << "";
        QTest::newRow("month 0 never") << QByteArray("A;B;X;13;0;1960;999;999") << d13 << "";
        // A line with too few fields is passed over without an exception.
        QTest::newRow("text instead of a date") << QByteArray("Hallo") << d13 << "";
        QTest::newRow("empty line") << QByteArray("") << d13 << "";
        // The age is reckoned from the year of the hit, 1000 - 1960 = -960.
        QTest::newRow("month 13 reaches year 1000 only with a huge DaysBack")
            << QByteArray("A;B;X;13;13;1960;0;$7FFFFFFF") << d13
            << "hatte vor 374068 Tagen (Montag) X ! (13.13.1960)  -960 Jahr(e)";
    }
    void detailLines() {
        QFETCH(QByteArray, line);
        QFETCH(QDate, today);
        QFETCH(QString, detail);
        const TodayClock clock = FixedToday(date(today.year(), today.month(), today.day()));
        const EvaluationResult r = EvaluateAnniversaries({line.toStdString()}, clock);
        // The streaming path must give the same lines and the same AnyHit in every row, with or
        // without a hit.
        const EvaluationResult streamed = countedEvaluation({line.toStdString()}, clock);
        QCOMPARE(texts(streamed), texts(r));
        QCOMPARE(streamed.AnyHit, r.AnyHit);
        // Without a hit the notice is the one line that comes out, shown with picture 1.
        if (detail.isEmpty()) {
            QVERIFY(!r.AnyHit);
            QCOMPARE(texts(r), QStringList{notice()});
            QCOMPARE(r.Lines.at(0).PictureIndex, 1);
            return;
        }
        QVERIFY(r.AnyHit);
        // A hit gives exactly two lines: the name with picture 0, then the detail with picture 1.
        QCOMPARE(r.Lines.size(), std::size_t{2});
        QCOMPARE(r.Lines[0].PictureIndex, 0);
        QCOMPARE(r.Lines[1].PictureIndex, 1);
        QCOMPARE(texts(r).at(1), detail);

        // The hit whole, as the JSON output gets it: the same two lines and the numbers behind them.
        int hits = 0;
        // A failed QCOMPARE in this callback leaves only the callback, not the test; the failure
        // is recorded all the same and the evaluation runs on.
        AnniversaryEvaluation whole(clock, [&](const CheckHit& h) {
            ++hits;
            QCOMPARE(QString::fromLatin1(h.nameLine.c_str()), texts(r).at(0));
            QCOMPARE(QString::fromLatin1(h.detailLine.c_str()), detail);
            QCOMPARE(h.daysFromToday, h.dayNumber - DayNumber(today.year(), today.month(), today.day()));
            // Today has distance 0 and does not count as past.
            QCOMPARE(h.past, h.daysFromToday < 0);
            // The weekday must be that of the hit day, not of today.
            QVERIFY(detail.contains(QString("(%1)").arg(WeekdayName(WeekdayOf(h.dayNumber)))));
            // field[5] is the Year as text and h.year the year of the occurrence. KnownAge gives
            // no value if the text is no number, and then the detail must not end in an age.
            const std::optional<std::int64_t> age = KnownAge(h.year, h.fields.field[5]);
            QCOMPARE(detail.endsWith(" Jahr(e)"), age.has_value());
            if (age) QVERIFY(detail.endsWith(QString("  %1 Jahr(e)").arg(*age)));
        });
        whole.addLine(line.toStdString());
        whole.finish();
        // Without this count a callback that never ran would let all the checks inside it pass
        // unnoticed.
        QCOMPARE(hits, 1);
        QVERIFY(whole.anyHit());
    }

    // The hits keep the order of the input, Zeta before Alpha, and are not sorted. The line in the
    // middle has no hit and leaves no trace, and the notice does not appear once there is a hit.
    void nameLineAndOrder() {
        const EvaluationResult r = EvaluateAnniversaries(
            {"Zeta;Zora;X;14;03;1960;3;1", "nix;da;X;01;01;1960;0;0", "Alpha;Anton;Y;12;03;1970;3;1"},
            FixedToday(date(2024, 3, 13)));
        QVERIFY(r.AnyHit);
        QCOMPARE(texts(r), (QStringList{"Zora Zeta", "hat morgen (Donnerstag) X ! (14.03.1960)  64 Jahr(e)",
                                        "Anton Alpha", "hatte gestern (Dienstag) Y ! (12.03.1970)  54 Jahr(e)"}));
    }

    void noLinesGiveTheNotice() {
        const EvaluationResult r = EvaluateAnniversaries({}, FixedToday(date(2024, 3, 13)));
        QVERIFY(!r.AnyHit);
        QCOMPARE(r.Lines.size(), std::size_t{1});
        QCOMPARE(r.Lines[0].PictureIndex, 1);
        // The text is held in code page 850, so it is converted before it is compared with the
        // UTF-8 literal.
        QCOMPARE(QString::fromStdString(cp850::toUtf8(r.Lines[0].LineText)),
                 QString::fromUtf8("Innerhalb der eingestellten Vor und Rü"
                                   "cklaufzeiten sind keine Termine vorhanden"));
    }

    void linesAreCutAt255() {
        // The surname may hold 255 characters and the first name 200 more: the name line
        // is cut. (The detail line uses the same cut; within the 200-character rest of a
        // line it cannot grow past 255.)
        const std::string surname(230, 's');
        // The first name comes first in the output: 40 characters, a blank and 230 more make 271,
        // so the cut at 255 leaves 214 characters of the surname.
        const std::string first(40, 'f');
        const EvaluationResult r =
            EvaluateAnniversaries({surname + ";" + first + ";X;13;03;1960;3;1"}, FixedToday(date(2024, 3, 13)));
        QVERIFY(r.AnyHit);
        QCOMPARE(r.Lines[0].LineText, (first + " " + surname).substr(0, 255));
        // The long name has no effect on the detail line, which is built separately.
        QCOMPARE(r.Lines[1].LineText, std::string("hat heute (Mittwoch) X ! (13.03.1960)  64 Jahr(e)"));
    }

    void clockIsReadPerLine() {
        // A check that runs past midnight: the second line already sees the new day.
        int calls = 0;
        // Both windows are 0, so each line hits only on 14 March itself. The first line is judged
        // on the 13th and stays silent, the second on the 14th and hits.
        const TodayClock clock = [&] { return ++calls == 1 ? date(2024, 3, 13) : date(2024, 3, 14); };
        const EvaluationResult r = EvaluateAnniversaries({"A;B;X;14;03;1960;0;0", "C;D;Y;14;03;1960;0;0"}, clock);
        // One reading for each line. A second reading within the first line would already answer
        // the 14th and could turn it into a hit.
        QCOMPARE(calls, 2);
        QCOMPARE(texts(r), (QStringList{"D C", "hat heute (Donnerstag) Y ! (14.03.1960)  64 Jahr(e)"}));
    }

    void yearAbove9999IsAnError() {
        // On 31 December the evaluation also looks at January of the next year. That is year
        // 10000, for which DayNumber throws.
        QVERIFY_THROWS_EXCEPTION(DateConversionError,
                                 EvaluateAnniversaries({"A;B;X;01;01;1960;3;1"}, FixedToday(date(9999, 12, 31))));
        QVERIFY_THROWS_EXCEPTION(DateConversionError,
                                 countedEvaluation({"A;B;X;01;01;1960;3;1"}, FixedToday(date(9999, 12, 31))));
        // December entries in December 9999 still work.
        QVERIFY(EvaluateAnniversaries({"A;B;X;31;12;1960;3;1"}, FixedToday(date(9999, 12, 31))).AnyHit);
    }

    void extremeYearsOfToday() {
        // A clock may answer any year; the years next to it are reckoned without overflow,
        // and both roads through the evaluation agree on what comes out.
        const std::vector<std::string> lines{"A;B;X;31;12;1960;3;1", "C;D;Y;01;01;1960;3;1"};
        // On 1 January the evaluation looks at December of the year before, and the lowest int
        // minus 1 does not fit an int.
        const TodayClock lowest = FixedToday(date(std::numeric_limits<int>::min(), 1, 1));
        // What comes out for such a year is not laid down here, only that both roads give the same
        // and that the result is not empty.
        const EvaluationResult r = EvaluateAnniversaries(lines, lowest);
        QCOMPARE(texts(countedEvaluation(lines, lowest)), texts(r));
        QVERIFY(!r.Lines.empty());
        // The opposite end: 31 December looks at the year after the largest int. Years above 9999
        // are an error, so an exception is expected and not a result.
        const TodayClock highest = FixedToday(date(std::numeric_limits<int>::max(), 12, 31));
        QVERIFY_THROWS_EXCEPTION(DateConversionError, EvaluateAnniversaries(lines, highest));
        QVERIFY_THROWS_EXCEPTION(DateConversionError, countedEvaluation(lines, highest));
    }

    void dayNumber() {
        // Day 1 is 1 January of year 1. The comparison with Qt below therefore adds 1 to the
        // difference of the Julian days.
        QCOMPARE(DayNumber(1, 1, 1), std::int64_t{1});
        // Agrees with the proleptic Gregorian calendar for real dates.
        for (const QDate d :
             {QDate(1, 1, 1), QDate(1600, 2, 29), QDate(1900, 3, 1), QDate(2024, 3, 13), QDate(9999, 12, 31)})
            QCOMPARE(DayNumber(d.year(), d.month(), d.day()), d.toJulianDay() - QDate(1, 1, 1).toJulianDay() + 1);
        // A day up to 31 is accepted in any month and runs on into the next one if the month is
        // shorter. This is what carries the 29.02. and 31.04. rows of the detail lines.
        QCOMPARE(DayNumber(2023, 4, 31), DayNumber(2023, 5, 1));
        QCOMPARE(DayNumber(2023, 2, 29), DayNumber(2023, 3, 1));
        QVERIFY_THROWS_EXCEPTION(DateConversionError, DayNumber(10000, 1, 1));
        // Months outside 1 to 12 and days outside 1 to 31 are refused instead of rolled over.
        QVERIFY_THROWS_EXCEPTION(DateConversionError, DayNumber(2000, 13, 1));
        QVERIFY_THROWS_EXCEPTION(DateConversionError, DayNumber(2000, 0, 1));
        QVERIFY_THROWS_EXCEPTION(DateConversionError, DayNumber(2000, 1, 32));
        QVERIFY_THROWS_EXCEPTION(DateConversionError, DayNumber(2000, 1, 0));
        // Weekdays count from 1 for Sunday to 7 for Saturday, so Wednesday is 4.
        QCOMPARE(WeekdayOf(DayNumber(2024, 3, 10)), 1);  // a Sunday
        QCOMPARE(WeekdayOf(DayNumber(2024, 3, 16)), 7);  // a Saturday
        QCOMPARE(QString(WeekdayName(WeekdayOf(DayNumber(2024, 3, 13)))), QString("Mittwoch"));
    }

    // Every real date from year 1 to 9999 back from its day number, one day after another.
    void dateOfDayNumber() {
        std::int64_t n = DayNumber(1, 1, 1);
        QCOMPARE(n, std::int64_t(1));
        // d and n must advance together, one day and one number at a time; a single step out of
        // line would make every later comparison fail.
        for (QDate d(1, 1, 1); d.year() <= 9999; d = d.addDays(1), ++n) {
            const CalendarDate c = DateOfDayNumber(n);
            // A plain comparison, so that the message is built only on a failure; the loop covers
            // more than 3.6 million days.
            if (c.year != d.year() || c.month != d.month() || c.day != d.day())
                QFAIL(qPrintable(QString("%1 gives %2-%3-%4, expected %5")
                                     .arg(n)
                                     .arg(c.year)
                                     .arg(c.month)
                                     .arg(c.day)
                                     .arg(d.toString(Qt::ISODate))));
            // The way back is checked on the same date, so the two functions are shown to be
            // inverse to each other for real dates.
            if (DayNumber(c.year, c.month, c.day) != n) QFAIL(qPrintable(QString("%1 does not go back").arg(n)));
        }
    }

    // The length of every month from year 1 to 9999, against Qt's calendar.
    void daysInMonth() {
        for (int year = 1; year <= 9999; ++year)
            for (int month = 1; month <= 12; ++month)
                if (DaysInMonth(year, month) != QDate(year, month, 1).daysInMonth())
                    QFAIL(qPrintable(QString("%1-%2: %3 days").arg(year).arg(month).arg(DaysInMonth(year, month))));
    }

    void readNumber_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("number");  // false: no number, read as 0
        QTest::newRow("digits") << QByteArray("42") << 42 << true;
        QTest::newRow("leading zeros") << QByteArray("007") << 7 << true;
        QTest::newRow("blanks around") << QByteArray("  12  ") << 12 << true;
        QTest::newRow("plus") << QByteArray("+5") << 5 << true;
        QTest::newRow("minus") << QByteArray("-1") << -1 << true;
        // Blanks are allowed around the whole number, but not between the sign and the digits.
        QTest::newRow("blank after sign") << QByteArray("- 1") << 0 << false;
        QTest::newRow("hex") << QByteArray("$1F") << 31 << true;
        QTest::newRow("hex lower case") << QByteArray("$ff") << 255 << true;
        QTest::newRow("negative hex") << QByteArray("-$10") << -16 << true;
        // All 32 bits set are read as a signed number, which is -1. Decimal digits get no such
        // treatment: 2147483648 is refused further down.
        QTest::newRow("hex is a 32-bit pattern") << QByteArray("$FFFFFFFF") << -1 << true;
        // Nine significant hex digits need more than 32 bits. The next row also has nine digits,
        // but its leading zeros do not count.
        QTest::newRow("hex too long") << QByteArray("$100000000") << 0 << false;
        QTest::newRow("hex with leading zeros") << QByteArray("$000000001") << 1 << true;
        QTest::newRow("dollar alone") << QByteArray("$") << 0 << false;
        QTest::newRow("largest") << QByteArray("2147483647") << 2147483647 << true;
        // Written as a difference because the literal 2147483648 does not fit an int, so putting a
        // minus before it would not give an int constant.
        QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483647 - 1) << true;
        QTest::newRow("overflow") << QByteArray("2147483648") << 0 << false;
        // Too large even for 64 bits, so a reader that merely uses a wider type would not get this
        // right.
        QTest::newRow("huge") << QByteArray("99999999999999999999") << 0 << false;
        QTest::newRow("empty") << QByteArray("") << 0 << false;
        QTest::newRow("sign alone") << QByteArray("-") << 0 << false;
        QTest::newRow("letters") << QByteArray("12a") << 0 << false;
        QTest::newRow("inner blank") << QByteArray("1 2") << 0 << false;
        QTest::newRow("zero") << QByteArray("0") << 0 << true;
        QTest::newRow("negative zero in hex") << QByteArray("-$0") << 0 << true;
        QTest::newRow("decimal point") << QByteArray("1.5") << 0 << false;
    }
    void readNumber() {
        QFETCH(QByteArray, text);
        QFETCH(int, value);
        QFETCH(bool, number);
        QCOMPARE(ReadNumber(text.toStdString()), value);
        // A marker that no row expects as its value. TryReadNumber must leave its target untouched
        // when the text is no number, and then 12345 is still there.
        std::int32_t read = 12345;
        QCOMPARE(TryReadNumber(text.toStdString(), read), number);
        QCOMPARE(read, number ? value : 12345);
    }

    void systemClockGivesToday() {
        // SystemToday() returns a clock, which the second pair of brackets calls. It is read
        // before Qt's date, so with a midnight in between only Qt can be a day ahead.
        const CalendarDate d = SystemToday()();
        const QDate now = QDate::currentDate();
        // Allow for a midnight between the two readings.
        QVERIFY(QDate(d.year, d.month, d.day) == now || QDate(d.year, d.month, d.day).addDays(1) == now);
    }
};

QTEST_GUILESS_MAIN(TestEvaluation)
#include "test_evaluation.moc"
