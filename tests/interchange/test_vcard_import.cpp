// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The vCard import: content lines as exporters write them, the date forms, the entries added
// for files in the styles of several address books, the duplicate rule and refused names.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/entryfields.h"
#include "core/fileerror.h"
#include "interchange/vcard_import.h"
#include "tests/testpaths.h"

using Lines = std::vector<std::string>;
// Makes the vector of strings known to Qt's meta-type system, which addColumn<Lines> and QFETCH
// need to carry the existing lines of duplicates_data to duplicates().
Q_DECLARE_METATYPE(Lines)

namespace {

// The body must end with its own CRLF, or END:VCARD would be glued to its last property. The
// version matters too: a fold drops its blank in these cards, while the 2.1 tests write their own
// envelope because the blank stays there.
QByteArray Card(const QByteArray& body) { return "BEGIN:VCARD\r\nVERSION:4.0\r\n" + body + "END:VCARD\r\n"; }

// Runs both halves of the import, parsing and planning, without touching a file. The existing
// lines stand for the data file being imported into; left out, nothing can be a duplicate except
// within the cards themselves.
ImportPlan Plan(const QByteArray& vcf, const Lines& existing = {}) {
    return PlanVCardImport(ParseVCards(vcf), existing);
}

QByteArray Fixture(const char* name) {
    // GEDENKOR_TEST_DATA has to be a string literal, since it is joined with "/" at compile time.
    QFile f(QStringLiteral(GEDENKOR_TEST_DATA "/") + QLatin1String(name));
    // A fixture that cannot be opened comes back as empty bytes, not as a test failure here, so
    // the caller has to check for empty before it trusts the result.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// For texts the plan holds as UTF-8 (reasons, names of persons, labels). The planned lines are
// CP850 and go through AsText instead; mixing the two up would garble every umlaut.
QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// The CP850 bytes of a line, one character each, as the tables spell them.
QString L(const char* cp850) { return QString::fromLatin1(cp850); }

// Works on the plan's own line container as well as on a vector, as it only needs a range whose
// elements have data() and size(). Latin-1 maps each byte to the character of the same number, so
// byte 0x81 becomes U+0081 and comparing with L("\x81") compares the CP850 bytes themselves.
template <typename List>
QStringList AsText(const List& lines) {
    QStringList out;
    // The size is passed along because the elements may be views into a larger buffer, with no
    // terminating zero.
    for (const auto& l : lines) out << QString::fromLatin1(l.data(), static_cast<qsizetype>(l.size()));
    return out;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // The count is compared so that a short write fails the test's setup. For empty bytes 0 equals
    // 0, so an empty file counts as written. The file is closed when f goes out of scope, before
    // the caller reads it.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file of the given size that takes no room on the disk.
bool SparseFile(const QString& path, qint64 size) {
    QFile f(path);
    // Growing a file with resize writes no data; the range reads back as zeros.
    return f.open(QIODevice::WriteOnly) && f.resize(size);
}

// The plan of one card with one birthday (12.08.1964): it adds the name (Latin-1 spelling
// of the CP850 line) or, when added is empty, refuses it for a reason holding reason.
void CheckAddedOrRefused(const ImportPlan& plan, const QString& added, const QString& reason) {
    // A failing check in here leaves only this helper, not the test that called it. Both callers
    // therefore call it as their last step.
    if (!added.isEmpty()) {
        // The name must bring both of its fields, separator included: "Cher;" with an empty first
        // name gives "Cher;;Geburtstag;12;08;1964;3;1". Comparing with a list of one element also
        // proves that nothing else was added.
        QCOMPARE(AsText(plan.added), QStringList{added + ";Geburtstag;12;08;1964;3;1"});
        QVERIFY(plan.refused.empty());
        return;
    }
    QVERIFY(plan.added.empty());
    // Has to come before the accesses to refused[0]: on a wrong size QCOMPARE returns, so the
    // index is not used on an empty list.
    QCOMPARE(plan.refused.size(), std::size_t{1});
    QVERIFY2(Q(plan.refused[0].reason).contains(reason), qPrintable(Q(plan.refused[0].reason)));
    QVERIFY2(Q(plan.refused[0].who).endsWith("(Geburtstag)"), qPrintable(Q(plan.refused[0].who)));
    // The name in a refusal must stay on one line even when the card's own name holds a decoded
    // line break, as in the "line break" row of names_data.
    QVERIFY(!Q(plan.refused[0].who).contains('\n'));
}

// Takes the raw value of each N up to its first ";", without undoing escapes or encodings, so it
// suits only plain ASCII names. The order of cards and files is kept, which is what folderOfCards
// checks.
QStringList SurnamesOf(const std::vector<VCard>& cards) {
    QStringList out;
    for (const VCard& c : cards)
        for (const VCardProperty& p : c)
            if (p.name == "N") out << QString::fromUtf8(p.value).section(';', 0, 0);
    return out;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and calls a slot with a matching
// _data function once per row. The class has no members: each slot builds its own cards, plans and
// temporary folders, so a test can be run or changed alone. Most tests compare the whole list of
// planned lines, so an entry too many fails as surely as a missing one.
class TestVCardImport : public QObject {
    Q_OBJECT
private slots:
    // A year of 0 is not a failure: it marks a valid date without a year. Only -1 says that the
    // text must be rejected.
    void dates_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("year");  // -1: not a date
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::newRow("YYYY-MM-DD") << "1964-08-12" << 1964 << 8 << 12;
        QTest::newRow("YYYYMMDD") << "19640812" << 1964 << 8 << 12;
        QTest::newRow("--MMDD") << "--0812" << 0 << 8 << 12;
        QTest::newRow("--MM-DD") << "--08-12" << 0 << 8 << 12;
        // Time and zone are cut off, not converted. 23:30 at -05:00 is already 13 August in UTC,
        // but the day has to stay the 12th as written.
        QTest::newRow("with time and zone") << "1964-08-12T23:30:00-05:00" << 1964 << 8 << 12;
        QTest::newRow("basic form with time") << "19640812T000000Z" << 1964 << 8 << 12;
        QTest::newRow("--MMDD with time") << "--0812T10" << 0 << 8 << 12;
        QTest::newRow("blanks around") << " 1964-08-12 " << 1964 << 8 << 12;
        // The year 1604 is read as "no year". It is a leap year, so 29 February passes with it, as
        // the row "29 February 1604" checks.
        QTest::newRow("placeholder year 1604") << "1604-08-12" << 0 << 8 << 12;
        // Without a year there is no telling whether it was a leap year, so 29 February is
        // accepted. With a real year it is checked: 1960 passes below, 1961 does not.
        QTest::newRow("29 February without year") << "--0229" << 0 << 2 << 29;
        QTest::newRow("29 February 1604") << "1604-02-29" << 0 << 2 << 29;
        QTest::newRow("29 February of a leap year") << "1960-02-29" << 1960 << 2 << 29;
        QTest::newRow("29 February of a common year") << "1961-02-29" << -1 << 0 << 0;
        QTest::newRow("31 April") << "2001-04-31" << -1 << 0 << 0;
        QTest::newRow("month 13") << "1964-13-01" << -1 << 0 << 0;
        QTest::newRow("day 0") << "--0800" << -1 << 0 << 0;
        QTest::newRow("year 0000: none") << "0000-08-12" << 0 << 8 << 12;
        // Eight digits split as 0000, 02 and 29. The zero year becomes "no year", so the day is
        // judged like --0229.
        QTest::newRow("year 0000 in the basic form") << "00000229" << 0 << 2 << 29;
        QTest::newRow("year and month only") << "1964-08" << -1 << 0 << 0;
        QTest::newRow("day only") << "---12" << -1 << 0 << 0;
        // Either both separators or none: a dash after the year but not after the month is
        // rejected rather than guessed at.
        QTest::newRow("mixed separators") << "1964-0812" << -1 << 0 << 0;
        QTest::newRow("time only") << "T102200" << -1 << 0 << 0;
        QTest::newRow("text") << "circa 1800" << -1 << 0 << 0;
        QTest::newRow("empty") << "" << -1 << 0 << 0;
    }
    void dates() {
        QFETCH(QString, value);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        const std::optional<VCardDate> d = ParseVCardDate(value);
        // Rejection and acceptance are checked by the same line, so a rejected row must end at the
        // next one; its month and day columns are only fillers.
        QCOMPARE(d.has_value(), year >= 0);
        if (!d) return;
        QCOMPARE(d->year, year);
        QCOMPARE(d->month, month);
        QCOMPARE(d->day, day);
    }

    void contentLines() {
        // Packs several hazards into one input: text before the first card, a group prefix, a
        // lower-case name, a quoted parameter holding separators, and a nested card. The AGENT
        // value itself reads BEGIN:VCARD while there is a single inner END:VCARD, so a parser
        // counting both as openings would be one level off when the outer card ends.
        const QByteArray vcf =
            "junk before\r\n" + Card(
                                    "item1.bday;Value=Date;X-LABEL=\"a;b:c\":1964-08-12\r\n"
                                    "N:Muster;Erika\r\n"
                                    "AGENT:BEGIN:VCARD\r\n"
                                    "BEGIN:VCARD\r\nN:Agent;Inner\r\nBDAY:2000-01-01\r\nEND:VCARD\r\n"
                                    "TEL;HOME:123\r\n");
        const std::vector<VCard> cards = ParseVCards(vcf);
        QCOMPARE(cards.size(), std::size_t{1});
        const VCard& c = cards[0];
        // BDAY, N: what the import does not read (VERSION, AGENT, TEL) is not kept, and the
        // nested card is nobody's.
        QCOMPARE(c.size(), std::size_t{2});
        // The group "item1." is gone and the name is in upper case, so later code can compare
        // names directly. The parameter names are found in upper case as well, but parameter
        // values keep their case, as "Date" shows.
        QCOMPARE(c[0].name, QStringLiteral("BDAY"));
        QCOMPARE(c[0].param("VALUE"), QStringLiteral("Date"));
        // The quotes are removed, and the ";" and ":" between them neither start a new parameter
        // nor end the parameter list.
        QCOMPARE(c[0].param("X-LABEL"), QStringLiteral("a;b:c"));
        QCOMPARE(c[0].value, QByteArray("1964-08-12"));
        // A missing parameter gives a null string, and hasParam tells the same without looking at
        // the value.
        QVERIFY(c[0].param("TYPE").isNull());
        QVERIFY(!c[0].hasParam("TYPE"));
        // The inner card's birthday, 01.01.2000, must not appear here under either name.
        QCOMPARE(AsText(PlanVCardImport(cards, {}).added), QStringList{"Muster;Erika;Geburtstag;12;08;1964;3;1"});
    }

    // Files as each exporter writes them, by hand after its published format (none of those
    // programs runs here): what each adds to an empty data file, and what it passes over.
    void exporterStyles_data() {
        // Rows give the two numbers in the order duplicates, refused. The added lines are listed
        // in the order in which the plan holds them, since the lists are compared element by
        // element.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("added");  // Latin-1 spelling of the CP850 bytes
        QTest::addColumn<int>("duplicates");
        QTest::addColumn<int>("refused");
        QTest::addColumn<QStringList>("skipped");     // the properties named as passed over
        QTest::addColumn<QStringList>("relabelled");  // labels that became "Jahrestag"
        QTest::newRow("Apple 3.0: X-ABDATE with _$!<Anniversary>!$_, a free label, _$!<Other>!$_, X-APPLE-OMIT-YEAR")
            << "apple-3.0.vcf"
            << QStringList{"Muster;Erika;Geburtstag;12;08;1964;3;1", "Muster;Erika;Hochzeitstag;15;06;1990;3;1",
                           "Muster;Erika;Kennenlerntag;01;09;2010;3;1", "Muster;Erika;Jahrestag;24;12;;3;1",
                           L("M\x81ller;J\x94rg;Geburtstag;05;03;;3;1")}
            << 0 << 0 << QStringList{} << QStringList{};
        // The label with "ś" and "ę" cannot be written in code page 850. The date is still kept,
        // under the kind "Jahrestag", and the plan reports the original label. A name with such a
        // character is treated more strictly: its entry is refused, because a changed name would
        // be another person.
        QTest::newRow("Google 3.0: --MM-DD, X-ABDATE, year 0000, a label and a name code page 850 lacks")
            << "google-3.0.vcf"
            << QStringList{"Beispiel;Hans;Geburtstag;31;12;1975;3;1", "Beispiel;Hans;Hochzeitstag;20;05;2001;3;1",
                           "Beispiel;Hans;Namenstag;14;07;;3;1", L("\x8Fngstr\x94m;Zo\x89;Geburtstag;29;02;;3;1"),
                           L("\x8Fngstr\x94m;Zo\x89;Jahrestag;03;10;;3;1")}
            << 0 << 1 << QStringList{} << QStringList{"Imieniny \u015awi\u0119tego"};
        QTest::newRow("Evolution 3.0: X-EVOLUTION-ANNIVERSARY, X-ANNIVERSARY, REV not a date")
            << "evolution-3.0.vcf"
            << QStringList{"Muster;Erika;Geburtstag;12;08;1964;3;1", "Muster;Erika;Hochzeitstag;15;06;1990;3;1",
                           L("M\x81ller;J\x94rg;Hochzeitstag;17;09;2005;3;1")}
            << 0 << 0 << QStringList{} << QStringList{};
        // The wedding day given twice yields one entry and one duplicate. The custom date field
        // becomes no entry, but it is named in the skipped column so that the user learns of it.
        QTest::newRow("KAddressBook 3.0: X-KADDRESSBOOK-X-Anniversary, the same day twice, a custom date field")
            << "kaddressbook-3.0.vcf"
            << QStringList{"Beispiel;Hans;Geburtstag;31;12;1975;3;1", "Beispiel;Hans;Hochzeitstag;20;05;2001;3;1",
                           "Schmidt;Anna;Geburtstag;05;03;;3;1", "Schmidt;Anna;Hochzeitstag;10;07;1999;3;1"}
            << 1 << 0 << QStringList{"X-KADDRESSBOOK-Einzugsdatum"} << QStringList{};
        QTest::newRow("Thunderbird 4.0: VALUE=DATE, folds, time part, FN only, text anniversary, DEATHDATE")
            << "thunderbird-4.0.vcf"
            << QStringList{"Schmidt;Anna;Geburtstag;03;02;1988;3;1", "Schmidt;Anna;Hochzeitstag;20;06;2015;3;1",
                           "Beispiel;Paula;Geburtstag;01;01;1990;3;1", L("Gr\x81n;Ulrich;Hochzeitstag;07;09;1985;3;1")}
            << 0 << 1 << QStringList{"DEATHDATE"} << QStringList{};
        QTest::newRow("Android 2.1: quoted-printable names and label, X-ANDROID-CUSTOM events of types 0 to 3")
            << "android-2.1.vcf" << QStringList{L("M\x81ller;J\x94rg;Geburtstag;05;03;1970;3;1"),
                                                L("M\x81ller;J\x94rg;Hochzeitstag;19;08;1995;3;1"),
                                                L("M\x81ller;J\x94rg;Jahrestag;06;12;;3;1"),
                                                L("M\x81ller;J\x94rg;Dienstjubil\x84um;01;04;2012;3;1"),
                                                "Beispiel;Hans;Geburtstag;31;12;1975;3;1",
                                                L("\x8Fngstr\x94m;Zo\x89;Geburtstag;29;02;;3;1"),
                                                L("\x8Fngstr\x94m;Zo\x89;Jahrestag;15;06;1990;3;1")}
            << 1 << 1 << QStringList{} << QStringList{};
        QTest::newRow("Outlook 2.1: Windows-1252, X-MS-ANNIVERSARY, bare QUOTED-PRINTABLE, Shift_JIS, broken encoding")
            << "outlook-2.1.vcf"
            << QStringList{L("Gr\x81n;Ulrich;Geburtstag;07;05;1960;3;1"),
                           L("Gr\x81n;Ulrich;Hochzeitstag;07;09;1985;3;1"),
                           L("Wei\xE1;J\x81rgen;Geburtstag;30;11;1955;3;1")}
            << 0 << 2 << QStringList{} << QStringList{};
        // The decomposed umlauts have to end up as the single CP850 bytes 0x94 and 0x84.
        QTest::newRow("script: BOM, LF, lower case, decomposed umlauts, \";\" in a name")
            << "script-lf-bom-4.0.vcf" << QStringList{L("M\x94ller;M\x84x;Geburtstag;05;05;1955;3;1")} << 1 << 1
            << QStringList{} << QStringList{};
    }
    void exporterStyles() {
        QFETCH(QString, fixture);
        QFETCH(QStringList, added);
        QFETCH(int, duplicates);
        QFETCH(int, refused);
        QFETCH(QStringList, skipped);
        QFETCH(QStringList, relabelled);
        const QByteArray vcf = Fixture(fixture.toLatin1().constData());
        // Catches a fixture that is missing or cannot be read, which would otherwise show up as a
        // puzzling difference in the added lines.
        QVERIFY(!vcf.isEmpty());
        const ImportPlan plan = Plan(vcf);
        QCOMPARE(AsText(plan.added), added);
        QCOMPARE(plan.duplicates, std::size_t(duplicates));
        QCOMPARE(plan.refused.size(), std::size_t(refused));
        // Flattened over all the cards, so the rows list only the property names, not which person
        // they belong to.
        QStringList skippedNames, labels;
        for (const ImportSkipped& s : plan.skipped)
            for (const std::string& n : s.names) skippedNames << Q(n);
        for (const ImportRelabel& r : plan.relabelled) labels << Q(r.label);
        QCOMPARE(skippedNames, skipped);
        QCOMPARE(labels, relabelled);
        QVERIFY(plan.differences.empty());
        // Importing the same file into what it gave adds nothing more, and changes nothing.
        const ImportPlan again = Plan(vcf, plan.added.toVector());
        // The first plan's lines now serve as the existing data file, so the import has to
        // recognise its own output.
        QVERIFY(again.added.empty());
        QVERIFY(again.differences.empty());
        // What was added the first time is now a duplicate, and what was one already still is. For
        // the KAddressBook row that makes 4 + 1 = 5. Refused entries are in neither number.
        QCOMPARE(again.duplicates, plan.added.size() + plan.duplicates);
    }

    // The same surname, first name, kind, day and month is a duplicate, whatever the windows
    // or the spelling of the numbers, when the year agrees too; another date of the same
    // person and kind is a difference (not added); another person or kind is added.
    void duplicates_data() {
        // Each row is a data file of one line; the card it meets, Erika Muster born 12.08.1964, is
        // fixed in duplicates().
        QTest::addColumn<Lines>("existing");
        QTest::addColumn<QString>("outcome");  // added, duplicate, difference
        QTest::newRow("same line") << Lines{"Muster;Erika;Geburtstag;12;08;1964;3;1"} << "duplicate";
        QTest::newRow("other windows") << Lines{"Muster;Erika;Geburtstag;12;08;1964;7;2"} << "duplicate";
        QTest::newRow("single digits") << Lines{"Muster;Erika;Geburtstag;12;8;1964;3;1"} << "duplicate";
        // $7AC is 7 * 256 + 10 * 16 + 12 = 1964, so years are compared as numbers, not as text.
        QTest::newRow("year as hex") << Lines{"Muster;Erika;Geburtstag;12;08;$7AC;3;1"} << "duplicate";
        // The card knows a year the list lacks. This is reported instead of being counted as a
        // duplicate, since the user may want to complete the line. The reverse case, in
        // yearlessCardMatchesAnyYear, is a duplicate.
        QTest::newRow("list without the year") << Lines{"Muster;Erika;Geburtstag;12;08;;7;2"} << "difference";
        QTest::newRow("other year") << Lines{"Muster;Erika;Geburtstag;12;08;1965;3;1"} << "difference";
        QTest::newRow("other day") << Lines{"Muster;Erika;Geburtstag;13;08;1964;3;1"} << "difference";
        QTest::newRow("other month") << Lines{"Muster;Erika;Geburtstag;12;09;1964;3;1"} << "difference";
        QTest::newRow("other kind") << Lines{"Muster;Erika;Hochzeitstag;12;08;1964;3;1"} << "added";
        QTest::newRow("other first name") << Lines{"Muster;Erik;Geburtstag;12;08;1964;3;1"} << "added";
        // Names are compared exactly, so "muster" and "Muster" are two persons.
        QTest::newRow("case counts") << Lines{"muster;Erika;Geburtstag;12;08;1964;3;1"} << "added";
    }
    void duplicates() {
        QFETCH(Lines, existing);
        QFETCH(QString, outcome);
        const ImportPlan plan = Plan(Card("N:Muster;Erika;;;\r\nBDAY:1964-08-12\r\n"), existing);
        // The three counts together pin each outcome: one of them is 1 and the others are 0, so a
        // difference cannot also slip in as an added line.
        QCOMPARE(plan.added.size(), std::size_t(outcome == "added" ? 1 : 0));
        QCOMPARE(plan.duplicates, std::size_t(outcome == "duplicate" ? 1 : 0));
        QCOMPARE(plan.differences.size(), std::size_t(outcome == "difference" ? 1 : 0));
        // Even for the difference rows, this way of planning leaves the line in the list alone.
        QVERIFY(plan.replaced.empty());
    }

    // A card without a year says nothing against the year of the list.
    void yearlessCardMatchesAnyYear() {
        const ImportPlan plan =
            Plan(Card("N:Muster;Erika\r\nBDAY:--0812\r\n"), {"Muster;Erika;Geburtstag;12;08;1964;3;1"});
        QCOMPARE(plan.duplicates, std::size_t{1});
        QVERIFY(plan.differences.empty() && plan.added.empty());
    }

    void duplicatesWithinTheFile() {
        const QByteArray card = Card("N:Muster;Erika;;;\r\nBDAY:1964-08-12\r\n");
        // Four birthdays arrive: the first is added, the second card repeats it, and the third
        // card holds it once without and once with the year. That makes one entry and three
        // duplicates, so planned lines have to be searched as well as existing ones.
        const ImportPlan plan = Plan(card + card + Card("N:Muster;Erika\r\nBDAY:--0812\r\nBDAY:1964-08-12\r\n"));
        QCOMPARE(AsText(plan.added), QStringList{"Muster;Erika;Geburtstag;12;08;1964;3;1"});
        QCOMPARE(plan.duplicates, std::size_t{3});
    }

    void names_data() {
        // The bodies have no CRLF at the end, as names() appends one along with the birthday.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("added");   // Latin-1 spelling; empty: refused
        QTest::addColumn<QString>("reason");  // part of the refusal
        QTest::newRow("N") << QByteArray("N:Muster;Erika;;;") << "Muster;Erika"
                           << "";
        // The comma separates two given names and becomes a blank. The further components, "Maria"
        // and "Dr.", are left out of the entry.
        QTest::newRow("blanks trimmed, two given names")
            << QByteArray("N: Muster ;Erika,Anna;Maria;Dr.;") << "Muster;Erika Anna"
            << "";
        QTest::newRow("escaped comma") << QByteArray("N:Muster\\, jun.;Erika") << "Muster, jun.;Erika"
                                       << "";
        // FN is split at its last blank: "Muster" becomes the surname and the rest the first name,
        // with its double blank unchanged.
        QTest::newRow("FN when N is empty") << QByteArray("N:;;;;\r\nFN:Erika  Maria Muster") << "Muster;Erika  Maria"
                                            << "";
        QTest::newRow("FN of one word") << QByteArray("FN:Cher") << "Cher;"
                                        << "";
        // N counts as filled as soon as it has a first name, so the surname in FN is not used to
        // complete it.
        QTest::newRow("N with first name only") << QByteArray("N:;Erika;;;\r\nFN:Erika Muster") << ";Erika"
                                                << "";
        // "u" followed by U+0308 is composed to "ü" first. Code page 850 has the composed letter
        // as 0x81 but no combining mark, so without that step the name would be refused.
        QTest::newRow("decomposed umlaut composed")
            << QByteArray("N:Mu\xcc\x88ller;J\xc3\xb6rg") << L("M\x81ller;J\x94rg") << "";
        QTest::newRow("not in code page 850") << QByteArray("N:Nowak;\xc5\x81ukasz") << ""
                                              << "\"\u0141\" gibt es in Codepage 850 nicht";
        // This character takes two UTF-16 units. The reason has to name it as one character, not
        // as two halves.
        QTest::newRow("outside 16 bits") << QByteArray("N:Muster;Erika \xf0\x9f\x8e\x82") << ""
                                         << "\"\U0001F382\" gibt es in Codepage 850 nicht";
        // A ";" separates the fields of an entry line, so one inside a name would shift kind and
        // date by a field. Since the name cannot be stored faithfully, the entry is refused.
        QTest::newRow("escaped semicolon") << QByteArray("N:A\\;B;Erika") << ""
                                           << "\";\"";
        QTest::newRow("semicolon in FN") << QByteArray("FN:Erika;Muster") << ""
                                         << "\";\"";
        // The escaped \n is decoded to a real line break, which would tear the entry in two in a
        // file of lines.
        QTest::newRow("line break") << QByteArray("N:;;;;\r\nFN:Erika\\nMuster") << ""
                                    << "Zeilenumbruch";
        // With no character set given the bytes must be valid UTF-8. They are refused, not taken
        // for Latin-1.
        QTest::newRow("not UTF-8") << QByteArray("N:M\xfcller;J\xf6rg") << ""
                                   << "UTF-8";
        QTest::newRow("no name") << QByteArray("N:;;;;") << ""
                                 << "keinen Namen";
        QTest::newRow("too long for a line") << QByteArray("N:" + QByteArray(230, 'x') + ";Erika") << ""
                                             << "zu lang";
        // The surname is a single letter here, so the length of the first name alone must be
        // enough for a refusal.
        QTest::newRow("first name past the cut of the rest") << QByteArray("N:M;" + QByteArray(200, 'y')) << ""
                                                             << "zu lang";
    }
    void names() {
        QFETCH(QByteArray, body);
        QFETCH(QString, added);
        QFETCH(QString, reason);
        CheckAddedOrRefused(Plan(Card(body + "\r\nBDAY:1964-08-12\r\n")), added, reason);
    }

    // vCard 2.1 as phones and older mail programs write it: encodings and character sets are
    // decoded, and what is not understood refuses the entry with a reason; encoded text is
    // never stored (it was: "M=C3=BCller").
    void version21_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("added");   // Latin-1 spelling of the CP850 name; empty: refused
        QTest::addColumn<QString>("reason");  // part of the refusal
        QTest::newRow("quoted-printable UTF-8")
            << QByteArray("N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=B6rg;;;")
            << L("M\x81ller;J\x94rg") << "";
        // In 2.1 an encoding may stand as a bare parameter without "ENCODING=".
        QTest::newRow("bare QUOTED-PRINTABLE, ISO-8859-1")
            << QByteArray("N;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:M=FCller;J=F6rg") << L("M\x81ller;J\x94rg") << "";
        QTest::newRow("lower-case hex digits")
            << QByteArray("N;ENCODING=QUOTED-PRINTABLE;CHARSET=utf-8:M=c3=bcller;Anna") << L("M\x81ller;Anna") << "";
        // A "=" at the end of a line joins the next one to it, twice here; the line "er" has none
        // and ends the value. The result, "Jörg Müller", is then split like any other FN.
        QTest::newRow("soft line breaks")
            << QByteArray("FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=4A=C3=B6=72=67=20=4D=C3=BC=\r\n=6C=6C=\r\ner")
            << L("M\x81ller;J\x94rg") << "";
        // The joining has to happen before lines are looked at for END:VCARD, even for a property
        // the import does not read. Otherwise the card would end inside the note and lose its
        // name.
        QTest::newRow("a soft line break swallows a line that looks like the card's end")
            << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE:Zeile=0D=0A=\r\nEND:VCARD\r\nN:Muster;Erika")
            << "Muster;Erika"
            << "";
        // =3B is ";", so the value has to be decoded before it is split into components. Splitting
        // first would leave "Muster;Erika;;;" as one surname.
        QTest::newRow("separators encoded too")
            << QByteArray("N;ENCODING=QUOTED-PRINTABLE:Muster=3BErika=3B=3B=3B") << "Muster;Erika"
            << "";
        // The expected bytes differ from the input because the text is recoded: "ß" is 0xDF in
        // ISO-8859-1 and 0xE1 in code page 850, "ü" is 0xFC and 0x81.
        QTest::newRow("ISO-8859-1 bytes")
            << QByteArray("N;CHARSET=ISO-8859-1:Wei\xdf;J\xfcrgen") << L("Wei\xE1;J\x81rgen") << "";
        QTest::newRow("Windows-1252 bytes")
            << QByteArray("N;CHARSET=Windows-1252:Caf\xe9;Ren\xe9") << L("Caf\x82;Ren\x82") << "";
        QTest::newRow("base64") << QByteArray("N;ENCODING=BASE64;CHARSET=UTF-8:TcO8bGxlcjtKw7ZyZw==")
                                << L("M\x81ller;J\x94rg") << "";
        QTest::newRow("8BIT as it is") << QByteArray("N;ENCODING=8BIT:M\xc3\xbcller;J\xc3\xb6rg")
                                       << L("M\x81ller;J\x94rg") << "";
        // Only the line break is removed in 2.1, so "Erika Muster" keeps its two words. The same
        // lines in a 4.0 card give "ErikaMuster", see foldingAndEncodedDates.
        QTest::newRow("2.1 folding keeps its blank") << QByteArray("FN:Erika\r\n Muster") << "Muster;Erika"
                                                     << "";
        QTest::newRow("unknown character set") << QByteArray("N;CHARSET=SHIFT_JIS:\x8e\x52;\x91\xbe") << ""
                                               << "Zeichensatz \"SHIFT_JIS\"";
        QTest::newRow("unknown encoding") << QByteArray("N;ENCODING=UUENCODE:begin 644") << ""
                                          << "Kodierung \"UUENCODE\"";
        // "G" is no hex digit. The text is not stored as it stands, since that would put encoded
        // text into the list.
        QTest::newRow("broken quoted-printable") << QByteArray("N;ENCODING=QUOTED-PRINTABLE:M=G3ller;J") << ""
                                                 << "quoted-printable";
        QTest::newRow("quoted-printable cut short") << QByteArray("N;ENCODING=QUOTED-PRINTABLE:M=C") << ""
                                                    << "quoted-printable";
        QTest::newRow("broken base64") << QByteArray("N;ENCODING=B:T%%%") << ""
                                       << "base64";
        // Decoding succeeds here, but 0xFC followed by "l" is not UTF-8, so the second step
        // refuses it. With CHARSET=ISO-8859-1 the same value is accepted above.
        QTest::newRow("not UTF-8 after decoding") << QByteArray("N;ENCODING=QUOTED-PRINTABLE:M=FCller;J") << ""
                                                  << "UTF-8";
        QTest::newRow("US-ASCII with an umlaut") << QByteArray("N;CHARSET=US-ASCII:M\xfcller;J") << ""
                                                 << "US-ASCII";
        // Windows-1252 assigns no character to the byte 0x81.
        QTest::newRow("Windows-1252 byte without a character") << QByteArray("N;CHARSET=Windows-1252:A\x81;B") << ""
                                                               << "Windows-1252";
    }
    void version21() {
        QFETCH(QByteArray, body);
        QFETCH(QString, added);
        QFETCH(QString, reason);
        // The envelope is written out because Card() would declare version 4.0.
        CheckAddedOrRefused(Plan("BEGIN:VCARD\r\nVERSION:2.1\r\n" + body + "\r\nBDAY:19640812\r\nEND:VCARD\r\n"), added,
                            reason);
    }

    // The same folding in 3.0 and 4.0 drops the blank, as RFC 6350 says; and a date can be
    // encoded as well.
    void foldingAndEncodedDates() {
        // With the blank dropped, FN is a single word and so becomes the surname, with an empty
        // first name.
        QCOMPARE(AsText(Plan(Card("FN:Erika\r\n Muster\r\nBDAY:1964-08-12\r\n")).added),
                 QStringList{"ErikaMuster;;Geburtstag;12;08;1964;3;1"});
        // =31=32 decodes to "12", which completes the birthday. =XY is not valid, so only the
        // anniversary is refused, and the good date of the same card is still added.
        const ImportPlan plan = Plan(
            "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Muster;Erika\r\nBDAY;QUOTED-PRINTABLE:1964-08-=31=32\r\n"
            "ANNIVERSARY;ENCODING=QUOTED-PRINTABLE:1990-06-=XY\r\nEND:VCARD\r\n");
        QCOMPARE(AsText(plan.added), QStringList{"Muster;Erika;Geburtstag;12;08;1964;3;1"});
        QCOMPARE(plan.refused.size(), std::size_t{1});
        QVERIFY2(Q(plan.refused[0].reason).startsWith("das Datum ist nicht lesbar"),
                 qPrintable(Q(plan.refused[0].reason)));
    }

    // What a refusal repeats of a card is cut at 60 characters with "…", and characters that
    // would hide or turn text around (bidirectional marks, zero-width characters) are shown
    // as U+FFFD, as control characters are; a character named in the reason by its number.
    void refusalsStayShort_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("who");     // the start of it
        QTest::addColumn<QString>("reason");  // the whole of it
        const QByteArray lstroke = "\xc5\x81";
        // The first 60 letters and "…" are kept, both in the name and in the spelling proposed for
        // --translit.
        QTest::newRow("a name of 100,000 characters")
            << QByteArray("FN:" + lstroke.repeated(100000)) << QString(60, QChar(0x141)) + QChar(0x2026)
            << "\"\u0141\" gibt es in Codepage 850 nicht; mit --translit: \"" + QString(60, 'L') + QChar(0x2026) + "\"";
        // refusalsStayShort() appends a valid birthday to each body, so this card has two. The
        // valid one is added, and the refusal tells only of the overlong date.
        QTest::newRow("a date of 10,000 characters")
            << QByteArray("N:Muster;Erika\r\nBDAY:" + QByteArray(10000, '7')) << "Erika Muster (Geburtstag)"
            << "\"" + QString(60, '7') + QChar(0x2026) + "\" ist kein Datum";
        // The literal is split after \xae because a hex escape takes in as many hex digits as
        // follow: the "a" of "akirE" would become part of it. The date row below is split before
        // "1964" for the same reason.
        QTest::newRow("right-to-left override") << QByteArray(
                                                       "N:Muster\xe2\x80\xae"
                                                       "akirE;Erika")
                                                << "Erika Muster\uFFFDakirE"
                                                << "\"U+202E\" gibt es in Codepage 850 nicht";
        QTest::newRow("zero-width space and joiner")
            << QByteArray("N:Mus\xe2\x80\x8bter;Eri\xe2\x80\x8d ka") << "Eri\uFFFD ka Mus\uFFFDter"
            << "\"U+200B\", \"U+200D\" gibt es in Codepage 850 nicht";
        // The digits after the mark would form a valid date, but the invisible character is not
        // skipped. The reason shows it as U+FFFD, so the user can see why the value failed.
        QTest::newRow("bidirectional mark in a date") << QByteArray(
                                                             "N:Muster;Erika\r\nBDAY:\xe2\x80\x8f"
                                                             "1964-08-12")
                                                      << "Erika Muster"
                                                      << "\"\uFFFD1964-08-12\" ist kein Datum";
        // Ten different letters are missing; eight are named and the rest are summed up as "und
        // weitere", so the reason does not grow with the name.
        QTest::newRow("many characters missing")
            << QByteArray("N:\xce\xb1\xce\xb2\xce\xb3\xce\xb4\xce\xb5\xce\xb6\xce\xb7\xce\xb8\xce\xb9\xce\xba;A")
            << "A \u03b1"
            << "\"\u03b1\", \"\u03b2\", \"\u03b3\", \"\u03b4\", \"\u03b5\", \"\u03b6\", \"\u03b7\", \"\u03b8\" und "
               "weitere "
               "gibt es in Codepage 850 nicht";
    }
    void refusalsStayShort() {
        QFETCH(QByteArray, body);
        QFETCH(QString, who);
        QFETCH(QString, reason);
        const ImportPlan plan = Plan(Card(body + "\r\nBDAY:1964-08-12\r\n"));
        QVERIFY(!plan.refused.empty());
        // A row can cause no more than one refusal or the wrong one might be looked at, so the
        // size is checked just before back() is used.
        const ImportRefusal& r = plan.refused.back();
        QVERIFY2(Q(r.who).startsWith(who), qPrintable(Q(r.who)));
        QCOMPARE(Q(r.reason), reason);
        // 60 characters and "…" make 61; the other 16 leave room for the kind in brackets, of
        // which " (Geburtstag)" takes 13.
        QVERIFY(Q(r.who).size() <= 61 + 16);
        const std::string message = RefusalMessage(r);
        // Counts the bytes of the UTF-8 text, so a letter such as "Ł" counts twice.
        QVERIFY(message.size() < 400);
        // The finished message is searched too, so that no hidden character gets in by a way other
        // than the two fields checked above.
        for (const char32_t hidden : {0x202E, 0x200B, 0x200D, 0x200F})
            QVERIFY(!QString::fromStdString(message).contains(QString::fromUcs4(&hidden, 1)));
    }

    // A folder of .vcf files as vdirsyncer and khard keep it: every *.vcf in the order of the
    // names, nothing else (hidden files, other names, subfolders).
    void folderOfCards() {
        const QTemporaryDir dir;
        const QString d = dir.path();
        // Written before a-1.VCF on purpose of the check: the expected order follows the names,
        // not the order of creation.
        QVERIFY(WriteFile(d + "/b-2.vcf", Card("N:Zwei;Z\r\nBDAY:2000-02-02\r\n")));
        // The ending matches in upper case too. The two cards of the file stay in their order, and
        // "Drei" shows that reading returns cards without a date; only the plan turns dates into
        // entries.
        QVERIFY(WriteFile(d + "/a-1.VCF", Card("N:Eins;E\r\nBDAY:2000-01-01\r\n") + Card("N:Drei;D\r\n")));
        // An empty file adds no card and is no error.
        QVERIFY(WriteFile(d + "/c-3.vcf", QByteArray()));
        QVERIFY(WriteFile(d + "/.hidden.vcf", Card("N:Versteckt;V\r\n")));
        QVERIFY(WriteFile(d + "/notes.txt", Card("N:Text;T\r\n")));
        // The name contains ".vcf" but does not end with it, and the card inside must not be
        // found, since folders are not searched further down.
        QVERIFY(QDir(d).mkdir("sub.vcf.d"));
        QVERIFY(WriteFile(d + "/sub.vcf.d/x.vcf", Card("N:Unten;U\r\n")));
        const std::vector<VCard> cards = ReadVCardFiles(NativePath(d));
        QCOMPARE(SurnamesOf(cards), (QStringList{"Eins", "Drei", "Zwei"}));
        QCOMPARE(SurnamesOf(ReadVCardFiles(NativePath(d + "/"))), (QStringList{"Eins", "Drei", "Zwei"}));
        QCOMPARE(SurnamesOf(ReadVCardFiles(NativePath(d + "/b-2.vcf"))), QStringList{"Zwei"});
        QVERIFY(ReadVCardFiles(NativePath(d + "/notes.txt")).size() == 1);  // a file is read whatever its name
    }

    // What is not an address book is refused at once, without reading it: devices and FIFOs
    // (read to the end of /dev/zero, the import ended in bad_alloc), a .vcf in a folder that
    // is none, more than 256 MiB (sparse files here, refused by their size), a missing path.
    void refusedSources_data() {
        QTest::addColumn<QString>("name");  // relative to the temporary folder, or absolute
        QTest::addColumn<QString>("message");
        QTest::newRow("/dev/zero") << "/dev/zero"
                                   << "\"/dev/zero\" ist keine Datei";
        // Reading it would simply give an empty address book, but it is refused for not being a
        // regular file.
        QTest::newRow("/dev/null") << "/dev/null"
                                   << "\"/dev/null\" ist keine Datei";
        // Opening a FIFO for reading normally waits for a writer. If the kind of file were not
        // checked first, this row would hang instead of failing.
        QTest::newRow("FIFO without a writer") << "fifo"
                                               << "fifo\" ist keine Datei";
        // The readable a.vcf next to it does not help: one bad .vcf refuses the whole folder, so
        // that no part of it is imported unnoticed.
        QTest::newRow("FIFO in a folder") << "with-fifo"
                                          << "with-fifo/x.vcf\" ist keine Datei";
        QTest::newRow("256 MiB and one byte") << "big.vcf"
                                              << "ist größer als 256 MiB";
        // Each file is below the limit, but together they have 400 MiB: the limit applies to the
        // sum over the folder.
        QTest::newRow("folder of two files of 200 MiB") << "big-folder"
                                                        << "sind zusammen größer als 256 MiB";
        QTest::newRow("missing") << "fehlt.vcf"
                                 << "fehlt.vcf\" kann nicht gelesen werden: nicht vorhanden";
        QTest::newRow("empty path") << ""
                                    << "Kein Dateiname";
    }
    void refusedSources() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        const QTemporaryDir dir;
        const QString d = dir.path();
        // All the sources are created anew for each row, and the row only chooses which one is
        // read.
        QCOMPARE(::mkfifo(NativePath(d + "/fifo").c_str(), 0600), 0);
        QVERIFY(QDir(d).mkdir("with-fifo"));
        QVERIFY(WriteFile(d + "/with-fifo/a.vcf", Card("N:A;B\r\n")));
        QCOMPARE(::mkfifo(NativePath(d + "/with-fifo/x.vcf").c_str(), 0600), 0);
        QVERIFY(SparseFile(d + "/big.vcf", (qint64{256} << 20) + 1));
        QVERIFY(QDir(d).mkdir("big-folder"));
        QVERIFY(SparseFile(d + "/big-folder/1.vcf", qint64{200} << 20));
        QVERIFY(SparseFile(d + "/big-folder/2.vcf", qint64{200} << 20));
        // The empty path and absolute paths are passed on as they are; with the folder put in
        // front, the empty name would mean the temporary folder itself.
        const QString path = name.isEmpty() || name.startsWith('/') ? name : d + "/" + name;
        try {
            ReadVCardFiles(NativePath(path));
            // Reached only when nothing was thrown. An exception of another type is not caught
            // below and fails the test as well.
            QFAIL("no FileError");
        } catch (const FileError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
        }
    }

    // Exactly 256 MiB are still read (a sparse file: zeros, no card in it).
    void largestAddressBook() {
        const QTemporaryDir dir;
        // Together with the row "256 MiB and one byte" this fixes the limit on both sides.
        QVERIFY(SparseFile(dir.path() + "/max.vcf", qint64{256} << 20));
        QVERIFY(ReadVCardFiles(NativePath(dir.path() + "/max.vcf")).empty());
    }

    // What looks like a date and is not taken is named as the card writes it, once per
    // property; the card's revision stamp, places, labels and other rows are no dates.
    void passedOverProperties() {
        // "begin:foo" must not open a nested card, or the card's END:VCARD would close that one
        // instead. The label in the group item5 does not turn x-Custom into an entry either.
        const ImportPlan plan = Plan(
            Card("N:Muster;Erika\r\nBDAY:1964-08-12\r\nitem5.x-Custom;VALUE=date:2020-01-01\r\ndeathdate:2020-02-02\r\n"
                 "REV:2024-03-01T10:00:00Z\r\nBIRTHPLACE:Bremen\r\nbegin:foo\r\nitem5.X-ABLabel:Umzug\r\n"
                 "X-ANDROID-CUSTOM:vnd.android.cursor.item/nickname;Eri;1;;;\r\nX-WEDDING-DAY:1990-06-15\r\n"));
        QCOMPARE(AsText(plan.added), QStringList{"Muster;Erika;Geburtstag;12;08;1964;3;1"});
        // One record per card collects all the names passed over. Its who is the person alone,
        // without a kind in brackets.
        QCOMPARE(plan.skipped.size(), std::size_t{1});
        QCOMPARE(Q(plan.skipped[0].who), QStringLiteral("Erika Muster"));
        QStringList names;
        for (const std::string& n : plan.skipped[0].names) names << Q(n);
        QCOMPARE(names, (QStringList{"item5.x-Custom", "deathdate", "X-WEDDING-DAY"}));
    }

    // Two wedding days of one card (ANNIVERSARY and X-ANNIVERSARY) are two entries, and a
    // second import finds both.
    void kindsAndWindows() {
        const QByteArray card =
            Card("N:Muster;Erika\r\nANNIVERSARY:1990-06-15\r\nBDAY:--0101\r\nX-ANNIVERSARY:2000-01-01\r\n");
        const ImportPlan plan = Plan(card);
        // Two dates of one person and kind are a difference only against the existing list; within
        // one import both are added, in the order of the card.
        QCOMPARE(AsText(plan.added),
                 (QStringList{"Muster;Erika;Hochzeitstag;15;06;1990;3;1", "Muster;Erika;Geburtstag;01;01;;3;1",
                              "Muster;Erika;Hochzeitstag;01;01;2000;3;1"}));
        // The lines read back exactly as they were made.
        for (const std::string_view l : plan.added) QCOMPARE(FormatEntryLine(ParseEntryLine(l)), std::string(l));
        const ImportPlan again = Plan(card, plan.added.toVector());
        // Each wedding day must find its own line. If the search stopped at the first line of the
        // same person and kind, the one of 2000 would meet 1990 and be reported as a difference.
        QCOMPARE(again.duplicates, std::size_t{3});
        QVERIFY(again.added.empty() && again.differences.empty());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestVCardImport)
#include "test_vcard_import.moc"
