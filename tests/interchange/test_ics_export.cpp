// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The iCalendar export, read back with libical: events on the days the check reports them,
// the 29 February rule in both forms, alarms, stable UIDs, escaping, folding and skipped lines.
#include <libical/ical.h>

#include <QDate>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "core/entrylines.h"
#include "core/evaluation.h"
#include "interchange/ics_export.h"
#include "interchange/message_text.h"
#include "tests/testpaths.h"

using Lines = std::vector<std::string>;

namespace {

// One fixed moment, so that two exports of the same lines give the same bytes and can be compared
// as text. It comes back as the DTSTAMP 20240313T120000Z that texts() expects.
const QDateTime kStamp(QDate(2024, 3, 13), QTime(12, 0), Qt::UTC);

// A parsed calendar. root owns the whole libical tree, and events only points into it, so no
// pointer in events may be used once root is gone. The deleter is a plain function pointer, which
// is why root has to be given it even while it is null.
struct Calendar {
    std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)> root{nullptr, &icalcomponent_free};
    std::vector<icalcomponent*> events;
};

// Reads text with libical and gathers its VEVENTs in file order, so that events[i] belongs to the
// i-th exported line when none was skipped. Text that libical cannot read gives a null root and no
// events, which the tests notice by comparing the number of events before they index them.
Calendar Parse(const std::string& text) {
    Calendar c;
    c.root.reset(icalparser_parse_string(text.c_str()));
    if (!c.root) return c;
    // First and next share a cursor that libical keeps inside the component. Walking once and
    // storing the pointers leaves callers free to start searches of their own.
    for (icalcomponent* e = icalcomponent_get_first_component(c.root.get(), ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(c.root.get(), ICAL_VEVENT_COMPONENT))
        c.events.push_back(e);
    return c;
}

// Drops time and zone, which is enough for the all-day events compared here.
QDate ToQDate(const icaltimetype& t) { return QDate(t.year, t.month, t.day); }

// The days of rule, started at the event's DTSTART, up to and including the year last.
std::set<QDate> Expand(icalcomponent* event, const icalrecurrencetype& rule, int last) {
    // A set gives the days in ascending order and counts a day that the rule yields twice only
    // once.
    std::set<QDate> days;
    // libical returns null for a rule it refuses. The set then stays empty, and the callers'
    // comparisons of sizes or days fail.
    icalrecur_iterator* it = icalrecur_iterator_new(rule, icalcomponent_get_dtstart(event));
    if (!it) return days;
    // The limit on the year ends the loop for a yearly rule without an end. The null time ends it
    // for a rule that runs out by itself.
    for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t) && t.year <= last;
         t = icalrecur_iterator_next(it))
        days.insert(ToQDate(t));
    icalrecur_iterator_free(it);
    return days;
}

// Takes the first RRULE of the event; without one the result is a zeroed struct and not an error.
icalrecurrencetype RuleOf(icalcomponent* event) {
    icalproperty* p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    return p ? icalproperty_get_rrule(p) : icalrecurrencetype{};
}

// Gives the value with the iCalendar escapes already resolved by libical, so "\," in the file is
// "," here. The QString is a copy and outlives the component; a missing property gives a null
// string.
QString TextOf(icalcomponent* c, icalproperty_kind kind) {
    icalproperty* p = icalcomponent_get_first_property(c, kind);
    if (!p) return {};
    return QString::fromUtf8(icalvalue_get_text(icalproperty_get_value(p)));
}

// To libical all X- properties are of one kind, so the name has to be compared for each of them.
// The result is empty if no property has that name.
QString XOf(icalcomponent* c, const char* name) {
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY))
        if (qstrcmp(icalproperty_get_x_name(p), name) == 0) return QString::fromUtf8(icalproperty_get_x(p));
    return {};
}

// The UIDs in the order of the events. As they are copies, the function can be called on a
// temporary Calendar.
QStringList UidsOf(const Calendar& c) {
    QStringList uids;
    for (icalcomponent* e : c.events) uids << QString::fromUtf8(icalcomponent_get_uid(e));
    return uids;
}

// The days of year on which the check says "heute" for line (its windows set to 0 and 0).
std::set<QDate> CheckedDays(const std::string& line, int year) {
    // Asks the check about each day of the year in turn instead of working the day out, so the
    // expected value owes nothing to the export. For 31.04. the only hit is 1 May. The loop ends
    // when adding a day leads into the next year.
    std::set<QDate> days;
    for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1)) {
        const EvaluationResult r = EvaluateAnniversaries({line}, FixedToday({d.year(), d.month(), d.day()}));
        if (r.AnyHit) days.insert(d);
    }
    return days;
}

// The whole calendar as libical writes it after reading it.
std::string WrittenByLibical(const std::string& text) {
    // Text that cannot be parsed gives an empty string, which differs from any real calendar and
    // so fails the comparison in sameBytesAsLibical().
    const Calendar cal = Parse(text);
    if (!cal.root) return {};
    // The _r form hands its buffer to the caller, who has to return it with
    // icalmemory_free_buffer.
    const std::unique_ptr<char, decltype(&icalmemory_free_buffer)> out(icalcomponent_as_ical_string_r(cal.root.get()),
                                                                       &icalmemory_free_buffer);
    return out ? std::string(out.get()) : std::string();
}

// The content lines of a calendar, unfolded.
QStringList ContentLines(const std::string& text) {
    // Unfolding has to come before the split, or each continuation would count as a line of its
    // own: "SUMMARY:Ab\r\n c\r\n" becomes "SUMMARY:Abc\r\n" and then one line. The final CR LF
    // leaves an empty last element, which is removed.
    QString unfolded = QString::fromStdString(text);
    unfolded.replace(QStringLiteral("\r\n "), QString());
    QStringList lines = unfolded.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

// Matches the start of the unfolded line, so "DTSTART" also finds "DTSTART;VALUE=DATE:...". The
// whole line is returned, and comparing the list shows both its content and that it occurs just
// once.
QStringList PropertyLines(const std::string& text, const QString& prefix) {
    QStringList out;
    for (const QString& l : ContentLines(text))
        if (l.startsWith(prefix)) out << l;
    return out;
}

// Builds a random entry in code page 850, the encoding of the data file: 0x81 is ü, 0x84 ä and
// 0xE1 ß. The names bring commas and a backslash, which the export must escape. Day and month stay
// within 1 to 31 and 1 to 12, so 30.02. and 31.04. occur, but no date that the export would skip.
std::string Cp850Line(QRandomGenerator& rng, int year) {
    static const char* const names[] = {"Muster", "M\x81ller", "Gro\xE1, Anna", "O\\Brien", "Jean-Luc Picard", ""};
    static const char* const kinds[] = {"Geburtstag", "", "Firmen-Jubil\x84um", "Tag; mit Trenner"};
    const auto pick = [&](int n) { return static_cast<int>(rng.bounded(n)); };
    std::string surname = names[pick(6)];
    // One surname in four, on average, grows by 0 to 89 characters, which pushes lines past 75
    // octets and forces folding. An ä takes two octets in UTF-8, so a fold can threaten to fall
    // inside a character.
    if (pick(4) == 0) surname += std::string(static_cast<std::size_t>(pick(90)), pick(2) ? '\x84' : 'x');
    const std::string kind = kinds[pick(3)];  // the last one would split the line
    char rest[64];
    // The days ahead run from -5 to 994, so entries without an alarm are among them. The longest
    // text, such as "31;12;3000;994;1", has 16 characters and fits the buffer easily.
    std::snprintf(rest, sizeof rest, "%02d;%02d;%04d;%d;1", 1 + pick(31), 1 + pick(12), year, pick(1000) - 5);
    // pick(5) leaves out the empty name at the end of the table, so the first name is filled while
    // the surname may be empty.
    return surname + ";" + names[pick(5)] + ";" + kind + ";" + rest;
}

// The file of lines, for StreamCalendar.
std::string Streamed(const QString& folder, const Lines& lines, std::vector<SkippedEntry>* skipped = nullptr) {
    // The name is the same for each call, and opening for writing empties the file, so one folder
    // serves many calls. The file stays behind afterwards; streamedAsWhole() opens it again.
    const QString path = folder + "/stream.dat";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    for (const std::string& l : lines) f.write((l + "\r\n").c_str());
    // Closing writes out what QFile still buffers. Without it EntryFile could find a shortened
    // file.
    f.close();
    const EntryFile file(NativePath(path));
    std::string text;
    StreamCalendar(
        file, kStamp,
        [&](std::string_view piece) {
            // The piece is only a view, so it is copied at once. Returning true asks for the next
            // piece; false would end the export.
            text += piece;
            return true;
        },
        [&](const SkippedEntry& s) {
            // Callers that care only about the text pass no list, and the reports are dropped.
            if (skipped) skipped->push_back(s);
        });
    return text;
}

}  // namespace

// Qt Test runs the private slots one after another. A slot named like another plus _data fills a
// table first, and the test of that name then runs once for each row. QCOMPARE and QVERIFY return
// from the function they stand in when they fail, so later lines may rely on what was checked
// before.
class TestIcsExport : public QObject {
    Q_OBJECT
private slots:
    // The heart of the export: in a leap year, a common year and the common century year
    // 2100, the event falls on exactly the days the check reports the entry as "heute".
    void eventsFallOnCheckedDays_data() {
        // The column type must match what is streamed in. Qt Test turns a bare string literal into
        // a QString, so the lines are wrapped in QByteArray. The table holds no expected days;
        // they come from CheckedDays().
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("plain date") << QByteArray("Muster;Erika;Geburtstag;12;08;1964;0;0");
        QTest::newRow("1 January") << QByteArray("Neu;Jahr;;01;01;2000;0;0");
        QTest::newRow("31 December") << QByteArray("Alt;Jahr;;31;12;1950;0;0");
        QTest::newRow("28 February") << QByteArray("A;B;X;28;02;1960;0;0");
        QTest::newRow("29 February, leap year") << QByteArray("Muster;Otto;;29;02;1960;0;0");
        QTest::newRow("29 February, common year as stored") << QByteArray("A;B;X;29;02;1961;0;0");
        QTest::newRow("29 February without year") << QByteArray("A;B;X;29;02;;0;0");
        QTest::newRow("30 February") << QByteArray("A;B;X;30;02;1980;0;0");
        QTest::newRow("31 February") << QByteArray("A;B;X;31;02;1981;0;0");
        QTest::newRow("31 April is 1 May") << QByteArray("A;B;X;31;04;2001;0;0");
        QTest::newRow("31 November is 1 December") << QByteArray("A;B;X;31;11;;0;0");
        QTest::newRow("numbers as the check reads them") << QByteArray("A;B;X; 5;+3;60;0;0");
        // $1F is 31 and $C is 12, so this is 31 December written in hexadecimal.
        QTest::newRow("hexadecimal day") << QByteArray("A;B;X;$1F;$C;1999;0;0");
        QTest::newRow("year that is text") << QByteArray("A;B;X;14;03;neunzehn;0;0");
    }
    void eventsFallOnCheckedDays() {
        QFETCH(QByteArray, line);
        const CalendarExport out = ExportCalendar({line.toStdString()}, kStamp);
        QCOMPARE(out.events, std::size_t{1});
        const Calendar cal = Parse(out.text);
        QCOMPARE(cal.events.size(), std::size_t{1});
        // 2100 is the last year looked at below, so the expansion may stop there.
        const std::set<QDate> days = Expand(cal.events[0], RuleOf(cal.events[0]), 2100);
        for (int year : {2023, 2024, 2100}) {
            // The set is walked in ascending order, so both lists are sorted and can be compared
            // element by element.
            QList<QDate> inYear;
            for (const QDate& d : days)
                if (d.year() == year) inYear << d;
            const std::set<QDate> checked = CheckedDays(line.toStdString(), year);
            // Without this, an entry that neither the rule nor the check ever reports would pass
            // as two equal empty lists.
            QCOMPARE(checked.size(), std::size_t{1});
            QCOMPARE(inYear, QList<QDate>(checked.begin(), checked.end()));
        }
    }

    // 29 February: the RRULE every reader expands, and the RFC 7529 rule beside it, which
    // libical (a reader that knows RSCALE) expands to the same days for a century and more.
    void twentyNinthFebruaryInBothForms_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QDate>("first");
        // The first event falls in the year of the entry itself. 1960 has a 29 February; 1961 has
        // none, so there the series starts on 1 March.
        QTest::newRow("leap year") << QByteArray("Muster;Otto;;29;02;1960;3;1") << QDate(1960, 2, 29);
        QTest::newRow("common year") << QByteArray("A;B;X;29;02;1961;3;1") << QDate(1961, 3, 1);
    }
    void twentyNinthFebruaryInBothForms() {
        QFETCH(QByteArray, line);
        QFETCH(QDate, first);
        const Calendar cal = Parse(ExportCalendar({line.toStdString()}, kStamp).text);
        QCOMPARE(cal.events.size(), std::size_t{1});
        icalcomponent* ev = cal.events[0];
        QCOMPARE(ToQDate(icalcomponent_get_dtstart(ev)), first);
        const QString rscale = XOf(ev, "X-GEDENKOR-RRULE");
        QVERIFY2(rscale.contains("RSCALE=GREGORIAN") && rscale.contains("SKIP=FORWARD"), qPrintable(rscale));
        // The range up to 2104 takes in 2000, a century year with a leap day, 2100, one without,
        // and the leap year after it.
        const std::set<QDate> plain = Expand(ev, RuleOf(ev), 2104);
        icalrecurrencetype rule = icalrecurrencetype_from_string(rscale.toLatin1().constData());
        // Must run before rule.rscale is freed, as the expansion still reads that text.
        const std::set<QDate> rfc7529 = Expand(ev, rule, 2104);
        std::free(rule.rscale);  // libical hands the RSCALE text to the caller
        // Just one day a year, counting both ends: 2104 - 1960 + 1 = 145 for the first row and 144
        // for the second. Two rules that agreed but missed a year would fail here.
        QCOMPARE(plain.size(), std::size_t(2104 - first.year() + 1));
        QVERIFY(plain == rfc7529);
        // 2000 is divisible by 400 and keeps the 29th; 2100 and 2023 are common years and move to
        // 1 March.
        QVERIFY(plain.count(QDate(2100, 3, 1)) && plain.count(QDate(2000, 2, 29)) && plain.count(QDate(2023, 3, 1)));
        QVERIFY(TextOf(ev, ICAL_DESCRIPTION_PROPERTY).contains("In Jahren ohne 29.02. am 01.03."));
        // Other days need no such rule.
        const Calendar plainDay = Parse(ExportCalendar({"A;B;X;28;02;1961;3;1"}, kStamp).text);
        QVERIFY(XOf(plainDay.events[0], "X-GEDENKOR-RRULE").isEmpty());
    }

    void alarmIsDaysAheadBefore_data() {
        // The value goes into the seventh field of the line. Zero, negative, empty or unreadable
        // text all mean that the event has no VALARM.
        QTest::addColumn<QByteArray>("daysAhead");
        QTest::addColumn<int>("days");  // 0: no alarm
        QTest::newRow("3") << QByteArray("3") << 3;
        QTest::newRow("999") << QByteArray("999") << 999;
        QTest::newRow("blanks around") << QByteArray(" 7 ") << 7;
        QTest::newRow("0: none") << QByteArray("0") << 0;
        QTest::newRow("-1: none") << QByteArray("-1") << 0;
        QTest::newRow("empty: none") << QByteArray("") << 0;
        QTest::newRow("text: none") << QByteArray("bald") << 0;
    }
    void alarmIsDaysAheadBefore() {
        QFETCH(QByteArray, daysAhead);
        QFETCH(int, days);
        const Calendar cal = Parse(
            ExportCalendar({"Muster;Erika;Geburtstag;12;08;1964;" + daysAhead.toStdString() + ";1"}, kStamp).text);
        QCOMPARE(cal.events.size(), std::size_t{1});
        icalcomponent* alarm = icalcomponent_get_first_component(cal.events[0], ICAL_VALARM_COMPONENT);
        // Rows without an alarm end here, because the checks below would use the null component.
        if (days == 0) {
            QVERIFY(alarm == nullptr);
            return;
        }
        QVERIFY(alarm != nullptr);
        QCOMPARE(icalproperty_get_action(icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY)),
                 ICAL_ACTION_DISPLAY);
        const icaltriggertype trigger =
            icalproperty_get_trigger(icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY));
        // The trigger is relative to the start and negative, as it lies before it: 3 days are
        // -259200 seconds, 999 days -86313600, which still fits an int.
        QCOMPARE(icaldurationtype_as_int(trigger.duration), -days * 24 * 3600);
        QCOMPARE(TextOf(alarm, ICAL_DESCRIPTION_PROPERTY), QStringLiteral("Geburtstag: Erika Muster"));
    }

    void texts() {
        // Each line stands for one case: a full date; no kind and no year; no names; code page 850
        // with characters to escape and a date without leading zeros; a control character in a
        // name.
        const Lines lines = {
            "Muster;Erika;Geburtstag;12;08;1964;3;1", "Muster;Otto;;01;05;;3;1", ";;Jahrestag;02;05;1990;3;1",
            "M\x81ller;J\x94rg \\ \"Dr.\", Sohn;Firmen-Jubil\x84um;1;4;2001;3;1", "Steuer\x1b[31m;Zeichen;;03;05;;3;1"};
        const Calendar cal = Parse(ExportCalendar(lines, kStamp).text);
        // Shows that no line was skipped, so that the index of a line is also the index of its
        // event below.
        QCOMPARE(cal.events.size(), lines.size());
        const auto summary = [&](int i) { return TextOf(cal.events[i], ICAL_SUMMARY_PROPERTY); };
        const auto description = [&](int i) { return TextOf(cal.events[i], ICAL_DESCRIPTION_PROPERTY); };
        QCOMPARE(summary(0), QStringLiteral("Geburtstag: Erika Muster"));
        QCOMPARE(description(0), QStringLiteral("Geburtstag von Erika Muster am 12.08.1964"));
        // An empty kind is written as "Jahrestag", and without a year the date in the description
        // ends after the month: "01.05.".
        QCOMPARE(summary(1), QStringLiteral("Jahrestag: Otto Muster"));
        QCOMPARE(description(1), QStringLiteral("Jahrestag von Otto Muster am 01.05."));
        // With both names empty the kind stands alone, without colon or trailing blank.
        QCOMPARE(summary(2), QStringLiteral("Jahrestag"));
        QCOMPARE(summary(3), QString::fromUtf8("Firmen-Jubiläum: Jörg \\ \"Dr.\", Sohn Müller"));
        // The description keeps the spelling of the line: "1;4;2001" gives "1.4.2001", not
        // "01.04.2001".
        QCOMPARE(description(3), QString::fromUtf8("Firmen-Jubiläum von Jörg \\ \"Dr.\", Sohn Müller am 1.4.2001"));
        QCOMPARE(summary(4), QString::fromUtf8("Jahrestag: Zeichen Steuer\uFFFD[31m"));
        // The string belongs to a buffer that libical manages, so nothing is freed here. QCOMPARE
        // compares the characters of two C strings, not their addresses.
        QCOMPARE(icaltime_as_ical_string(icalcomponent_get_dtstamp(cal.events[0])), "20240313T120000Z");
        QVERIFY(icalcomponent_get_first_property(cal.events[0], ICAL_TRANSP_PROPERTY) != nullptr);
    }

    // What libical writes is what RFC 5545 asks for: CR LF, lines of at most 75 octets folded
    // between characters (never inside a UTF-8 sequence), escaped separators.
    void foldingAndEscaping() {
        // 102 characters, but 172 octets in UTF-8: 40 ä take 80, 30 ö take 60, and blank, comma
        // and 30 x take one each. The summary cannot fit one line, and a fold counted in
        // characters would come out too long.
        const std::string longName =
            std::string(40, '\x84') + " " + std::string(30, '\x94') + "," + std::string(30, 'x');
        const std::string text = ExportCalendar({longName + ";Erika;Geburtstag;12;08;1964;3;1"}, kStamp).text;
        QVERIFY(text.size() > 200);
        QVERIFY(text.compare(text.size() - 2, 2, "\r\n") == 0);
        std::size_t start = 0;
        int continued = 0;
        // Walks the raw text from one CR LF to the next. It ends only if the text finishes exactly
        // with a CR LF, since any rest without one fails the check on end.
        while (start < text.size()) {
            const std::size_t end = text.find("\r\n", start);
            QVERIFY(end != std::string::npos);
            const QByteArray line = QByteArray::fromStdString(text.substr(start, end - start));
            // The limit counts octets without the CR LF, but includes the blank that begins a
            // continuation line.
            QVERIFY2(line.size() <= 75, line.constData());
            QVERIFY2(!line.contains('\n') && !line.contains('\r'), line.constData());
            // A sequence cut in two decodes to U+FFFD, which encodes to other bytes than the
            // original, so the round trip would differ.
            QVERIFY2(QString::fromUtf8(line).toUtf8() == line, line.constData());  // whole characters only
            if (line.startsWith(' ')) ++continued;
            start = end + 2;
        }
        QVERIFY(continued > 0);
        QVERIFY(text.find("\\,") != std::string::npos);
        const Calendar cal = Parse(text);
        // Reading the calendar back has to undo both folding and escaping, so the name returns
        // with its plain comma and no added blanks.
        QCOMPARE(TextOf(cal.events[0], ICAL_SUMMARY_PROPERTY), QString::fromUtf8("Geburtstag: Erika ") +
                                                                   QString(40, QChar(0xE4)) + " " +
                                                                   QString(30, QChar(0xF6)) + "," + QString(30, 'x'));
    }

    // A UID depends on who, what and which day only: not on the order of the file, the moment
    // of the export, the year or the windows. Entries that agree in all of that (identical
    // lines) still get UIDs of their own.
    void uidsStayTheSame() {
        const Lines lines = {"Muster;Erika;Geburtstag;12;08;1964;3;1", "Muster;Otto;Geburtstag;12;08;1964;3;1",
                             "Muster;Erika;Hochzeitstag;12;08;1964;3;1", "Muster;Erika;Geburtstag;13;08;1964;3;1",
                             "Muster;Erika;Geburtstag;12;08;1964;3;1"};
        const QStringList uids = UidsOf(Parse(ExportCalendar(lines, kStamp).text));
        QCOMPARE(uids.size(), 5);
        QCOMPARE(QSet<QString>(uids.begin(), uids.end()).size(), 5);
        for (const QString& u : uids) QVERIFY2(u.endsWith("@gedenkor"), qPrintable(u));

        // Reversed, the identical lines stand first and last again, and the running number goes to
        // the other one. So the UIDs are compared as sets; only a line without a twin can be
        // compared by position: index 1 is now the former index 3.
        Lines reordered(lines.rbegin(), lines.rend());
        const QStringList again = UidsOf(Parse(ExportCalendar(reordered, kStamp.addDays(40)).text));
        QCOMPARE(QSet<QString>(again.begin(), again.end()), QSet<QString>(uids.begin(), uids.end()));
        QCOMPARE(again[1], uids[3]);

        // Spelling of the month, year and both windows differ, yet the day is still 12 August. As
        // the only line of its file it gets no running number, just like the first of the twins
        // above.
        const QStringList edited =
            UidsOf(Parse(ExportCalendar({"Muster;Erika;Geburtstag;12;8;1965;7;2"}, kStamp).text));
        QCOMPARE(edited[0], uids[0]);
        const QStringList renamed =
            UidsOf(Parse(ExportCalendar({"Muster;Erika B.;Geburtstag;12;08;1964;3;1"}, kStamp).text));
        QVERIFY(!uids.contains(renamed[0]));
    }

    void skipsWhatTheCheckNeverReports() {
        // In order: day 0, day 32, month 0, month 13, too few fields, an empty line, a day that is
        // no number, and last one valid entry.
        const Lines lines = {"A;B;X;00;05;1960;3;1",
                             "A;B;X;32;05;1960;3;1",
                             "A;B;X;05;00;1960;3;1",
                             "A;B;X;05;13;1960;3;1",
                             "Text;nur",
                             "",
                             "A;B;X;xx;05;1960;3;1",
                             "A;B;X;05;05;1960;3;1"};
        const CalendarExport out = ExportCalendar(lines, kStamp);
        QCOMPARE(out.events, std::size_t{1});
        QCOMPARE(out.skipped.size(), std::size_t{7});
        for (std::size_t i = 0; i < out.skipped.size(); ++i) {
            // Line numbers count from 1. The bad lines are the first seven, so the i-th report
            // must name line i + 1.
            QCOMPARE(out.skipped[i].lineNumber, i + 1);
            QCOMPARE(out.skipped[i].line, lines[i]);
        }
        QCOMPARE(Parse(out.text).events.size(), std::size_t{1});
    }

    // A calendar server keeps each event as a calendar of its own: the same events, in the
    // same order, with the same UIDs and texts as the one-file export.
    void oneCalendarPerEvent() {
        // The third line is skipped, so the fourth becomes events[2], while the report still gives
        // its place in the file, 3. The first and the fourth line are identical.
        const Lines lines = {"Muster;Erika;Geburtstag;12;08;1964;3;1", "Muster;Otto;;29;02;1960;0;1",
                             "Kaputt;Tag;Geburtstag;00;05;1960;3;1", "Muster;Erika;Geburtstag;12;08;1964;3;1"};
        const CalendarExport whole = ExportCalendar(lines, kStamp);
        const CalendarEvents each = ExportEvents(lines, kStamp);
        const Calendar wholeCal = Parse(whole.text);
        // Makes it valid to index both lists with the same i below.
        QCOMPARE(each.events.size(), wholeCal.events.size());
        QCOMPARE(each.skipped.size(), std::size_t{1});
        QCOMPARE(each.skipped[0].lineNumber, std::size_t{3});
        for (std::size_t i = 0; i < each.events.size(); ++i) {
            const Calendar one = Parse(each.events[i].text);
            QCOMPARE(one.events.size(), std::size_t{1});
            // Both events are written out by libical before they are compared, so a difference in
            // any property shows up, not only in those read one by one.
            const std::unique_ptr<char, decltype(&icalmemory_free_buffer)> a(
                icalcomponent_as_ical_string_r(one.events[0]), &icalmemory_free_buffer);
            const std::unique_ptr<char, decltype(&icalmemory_free_buffer)> b(
                icalcomponent_as_ical_string_r(wholeCal.events[i]), &icalmemory_free_buffer);
            QCOMPARE(QString::fromUtf8(a.get()), QString::fromUtf8(b.get()));
            QCOMPARE(each.events[i].uid, std::string(icalcomponent_get_uid(one.events[0])));
            QCOMPARE(QString::fromStdString(each.events[i].summary), TextOf(one.events[0], ICAL_SUMMARY_PROPERTY));
            QVERIFY(IsExportedUid(each.events[i].uid));
        }
        // Identical lines need different UIDs here as well, because the events are kept apart by
        // them: the second gets "-2" before the @.
        QVERIFY(each.events[0].uid != each.events[2].uid);
    }

    void exportedUids_data() {
        // The accepted form is 32 lower-case hexadecimal digits, optionally a dash and a number,
        // then "@gedenkor". Each rejected row breaks just one part of that, or has nothing before
        // the @.
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("ours");
        QTest::newRow("first") << "0123456789abcdef0123456789abcdef@gedenkor" << true;
        QTest::newRow("running number") << "0123456789abcdef0123456789abcdef-12@gedenkor" << true;
        QTest::newRow("other domain") << "0123456789abcdef0123456789abcdef@example.org" << false;
        QTest::newRow("upper case hex") << "0123456789ABCDEF0123456789abcdef@gedenkor" << false;
        QTest::newRow("short") << "0123456789abcdef@gedenkor" << false;
        QTest::newRow("dash without number") << "0123456789abcdef0123456789abcdef-@gedenkor" << false;
        QTest::newRow("no dash") << "0123456789abcdef0123456789abcdef7@gedenkor" << false;
        QTest::newRow("just the domain") << "@gedenkor" << false;
    }
    void exportedUids() {
        QFETCH(QString, uid);
        QFETCH(bool, ours);
        QCOMPARE(IsExportedUid(uid.toStdString()), ours);
    }

    // The calendar is written without libical, line for line as libical writes it: read by
    // libical and written again, every calendar comes back byte for byte (random entries,
    // umlauts, escapes, long names folded, years libical can write: 2 to 3000).
    void sameBytesAsLibical() {
        // A fixed seed, so that a failure can be repeated.
        QRandomGenerator rng(20240313);
        Lines lines;
        // bounded(2999) gives 0 to 2998, so the years run from 2 to 3000.
        for (int i = 0; i < 400; ++i) lines.push_back(Cp850Line(rng, 2 + static_cast<int>(rng.bounded(2999))));
        // Makes certain that an event with the additional 29 February rule is among them, whatever
        // the random lines hold.
        lines.push_back("A;B;X;29;02;1961;3;1");
        const std::string text = ExportCalendar(lines, kStamp).text;
        // These two checks guard the test itself: without a fold or an escape in the text, equal
        // bytes would prove little about either.
        QVERIFY(text.find("\r\n ") != std::string::npos);  // something was folded
        QVERIFY(text.find("\\,") != std::string::npos && text.find("\\\\") != std::string::npos);
        QCOMPARE(QString::fromStdString(text), QString::fromStdString(WrittenByLibical(text)));
        for (const Lines& one : {Lines{}, Lines{lines[0]}}) {
            // events is a member of the temporary result, so the range-for keeps the whole result
            // alive until the loop ends.
            for (const CalendarEvent& e : ExportEvents(one, kStamp).events)
                QCOMPARE(QString::fromStdString(e.text), QString::fromStdString(WrittenByLibical(e.text)));
        }
    }

    // Dates of every year from 1 to 9999 are DATE values (libical wrote 00000000T000000 after
    // the year 3000 and left VALUE=DATE out in the year 1); the last day there is, 31.12.9999,
    // has no DTEND, whose day would not exist, and so lasts its one day.
    void datesOfEveryYear_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("start");
        // DTEND is the day after the event, as iCalendar does not count the end itself: an event
        // on 12.08. ends on 13.08.
        QTest::addColumn<QString>("end");  // empty: no DTEND
        QTest::newRow("year 1") << QByteArray("A;B;X;01;01;0001;0;1") << "00010101"
                                << "00010102";
        // Year 1 is a common year, so 29 February moves to 1 March here as it does in 1961.
        QTest::newRow("year 1, 29 February") << QByteArray("A;B;X;29;02;1;0;1") << "00010301"
                                             << "00010302";
        QTest::newRow("year 3000") << QByteArray("A;B;X;12;08;3000;0;1") << "30000812"
                                   << "30000813";
        QTest::newRow("year 3001") << QByteArray("A;B;X;12;08;3001;0;1") << "30010812"
                                   << "30010813";
        QTest::newRow("year 5000, 31 April") << QByteArray("A;B;X;31;04;5000;0;1") << "50000501"
                                             << "50000502";
        QTest::newRow("year 9999, 1 January") << QByteArray("A;B;X;01;01;9999;0;1") << "99990101"
                                              << "99990102";
        QTest::newRow("30 December 9999") << QByteArray("A;B;X;30;12;9999;0;1") << "99991230"
                                          << "99991231";
        QTest::newRow("31 December 9999") << QByteArray("A;B;X;31;12;9999;0;1") << "99991231"
                                          << "";
        // A year beyond 9999 is treated like a missing one, and a series without a year starts in
        // 2000.
        QTest::newRow("year 10000 counts as none") << QByteArray("A;B;X;31;12;10000;0;1") << "20001231"
                                                   << "20010101";
    }
    void datesOfEveryYear() {
        QFETCH(QByteArray, line);
        QFETCH(QString, start);
        QFETCH(QString, end);
        const std::string text = ExportCalendar({line.toStdString()}, kStamp).text;
        // Checks the raw text and not what libical reads, so that a missing VALUE=DATE is seen.
        // Comparing whole lists also proves that there is just one such line.
        QCOMPARE(PropertyLines(text, "DTSTART"), QStringList{"DTSTART;VALUE=DATE:" + start});
        QCOMPARE(PropertyLines(text, "DTEND"), end.isEmpty() ? QStringList() : QStringList{"DTEND;VALUE=DATE:" + end});
        const Calendar cal = Parse(text);
        QCOMPARE(cal.events.size(), std::size_t{1});
        QVERIFY(icalcomponent_get_dtstart(cal.events[0]).is_date);
    }

    // A reminder has to fall on a day a calendar has: at most as many days before the first
    // day of the event as lie between it and 1 January of year 1. Beyond that the event is
    // exported without it, and that is said (readers refused -P2147483647D, the whole file).
    void remindersThatNoCalendarHolds_data() {
        // The rows lie on both sides of the limit. 4 January of year 1 has three days before it,
        // so 3 is kept and 4 is left out.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("days");      // 0: left out
        QTest::addColumn<QString>("said");  // then: what the message says of it
        QTest::newRow("$7FFFFFFF") << QByteArray("A;B;X;05;05;1960;$7FFFFFFF;1") << 0
                                   << "2147483647 Tage vor dem 05.05.1960";
        QTest::newRow("2147483647") << QByteArray("A;B;X;05;05;1960;2147483647;1") << 0
                                    << "2147483647 Tage vor dem 05.05.1960";
        QTest::newRow("year 1: 3 days before 1 January")
            << QByteArray("A;B;X;01;01;0001;3;1") << 0 << "3 Tage vor dem 01.01.0001";
        QTest::newRow("year 1: 1 day before 1 January")
            << QByteArray("A;B;X;01;01;0001;1;1") << 0 << "1 Tag vor dem 01.01.0001";
        QTest::newRow("year 1: 3 days before 4 January") << QByteArray("A;B;X;04;01;0001;3;1") << 3 << "";
        QTest::newRow("year 1: 4 days before 4 January")
            << QByteArray("A;B;X;04;01;0001;4;1") << 0 << "4 Tage vor dem 04.01.0001";
        // From 1 January of year 1 to 1 January 1960 are 715509 days, and 125 more to 5 May:
        // 715634. The next row asks for one more.
        QTest::newRow("back to 1 January of year 1") << QByteArray("A;B;X;05;05;1960;715634;1") << 715634 << "";
        QTest::newRow("one day further") << QByteArray("A;B;X;05;05;1960;715635;1") << 0
                                         << "715635 Tage vor dem 05.05.1960";
        // Without a year the series starts on 5 May 2000, which lies 730119 + 125 = 730244 days
        // after 1 January of year 1.
        QTest::newRow("yearless: from 2000") << QByteArray("A;B;X;05;05;;730244;1") << 730244 << "";
    }
    void remindersThatNoCalendarHolds() {
        QFETCH(QByteArray, line);
        QFETCH(int, days);
        const CalendarExport out = ExportCalendar({line.toStdString()}, kStamp);
        QCOMPARE(out.events, std::size_t{1});
        const QStringList triggers = PropertyLines(out.text, "TRIGGER");
        if (days > 0) {
            // Compared as text, because 715634 days in seconds do not fit the int that
            // alarmIsDaysAheadBefore() uses.
            QCOMPARE(triggers, QStringList{"TRIGGER:-P" + QString::number(days) + "D"});
            QVERIFY(out.skipped.empty());
            return;
        }
        QVERIFY(triggers.isEmpty());
        QVERIFY(out.text.find("VALARM") == std::string::npos);
        // The entry counts as an event and is reported in skipped all the same; reminderOnly tells
        // this case from a line that was not exported at all.
        QCOMPARE(out.skipped.size(), std::size_t{1});
        QVERIFY(out.skipped[0].reminderOnly);
        const QString message = QString::fromStdString(SkippedMessage(out.skipped[0]));
        QFETCH(QString, said);
        QVERIFY2(message.startsWith("Zeile 1 ohne Erinnerung exportiert: " + said + ", dem ersten Termin") &&
                     message.contains("01.01.0001"),
                 qPrintable(message));
    }

    // The running numbers of UIDs follow the order of the lines, whichever order the file
    // has and whichever way the file is read: a sorted file (counted group by group), the
    // same lines shuffled (counted through the filter), lines the quick way does not take
    // (fewer fields, day and month spelled differently), and the file streamed.
    void runningNumbersFollowTheLines() {
        QRandomGenerator rng(7);
        // 8 and 08 name the same month, so these lines share an identity although they differ as
        // text. Some lines have fewer fields, yet each of them has to give an event.
        Lines lines = {"A;B;X;12;8;1960;3;1",  "A;B;X;12;08;1950;3;1", "A;B;X;12;08;1950;3;1",
                       "A;B;X;12;09;1950;3;1", "A;B;X;12;8;1940;3;1",  "A;B;5",
                       "A;B;5;5;5;1999",       "A;B;5;05;05",          "A;B;X;12;08;1950;7;1",
                       "A;B;X;$C;8;1930;3;1"};
        // Five names, three days and four years give at most 60 different lines, so among 300
        // there are many identical ones. The year is no part of the identity, which leaves at most
        // 15 identities.
        for (int i = 0; i < 300; ++i) {
            char l[64];
            std::snprintf(l, sizeof l, "N%u;V;Geburtstag;%02u;03;%u;3;1", rng.bounded(5), 1 + rng.bounded(3),
                          1900 + rng.bounded(4));
            lines.push_back(l);
        }
        // What the numbers must be: within each identity (the hex part of the UID), by line.
        const auto check = [](const Lines& in, const QStringList& uids) {
            // One UID for each line, or the index would pair lines with foreign UIDs. A failure
            // here leaves only the lambda; it is recorded, and the loop around it goes on.
            QCOMPARE(uids.size(), qsizetype(in.size()));
            std::map<QString, std::vector<std::pair<std::string, QString>>> groups;
            for (std::size_t i = 0; i < in.size(); ++i)
                groups[uids[qsizetype(i)].left(32)].push_back({in[i], uids[qsizetype(i)]});
            for (auto& [id, members] : groups) {
                // The numbers follow the text of the lines, not the year: "12;08;1950" comes
                // before "12;8;1940" because 0 sorts before 8. The stable sort leaves identical
                // lines in the order of the file.
                std::stable_sort(members.begin(), members.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
                // The first of a group has no number, the second gets "-2", the third "-3".
                for (std::size_t n = 0; n < members.size(); ++n)
                    QCOMPARE(members[n].second, id + (n == 0 ? QString() : "-" + QString::number(n + 1)) + "@gedenkor");
            }
        };
        const QTemporaryDir dir;
        Lines sorted = lines;
        std::sort(sorted.begin(), sorted.end());
        Lines shuffled = lines;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(1));
        std::map<std::string, QStringList> uidsOfLine;
        for (const Lines& in : {lines, sorted, shuffled}) {
            const QStringList uids = UidsOf(Parse(ExportCalendar(in, kStamp).text));
            check(in, uids);
            // Streaming has to give the same UIDs in the same order, not just the same set.
            QCOMPARE(UidsOf(Parse(Streamed(dir.path(), in))), uids);
            std::map<std::string, QStringList> byLine;
            for (std::size_t i = 0; i < in.size(); ++i) byLine[in[i]] << uids[qsizetype(i)];
            // Identical lines share out several UIDs by their place in the file, so the UIDs of
            // each text are sorted before they are compared between the three orders.
            for (auto& [l, u] : byLine) std::sort(u.begin(), u.end());
            if (uidsOfLine.empty()) uidsOfLine = byLine;
            QVERIFY(byLine == uidsOfLine);
        }
        // Only the first line of an identity goes without a number. With at most 15 identities
        // among the 300 random lines, at least 285 have one, so the test really exercises the
        // numbering.
        QVERIFY(UidsOf(Parse(ExportCalendar(lines, kStamp).text)).filter(QRegularExpression("-\\d+@")).size() > 100);
    }

    // StreamCalendar gives what ExportCalendar gives, in pieces, and stops at the first piece
    // that cannot be written.
    void streamedAsWhole() {
        QRandomGenerator rng(11);
        Lines lines;
        for (int i = 0; i < 3000; ++i) lines.push_back(Cp850Line(rng, 1900 + static_cast<int>(rng.bounded(200))));
        // The two reports expected below: a line without a valid day, and an event whose reminder
        // reaches back too far. The random lines cause none, since even 994 days before 1900 is a
        // day the calendar has.
        lines.push_back("Kaputt;Tag;X;00;05;1960;3;1");
        lines.push_back("A;B;X;05;05;1960;$7FFFFFFF;1");
        const QTemporaryDir dir;
        std::vector<SkippedEntry> skipped;
        const CalendarExport whole = ExportCalendar(lines, kStamp);
        QCOMPARE(QString::fromStdString(Streamed(dir.path(), lines, &skipped)), QString::fromStdString(whole.text));
        QCOMPARE(skipped.size(), std::size_t{2});
        QCOMPARE(skipped[1].lineNumber, lines.size());
        // More than 262144 bytes, so that the text cannot arrive in one or two pieces of the size
        // checked below.
        QVERIFY(whole.text.size() > 4 * (std::size_t{1} << 16));

        // Reads the file that Streamed() left in the folder above, so that call has to come first.
        const EntryFile file(NativePath(dir.path() + "/stream.dat"));
        int pieces = 0;
        std::size_t largest = 0;
        const StreamedCalendar partial = StreamCalendar(
            file, kStamp,
            [&](std::string_view piece) {
                largest = std::max(largest, piece.size());
                // Accepts the first piece and refuses the second. That pieces is exactly 2
                // afterwards shows that nothing was offered after the refusal.
                return ++pieces < 2;
            },
            [](const SkippedEntry&) {});
        QVERIFY(!partial.written);
        QCOMPARE(pieces, 2);
        // A piece may run a little over 64 KiB, but by less than 4096 bytes.
        QVERIFY(largest < (std::size_t{1} << 16) + 4096);
        // Far fewer events than lines, so the export really stopped instead of counting on to the
        // end.
        QVERIFY(partial.events < lines.size() / 2);
    }

    // A line named in a message is cut at 60 characters, its control characters replaced.
    void skippedLinesInMessages() {
        // Day 00 gets the line skipped. Its start up to the first semicolon has 12 characters, the
        // control character included, so 48 of the 300 x remain within the 60, followed by the
        // ellipsis U+2026.
        const std::string line = "Steuer\x1b[31m;" + std::string(300, 'x') + ";X;00;05;1960;3;1";
        const CalendarExport out = ExportCalendar({line}, kStamp);
        QCOMPARE(out.skipped.size(), std::size_t{1});
        const QString message = QString::fromStdString(SkippedMessage(out.skipped[0]));
        QVERIFY2(message.startsWith("Zeile 1 übersprungen"), qPrintable(message));
        QVERIFY2(message.endsWith(QString::fromUtf8("Steuer\uFFFD[31m;") + QString(48, 'x') + QChar(0x2026)),
                 qPrintable(message));
    }

    // No entries is no error: the result is a complete VCALENDAR with its header properties and no
    // event. VERSION and PRODID are looked up in the raw text.
    void emptyFileGivesAnEmptyCalendar() {
        const CalendarExport out = ExportCalendar({}, kStamp);
        const Calendar cal = Parse(out.text);
        QVERIFY(cal.root != nullptr);
        QCOMPARE(icalcomponent_isa(cal.root.get()), ICAL_VCALENDAR_COMPONENT);
        QVERIFY(cal.events.empty());
        QVERIFY(out.text.find("VERSION:2.0\r\n") != std::string::npos);
        QVERIFY(out.text.find("PRODID:") != std::string::npos);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file has to be
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestIcsExport)
#include "test_ics_export.moc"
