// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The data file: splitting, joining, line ends, order, CP850 round trip, atomic save.
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>

#include "core/atomicsave.h"
#include "core/datafilelock.h"
#include "core/entryfields.h"
#include "core/entrylines.h"
#include "core/entryupdate.h"
#include "core/fileerror.h"
#include "tests/testpaths.h"

using Lines = std::vector<std::string>;
Q_DECLARE_METATYPE(Lines)
Q_DECLARE_METATYPE(std::string)

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The bytes this process has read from files so far (the kernel's count).
std::uint64_t bytesRead() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar: ")) return line.mid(7).toULongLong();
    return 0;
}

// A POSIX access ACL as the kernel stores it: entries of tag, permissions and id.
struct AclEntry {
    quint16 tag, perm;
    quint32 id;
};
QByteArray aclBlob(std::initializer_list<AclEntry> entries) {
    QByteArray out;
    const auto put = [&](auto v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); };
    put(quint32{2});
    for (const AclEntry& e : entries) {
        put(e.tag);
        put(e.perm);
        put(e.id);
    }
    return out;
}

QByteArray attribute(const QByteArray& path, const char* name) {
    char buffer[1024];
    const ssize_t n = ::getxattr(path.constData(), name, buffer, sizeof buffer);
    return n < 0 ? QByteArray("<none>") : QByteArray(buffer, int(n));
}

QStringList fieldsOf(const AnniversaryEntry& e) {
    QStringList out;
    for (const auto* f : {&e.Surname, &e.FirstName, &e.Kind, &e.Day, &e.Month, &e.Year, &e.DaysAhead, &e.DaysBack})
        out << QString::fromLatin1(f->data(), static_cast<qsizetype>(f->size()));
    return out;
}

// What work returns, run in a child as the user nobody (uid and gid 65534, no other groups);
// "child: …" when the child could not become nobody or ended otherwise.
std::string AsNobody(const std::function<std::string()>& work) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "child: no pipe";
    const pid_t pid = ::fork();
    if (pid < 0) return "child: no fork";
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const std::string out = work();
        ::_exit(::write(pipeFds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 3);
    }
    ::close(pipeFds[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child: ended with " + std::to_string(status);
    return said;
}

}  // namespace

class TestDataFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString path() const { return dir_.filePath(QStringLiteral("GEDENKOR.DAT")); }
    // Runs save in a child process under a file size limit of 16 bytes, SIGXFSZ ignored as
    // both programs do at start-up. The child must end with 3 (the save failed as it
    // should), the file must still hold old, and no temporary file may remain.
    void saveFailsUnderAFileSizeLimit(const QByteArray& old, const std::function<int()>& save) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            IgnoreFileSizeSignal();
            rlimit lim{16, 16};
            ::setrlimit(RLIMIT_FSIZE, &lim);
            ::_exit(save());
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 3);
        QCOMPARE(readAll(path()), old);
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), QStringList{"GEDENKOR.DAT"});
    }

private slots:
    void init() { QFile::remove(path()); }

    void parse_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("untouched new entry")
            << QByteArray(";;;01;01;1960;3;1") << QStringList{"", "", "", "01", "01", "1960", "3", "1"};
        QTest::newRow("eight fields") << QByteArray("Muster;Erika;Geburtstag;12;08;1964;7;2")
                                      << QStringList{"Muster", "Erika", "Geburtstag", "12", "08", "1964", "7", "2"};
        QTest::newRow("seven fields read DaysBack 1")
            << QByteArray("Muster;Erika;Geburtstag;12;08;1964;7")
            << QStringList{"Muster", "Erika", "Geburtstag", "12", "08", "1964", "7", "1"};
        QTest::newRow("three parts repeat the last")
            << QByteArray("A;B;C") << QStringList{"A", "B", "C", "C", "C", "C", "C", "1"};
        QTest::newRow("nine parts: the ninth is ignored")
            << QByteArray("A;B;C;D;E;F;G;H;I") << QStringList{"A", "B", "C", "D", "E", "F", "G", "H"};
        QTest::newRow("trailing separator does no harm")
            << QByteArray("A;B;C;D;E;F;G;H;") << QStringList{"A", "B", "C", "D", "E", "F", "G", "H"};
        QTest::newRow("empty line") << QByteArray("") << QStringList{"", "", "", "", "", "", "", "1"};
        QTest::newRow("no separator at all")
            << QByteArray("Hallo") << QStringList{"Hallo", "Hallo", "Hallo", "Hallo", "Hallo", "Hallo", "Hallo", "1"};
        QTest::newRow("blanks belong to fields")
            << QByteArray(" A ; B ;;1 ;2;3;4;5") << QStringList{" A ", " B ", "", "1 ", "2", "3", "4", "5"};
    }
    void parse() {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, fields);
        QCOMPARE(fieldsOf(ParseEntryLine(line.toStdString())), fields);
    }

    void remainderIsCutTo200() {
        // 230 characters in field 2: the rest after field 1 is cut to 200, and so is every
        // later rest, so without further separators fields 2 to 7 hold the first 200.
        const std::string longName(230, 'x');
        const AnniversaryEntry e = ParseEntryLine("Kurz;" + longName);
        QCOMPARE(e.Surname, std::string("Kurz"));
        QCOMPARE(e.FirstName, std::string(200, 'x'));
        QCOMPARE(e.DaysAhead, std::string(200, 'x'));
        QCOMPARE(e.DaysBack, std::string("1"));
        // The first field is not cut: only the rest behind it is.
        QCOMPARE(ParseEntryLine(std::string(250, 'y') + ";B").Surname, std::string(250, 'y'));
        // A separator beyond the 200-character cut is lost with the rest it stood in.
        const AnniversaryEntry f = ParseEntryLine("A;" + std::string(205, 'z') + ";X;1;1;1;1;1");
        QCOMPARE(f.FirstName, std::string(200, 'z'));
        QCOMPARE(f.Kind, std::string(200, 'z'));
    }

    void formatRoundTrip() {
        AnniversaryEntry e;
        e.Surname = "M\x81ller";  // Müller in CP850
        e.FirstName = "J\x94rg";
        e.Kind = "Firmen-Jubil\x84um";
        e.Day = "5";
        e.Month = "03";
        e.Year = "1960";
        e.DaysAhead = "3";
        e.DaysBack = "1";
        const std::string line = FormatEntryLine(e);
        QCOMPARE(line, std::string("M\x81ller;J\x94rg;Firmen-Jubil\x84um;5;03;1960;3;1"));
        QCOMPARE(ParseEntryLine(line), e);
        QCOMPARE(FormatEntryLine(AnniversaryEntry{"", "", "", "01", "01", "1960", "3", "1"}),
                 std::string(";;;01;01;1960;3;1"));
    }

    void lineEnds_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        const QStringList ab{"a", "b"};
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << ab;
        QTest::newRow("LF only") << QByteArray("a\nb\n") << ab;
        QTest::newRow("CR only") << QByteArray("a\rb\r") << ab;
        QTest::newRow("mixed, no final end") << QByteArray("a\rb") << ab;
        QTest::newRow("0x1A ends a line") << QByteArray(
                                                 "a\x1A"
                                                 "b")
                                          << ab;
        QTest::newRow("final CR LF adds no line") << QByteArray("a\r\n") << QStringList{"a"};
        QTest::newRow("CR LF CR LF adds one empty line") << QByteArray("a\r\n\r\n") << QStringList{"a", ""};
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("only a line end") << QByteArray("\r\n") << QStringList{""};
    }
    void lineEnds() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        writeAll(path(), bytes);
        const EntryLines r = ReadEntryLines(NativePath(path()));
        QVERIFY(r.found);
        QStringList got;
        for (const auto& l : r.lines) got << QString::fromStdString(l);
        QCOMPARE(got, lines);
    }

    void splitterAcrossPieces() {
        // A CR at the end of one piece and its LF at the start of the next are one end;
        // feeding byte by byte must give what one piece gives.
        const std::string bytes =
            "eins\r\nzwei\rdrei\n\x1A"
            "vier\r\n\r\nf\xFCnf";
        Lines whole, bytewise;
        EntryLineSplitter a([&](std::string_view l) { whole.emplace_back(l); });
        a.feed(bytes);
        a.finish();
        EntryLineSplitter b([&](std::string_view l) { bytewise.emplace_back(l); });
        for (char c : bytes) b.feed(std::string_view(&c, 1));
        b.finish();
        QCOMPARE(whole, (Lines{"eins", "zwei", "drei", "", "vier", "", "f\xFCnf"}));
        QCOMPARE(bytewise, whole);
    }

    void countingReaderAgreesWithReadEntryLines_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray eight = "Muster;Erika;Geburtstag;13;03;1960;3;1";
        QTest::newRow("plain lines") << eight + "\r\n" + eight + "\r\n";
        QTest::newRow("seven and nine fields") << QByteArray("a;b;c;1;2;3;4\r\na;b;c;1;2;3;4;5;6\r\n");
        QTest::newRow("few separators") << QByteArray(";;\r\nohne\r\n;\n;;;;;;\r");
        QTest::newRow("separators beyond the cuts")
            << QByteArray(190, 'x') + ";a;b;c;d;e;f;g;h\r\n" + QByteArray(250, 'y') + ";1;2;3;4;5;6;7\r\n";
        QTest::newRow("exactly 200 and 201")
            << QByteArray(186, 'z') + ";1;2;3;4;5;6;" + "\r\n" + QByteArray(187, 'z') + ";1;2;3;4;5;6;" + "\n";
        QByteArray blocks;
        for (int i = 0; i < 40; ++i) blocks += QByteArray(i, 'q') + ";" + eight + (i % 3 ? "\r\n" : "\r");
        QTest::newRow("ends and separators on every block boundary") << blocks;
    }
    void countingReaderAgreesWithReadEntryLines() {
        // However the bytes arrive, the reader that counts separators as it goes must hand
        // on the lines ReadEntryLines gives, each with its exact number of ";".
        QFETCH(QByteArray, bytes);
        writeAll(path(), bytes);
        const Lines expected = ReadEntryLines(NativePath(path())).lines;
        for (std::size_t piece :
             {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{65}, std::size_t{1} << 20}) {
            std::size_t index = 0;
            EntryLineSplitter splitter([&](std::string_view line, int separators) {
                QVERIFY(index < expected.size());
                QCOMPARE(std::string(line), expected[index]);
                QCOMPARE(separators, int(std::count(line.begin(), line.end(), ';')));
                ++index;
            });
            for (std::size_t at = 0; at < std::size_t(bytes.size()); at += piece)
                splitter.feed(
                    std::string_view(bytes.constData() + at, std::min<std::size_t>(piece, bytes.size() - at)));
            splitter.finish();
            QCOMPARE(index, expected.size());
        }
    }

    void readInTwoStretchesAtAnyOffset_data() { countingReaderAgreesWithReadEntryLines_data(); }
    void readInTwoStretchesAtAnyOffset() {
        // Wherever a file is cut for two readers, the line start found from there splits
        // it into two stretches that together hold exactly the lines of the whole file.
        QFETCH(QByteArray, bytes);
        writeAll(path(), bytes +
                             "\r\nA;B\rC\n\x1A"
                             "D\r");
        const Lines expected = ReadEntryLines(NativePath(path())).lines;
        const EntryFile file(NativePath(path()));
        QVERIFY(file.found());
        for (std::uint64_t cut = 0; cut <= file.size(); ++cut) {
            const std::uint64_t start = file.lineStartFrom(cut);
            QVERIFY(start >= cut);
            Lines got;
            EntryLineSplitter first([&](std::string_view l) { got.emplace_back(l); });
            file.read(0, start, first);
            EntryLineSplitter second([&](std::string_view l) { got.emplace_back(l); });
            file.read(start, UINT64_MAX, second);
            if (got != expected) QFAIL(qPrintable(QStringLiteral("cut at %1, start %2").arg(cut).arg(start)));
        }
    }

    void longLinesAreCutAt255() {
        writeAll(path(), QByteArray(300, 'x') + "\r\nkurz\r\n");
        const EntryLines r = ReadEntryLines(NativePath(path()));
        QCOMPARE(r.lines, (Lines{std::string(255, 'x'), "kurz"}));
    }

    void missingAndEmpty() {
        EntryLines r = ReadEntryLines(NativePath(path()));
        QVERIFY(!r.found);
        QVERIFY(r.lines.empty());
        QVERIFY(!ReadEntryLines(NativePath(dir_.filePath(QStringLiteral("nicht/da/GEDENKOR.DAT")))).found);
        writeAll(path(), {});
        r = ReadEntryLines(NativePath(path()));
        QVERIFY(r.found);
        QVERIFY(r.lines.empty());
    }

    void notAFileIsAnError() {
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("GEDENKOR.DAT")));
        QVERIFY_THROWS_EXCEPTION(FileError, ReadEntryLines(NativePath(path())));
        QVERIFY(QDir(dir_.path()).rmdir(QStringLiteral("GEDENKOR.DAT")));
        // A FIFO would block an ordinary open; it must be refused at once.
        QCOMPARE(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
        QVERIFY_THROWS_EXCEPTION(FileError, ReadEntryLines(NativePath(path())));
    }

    void unreadableIsAnError() {
        // A file its owner may only write. Root reads every file: run as root, the file is
        // nobody's, and nobody reads it, in a child, through a folder it may pass but not list.
        writeAll(path(), "a;b\r\n");
        QVERIFY(QFile::setPermissions(path(), QFile::WriteOwner));
        const std::string file = NativePath(path());
        const auto reader = [](const std::string& f) {
            return [f]() -> std::string {
                try {
                    ReadEntryLines(f);
                    return "read";
                } catch (const FileError& e) {
                    return e.what();
                }
            };
        };
        std::string said;
        if (::geteuid() != 0) {
            said = reader(file)();
        } else {
            QCOMPARE(::chmod(QFile::encodeName(dir_.path()).constData(), 0711), 0);
            QCOMPARE(::chown(file.c_str(), 65534, 65534), 0);
            said = AsNobody(reader(file));
            // The same user reads a readable file beside it: the refusal is the file's own.
            const QString beside = dir_.filePath(QStringLiteral("lesbar.dat"));
            writeAll(beside, "a;b\r\n");
            const std::string besideSaid = AsNobody(reader(NativePath(beside)));
            QFile::remove(beside);
            QCOMPARE(::chmod(QFile::encodeName(dir_.path()).constData(), 0700), 0);
            QCOMPARE(besideSaid, std::string("read"));
        }
        QVERIFY2(
            said.find("\"" + file + "\"") != std::string::npos && said.find("keine Berechtigung") != std::string::npos,
            said.c_str());
    }

    void writeSortsKeepsDuplicatesAndEndsWithCrLf() {
        WriteEntryLines(NativePath(path()), {"b;2", "a;1", "b;2", "B;0",
                                             "\x81"
                                             "ber;x",
                                             "a"});
        // Byte order: upper case before lower case, CP850 letters (0x80 and up) last.
        QCOMPARE(readAll(path()), QByteArray("B;0\r\na\r\na;1\r\nb;2\r\nb;2\r\n\x81"
                                             "ber;x\r\n"));
        WriteEntryLines(NativePath(path()), {});
        QCOMPARE(QFileInfo(path()).size(), 0);
        QVERIFY(ReadEntryLines(NativePath(path())).lines.empty());
    }

    void cp850FileRoundTripsByteForByte() {
        // Umlauts and every other upper-half byte, in byte order as a save leaves them:
        // reading and saving again must give the same bytes.
        QByteArray bytes(
            "M\x81ller;J\x94rg;Geburtstag;12;08;1964;7;2\r\nM\x99"
            "bius;\xE1;;1;2;;3;1\r\n");
        for (int b = 0x80; b <= 0xFF; ++b) bytes += "Z" + QByteArray(1, char(b)) + ";Vorname;;01;01;1960;3;1\r\n";
        bytes +=
            "\x8Erger;\x9A"
            "lrich;Namenstag;01;02;;3;1\r\n";
        writeAll(path(), bytes);
        WriteEntryLines(NativePath(path()), ReadEntryLines(NativePath(path())).lines);
        QCOMPARE(readAll(path()), bytes);
    }

    void failedWriteLeavesOldFile() {
        const QByteArray old("alt;1\r\n");
        writeAll(path(), old);
        // The write of the new file fails, the old file must stay exactly as it was and no
        // temporary file may remain.
        saveFailsUnderAFileSizeLimit(old, [this] {
            try {
                WriteEntryLines(NativePath(path()), {std::string(200, 'n'), std::string(200, 'm')});
            } catch (const FileError&) {
                return 3;
            }
            return 0;
        });
    }

    // Bytes made while they are written (the calendar export): all pieces land in the new
    // file; when the maker throws, or a piece cannot be written (then write says so and
    // takes nothing more), the old file stays as it was and no temporary file remains.
    void savePiecesWhileTheyAreMade() {
        const QByteArray old("alt;1\r\n");
        writeAll(path(), old);
        SaveFileAtomically(NativePath(path()), [](const ByteWriter& write) {
            for (int i = 0; i < 1000; ++i) QVERIFY(write("Stueck;" + std::to_string(i) + "\r\n"));
        });
        const QByteArray written = readAll(path());
        QVERIFY(written.startsWith("Stueck;0\r\nStueck;1\r\n") && written.endsWith("Stueck;999\r\n"));

        writeAll(path(), old);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 SaveFileAtomically(NativePath(path()), [](const ByteWriter& write) {
                                     write("halb");
                                     throw std::runtime_error("abgebrochen");
                                 }));
        QCOMPARE(readAll(path()), old);
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), QStringList{"GEDENKOR.DAT"});

        saveFailsUnderAFileSizeLimit(old, [this] {
            bool failed = false, tookMoreAfterFailing = false;
            try {
                SaveFileAtomically(NativePath(path()), [&](const ByteWriter& write) {
                    for (int i = 0; i < 10; ++i) {
                        const bool took = write(std::string(10, 'x'));
                        tookMoreAfterFailing = tookMoreAfterFailing || (took && failed);
                        failed = failed || !took;
                    }
                });
            } catch (const FileError&) {
                return failed && !tookMoreAfterFailing ? 3 : 4;
            }
            return 0;
        });
    }

    void writeIntoMissingFolderFails() {
        QVERIFY_THROWS_EXCEPTION(
            FileError, WriteEntryLines(NativePath(dir_.filePath(QStringLiteral("fehlt/GEDENKOR.DAT"))), {"a"}));
    }

    void updateKeepsEveryLineItDidNotAdd() {
        // A hand-edited line far beyond 255 characters, a seven-field line, an empty line
        // and LF ends: an update that adds one entry keeps each of them byte for byte.
        const QByteArray longLine = "Lang;" + QByteArray(393, 'x');
        writeAll(path(), "zz;7;;01;02;1960;3\n" + longLine + "\n\nA;B;;13;03;1960;3;1\n");
        Lines seen;
        UpdateEntryFile(NativePath(path()), [&](const Lines& lines) {
            seen = lines;
            return Lines{"Neu;Eintrag;;01;01;1960;3;1"};
        });
        QCOMPARE(seen, (Lines{"zz;7;;01;02;1960;3", longLine.toStdString(), "", "A;B;;13;03;1960;3;1"}));
        QCOMPARE(readAll(path()), "\r\nA;B;;13;03;1960;3;1\r\n" + longLine +
                                      "\r\nNeu;Eintrag;;01;01;1960;3;1\r\nzz;7;;01;02;1960;3\r\n");
        // Nothing to add: the file is not written at all.
        const QByteArray before = readAll(path());
        const QDateTime modified = QFileInfo(path()).lastModified();
        UpdateEntryFile(NativePath(path()), [](const Lines&) { return Lines{}; });
        QCOMPARE(readAll(path()), before);
        QCOMPARE(QFileInfo(path()).lastModified(), modified);
    }

    void updateRefusesWhatIsNoDataFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a NUL byte in an entry")
            << QByteArray("a;b;;01;01;1960;3;1\r\nc;d\0e;;1;1;1;1;1\r\n", 39) << true;
        QTest::newRow("a PNG") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 20) << true;
        QTest::newRow("a vCard") << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Erika\r\nEND:VCARD\r\n") << true;
        QTest::newRow("only line ends") << QByteArray("\r\n\r\n") << true;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("one entry among text lines") << QByteArray("Notiz\r\nA;B\r\n") << false;
    }
    void updateRefusesWhatIsNoDataFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, refused);
        writeAll(path(), bytes);
        bool asked = false;
        const auto add = [&](const Lines&) {
            asked = true;
            return Lines{"Neu;;;01;01;1960;3;1"};
        };
        if (refused) {
            try {
                UpdateEntryFile(NativePath(path()), add);
                QFAIL("no refusal");
            } catch (const FileError& e) {
                QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("keine Gedenkor-Datendatei")), e.what());
            }
            QVERIFY(!asked);
            QCOMPARE(readAll(path()), bytes);
            QVERIFY_THROWS_EXCEPTION(FileError, ReadEntryFileForUpdate(NativePath(path())));
        } else {
            UpdateEntryFile(NativePath(path()), add);
            QVERIFY(asked);
            QVERIFY(readAll(path()).contains("Neu;;;01;01;1960;3;1\r\n"));
        }
    }

    void updateOfAMissingFileCreatesIt() {
        UpdateEntryFile(NativePath(path()),
                        [](const Lines& lines) { return lines.empty() ? Lines{"a;b;;01;01;1960;3;1"} : Lines{}; });
        QCOMPARE(readAll(path()), QByteArray("a;b;;01;01;1960;3;1\r\n"));
    }

    void lockIsWaitedForThenRefusedInGerman() {
        // flock locks belong to an open file, so a second lock in this process waits as
        // another program would; through a link it is the same lock as on the file.
        writeAll(path(), "a;1\r\n");
        const QString link = dir_.filePath(QStringLiteral("verweis.dat"));
        QVERIFY(QFile::link(path(), link));
        std::optional<DataFileLock> first(std::in_place, NativePath(path()));
        QElapsedTimer timer;
        timer.start();
        try {
            DataFileLock second(NativePath(link), std::chrono::milliseconds(300));
            QFAIL("the second lock was had while the first was held");
        } catch (const FileError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("wird gerade von einem anderen Programm")),
                     e.what());
        }
        QVERIFY(timer.elapsed() >= 300);
        QVERIFY(QFileInfo::exists(dir_.filePath(QStringLiteral(".GEDENKOR.DAT.lock"))));
        first.reset();
        // Let go, the lock leaves no file behind, and the next writer has it at once.
        QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral(".GEDENKOR.DAT.lock"))));
        { DataFileLock third(NativePath(link), std::chrono::milliseconds(0)); }
        QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral(".GEDENKOR.DAT.lock"))));
        QFile::remove(link);
    }

    void lockHeldByAnotherUserIsNamed() {
        // A shared folder: the writer that holds the lock is another user's (it made the lock
        // file). It is waited for as any writer, and the message after the wait names the
        // lock file and its owner; the callback runs while it is waited for.
        if (::geteuid() != 0) QSKIP("only root can give a file to another user");
        writeAll(path(), "a;1\r\n");
        const QString lockFile = dir_.filePath(QStringLiteral(".GEDENKOR.DAT.lock"));
        writeAll(lockFile, "");
        QCOMPARE(::chown(QFile::encodeName(lockFile).constData(), 65534, 65534), 0);
        const int held = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);
        int waited = 0;
        try {
            DataFileLock second(NativePath(path()), std::chrono::milliseconds(200), [&] { ++waited; });
            QFAIL("the lock was had while another held it");
        } catch (const FileError& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Die Datei \"%1\" wird gerade von einem anderen Programm gespeichert und ist nach "
                                    "1 Sekunde Warten noch nicht frei (die Sperrdatei \"%2\" gehört nobody). Bitte "
                                    "später noch einmal versuchen.")
                         .arg(path(), lockFile));
        }
        QVERIFY(waited > 0);
        ::close(held);
    }

    void emptyPathIsNoFile() {
        // An empty name must never become the current folder's or the program's own file.
        QVERIFY_THROWS_EXCEPTION(FileError, ReadEntryLines(""));
        QVERIFY_THROWS_EXCEPTION(FileError, WriteEntryLines("", {"a;b"}));
        QVERIFY_THROWS_EXCEPTION(FileError, UpdateEntryFile("", [](const Lines&) { return Lines{"a;b"}; }));
        QVERIFY_THROWS_EXCEPTION(FileError, SaveFileAtomically("", "x"));
    }

    void oneWordingPerCause_data() {
        QTest::addColumn<int>("err");
        QTest::addColumn<QString>("wording");
        QTest::newRow("missing") << ENOENT << "nicht vorhanden";
        QTest::newRow("missing folder on the way") << ENOTDIR << "nicht vorhanden";
        QTest::newRow("no permission") << EACCES << "keine Berechtigung";
        QTest::newRow("not permitted") << EPERM << "keine Berechtigung";
        QTest::newRow("a folder") << EISDIR << "ist ein Ordner";
        QTest::newRow("disk full") << ENOSPC << "kein Platz mehr auf dem Datenträger";
        QTest::newRow("quota") << EDQUOT << "kein Platz mehr auf dem Datenträger";
        QTest::newRow("file too large") << EFBIG << "Datei zu groß";
        QTest::newRow("read-only file system") << EROFS << "Dateisystem nur lesbar";
        QTest::newRow("links in a circle") << ELOOP << "zu viele symbolische Verweise hintereinander";
        QTest::newRow("other: the system's text")
            << EIO << QStringLiteral("Fehler des Systems (%1)").arg(QString::fromLocal8Bit(std::strerror(EIO)));
    }
    void oneWordingPerCause() {
        QFETCH(int, err);
        QFETCH(QString, wording);
        QCOMPARE(QString::fromStdString(FileErrorCause(err)), wording);
    }

    void fileErrorsEndInTheirCause() {
        // The messages of real faults end in the one wording of their cause; a missing folder
        // is said as such, not as a missing file.
        const auto message = [](const auto& action) -> QString {
            try {
                action();
            } catch (const FileError& e) {
                return QString::fromUtf8(e.what());
            }
            return QStringLiteral("<no error>");
        };
        QVERIFY(message([&] {
                    WriteEntryLines(NativePath(dir_.filePath(QStringLiteral("fehlt/GEDENKOR.DAT"))), {"a"});
                }).endsWith(": den Ordner \"" + dir_.filePath(QStringLiteral("fehlt")) + "\" gibt es nicht"));
        const QString loop = dir_.filePath(QStringLiteral("schleife"));
        QVERIFY(QFile::link(loop, loop));
        QVERIFY(message([&] {
                    ReadEntryLines(NativePath(loop));
                }).endsWith(QStringLiteral(": zu viele symbolische Verweise hintereinander")));
        QFile::remove(loop);
    }

    void saveCarriesOwnerModeAttributesAndAcl() {
        // A list of another user, 0640, with an attribute of its own and an ACL that lets one
        // more user read it: a save by root keeps all of it.
        if (::geteuid() != 0) QSKIP("only root can give a file to another user");
        writeAll(path(), "alt;1\r\n");
        const QByteArray p = QFile::encodeName(path());
        QCOMPARE(::chown(p.constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(p.constData(), 0640), 0);
        if (::setxattr(p.constData(), "user.gedenkor", "Wert", 4, 0) != 0) QSKIP("no user attributes here");
        // user::rw- user:1234:r-- group::r-- mask::r-- other::---
        const QByteArray acl =
            aclBlob({{0x01, 6, ~0u}, {0x02, 4, 1234}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}});
        if (::setxattr(p.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0)
            QSKIP("no ACLs here");
        struct stat before {};
        QCOMPARE(::stat(p.constData(), &before), 0);

        const SaveNotes saved = WriteEntryLines(NativePath(path()), {"neu;2"});
        QCOMPARE(saved.notes, Lines{});
        struct stat after {};
        QCOMPARE(::stat(p.constData(), &after), 0);
        QVERIFY(after.st_ino != before.st_ino);  // it is the new file
        QCOMPARE(after.st_uid, uid_t(65534));
        QCOMPARE(after.st_gid, gid_t(65534));
        QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
        QCOMPARE(attribute(p, "user.gedenkor"), QByteArray("Wert"));
        QCOMPARE(attribute(p, "system.posix_acl_access"), acl);
        QCOMPARE(readAll(path()), QByteArray("neu;2\r\n"));
    }

    void whatCannotBeCarriedOverIsSaid() {
        // Saved by another user (nobody) who may write the folder but cannot give the file
        // to its owner: the save goes through and says so.
        if (::geteuid() != 0) QSKIP("needs root to become another user");
        QTemporaryDir shared;
        QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 0777), 0);
        const QString file = shared.filePath(QStringLiteral("GEDENKOR.DAT"));
        writeAll(file, "alt;1\r\n");
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0666), 0);
        int pipeFds[2];
        QCOMPARE(::pipe(pipeFds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeFds[0]);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
            std::string out;
            try {
                for (const std::string& n : WriteEntryLines(NativePath(file), {"neu;2"}).notes) out += n + "\n";
            } catch (const FileError& e) {
                out = std::string("error: ") + e.what();
            }
            [[maybe_unused]] ssize_t n = ::write(pipeFds[1], out.data(), out.size());
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        QByteArray said;
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
        ::close(pipeFds[0]);
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QCOMPARE(QString::fromUtf8(said),
                 QStringLiteral("Der Eigentümer der Datei (root) konnte nicht übernommen werden, sie gehört jetzt "
                                "nobody: keine Berechtigung\nDie Gruppe der Datei (root) konnte nicht übernommen "
                                "werden, sie ist jetzt nogroup: keine Berechtigung\n"));
        QCOMPARE(readAll(file), QByteArray("neu;2\r\n"));
    }

    void staleTemporaryFilesAreRemoved() {
        // The temporary files of two killed saves, one of a save still under way (it holds
        // its flock), and files that only look alike: the next save removes the first two.
        writeAll(path(), "alt;1\r\n");
        const QStringList stale{".GEDENKOR.DAT.1f2e3d4c5b6a.tmp", ".GEDENKOR.DAT.0.tmp"};
        for (const QString& name : stale) writeAll(dir_.filePath(name), QByteArray(4096, 'x'));
        const QString busy = dir_.filePath(QStringLiteral(".GEDENKOR.DAT.abcdef.tmp"));
        writeAll(busy, "halb");
        const int held = ::open(QFile::encodeName(busy).constData(), O_RDONLY);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);
        const QStringList others{".GEDENKOR.DAT.notiz.tmp", ".ANDERE.DAT.1234.tmp", "GEDENKOR.DAT.1234.tmp"};
        for (const QString& name : others) writeAll(dir_.filePath(name), "bleibt");

        WriteEntryLines(NativePath(path()), {"neu;2"});
        for (const QString& name : stale) QVERIFY2(!QFileInfo::exists(dir_.filePath(name)), qPrintable(name));
        QVERIFY(QFileInfo::exists(busy));
        for (const QString& name : others) QVERIFY2(QFileInfo::exists(dir_.filePath(name)), qPrintable(name));
        ::close(held);
        for (const QString& name : others + QStringList{QStringLiteral(".GEDENKOR.DAT.abcdef.tmp")})
            QFile::remove(dir_.filePath(name));
    }

    void splitPointOfAFileWithoutLineEndsIsFoundInBoundedTime() {
        // 2 GiB without a line end (a sparse file: it takes no room): looking for a split
        // point in its middle reads no more than the search window, not the rest of the file.
        {
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(qint64{2} << 30));
        }
        const EntryFile file(NativePath(path()));
        const std::uint64_t before = bytesRead();
        QCOMPARE(file.lineStartFrom(file.size() / 2), file.size());
        const std::uint64_t read = bytesRead() - before;
        QVERIFY2(read <= EntryFile::LineSearchWindow + 8192, qPrintable(QString::number(read)));
        // A line end just inside the window is still found.
        QFile::remove(path());
        QByteArray bytes(200000, 'x');
        bytes[100000 + int(EntryFile::LineSearchWindow) - 10] = '\n';
        writeAll(path(), bytes);
        const EntryFile small(NativePath(path()));
        QCOMPARE(small.lineStartFrom(100000), std::uint64_t(100000 + EntryFile::LineSearchWindow - 9));
        QCOMPARE(small.lineStartFrom(100000 + EntryFile::LineSearchWindow), small.size());
    }

    void writeFollowsSymlink() {
        const QString real = dir_.filePath(QStringLiteral("echt.dat"));
        writeAll(real, "alt\r\n");
        QVERIFY(QFile::link(real, path()));
        WriteEntryLines(NativePath(path()), {"neu"});
        QVERIFY(QFileInfo(path()).isSymLink());
        QCOMPARE(readAll(real), QByteArray("neu\r\n"));
        QFile::remove(real);
    }
};

QTEST_GUILESS_MAIN(TestDataFile)
#include "test_datafile.moc"
