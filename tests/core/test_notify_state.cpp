// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The state file of notify: its text read and written, the days it keeps, its place, and
// a run's read and write on a real folder, including files it cannot use.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "core/evaluation.h"
#include "core/notify_state.h"

namespace {

// The tests reckon in day numbers, so adding or taking away days crosses month ends correctly:
// day(2024, 3, 1) - 6 is 2024-02-24, as 2024 has a 29 February.
std::int64_t day(int y, int m, int d) { return DayNumber(y, m, d); }

// Gives -1 when the path cannot be looked at, which equals no mode, so a missing file fails the
// comparison. stat follows links, and the mask 07777 keeps the sticky and set-id bits beside the
// nine permission bits.
int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// QVERIFY and QCOMPARE return from this helper only: after a failure here the calling test is
// marked failed but runs on. The file is closed when the helper returns, so the bytes are there
// for whoever opens it next.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

}  // namespace

// One object runs all the tests, so they share dir_, which is removed with it. Each test and each
// data row that writes files uses names of its own below dir_; a new one must do the same, or it
// finds folders and state files left by an earlier one.
class TestNotifyState : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void parse_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("hits");  // -1: refused
        QTest::addColumn<QString>("why");
        const QByteArray head = "gedenkor notify-shown 1\n";
        QTest::newRow("header only") << head << 0 << "";
        // The later day stands first: reading does not ask for the sorted order in which the file
        // is written.
        QTest::newRow("two hits") << head + "2024-03-13 00000000000000ff\n2024-03-12 0123456789abcdef\n" << 2 << "";
        QTest::newRow("empty") << QByteArray() << -1 << "ist leer";
        QTest::newRow("another file") << QByteArray("Beispiel;Anna;;14;03;1960;3;1\r\n") << -1 << "keine Merkdatei";
        QTest::newRow("newer version") << QByteArray("gedenkor notify-shown 2\n") << -1 << "keine Merkdatei";
        // The text has no newline at its end. That is told as a file cut off in the middle of a
        // line, not as an unreadable line.
        QTest::newRow("cut short") << head + "2024-03-13 0000" << -1 << "mitten in Zeile 2";
        // The form is right but February 2024 has 29 days, so the date must be held against the
        // calendar and not only against its pattern.
        QTest::newRow("no such day") << head + "2024-02-30 00000000000000ff\n" << -1 << "Zeile 2 ist unlesbar";
        QTest::newRow("short key") << head + "2024-03-13 00ff\n" << -1 << "Zeile 2 ist unlesbar";
        QTest::newRow("capital hex") << head + "2024-03-13 00000000000000FF\n" << -1 << "Zeile 2 ist unlesbar";
        // Only the newline ends a line. The CR stays on the line as one character too many, and
        // the line no longer fits.
        QTest::newRow("CR LF") << head + "2024-03-13 00000000000000ff\r\n" << -1 << "Zeile 2 ist unlesbar";
        QTest::newRow("blank line") << head + "\n" << -1 << "Zeile 2 ist unlesbar";
    }
    void parse() {
        QFETCH(QByteArray, text);
        QFETCH(int, hits);
        QFETCH(QString, why);
        // The list starts with one hit in it, so the size check below also shows that old content
        // is dropped: with "header only", and with every refused text, it must come back with 0
        // hits, not 1.
        std::vector<ShownHit> out{{1, 1}};
        std::string reason;
        const bool ok =
            ParseNotifyState(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), out, reason);
        QCOMPARE(ok, hits >= 0);
        QCOMPARE(static_cast<int>(out.size()), std::max(hits, 0));
        if (!ok) QVERIFY2(QString::fromStdString(reason).contains(why), reason.c_str());
    }

    // What is written is read back the same; only the NotifyStateDays days up to today are
    // kept, each hit once, and the days after it that a run with an earlier --date (or a
    // clock put back across midnight) finds: dropping them would show those hits again.
    void formatKeepsTheLastDays() {
        const std::int64_t today = day(2024, 3, 1);
        // With today as 2024-03-01 the days from today - 6 to today + 6 stay. Of these eight hits,
        // today - 7 (2024-02-23) and today + 7 (2024-03-08) fall out and the second {today, 5} is
        // a duplicate, which leaves five. The largest 64-bit key shows that keys are written
        // unsigned, with all 16 digits.
        const std::vector<ShownHit> hits = {
            {today, 5},     {today - 6, 1}, {today - 7, 2}, {today + 1, 3},
            {today + 6, 4}, {today + 7, 6}, {today, 5},     {today, 0xffffffffffffffffULL}};
        const std::string text = FormatNotifyState(hits, today);
        // The lines come sorted by day and then by key, whatever the order of the hits handed in,
        // and small keys are filled up with zeros to 16 digits, the only length the reader takes.
        QCOMPARE(QByteArray::fromStdString(text), QByteArray("gedenkor notify-shown 1\n"
                                                             "2024-02-24 0000000000000001\n"
                                                             "2024-03-01 0000000000000005\n"
                                                             "2024-03-01 ffffffffffffffff\n"
                                                             "2024-03-02 0000000000000003\n"
                                                             "2024-03-07 0000000000000004\n"));
        std::vector<ShownHit> back;
        std::string why;
        QVERIFY(ParseNotifyState(text, back, why));
        QCOMPARE(back.size(), std::size_t{5});
        // The places follow the sorted text: 0 is the oldest day kept, 2 the second of today's two
        // hits, 4 the latest day.
        QVERIFY(back[0] == (ShownHit{today - 6, 1}));
        QVERIFY(back[2] == (ShownHit{today, 0xffffffffffffffffULL}));
        QVERIFY(back[4] == (ShownHit{today + 6, 4}));
    }

    // The last pair is the one a simple key would miss: "ab" with "c" and "a" with "bc" both join
    // to "abc", so the key must also depend on where the first part ends.
    void keyTellsHitsApart() {
        QCOMPARE(NotifyHitKey("Anna Beispiel", "hat heute"), NotifyHitKey("Anna Beispiel", "hat heute"));
        QVERIFY(NotifyHitKey("Anna Beispiel", "hat heute") != NotifyHitKey("Anna Beispiel", "hat morgen"));
        QVERIFY(NotifyHitKey("ab", "c") != NotifyHitKey("a", "bc"));
    }

    void path_data() {
        QTest::addColumn<QByteArray>("stateHome");
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QString>("expected");
        QTest::newRow("XDG_STATE_HOME") << QByteArray("/x/state") << QByteArray("/h")
                                        << "/x/state/gedenkor/notify-shown";
        // Were the relative value used, the place of the file would change with the folder the
        // program is started in. HOME decides instead.
        QTest::newRow("relative XDG_STATE_HOME is ignored")
            << QByteArray("state") << QByteArray("/h") << "/h/.local/state/gedenkor/notify-shown";
        QTest::newRow("empty XDG_STATE_HOME")
            << QByteArray("") << QByteArray("/h") << "/h/.local/state/gedenkor/notify-shown";
        // Putting "/.local" behind a home of "/" would give "//.local"; the expected path has a
        // single slash.
        QTest::newRow("home is the root") << QByteArray("") << QByteArray("/") << "/.local/state/gedenkor/notify-shown";
    }
    void path() {
        QFETCH(QByteArray, stateHome);
        QFETCH(QByteArray, home);
        QFETCH(QString, expected);
        const QByteArray oldState = qgetenv("XDG_STATE_HOME"), oldHome = qgetenv("HOME");
        qputenv("XDG_STATE_HOME", stateHome);
        qputenv("HOME", home);
        std::string got, error;
        QVERIFY(NotifyStatePath(got, error));
        // The environment belongs to the whole process, and a failing QCOMPARE leaves the function
        // at once, so the old values go back before the result is compared.
        qputenv("XDG_STATE_HOME", oldState);
        qputenv("HOME", oldHome);
        QCOMPARE(QString::fromStdString(got), expected);
        QVERIFY(error.empty());
    }

    // A first run makes the folders 0700 and the file; the next run knows what it showed.
    void firstRunThenSecond() {
        // Neither "first" nor anything below it exists yet, so opening the state has to make three
        // folders.
        const QString path = dir_.path() + "/first/state/gedenkor/notify-shown";
        const std::int64_t today = day(2024, 3, 13);
        {
            // The block ends the life of this first state before the second is opened. The check
            // after it shows that the lock file goes with the object.
            NotifyState state(QFile::encodeName(path).toStdString());
            QVERIFY2(state.problem().empty(), state.problem().c_str());
            QVERIFY(!state.wasShown(today, 42));
            state.markShown(today, 42);
            QVERIFY(state.save(today));
        }
        // Both the topmost and the innermost new folder are looked at: the mode must hold for the
        // whole chain, not only for the last folder.
        QCOMPARE(modeOf(dir_.path() + "/first"), 0700);
        QCOMPARE(modeOf(dir_.path() + "/first/state/gedenkor"), 0700);
        QVERIFY(!QFile::exists(dir_.path() + "/first/state/gedenkor/.notify-shown.lock"));
        NotifyState again(QFile::encodeName(path).toStdString());
        QVERIFY(again.problem().empty());
        QVERIFY(again.wasShown(today, 42));
        // A hit is a day and a key together: the same key on the next day, or another key on the
        // same day, is still new.
        QVERIFY(!again.wasShown(today + 1, 42));
        QVERIFY(!again.wasShown(today, 43));
    }

    // A file that cannot be used is one line of trouble and an empty state; a state file
    // damaged further down is replaced by a good one at the save, and a file that is no
    // state file at all is left as it is.
    void unusableFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("saves");
        QTest::newRow("not a state file")
            << "corrupt"
            << "ist keine Merkdatei von gedenkor-cli notify und wird nicht überschrieben" << false;
        QTest::newRow("a state file with a damaged line") << "damaged"
                                                          << "ist beschädigt (Zeile 2 ist unlesbar)" << true;
        QTest::newRow("folder in its place") << "folder"
                                             << "ist keine Datei" << false;
        QTest::newRow("state folder is a file") << "notfolder"
                                                << "ist kein Ordner" << false;
        // The closing quote in the expected text pins down which path is named: the one that
        // blocks the way, not the gedenkor folder below it.
        QTest::newRow("a folder above it is a file") << "abovefile"
                                                     << "abovefile\" ist kein Ordner" << false;
    }
    void unusableFile() {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QFETCH(bool, saves);
        // The kind is also the name of the row's folder, so no row meets the files of another.
        const QString folder = dir_.path() + "/" + kind + "/gedenkor";
        const QString path = folder + "/notify-shown";
        QVERIFY(QDir().mkpath(dir_.path() + "/" + kind));
        if (kind == "notfolder") {
            writeFile(folder, "x");
        } else if (kind == "abovefile") {
            // The folder made just above has to go first, as a plain file is to take its name.
            QVERIFY(QDir(dir_.path() + "/" + kind).removeRecursively());
            writeFile(dir_.path() + "/" + kind, "x");
        } else {
            QVERIFY(QDir().mkpath(folder));
            if (kind == "corrupt") writeFile(path, "\x89PNG\r\n");
            if (kind == "damaged") writeFile(path, "gedenkor notify-shown 1\nKaputt\n");
            // This makes notify-shown itself a folder, and one that is not empty, so a plain rmdir
            // could not clear it away either.
            if (kind == "folder") QVERIFY(QDir().mkpath(path + "/inside"));
        }
        const std::int64_t today = day(2024, 3, 13);
        {
            NotifyState state(QFile::encodeName(path).toStdString());
            QVERIFY2(QString::fromStdString(state.problem()).contains(problem), state.problem().c_str());
            // The message names the state file, except in the two rows where the trouble lies in a
            // folder on the way to it.
            QVERIFY(QString::fromStdString(state.problem()).contains(path) || kind == "notfolder" ||
                    kind == "abovefile");
            // Trouble at opening does not stop the run: the state answers that nothing was shown
            // and still takes new hits.
            QVERIFY(!state.wasShown(today, 7));
            state.markShown(today, 7);
            // Kept as a copy, because the save that follows fails in four of the five rows and
            // must not put its own trouble in place of this one.
            const std::string first = state.problem();
            QCOMPARE(state.save(today), saves);
            QCOMPARE(state.problem(), first);  // the first trouble is the one told
        }
        if (kind == "corrupt") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("\x89PNG\r\n"));
        }
        // Only the damaged file gets here. Opened anew it gives no trouble and holds key 7, so the
        // bad line is gone and the new hit is in.
        if (saves) {
            NotifyState again(QFile::encodeName(path).toStdString());
            QVERIFY(again.problem().empty());
            QVERIFY(again.wasShown(today, 7));
        }
    }

    // The state folder is used only when it is this user's and no one else may write it;
    // otherwise the run says so in one line and has no memory. The file is never written
    // through a link, and what is made is 0700 and 0600 whatever the umask.
    void stateFolderOthersCouldChange_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        // This folder is open to all as well, but the owner is the trouble expected in the
        // message, not the mode.
        QTest::newRow("another user's folder, 0777, with a link") << "theirs"
                                                                  << "gehört nobody";
        QTest::newRow("the user's own folder of mode 0777") << "open"
                                                            << "darf auch von allen beschrieben werden (Rechte 0777)";
        QTest::newRow("the user's own folder of mode 0770") << "group"
                                                            << "darf auch von der Gruppe beschrieben werden";
        QTest::newRow("the folder a link") << "link"
                                           << "ist ein symbolischer Verweis";
        QTest::newRow("the file a link in the user's own folder") << "filelink"
                                                                  << "ist ein symbolischer Verweis";
    }
    void stateFolderOthersCouldChange() {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        if (kind == "theirs" && ::geteuid() != 0) QSKIP("A folder of another user (nobody) needs root.");
        // XDG_STATE_HOME in a folder everyone may write.
        const QString shared = dir_.path() + "/shared-" + kind;
        QVERIFY(QDir().mkpath(shared));
        // Mode 01777 is that of /tmp: everyone may add entries, but only an entry's owner, the
        // folder's owner or root may remove them. It is set by chmod because the umask would cut
        // the mode given at creation.
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        const QString folder = shared + "/gedenkor";
        const QString victim = dir_.path() + "/victim-" + kind;
        writeFile(victim, "wichtig\n");
        const QByteArray f = QFile::encodeName(folder), v = QFile::encodeName(victim);
        const QByteArray link = QFile::encodeName(folder + "/notify-shown");
        // The target is a proper folder of the test's own user, so being a link is the only reason
        // left to refuse it.
        if (kind == "link") {
            QVERIFY(QDir().mkpath(dir_.path() + "/elsewhere-state"));
            QVERIFY(::symlink(QFile::encodeName(dir_.path() + "/elsewhere-state").constData(), f.constData()) == 0);
        } else {
            QVERIFY(::mkdir(f.constData(), 0700) == 0);
            // The row "filelink" gets a correct 0700 folder, which leaves the link inside as the
            // only trouble. The chmod after mkdir is needed for the group and world bits, which
            // mkdir's 0700 leaves out.
            const mode_t mode = kind == "group" ? 0770 : kind == "filelink" ? 0700 : 0777;
            QVERIFY(::chmod(f.constData(), mode) == 0);
            // The link stands where the state file belongs and points to the victim, so a write
            // that followed it would change the victim's bytes, which are compared at the end.
            QVERIFY(::symlink(v.constData(), link.constData()) == 0);
            // lchown changes the link itself; chown would follow it and give the victim file away.
            if (kind == "theirs")
                QVERIFY(::lchown(link.constData(), 65534, 65534) == 0 && ::chown(f.constData(), 65534, 65534) == 0);
        }
        const std::int64_t today = day(2024, 3, 13);
        NotifyState state(QFile::encodeName(folder + "/notify-shown").toStdString());
        QVERIFY2(QString::fromStdString(state.problem()).contains(problem), state.problem().c_str());
        // The trouble must fit on one line, so a newline in it fails the test.
        QVERIFY(!state.problem().empty() && state.problem().find('\n') == std::string::npos);
        state.markShown(today, 7);
        QVERIFY(!state.save(today));
        QFile victimFile(victim);
        QVERIFY(victimFile.open(QIODevice::ReadOnly));
        QCOMPARE(victimFile.readAll(), QByteArray("wichtig\n"));
        if (kind == "open") QCOMPARE(modeOf(folder), 0777);  // the user's to change, not the program's
        // lstat looks at the link itself, so this shows that the save did not put a regular file
        // in its place either. The row "link" is left out because there the folder is the link and
        // no file link was made.
        if (kind != "link") {
            struct stat st {};
            QVERIFY(::lstat(link.constData(), &st) == 0 && S_ISLNK(st.st_mode));
        }
    }

    void madePrivateWhateverTheUmask() {
        // A umask that would leave the folders unusable and the file open to all.
        const mode_t old = ::umask(0);
        // Under umask 0277 a folder asked for with 0700 comes out as 0500, in which a user other
        // than root can create nothing, and a file asked for with 0600 comes out as 0400. The
        // modes expected below therefore cannot come from the creation call alone.
        const QString odd = dir_.path() + "/umask277/gedenkor/notify-shown";
        ::umask(0277);
        {
            NotifyState state(QFile::encodeName(odd).toStdString());
            QVERIFY2(state.problem().empty(), state.problem().c_str());
            state.markShown(day(2024, 3, 13), 1);
            QVERIFY(state.save(day(2024, 3, 13)));
        }
        ::umask(0);
        QCOMPARE(modeOf(dir_.path() + "/umask277"), 0700);
        QCOMPARE(modeOf(odd), 0600);
        // Now the umask is 0 and takes nothing away, so any bit for group or others in a mode
        // asked for would show up in the result.
        const QString path = dir_.path() + "/umask/state/gedenkor/notify-shown";
        {
            NotifyState state(QFile::encodeName(path).toStdString());
            QVERIFY2(state.problem().empty(), state.problem().c_str());
            // The lock file beside it, held while the state is open, is the user's alone too.
            QCOMPARE(modeOf(dir_.path() + "/umask/state/gedenkor/.notify-shown.lock"), 0600);
            state.markShown(day(2024, 3, 13), 1);
            QVERIFY(state.save(day(2024, 3, 13)));
        }
        ::umask(old);
        QCOMPARE(modeOf(dir_.path() + "/umask/state"), 0700);
        QCOMPARE(modeOf(dir_.path() + "/umask/state/gedenkor"), 0700);
        QCOMPARE(modeOf(path), 0600);
    }

    // With an empty path the text handed in becomes the problem told. Marking a hit is still
    // allowed, so a caller needs no special case, but the save reports failure.
    void noHomeFolder() {
        NotifyState state("", "kein Ort");
        QCOMPARE(QString::fromStdString(state.problem()), QString("kein Ort"));
        state.markShown(1, 1);
        QVERIFY(!state.save(1));
    }
};

// The main made here sets up a QCoreApplication, so the test needs no display. The moc file
// included after it belongs to the Q_OBJECT class, which is defined in this source and not in a
// header.
QTEST_GUILESS_MAIN(TestNotifyState)
#include "test_notify_state.moc"
