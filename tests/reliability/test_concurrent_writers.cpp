// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Writers of one data file at the same time, each a real process: two imports, an import
// beside an open editor, two copies of the program with their editors; the writers' lock
// and its time limit; a file size limit; a second local user watching the saves; a program
// copy in a folder whose name is not UTF-8.
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <optional>

#include "core/datafilelock.h"
#include "core/datalocation.h"
#include "core/entryfields.h"
#include "core/entrylines.h"
#include "core/entryupdate.h"
#include "processes.h"
#include "tests/testpaths.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kCli = GEDENKOR_CLI;
const std::string kOld = "Alt;Eintrag;Geburtstag;01;01;1950;3;1";

// By the bytes of the path: a name that is not UTF-8 has no QString that leads back to it.
std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return "<missing>";
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    return f.write(bytes.data(), std::streamsize(bytes.size())) && f.flush();
}

void removeTree(const std::string& path) {
    ::nftw(
        path.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

// The surnames of the file's entries, in file order.
QStringList surnames(const std::string& path) {
    QStringList out;
    for (const std::string& l : ReadEntryLines(path).lines)
        out << QString::fromLatin1(ParseEntryLine(l).Surname.c_str());
    return out;
}

std::string card(const std::string& surname, const std::string& first, const std::string& date) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + surname + ";" + first + ";;;\r\nFN:" + first + " " + surname +
           "\r\nBDAY:" + date + "\r\nEND:VCARD\r\n";
}

// The hidden temporary files of saves in a folder.
QStringList temporaries(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
}

// A copy of the program with its editor (editor_instance), spoken to line by line.
class EditorInstance {
public:
    explicit EditorInstance(const std::string& path) {
        p_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p_.setProcessEnvironment(env);
        p_.start(QStringLiteral(EDITOR_INSTANCE), {QFile::decodeName(path.c_str())});
    }
    ~EditorInstance() {
        if (p_.state() == QProcess::Running) {
            p_.write("quit\n");
            if (!p_.waitForFinished(10000)) p_.kill();
        }
    }
    // The reply lines of one command, without the final "done".
    QStringList command(const QByteArray& line) {
        p_.write(line + '\n');
        QStringList reply;
        while (true) {
            while (!p_.canReadLine())
                if (!p_.waitForReadyRead(30000)) return reply << QStringLiteral("<no reply>");
            const QString l = QString::fromUtf8(p_.readLine()).chopped(1);
            if (l == QLatin1String("done")) return reply;
            reply << l;
        }
    }

private:
    QProcess p_;
};

}  // namespace

class TestConcurrentWriters : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::string folder() const { return NativePath(dir_.path()); }
    std::string data() const { return folder() + "/GEDENKOR.DAT"; }
    ChildOptions options() const {
        ChildOptions o;
        o.folder = folder();
        return o;
    }
    std::string cardFile(const std::string& name, const std::string& text) const {
        const std::string path = folder() + "/" + name;
        writeFile(path, text);
        return path;
    }

private slots:
    void init() {
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0700);
        for (const QString& f : QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(dir_.filePath(f));
    }

    void twoImportsAtOnceKeepBothEntries() {
        const std::string anna = cardFile("anna.vcf", card("Anna", "A", "1970-02-03"));
        const std::string berta = cardFile("berta.vcf", card("Berta", "B", "1971-04-05"));
        for (int run = 0; run < 20; ++run) {
            QVERIFY(writeFile(data(), kOld + "\r\n"));
            Child a({kCli, "import-vcard", anna, "--file", data()}, options(), "a");
            Child b({kCli, "import-vcard", berta, "--file", data()}, options(), "b");
            const ChildResult ra = a.wait(), rb = b.wait();
            for (const ChildResult* r : {&ra, &rb}) {
                QVERIFY2(r->exited && r->status == 0, r->err.c_str());
                QVERIFY2(r->out.find("1 hinzugefügt") != std::string::npos, r->out.c_str());
            }
            QStringList names = surnames(data());
            names.sort();
            QCOMPARE(names, (QStringList{"Alt", "Anna", "Berta"}));
        }
        QVERIFY(temporaries(dir_.path()).isEmpty());
        QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral(".GEDENKOR.DAT.lock"))));
    }

    void importWaitsForTheLockThenGivesUp_data() {
        QTest::addColumn<QByteArray>("seam");  // GEDENKOR_LOCK_WAIT_SECONDS; empty: not set
        QTest::addColumn<int>("seconds");      // waited before giving up; 0: refused at once
        QTest::addColumn<QString>("message");
        QTest::newRow("shortened to 1 s")
            << QByteArray("1") << 1
            << "wird gerade von einem anderen Programm gespeichert und ist nach 1 Sekunde Warten noch nicht frei";
        QTest::newRow("a seam that is no number of seconds")
            << QByteArray("0") << 0
            << "GEDENKOR_LOCK_WAIT_SECONDS muss eine Zahl von Sekunden zwischen 1 und 3600 sein, nicht \"0\".";
        // No seam: under libfaketime, whose clocks and sleeps run 30 times as fast, so that the
        // 10 s pass in a third of a second; waited out on the real clock by
        // test_concurrent_writers_real_wait alone (GEDENKOR_TEST_REAL_WAITS).
        QTest::newRow("the users' 10 s")
            << QByteArray() << 10
            << "wird gerade von einem anderen Programm gespeichert und ist nach 10 Sekunden Warten noch nicht frei";
    }
    void importWaitsForTheLockThenGivesUp() {
        QFETCH(QByteArray, seam);
        QFETCH(int, seconds);
        QFETCH(QString, message);
        // How many times as fast the child's clock runs as the real one.
        const int speed = seam.isEmpty() && qEnvironmentVariableIsEmpty("GEDENKOR_TEST_REAL_WAITS") ? 30 : 1;
        const auto restore = qScopeGuard([] {
            qunsetenv("GEDENKOR_LOCK_WAIT_SECONDS");
            qunsetenv("LD_PRELOAD");
            qunsetenv("FAKETIME");
        });
        if (!seam.isEmpty()) qputenv("GEDENKOR_LOCK_WAIT_SECONDS", seam);
        if (speed > 1) {
            qputenv("LD_PRELOAD", "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1");
            qputenv("FAKETIME", QByteArray("+0 x") + QByteArray::number(speed));
        }
        const std::string anna = cardFile("anna.vcf", card("Anna", "A", "1970-02-03"));
        QVERIFY(writeFile(data(), kOld + "\r\n"));
        // Another writer holds the lock for longer than anyone waits (this one does not wait).
        const DataFileLock held(data(), std::chrono::milliseconds{0});
        QElapsedTimer timer;
        timer.start();
        const ChildResult r = RunChild({kCli, "import-vcard", anna, "--file", data()}, options());
        QVERIFY(r.exited);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.find(message.toStdString()) != std::string::npos, r.err.c_str());
        // On the child's clock: at least the time, and at most 5 s more (5 real seconds more
        // on a sped-up clock, which also runs while the program starts).
        const qint64 waited = timer.elapsed() * speed;
        const QString said = QString("%1 ms at %2 times the speed").arg(timer.elapsed()).arg(speed);
        QVERIFY2(waited >= seconds * 1000, qPrintable(said));
        QVERIFY2(waited < seconds * 1000 + 5000 * speed, qPrintable(said));
        QCOMPARE(readFile(data()), kOld + "\r\n");
    }

    void importWaitsForAWriterThatLetsGo() {
        const std::string anna = cardFile("anna.vcf", card("Anna", "A", "1970-02-03"));
        QVERIFY(writeFile(data(), kOld + "\r\n"));
        {
            // The check only reads: it takes no lock and so waits for none.
            const DataFileLock held(data());
            QElapsedTimer timer;
            timer.start();
            const ChildResult check = RunChild({kCli, "check", "--file", data(), "--date", "2024-03-13"}, options());
            QVERIFY2(check.exited && check.status == 0, check.err.c_str());
            QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        }
        // A writer that lets go within the time is waited for: the lock is let go once the
        // import is waiting for it (it has the lock file open), not after a guess at how long
        // the program takes to get there.
        std::optional<DataFileLock> held(std::in_place, data());
        Child c({kCli, "import-vcard", anna, "--file", data()}, options(), "c");
        const std::string lockFile = folder() + "/.GEDENKOR.DAT.lock";
        // Until the child has started the program it holds this process's descriptors, the
        // held lock's among them: only the program's own open lock file counts.
        QTRY_VERIFY_WITH_TIMEOUT(RunsAnotherProgram(c.pid()) && HasOpen(c.pid(), lockFile), 20000);
        held.reset();
        const ChildResult r = c.wait();
        QVERIFY2(r.exited && r.status == 0, r.err.c_str());
        QCOMPARE(surnames(data()), (QStringList{"Alt", "Anna"}));
    }

    void saveUnderAFileSizeLimit_data() {
        QTest::addColumn<QString>("verb");
        QTest::newRow("import-vcard") << "import-vcard";
        QTest::newRow("export-ics") << "export-ics";
    }
    void saveUnderAFileSizeLimit() {
        // The write fails with EFBIG and is reported; SIGXFSZ, which the child starts with at
        // its default, must not end the program.
        QFETCH(QString, verb);
        std::string list;
        for (int i = 0; i < 200; ++i) list += "Name" + std::to_string(i) + ";Vorname;Geburtstag;13;03;1960;3;1\r\n";
        QVERIFY(writeFile(data(), list));
        ChildOptions o = options();
        o.fileSizeLimit = static_cast<long long>(list.size()) + 16;  // the new list and the calendar are larger
        const std::string anna = cardFile("anna.vcf", card("Anna", "A", "1970-02-03"));
        const std::string ics = folder() + "/kalender.ics";
        const ChildResult r = verb == "import-vcard"
                                  ? RunChild({kCli, "import-vcard", anna, "--file", data()}, o)
                                  : RunChild({kCli, "export-ics", "--file", data(), "--output", ics}, o);
        QVERIFY2(r.exited, qPrintable(QStringLiteral("ended by signal %1").arg(r.status)));
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.find("Datei zu groß") != std::string::npos, r.err.c_str());
        QCOMPARE(readFile(data()), list);
        QVERIFY(!QFileInfo::exists(QFile::decodeName(ics.c_str())));
        QCOMPARE(temporaries(dir_.path()), QStringList());
    }

    void importKeepsLinesOrRefusesTheTarget_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a hand-edited line of 398 bytes")
            << QByteArray("Lang;" + QByteArray(393, 'x') + "\r\n" + QByteArray::fromStdString(kOld) + "\r\n") << false;
        QTest::newRow("a vCard named as the data file")
            << QByteArray::fromStdString(card("Otto", "O", "1950-01-01")) << true;
        QTest::newRow("a PNG") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x02", 26) << true;
        QTest::newRow("NUL bytes") << QByteArray("A;B;;01;01;1960;3;1\r\n\0\0\0\0\r\n", 27) << true;
    }
    void importKeepsLinesOrRefusesTheTarget() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, refused);
        QVERIFY(writeFile(data(), bytes.toStdString()));
        const std::string anna = cardFile("anna.vcf", card("Anna", "A", "1970-02-03"));
        const ChildResult r = RunChild({kCli, "import-vcard", anna, "--file", data()}, options());
        QVERIFY(r.exited);
        const std::string after = readFile(data());
        if (refused) {
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.find("keine Gedenkor-Datendatei") != std::string::npos, r.err.c_str());
            QCOMPARE(after, bytes.toStdString());
        } else {
            QVERIFY2(r.status == 0, r.err.c_str());
            // Every line that was there comes back as it was, the new one beside them.
            for (const QByteArray& line : bytes.split('\n'))
                if (!line.isEmpty()) QVERIFY2(after.find(line.toStdString()) != std::string::npos, line.left(40));
            QCOMPARE(surnames(data()).size(), 3);
        }
    }

    void importRefusesTwoGigabytesOfZerosWithoutTakingThemIn() {
        // A sparse 2 GiB file as the target, and 400 MiB of address space: the import must
        // see the NUL bytes before it holds the file's lines.
        if (kAddressSanitizer) QSKIP("no address-space cap holds under AddressSanitizer (the normal build runs this)");
        {
            QFile f(QFile::decodeName(data().c_str()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(qint64{2} << 30));
        }
        ChildOptions o = options();
        o.memoryLimit = 400ll << 20;
        const std::string anna = cardFile("anna.vcf", card("Anna", "A", "1970-02-03"));
        const ChildResult r = RunChild({kCli, "import-vcard", anna, "--file", data()}, o);
        QVERIFY2(r.exited, qPrintable(QStringLiteral("ended by signal %1").arg(r.status)));
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.find("sie enthält Null-Bytes") != std::string::npos, r.err.c_str());
        QCOMPARE(QFileInfo(QFile::decodeName(data().c_str())).size(), qint64{2} << 30);
        QFile::remove(QFile::decodeName(data().c_str()));
    }

    void editorOpenWhileAnImportAddsEntries() {
        // The editor is open; an import adds three entries; the user adds one and presses OK.
        QVERIFY(writeFile(data(), kOld + "\r\n"));
        EditorInstance editor(data());
        QCOMPARE(editor.command("open"), QStringList{"opened 1"});
        const std::string three =
            cardFile("drei.vcf", card("Anna", "A", "1970-02-03") + card("Berta", "B", "1971-04-05") +
                                     card("Carla", "C", "1972-06-07"));
        const ChildResult r = RunChild({kCli, "import-vcard", three, "--file", data()}, options());
        QVERIFY2(r.exited && r.status == 0, r.err.c_str());
        QCOMPARE(editor.command("add Neu"), QStringList{"added"});
        const QStringList reply = editor.command("ok");
        QCOMPARE(reply.size(), 2);
        QVERIFY2(
            reply[0].startsWith(QStringLiteral("notice: ")) &&
                reply[0].contains(QStringLiteral("3 Einträge hinzugekommen (A Anna, Geburtstag am 03.02.1970; B Berta, "
                                                 "Geburtstag am 05.04.1971; C Carla, Geburtstag am 07.06.1972)")),
            qPrintable(reply.join('\n')));
        QCOMPARE(reply[1], QStringLiteral("closed"));
        QStringList names = surnames(data());
        names.sort();
        QCOMPARE(names, (QStringList{"Alt", "Anna", "Berta", "Carla", "Neu"}));
    }

    void twoCopiesOfTheProgramWithTheirEditors() {
        // Both open the same list; the first adds and saves, then the second: the second
        // save keeps the first one's entry and says so. A third save of the first copy,
        // opened again, sees both.
        QVERIFY(writeFile(data(), kOld + "\r\n"));
        EditorInstance first(data()), second(data());
        QCOMPARE(first.command("open"), QStringList{"opened 1"});
        QCOMPARE(second.command("open"), QStringList{"opened 1"});
        first.command("add Erste");
        QCOMPARE(first.command("ok"), QStringList{"closed"});  // nothing came from elsewhere: no message
        second.command("add Zweite");
        const QStringList reply = second.command("ok");
        QVERIFY2(
            reply.size() == 2 && reply[0].contains(QStringLiteral("1 Eintrag hinzugekommen (Erste am 01.01.1960)")),
            qPrintable(reply.join('\n')));
        QStringList names = surnames(data());
        names.sort();
        QCOMPARE(names, (QStringList{"Alt", "Erste", "Zweite"}));
        QCOMPARE(first.command("open"), QStringList{"opened 3"});
    }

    void noOtherUserOpensTheTemporaryFile() {
        // A list only its owner may read (0600), saved again and again while another user
        // (nobody) opens every temporary file the moment it appears. The step between the
        // creation of the file and its last mode change is stretched to 20 ms (strace), so a
        // file created with wider rights than the old one's would be opened every time.
        if (::geteuid() != 0) QSKIP("needs root to start a process as another user");
        if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty()) QSKIP("strace missing");
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0755);
        WriteEntryLines(data(), {kOld});
        QCOMPARE(::chmod(data().c_str(), 0600), 0);
        ChildOptions watcher = options();
        watcher.asNobody = true;
        // Started from a copy in this folder: the build folder may be closed to other users.
        const std::string observerCopy = folder() + "/temp_observer";
        QVERIFY(writeFile(observerCopy, readFile(TEMP_OBSERVER)));
        QCOMPARE(::chmod(observerCopy.c_str(), 0755), 0);
        Child observer({observerCopy, folder(), "60"}, watcher, "observer");
        QTRY_VERIFY_WITH_TIMEOUT(readFile(folder() + "/.observer.out").find("watching") != std::string::npos, 10000);
        const int saves = 30;
        // The saves run under strace, where LeakSanitizer cannot work: leaks are not its
        // question here.
        const QByteArray asanOptions = qgetenv("ASAN_OPTIONS");
        if (kAddressSanitizer) qputenv("ASAN_OPTIONS", asanOptions + ":detect_leaks=0");
        const auto restore = qScopeGuard([&] {
            if (kAddressSanitizer) qputenv("ASAN_OPTIONS", asanOptions);
        });
        for (int g = 0; g < saves; ++g) {
            ChildOptions o = options();
            o.workingFolder = folder();
            const ChildResult r =
                RunChild({"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fchmod", "-e",
                          "inject=fchmod:delay_enter=20000", SAVE_HELPER, "once", data(), "5", std::to_string(g)},
                         o, "saver");
            QVERIFY2(r.exited && r.status == 0, (r.out + r.err).c_str());
        }
        QVERIFY(writeFile(folder() + "/observer.stop", ""));
        const ChildResult seen = observer.wait();
        QVERIFY2(seen.exited && seen.status == 0, seen.err.c_str());
        long appeared = -1, opened = -1;
        QCOMPARE(std::sscanf(seen.out.c_str(), "watching\nseen %ld opened %ld", &appeared, &opened), 2);
        QVERIFY2(appeared >= saves, seen.out.c_str());  // it did see the saves
        QCOMPARE(opened, 0L);
        struct stat st {};
        QCOMPARE(::stat(data().c_str(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
    }

    void programInAFolderWhoseNameIsNotUtf8() {
        // A copy of gedenkor-cli in "\xFF\xFE-Gedenkor", started from another folder that has a
        // GEDENKOR.DAT of its own: the check reads the one beside the program, and an import
        // without --file writes there.
        if (BuiltDataLocation() != DataLocation::BesideProgram)
            QSKIP("this build keeps GEDENKOR.DAT in the user's data folder (test_datalocation, e2e_cli)");
        const std::string home = folder() + "/\xFF\xFE-Gedenkor";
        const std::string elsewhere = folder() + "/anderswo";
        QCOMPARE(::mkdir(home.c_str(), 0755), 0);
        QCOMPARE(::mkdir(elsewhere.c_str(), 0755), 0);
        const std::string program = home + "/gedenkor-cli";
        // With the executable it hands the verbs over to that need more than the core.
        const std::string built = kCli.substr(0, kCli.rfind('/') + 1);
        for (const char* name : {"gedenkor-cli", "gedenkor-cli-helper"}) {
            QVERIFY(writeFile(home + "/" + name, readFile(built + name)));
            QCOMPARE(::chmod((home + "/" + name).c_str(), 0755), 0);
        }
        QVERIFY(writeFile(home + "/GEDENKOR.DAT", "Daheim;Erika;Geburtstag;13;03;1960;3;1\r\n"));
        QVERIFY(writeFile(elsewhere + "/GEDENKOR.DAT", "Fremd;Otto;Geburtstag;13;03;1960;3;1\r\n"));
        ChildOptions o = options();
        o.workingFolder = elsewhere;
        const ChildResult check = RunChild({program, "check", "--date", "2024-03-13"}, o);
        QVERIFY2(check.exited && check.status == 0, check.err.c_str());
        QVERIFY2(check.out.find("Daheim") != std::string::npos && check.out.find("Fremd") == std::string::npos,
                 check.out.c_str());
        const std::string anna = cardFile("anna.vcf", card("Anna", "A", "1970-02-03"));
        const ChildResult import = RunChild({program, "import-vcard", anna}, o);
        QVERIFY2(import.exited && import.status == 0, import.err.c_str());
        QCOMPARE(surnames(home + "/GEDENKOR.DAT"), (QStringList{"Anna", "Daheim"}));
        QCOMPARE(readFile(elsewhere + "/GEDENKOR.DAT"), std::string("Fremd;Otto;Geburtstag;13;03;1960;3;1\r\n"));
        removeTree(home);
        removeTree(elsewhere);
    }
};

QTEST_GUILESS_MAIN(TestConcurrentWriters)
#include "test_concurrent_writers.moc"
