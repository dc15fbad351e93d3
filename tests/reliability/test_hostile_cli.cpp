// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Hostile data files through gedenkor-cli check, and hostile arguments, the real program in
// its own process: no crash, no hang, an error only where the file cannot be read or the call
// is wrong (one short line that a terminal cannot take for a command), and nothing written.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "core/cp850.h"
#include "core/entrylines.h"
#include "core/evaluation.h"
#include "hostile_files.h"
#include "tests/testpaths.h"

namespace {

const QByteArray kNotice =
    "Innerhalb der eingestellten Vor und Rü"
    "cklaufzeiten sind keine Termine vorhanden\n";

struct Run {
    int status = -1;
    QByteArray out, err;
};

// Runs gedenkor-cli with these arguments; a run that takes longer than the limit is a hang.
Run runCli(const QStringList& args, int limitMs = 20000) {
    QProcess p;
    p.start(QStringLiteral(GEDENKOR_CLI), args);
    Run r;
    if (!p.waitForStarted() || !p.waitForFinished(limitMs)) {
        p.kill();
        p.waitForFinished();
        r.err = "hang or no start";
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// The check for 13 March 2024.
Run check(const QString& file, int limitMs = 20000) {
    return runCli({"check", "--date", "2024-03-13", "--file", file}, limitMs);
}

// What the check must print for a file, worked out the slow way: every line of the file
// through EvaluateAnniversaries, in the printable form for terminals.
QByteArray expectedOutput(const QString& file) {
    std::string out;
    for (const ResultLine& l :
         EvaluateAnniversaries(ReadEntryLines(NativePath(file)).lines, FixedToday({2024, 3, 13})).Lines) {
        cp850::appendPrintableUtf8(out, l.LineText);
        out += '\n';
    }
    return QByteArray::fromStdString(out);
}

bool hasControlBytes(const QByteArray& text) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\t' && b != '\n') || b == 0x7F) return true;
    }
    return false;
}

}  // namespace

class TestHostileCli : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString path() const { return dir_.filePath(QStringLiteral("GEDENKOR.DAT")); }

private slots:
    void cleanup() {
        QDir(path()).removeRecursively();
        QFile::remove(path());
    }

    void hostileFile_data() {
        QTest::addColumn<hostile::Maker>("make");
        QTest::addColumn<int>("status");
        // Exact output; empty: the output of the slow road (see expectedOutput).
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("errorPart");

        const QByteArray hitAB = "B A\nhat heute (Mittwoch) X ! (13.03.1960)  64 Jahr(e)\n";
        QTest::newRow("binary garbage") << &hostile::garbage << 0 << QByteArray() << QByteArray();
        QTest::newRow("NUL bytes") << &hostile::nulBytes << 0
                                   << QByteArray(
                                          "C A\xEF\xBF\xBD"
                                          "B\nhat heute (Mittwoch) X ! (13.03.1960)  64 Jahr(e)\n")
                                   << QByteArray();
        QTest::newRow("one 10 MB line") << &hostile::tenMegabyteLine << 0 << hitAB << QByteArray();
        QTest::newRow("10^6 empty lines") << &hostile::millionEmptyLines << 0 << kNotice << QByteArray();
        QTest::newRow("only line ends") << &hostile::onlyLineEnds << 0 << kNotice << QByteArray();
        QTest::newRow("CP850 control characters")
            << &hostile::cp850Controls << 0
            << QByteArray(
                   "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xC2\xA0ü \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                   "\xEF\xBF\xBD[2J\xEF\xBF\xBD\n"
                   "hat heute (Mittwoch) \tArt ! (13.03.1960)  64 Jahr(e)\n")
            << QByteArray();
        QTest::newRow("folder named GEDENKOR.DAT")
            << &hostile::folder << 1 << QByteArray() << QByteArray("keine Datei");
        QTest::newRow("FIFO named GEDENKOR.DAT") << &hostile::fifo << 1 << QByteArray() << QByteArray("keine Datei");
        QTest::newRow("endless device named GEDENKOR.DAT")
            << &hostile::endlessDevice << 1 << QByteArray() << QByteArray("keine Datei");
        QTest::newRow("link to itself") << &hostile::linkToItself << 1 << QByteArray()
                                        << QByteArray("kann nicht gelesen werden");
    }

    void hostileFile() {
        QFETCH(hostile::Maker, make);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, errorPart);
        QVERIFY(make(path()));
        const QStringList before = hostile::snapshot(dir_.path());

        const Run r = check(path());
        QCOMPARE(r.status, status);
        if (status == 0) {
            QCOMPARE(r.err, QByteArray());
            QVERIFY2(!hasControlBytes(r.out), "control characters reached the terminal");
            const QByteArray want = out.isEmpty() ? expectedOutput(path()) : out;
            QVERIFY(!want.isEmpty());
            QCOMPARE(r.out, want);
        } else {
            // One German line that names the file.
            QCOMPARE(r.out, QByteArray());
            QVERIFY2(r.err.contains(errorPart), r.err.constData());
            QVERIFY2(r.err.contains(QFile::encodeName(path())), r.err.constData());
            QCOMPARE(r.err.count('\n'), 1);
        }
        QCOMPARE(hostile::snapshot(dir_.path()), before);
    }

    void fileThatComesAndGoes() {
        // The file appears and vanishes all the time; every check either finds no file or
        // reads the whole of it, never a part, never a hang.
        const QString source = dir_.filePath(QStringLiteral("quelle.dat"));
        QVERIFY(hostile::writeBytes(source, "A;B;X;13;03;1960;3;1\r\nC;D;Y;14;03;1960;3;1\r\n"));
        const QByteArray whole = expectedOutput(source);
        const hostile::ComingAndGoing flicker(source, path());
        int found = 0, missing = 0;
        for (int i = 0; i < 40; ++i) {
            const Run r = check(path(), 20000);
            if (r.status == 0) {
                QCOMPARE(r.out, whole);
                ++found;
            } else {
                QCOMPARE(r.status, 1);
                QVERIFY2(r.err.contains("nicht gefunden"), r.err.constData());
                ++missing;
            }
        }
        qInfo("%d checks found the file, %d did not", found, missing);
    }

    void hostileArguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("errorPart");
        const QString huge(100000, QChar('x'));
        QTest::newRow("an option of 100 KB") << QStringList{"check", "--" + huge} << 2 << QByteArray("…\"");
        QTest::newRow("a date of 100 KB")
            << QStringList{"check", "--date", huge} << 2 << QByteArray("…\" hat nicht die Form");
        QTest::newRow("a verb of 100 KB") << QStringList{huge} << 2 << QByteArray("unbekannter Befehl");
        QTest::newRow("a terminal title as the verb")
            << QStringList{"\x1b]0;pwned\x07"} << 2 << QByteArray("\"\\x1B]0;pwned\\x07\"");
        QTest::newRow("a screen clear as the date")
            << QStringList{"check", "--date", "\x1b[2J"} << 2 << QByteArray("\"\\x1B[2J\" hat nicht die Form");
        QTest::newRow("a screen clear as an operand")
            << QStringList{"import-vcard", "a.vcf", "\x1b[2J"} << 2 << QByteArray("unerwartetes Argument \"\\x1B[2J\"");
        QTest::newRow("a screen clear as the data file")
            << QStringList{"check", "--file", "\x1b[2J.dat"} << 1 << QByteArray("Die Datei \"\\x1B[2J.dat\"");
    }

    void hostileArguments() {
        // Refused with one short line and the usage line, nothing a terminal would obey, and
        // nothing written anywhere.
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QByteArray, errorPart);
        const QStringList before = hostile::snapshot(dir_.path());
        const Run r = runCli(args);
        QCOMPARE(r.status, status);
        QCOMPARE(r.out, QByteArray());
        QVERIFY2(r.err.contains(errorPart), r.err.left(300).constData());
        // The line and the usage, however long the argument: the usage grows with the verbs.
        const qsizetype usage = runCli({}).err.size();
        QVERIFY2(
            r.err.size() < usage + 400,
            (QByteArray::number(r.err.size()) + " bytes against a usage of " + QByteArray::number(usage)).constData());
        QVERIFY2(!hasControlBytes(r.err), r.err.left(300).constData());
        QCOMPARE(hostile::snapshot(dir_.path()), before);
    }
};

QTEST_GUILESS_MAIN(TestHostileCli)
#include "test_hostile_cli.moc"
