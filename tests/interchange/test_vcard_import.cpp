// The vCard import: content lines as exporters write them, the date forms, the entries added
// for files in the styles of several address books, the duplicate rule and refused names.
#include <QFile>
#include <QTest>

#include "database/datafile.h"
#include "interchange/vcard_import.h"

using Lines = std::vector<std::string>;
Q_DECLARE_METATYPE(Lines)

namespace {

QByteArray Card(const QByteArray& body) { return "BEGIN:VCARD\r\nVERSION:4.0\r\n" + body + "END:VCARD\r\n"; }

VCardImport Plan(const QByteArray& vcf, const Lines& existing = {}) {
    return PlanVCardImport(ParseVCards(vcf), existing);
}

QByteArray Fixture(const char* name) {
    QFile f(QStringLiteral(GEDENKOR_TEST_DATA "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The CP850 bytes of a line, one character each, as the tables spell them.
QString L(const char* cp850) { return QString::fromLatin1(cp850); }

QStringList AsText(const Lines& lines) {
    QStringList out;
    for (const auto& l : lines) out << QString::fromLatin1(l.data(), static_cast<qsizetype>(l.size()));
    return out;
}

}  // namespace

class TestVCardImport : public QObject {
    Q_OBJECT
private slots:
    void dates_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("year");  // -1: not a date
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::newRow("YYYY-MM-DD") << "1964-08-12" << 1964 << 8 << 12;
        QTest::newRow("YYYYMMDD") << "19640812" << 1964 << 8 << 12;
        QTest::newRow("--MMDD") << "--0812" << 0 << 8 << 12;
        QTest::newRow("--MM-DD") << "--08-12" << 0 << 8 << 12;
        QTest::newRow("with time and zone") << "1964-08-12T23:30:00-05:00" << 1964 << 8 << 12;
        QTest::newRow("basic form with time") << "19640812T000000Z" << 1964 << 8 << 12;
        QTest::newRow("--MMDD with time") << "--0812T10" << 0 << 8 << 12;
        QTest::newRow("blanks around") << " 1964-08-12 " << 1964 << 8 << 12;
        QTest::newRow("placeholder year 1604") << "1604-08-12" << 0 << 8 << 12;
        QTest::newRow("29 February without year") << "--0229" << 0 << 2 << 29;
        QTest::newRow("29 February 1604") << "1604-02-29" << 0 << 2 << 29;
        QTest::newRow("29 February of a leap year") << "1960-02-29" << 1960 << 2 << 29;
        QTest::newRow("29 February of a common year") << "1961-02-29" << -1 << 0 << 0;
        QTest::newRow("31 April") << "2001-04-31" << -1 << 0 << 0;
        QTest::newRow("month 13") << "1964-13-01" << -1 << 0 << 0;
        QTest::newRow("day 0") << "--0800" << -1 << 0 << 0;
        QTest::newRow("year 0000") << "0000-08-12" << -1 << 0 << 0;
        QTest::newRow("year and month only") << "1964-08" << -1 << 0 << 0;
        QTest::newRow("day only") << "---12" << -1 << 0 << 0;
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
        QCOMPARE(d.has_value(), year >= 0);
        if (!d) return;
        QCOMPARE(d->year, year);
        QCOMPARE(d->month, month);
        QCOMPARE(d->day, day);
    }

    void contentLines() {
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
        QCOMPARE(c.size(), std::size_t{5});  // VERSION, BDAY, N, AGENT, TEL: the nested card is nobody's
        QCOMPARE(c[1].name, QStringLiteral("BDAY"));
        QCOMPARE(c[1].param("VALUE"), QStringLiteral("Date"));
        QCOMPARE(c[1].param("X-LABEL"), QStringLiteral("a;b:c"));
        QCOMPARE(c[1].value, QStringLiteral("1964-08-12"));
        QVERIFY(c[1].param("TYPE").isNull());
        QCOMPARE(c[4].params.size(), 1);
        QCOMPARE(c[4].params[0].first, QStringLiteral("HOME"));
        QCOMPARE(AsText(PlanVCardImport(cards, {}).added), QStringList{"Muster;Erika;Geburtstag;12;08;1964;3;1"});
    }

    // Small files in the manner of several exporters; what each adds to an empty data file.
    void exporterStyles_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("added");  // Latin-1 spelling of the CP850 bytes
        QTest::addColumn<int>("duplicates");
        QTest::addColumn<int>("refused");
        QTest::newRow("Apple 3.0: groups, photo, year 1604, company without date")
            << "apple-3.0.vcf"
            << QStringList{"Muster;Erika;Geburtstag;12;08;1964;3;1", L("M\x81ller;J\x94rg;Geburtstag;05;03;;3;1")} << 0
            << 0;
        QTest::newRow("Google 3.0: --MM-DD, a name code page 850 lacks")
            << "google-3.0.vcf"
            << QStringList{"Beispiel;Hans;Geburtstag;31;12;1975;3;1", L("\x8Fngstr\x94m;Zo\x89;Geburtstag;29;02;;3;1")}
            << 0 << 1;
        QTest::newRow("Thunderbird 4.0: VALUE=DATE, folds, time part, FN only, text anniversary")
            << "thunderbird-4.0.vcf"
            << QStringList{"Schmidt;Anna;Geburtstag;03;02;1988;3;1", "Schmidt;Anna;Hochzeitstag;20;06;2015;3;1",
                           "Beispiel;Paula;Geburtstag;01;01;1990;3;1", L("Gr\x81n;Ulrich;Hochzeitstag;07;09;1985;3;1")}
            << 0 << 1;
        QTest::newRow("script: BOM, LF, lower case, decomposed umlauts, \";\" in a name")
            << "script-lf-bom-4.0.vcf" << QStringList{L("M\x94ller;M\x84x;Geburtstag;05;05;1955;3;1")} << 1 << 1;
    }
    void exporterStyles() {
        QFETCH(QString, fixture);
        QFETCH(QStringList, added);
        QFETCH(int, duplicates);
        QFETCH(int, refused);
        const QByteArray vcf = Fixture(fixture.toLatin1().constData());
        QVERIFY(!vcf.isEmpty());
        const VCardImport plan = Plan(vcf);
        QCOMPARE(AsText(plan.added), added);
        QCOMPARE(plan.duplicates, std::size_t(duplicates));
        QCOMPARE(plan.refused.size(), std::size_t(refused));
        // Importing the same file into what it gave adds nothing more.
        const VCardImport again = Plan(vcf, plan.added);
        QVERIFY(again.added.empty());
        QCOMPARE(again.duplicates, plan.added.size() + plan.duplicates);
    }

    // The same surname, first name, kind, day and month is a duplicate, whatever the year,
    // the windows or the spelling of the numbers; any difference in those five is not.
    void duplicates_data() {
        QTest::addColumn<Lines>("existing");
        QTest::addColumn<bool>("added");
        const QByteArray card = Card("N:Muster;Erika;;;\r\nBDAY:1964-08-12\r\n");
        QTest::newRow("same line") << Lines{"Muster;Erika;Geburtstag;12;08;1964;3;1"} << false;
        QTest::newRow("other year and windows") << Lines{"Muster;Erika;Geburtstag;12;08;;7;2"} << false;
        QTest::newRow("single digits") << Lines{"Muster;Erika;Geburtstag;12;8;1964;3;1"} << false;
        QTest::newRow("other kind") << Lines{"Muster;Erika;Hochzeitstag;12;08;1964;3;1"} << true;
        QTest::newRow("other day") << Lines{"Muster;Erika;Geburtstag;13;08;1964;3;1"} << true;
        QTest::newRow("other first name") << Lines{"Muster;Erik;Geburtstag;12;08;1964;3;1"} << true;
        QTest::newRow("case counts") << Lines{"muster;Erika;Geburtstag;12;08;1964;3;1"} << true;
    }
    void duplicates() {
        QFETCH(Lines, existing);
        QFETCH(bool, added);
        const VCardImport plan = Plan(Card("N:Muster;Erika;;;\r\nBDAY:1964-08-12\r\n"), existing);
        QCOMPARE(plan.added.size(), std::size_t(added ? 1 : 0));
        QCOMPARE(plan.duplicates, std::size_t(added ? 0 : 1));
    }

    void duplicatesWithinTheFile() {
        const QByteArray card = Card("N:Muster;Erika;;;\r\nBDAY:1964-08-12\r\n");
        const VCardImport plan = Plan(card + card + Card("N:Muster;Erika\r\nBDAY:--0812\r\nBDAY:1964-08-12\r\n"));
        QCOMPARE(AsText(plan.added), QStringList{"Muster;Erika;Geburtstag;12;08;1964;3;1"});
        QCOMPARE(plan.duplicates, std::size_t{3});
    }

    void names_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("added");   // Latin-1 spelling; empty: refused
        QTest::addColumn<QString>("reason");  // part of the refusal
        QTest::newRow("N") << QByteArray("N:Muster;Erika;;;") << "Muster;Erika"
                           << "";
        QTest::newRow("blanks trimmed, two given names")
            << QByteArray("N: Muster ;Erika,Anna;Maria;Dr.;") << "Muster;Erika Anna"
            << "";
        QTest::newRow("escaped comma") << QByteArray("N:Muster\\, jun.;Erika") << "Muster, jun.;Erika"
                                       << "";
        QTest::newRow("FN when N is empty") << QByteArray("N:;;;;\r\nFN:Erika  Maria Muster") << "Muster;Erika  Maria"
                                            << "";
        QTest::newRow("FN of one word") << QByteArray("FN:Cher") << "Cher;"
                                        << "";
        QTest::newRow("N with first name only") << QByteArray("N:;Erika;;;\r\nFN:Erika Muster") << ";Erika"
                                                << "";
        QTest::newRow("decomposed umlaut composed")
            << QByteArray("N:Mu\xcc\x88ller;J\xc3\xb6rg") << L("M\x81ller;J\x94rg") << "";
        QTest::newRow("not in code page 850") << QByteArray("N:Nowak;\xc5\x81ukasz") << ""
                                              << "\"\u0141\" gibt es in Codepage 850 nicht";
        QTest::newRow("outside 16 bits") << QByteArray("N:Muster;Erika \xf0\x9f\x8e\x82") << ""
                                         << "\"\U0001F382\" gibt es in Codepage 850 nicht";
        QTest::newRow("escaped semicolon") << QByteArray("N:A\\;B;Erika") << ""
                                           << "\";\"";
        QTest::newRow("semicolon in FN") << QByteArray("FN:Erika;Muster") << ""
                                         << "\";\"";
        QTest::newRow("line break") << QByteArray("N:;;;;\r\nFN:Erika\\nMuster") << ""
                                    << "Zeilenumbruch";
        QTest::newRow("not UTF-8") << QByteArray("N:M\xfcller;J\xf6rg") << ""
                                   << "UTF-8";
        QTest::newRow("no name") << QByteArray("N:;;;;") << ""
                                 << "keinen Namen";
        QTest::newRow("too long for a line") << QByteArray("N:" + QByteArray(230, 'x') + ";Erika") << ""
                                             << "zu lang";
        QTest::newRow("first name past the cut of the rest") << QByteArray("N:M;" + QByteArray(200, 'y')) << ""
                                                             << "zu lang";
    }
    void names() {
        QFETCH(QByteArray, body);
        QFETCH(QString, added);
        QFETCH(QString, reason);
        const VCardImport plan = Plan(Card(body + "\r\nBDAY:1964-08-12\r\n"));
        if (!added.isEmpty()) {
            QCOMPARE(AsText(plan.added), QStringList{added + ";Geburtstag;12;08;1964;3;1"});
            QVERIFY(plan.refused.empty());
            return;
        }
        QVERIFY(plan.added.empty());
        QCOMPARE(plan.refused.size(), std::size_t{1});
        QVERIFY2(plan.refused[0].reason.contains(reason), qPrintable(plan.refused[0].reason));
        QVERIFY2(plan.refused[0].who.endsWith("(Geburtstag)"), qPrintable(plan.refused[0].who));
        QVERIFY(!plan.refused[0].who.contains('\n'));
    }

    void kindsAndWindows() {
        const VCardImport plan =
            Plan(Card("N:Muster;Erika\r\nANNIVERSARY:1990-06-15\r\nBDAY:--0101\r\nX-ANNIVERSARY:2000-01-01\r\n"));
        QCOMPARE(AsText(plan.added),
                 (QStringList{"Muster;Erika;Hochzeitstag;15;06;1990;3;1", "Muster;Erika;Geburtstag;01;01;;3;1"}));
        // The lines read back exactly as they were made.
        for (const std::string& l : plan.added) QCOMPARE(FormatEntryLine(ParseEntryLine(l)), l);
    }
};

QTEST_GUILESS_MAIN(TestVCardImport)
#include "test_vcard_import.moc"
