// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The parser of the verb table with a verb made up for the test, so that the kinds no verb
// of today uses (numbers, texts) and abbreviations that fit two options are held to the
// rules as well; and the program's help, which must name every verb and option.
#include <sys/wait.h>
#include <unistd.h>

#include <QTest>
#include <new>
#include <stdexcept>

#include "cli/console.h"
#include "cli/dispatch.h"
#include "cli/verb_help.h"
#include "cli/verb_parse.h"
#include "core/entryinput.h"
#include "core/evaluation.h"
#include "core/fileerror.h"

namespace {

const VerbRow& testVerb() {
    static const VerbRow verb{"probe",
                              VerbHome::Cli,
                              nullptr,
                              "ein Test",
                              "Nur für den Test.\n",
                              {{"URL", OptionKind::Text, "eine Adresse"}},
                              {
                                  {"days", OptionKind::Count, "N", "Tage", "Tage voraus.", 0, 366},
                                  {"date", OptionKind::Date, "JJJJ-MM-TT", "Datum"},
                                  {"dry-run", OptionKind::Flag, nullptr, "nur zeigen"},
                                  {"name", OptionKind::Text, "NAME", "ein Name"},
                              }};
    return verb;
}

int throwsFileError(const VerbArgs&) { throw FileError("Der Ordner für GEDENKOR.DAT ist unbekannt."); }
int throwsBadAlloc(const VerbArgs&) { throw std::bad_alloc(); }
int throwsLogicError(const VerbArgs&) { throw std::logic_error("kaputt"); }
int throwsDateError(const VerbArgs&) {
    throw DateConversionError("Das Datum 01.01.10000 liegt jenseits des Kalenders.");
}

// Runs a verb's function as RunCli does, in a child process (it closes stdout at its end);
// gives the status and what went to stderr.
int runCliWith(int (*run)(const VerbArgs&), QByteArray& err) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], STDERR_FILENO);
        ::close(pipeFds[0]);
        VerbArgs args;
        args.verb = FindVerb("check");
        ::_exit(RunVerb(run, args));
    }
    ::close(pipeFds[1]);
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

}  // namespace

class TestVerbTable : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("kind");
        // For Run: "option=value" pairs and the operand; for UsageError: a piece of the reason.
        QTest::addColumn<QString>("want");

        const int run = ParseOutcome::Run, help = ParseOutcome::Help, usage = ParseOutcome::UsageError;
        QTest::newRow("number at both ends") << QStringList{"u", "--days", "0"} << run << "days=0 u";
        QTest::newRow("number at most 366") << QStringList{"u", "--days=366"} << run << "days=366 u";
        QTest::newRow("number above the range")
            << QStringList{"u", "--days", "367"} << usage << "--days: \"367\" liegt nicht zwischen 0 und 366";
        QTest::newRow("negative number") << QStringList{"u", "--days=-1"} << usage
                                         << "\"-1\" liegt nicht zwischen 0 und 366";
        QTest::newRow("number with a sign") << QStringList{"u", "--days=+5"} << usage << "hat ein Vorzeichen";
        QTest::newRow("no number") << QStringList{"u", "--days=1.5"} << usage << "\"1.5\" ist keine ganze Zahl";
        QTest::newRow("huge number") << QStringList{"u", "--days=99999999999999999999"} << usage
                                     << "liegt nicht zwischen 0 und 366";
        QTest::newRow("leading zeros are no digits of the number")
            << QStringList{"u", "--days", "0000000030"} << run << "days=0000000030 u";
        QTest::newRow("only zeros") << QStringList{"u", "--days=00000000000000"} << run << "days=00000000000000 u";
        QTest::newRow("leading zeros before a number above the range")
            << QStringList{"u", "--days=00000000000367"} << usage << "liegt nicht zwischen 0 und 366";
        QTest::newRow("abbreviation of one") << QStringList{"--dr", "u", "--n", "x"} << run << "dry-run= name=x u";
        QTest::newRow("abbreviation of two") << QStringList{"u", "--da", "1"} << usage
                                             << "die Abkürzung \"--da\" passt auf mehrere Optionen (--days, --date)";
        QTest::newRow("abbreviation of two, with a value")
            << QStringList{"u", "--d=1"} << usage << "\"--d=1\" passt auf mehrere Optionen";
        QTest::newRow("exact name beats abbreviation")
            << QStringList{"--date", "2024-03-13", "u"} << run << "date=2024-03-13 u";
        QTest::newRow("last one counts") << QStringList{"--name=a", "u", "--name", "b"} << run << "name=b u";
        QTest::newRow("a value that looks like an option")
            << QStringList{"--name", "--days", "u"} << run << "name=--days u";
        QTest::newRow("empty text") << QStringList{"u", "--name="} << usage
                                    << "--name: ein leerer Wert ist nicht erlaubt";
        QTest::newRow("empty operand") << QStringList{""} << usage << "URL: ein leerer Wert ist nicht erlaubt";
        QTest::newRow("operand after --") << QStringList{"--dry-run", "--", "--days"} << run << "dry-run= --days";
        QTest::newRow("a lone dash is an operand") << QStringList{"-"} << run << "-";
        QTest::newRow("help wins where it stands") << QStringList{"--help", "--bogus"} << help << "";
        QTest::newRow("an error before help")
            << QStringList{"--bogus", "--help"} << usage << "unbekannte Option \"--bogus\"";
        QTest::newRow("help abbreviated") << QStringList{"--he"} << help << "";
        QTest::newRow("help given a value") << QStringList{"--help=1"} << usage << "--help nimmt keinen Wert";
        QTest::newRow("short help in a cluster") << QStringList{"-hx"} << help << "";
        QTest::newRow("missing operand") << QStringList{"--dry-run"} << usage << "es fehlt URL";
        QTest::newRow("missing value at the end")
            << QStringList{"u", "--days"} << usage << "bei --days fehlt der Wert N";
        QTest::newRow("long refused argument cut") << QStringList{"u", "--" + QString(100, QChar(u'ä'))} << usage
                                                   << "unbekannte Option \"--" + QString(58, QChar(u'ä')) + "…\"";
    }

    void parse() {
        QFETCH(QStringList, args);
        QFETCH(int, kind);
        QFETCH(QString, want);
        std::vector<std::string> argv;
        for (const QString& a : args) argv.push_back(a.toStdString());
        VerbArgs parsed;
        const ParseOutcome outcome = ParseVerbArguments(testVerb(), argv, parsed);
        QCOMPARE(int(outcome.kind), kind);
        if (kind == ParseOutcome::UsageError) {
            QVERIFY2(outcome.error.find(want.toStdString()) != std::string::npos, outcome.error.c_str());
            return;
        }
        QVERIFY(outcome.error.empty());
        if (kind != ParseOutcome::Run) return;
        QString got;
        for (const auto& [name, value] : parsed.values)
            got += QString::fromStdString(name) + "=" + QString::fromStdString(value) + " ";
        for (const std::string& o : parsed.operands) got += QString::fromStdString(o);
        QCOMPARE(got, want);
    }

    void counts() {
        VerbArgs parsed;
        QCOMPARE(int(ParseVerbArguments(testVerb(), {"u", "--days", "17"}, parsed).kind), int(ParseOutcome::Run));
        QCOMPARE(parsed.count("days", 30), 17L);
        QCOMPARE(int(ParseVerbArguments(testVerb(), {"u", "--days", "0000000030"}, parsed).kind),
                 int(ParseOutcome::Run));
        QCOMPARE(parsed.count("days", 17), 30L);
        QCOMPARE(parsed.flag("dry-run"), false);
        QCOMPARE(parsed.text("name", "keiner"), std::string("keiner"));
        QCOMPARE(int(ParseVerbArguments(testVerb(), {"u"}, parsed).kind), int(ParseOutcome::Run));
        QCOMPARE(parsed.count("days", 30), 30L);
    }

    void dates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("why");  // empty: a date
        QTest::newRow("29 February of a leap year") << "2024-02-29"
                                                    << "";
        QTest::newRow("29 February 2000") << "2000-02-29"
                                          << "";
        QTest::newRow("29 February 1900") << "1900-02-29"
                                          << "den 29. Februar 1900 gibt es nicht";
        QTest::newRow("30 February") << "2024-02-30"
                                     << "ist kein gültiges Datum: den 30. Februar 2024 gibt es nicht";
        QTest::newRow("31 April") << "2024-04-31"
                                  << "den 31. April 2024 gibt es nicht";
        QTest::newRow("31 März") << "2024-03-31"
                                 << "";
        QTest::newRow("first day") << "0001-01-01"
                                   << "";
        QTest::newRow("last day") << "9999-12-31"
                                  << "";
        QTest::newRow("year 0") << "0000-06-01"
                                << "ein Jahr 0 gibt es nicht";
        QTest::newRow("month 0") << "2024-00-10"
                                 << "einen Monat 0 gibt es nicht";
        QTest::newRow("month 13") << "2024-13-10"
                                  << "einen Monat 13 gibt es nicht";
        QTest::newRow("day 0") << "2024-01-00"
                               << "einen Tag 0 gibt es nicht";
        QTest::newRow("short month") << "2024-3-13"
                                     << "hat nicht die Form JJJJ-MM-TT";
        QTest::newRow("German order") << "13.03.2024"
                                      << "hat nicht die Form JJJJ-MM-TT";
        QTest::newRow("sign in the day") << "2024-03-+1"
                                         << "hat nicht die Form JJJJ-MM-TT";
        QTest::newRow("trailing blank") << "2024-03-13 "
                                        << "hat nicht die Form JJJJ-MM-TT";
        QTest::newRow("empty") << ""
                               << "hat nicht die Form JJJJ-MM-TT";
    }

    void dates() {
        QFETCH(QString, text);
        QFETCH(QString, why);
        std::string reason;
        const std::optional<EntryDate> d = ParseEntryDate(text.toStdString(), &reason, DateForms::IsoOnly);
        QCOMPARE(d.has_value(), why.isEmpty());
        if (d) {
            QCOMPARE(QString("%1-%2-%3")
                         .arg(d->year, 4, 10, QChar('0'))
                         .arg(d->month, 2, 10, QChar('0'))
                         .arg(d->day, 2, 10, QChar('0')),
                     text);
        } else {
            QVERIFY2(reason.find(why.toStdString()) != std::string::npos, reason.c_str());
        }
    }

    void quotedArguments() {
        QCOMPARE(Quoted(std::string(60, 'x')), "\"" + std::string(60, 'x') + "\"");
        QCOMPARE(Quoted(std::string(61, 'x')), "\"" + std::string(60, 'x') + "…\"");
    }

    void errorsOfAVerbAreMessages_data() {
        QTest::addColumn<int>("which");  // in kThrowers
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("a file error (no home folder)")
            << 0 << QByteArray("gedenkor-cli: Der Ordner für GEDENKOR.DAT ist unbekannt.\n");
        QTest::newRow("memory running out") << 1 << QByteArray("gedenkor-cli: Nicht genug Arbeitsspeicher.\n");
        QTest::newRow("anything else") << 2 << QByteArray("gedenkor-cli: Unerwarteter Fehler: kaputt\n");
        QTest::newRow("a date beyond the calendar")
            << 3 << QByteArray("gedenkor-cli: Das Datum 01.01.10000 liegt jenseits des Kalenders.\n");
    }

    void errorsOfAVerbAreMessages() {
        // An exception out of a verb is one line and status 1, not an abort.
        static int (*const kThrowers[])(const VerbArgs&) = {&throwsFileError, &throwsBadAlloc, &throwsLogicError,
                                                            &throwsDateError};
        QFETCH(int, which);
        QFETCH(QByteArray, message);
        QByteArray err;
        QCOMPARE(runCliWith(kThrowers[which], err), 1);
        QCOMPARE(err, message);
    }

    void programHelpNamesEveryVerbAndOption() {
        const std::string help = ProgramHelp();
        for (const VerbRow& v : CliVerbTable()) {
            QVERIFY2(help.find("\n  " + VerbSynopsis(v).substr(13) + "\n") != std::string::npos, v.name);
            for (const OptionRow& o : v.options)
                QVERIFY2(help.find(std::string("--") + o.name) != std::string::npos, o.name);
            QVERIFY(VerbHelp(v).rfind("Aufruf: " + VerbSynopsis(v) + "\n", 0) == 0);
        }
    }
};

QTEST_APPLESS_MAIN(TestVerbTable)
#include "test_verb_table.moc"
