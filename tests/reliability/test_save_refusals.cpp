// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The one walk to the file a writer replaces, and what the writers refuse before they write:
// links followed and refused, the lock file planted by someone else, a file system mounted
// read-only; the check before editing says what the save itself would say.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>

#include "core/atomicsave.h"
#include "core/datafilelock.h"
#include "core/entryupdate.h"
#include "core/fileerror.h"
#include "processes.h"
#include "tests/testpaths.h"

namespace {

// Stands for the other user throughout: links and files are given to this uid. The shared-folder
// test expects the refusal to say "von nobody", so the user database of the machine has to know
// the uid by that name.
constexpr uid_t kNobody = 65534;

// Turns a refusal into a string that can be compared. Only FileError is caught, so another
// exception fails the test instead of passing for a refusal. Two calls that both succeed return
// the same marker and compare equal, which is why the tests that compare two messages also look
// for the expected words in one of them.
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const FileError& e) {
        return e.what();
    }
    return "<kein Fehler>";
}

// Ignores the lines it is handed and returns one fixed entry. Finding "Neu;Nina" in the file
// afterwards shows that the update went through.
std::vector<std::string> addOne(const std::vector<std::string>&) { return {"Neu;Nina;Geburtstag;01;02;2000;3;1"}; }

// QtTest calls init() before every test function and every data row, so each case starts with a
// new folder that holds just L.DAT, and the links, locks and modes of one case cannot reach the
// next.
class SaveRefusals : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // The path of dir_ in the system's bytes, without a slash at the end; at() adds it. Must be
    // set again whenever dir_ is replaced.
    std::string d_;

    std::string at(const std::string& name) const { return d_ + "/" + name; }
    // The name may lead through a subfolder, as in "ro/L.DAT", which has to exist already. QVERIFY
    // returns from this helper only: a failed write marks the test as failed, but its caller runs
    // on.
    void write(const std::string& name, const QByteArray& bytes) {
        QVERIFY(WriteWholeFile(QString::fromStdString(at(name)), bytes));
    }
    // Gives "<missing>" for a file that cannot be read, so a vanished file is not mistaken for an
    // empty one.
    QByteArray read(const std::string& name) const { return ReadWholeFile(QString::fromStdString(at(name))); }
    static bool root() { return ::geteuid() == 0; }

private slots:
    void init() {
        // Assigning the new folder destroys the previous QTemporaryDir, which deletes its folder
        // from the disk. Tests that mount something or take write permission away must therefore
        // undo it before they end.
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        d_ = NativePath(dir_->path());
        write("L.DAT", "Muster;Max;Geburtstag;13;03;1950;3;1\r\n");
    }

    void walkFollowsTheChainByHand_data() {
        QTest::addColumn<QString>("setup");  // links to make, "name>target" separated by spaces
        QTest::addColumn<QString>("walked");
        QTest::addColumn<QString>("target");  // relative to the folder
        QTest::addColumn<bool>("found");
        QTest::newRow("a plain file") << ""
                                      << "L.DAT"
                                      << "L.DAT" << true;
        QTest::newRow("a chain of relative links") << "a>b b>L.DAT"
                                                   << "a"
                                                   << "L.DAT" << true;
        // "sub" points at the folder it lies in, so sub/sub/L.DAT goes through the same folder
        // twice and ends at the ordinary L.DAT.
        QTest::newRow("a link into a folder and back") << "sub>. c>sub/sub/L.DAT"
                                                       << "c"
                                                       << "L.DAT" << true;
        // A link whose target is missing still has a walk's end: the name is the target's,
        // neu.DAT, not the link's, and found is false.
        QTest::newRow("a link to a file not there yet") << "n>neu.DAT"
                                                        << "n"
                                                        << "neu.DAT" << false;
        QTest::newRow("a name not there") << ""
                                          << "fehlt.DAT"
                                          << "fehlt.DAT" << false;
    }
    void walkFollowsTheChainByHand() {
        QFETCH(QString, setup);
        QFETCH(QString, walked);
        QFETCH(QString, target);
        QFETCH(bool, found);
        for (const QString& link : setup.split(' ', Qt::SkipEmptyParts)) {
            const QStringList parts = link.split('>');
            // Only the link's own name is put under the test folder; the target is stored as
            // written and is resolved relative to the link. symlink() does not ask whether the
            // target exists, so "a>b" can be made before "b>L.DAT".
            QVERIFY(::symlink(NativePath(parts[1]).c_str(), at(NativePath(parts[0])).c_str()) == 0);
        }
        const WalkedPath walk(at(NativePath(walked)));
        QCOMPARE(walk.found(), found);
        // The walk's name is the last component only; the folder part is held separately, as an
        // open descriptor that fstat() can take.
        QCOMPARE(QString::fromStdString(walk.name()), target.section('/', -1));
        QVERIFY(walk.folder() >= 0);
        // The folder held is the test's folder, whatever the way to it.
        struct stat held {
        }, folder{};
        QVERIFY(::fstat(walk.folder(), &held) == 0 && ::stat(d_.c_str(), &folder) == 0);
        QCOMPARE(held.st_ino, folder.st_ino);
        const WalkedPath plain(at("L.DAT"));
        // Being the same file needs a file at the end: the chain a, b, L.DAT gives true, while n,
        // which ends at the absent neu.DAT, gives false.
        QCOMPARE(walk.SameFileAs(plain), found && target == "L.DAT");
    }

    // Saving and locking both name the folder that is not there, never a missing file.
    void aFolderNotThereIsMissingNotAnError_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("missing");
        QTest::addColumn<QString>("cause");
        // Two folders are missing here, and the sentence must name the first one, "kein", not
        // "kein/Ordner".
        QTest::newRow("no such folder") << "kein/Ordner/L.DAT" << ENOENT << "den Ordner \"%1/kein\" gibt es nicht";
        QTest::newRow("a file where the folder would be") << "Datei/L.DAT" << ENOTDIR << "\"%1/Datei\" ist kein Ordner";
    }
    void aFolderNotThereIsMissingNotAnError() {
        QFETCH(QString, file);
        QFETCH(int, missing);
        QFETCH(QString, cause);
        // An ordinary file in the place of a folder, for the row that walks through "Datei/L.DAT"
        // and expects ENOTDIR.
        write("Datei", "x");
        const WalkedPath walk(at(NativePath(file)));
        // The constructor does not throw for a missing folder; it records the errno and leaves the
        // folder at -1. The sentence comes only from the save or the lock that is given such a
        // path.
        QCOMPARE(walk.folder(), -1);
        QCOMPARE(walk.missing(), missing);
        QVERIFY(!walk.found());
        const std::string expected = "Die Datei \"" + at(NativePath(file)) + "\" kann nicht angelegt werden: " +
                                     NativePath(cause.arg(QString::fromStdString(d_)));
        QCOMPARE(messageOf([&] { SaveFileAtomically(walk, "x"); }), expected);
        // With a wait of zero the lock has no time to retry, and it must give the same sentence as
        // the save.
        QCOMPARE(messageOf([&] { DataFileLock lock(at(NativePath(file)), std::chrono::milliseconds(0)); }), expected);
    }

    void aLoopOfLinksIsRefused() {
        QVERIFY(::symlink("b", at("a").c_str()) == 0 && ::symlink("a", at("b").c_str()) == 0);
        // Unlike a missing folder, a loop is refused by the constructor itself, so no WalkedPath
        // for it ever exists.
        QCOMPARE(messageOf([&] { WalkedPath walk(at("a")); }),
                 "Die Datei \"" + at("a") +
                     "\" kann nicht gespeichert werden: zu viele symbolische Verweise hintereinander");
    }

    void anotherUsersLinkInASharedFolderIsRefused() {
        if (!root()) QSKIP("Giving a link to another user (nobody) needs root.");
        // Writable for everyone with the sticky bit, the mode /tmp usually has.
        QVERIFY(::chmod(d_.c_str(), 01777) == 0);
        // lchown() changes the owner of the link itself; chown() would follow it and give L.DAT
        // away instead.
        QVERIFY(::symlink("L.DAT", at("fremd").c_str()) == 0 && ::lchown(at("fremd").c_str(), kNobody, kNobody) == 0);
        const std::string why = messageOf([&] { WalkedPath walk(at("fremd")); });
        QVERIFY2(why.find("\"" + at("fremd") + "\" ist ein symbolischer Verweis von nobody") != std::string::npos,
                 why.c_str());
        // The same link in a folder no one else may write is this user's own business.
        QVERIFY(::chmod(d_.c_str(), 0700) == 0);
        QVERIFY(WalkedPath(at("fremd")).found());
    }

    // A hard link someone made as the lock file is named as what it is, the lock file, and
    // is never removed: not the data file's "2 Namen", not the other user's file gone.
    void aHardLinkAsTheLockFileIsRefusedAndLeftAlone_data() {
        QTest::addColumn<QString>("linkedTo");
        QTest::addColumn<bool>("othersFile");
        QTest::newRow("to the data file") << "L.DAT" << false;
        QTest::newRow("to another user's file") << "theirs" << true;
    }
    void aHardLinkAsTheLockFileIsRefusedAndLeftAlone() {
        QFETCH(QString, linkedTo);
        QFETCH(bool, othersFile);
        if (othersFile && !root()) QSKIP("A file of another user (nobody) needs root.");
        if (othersFile) {
            write("theirs", "nobody's\n");
            QVERIFY(::chown(at("theirs").c_str(), kNobody, kNobody) == 0);
        }
        const std::string to = at(NativePath(linkedTo));
        // link() adds a second name to the same inode, so its link count becomes 2. In the first
        // row this holds for L.DAT as well, and both refusals would be true.
        QVERIFY(::link(to.c_str(), at(".L.DAT.lock").c_str()) == 0);
        const std::string why = messageOf([&] { UpdateEntryFile(at("L.DAT"), addOne); });
        QVERIFY2(why.find("die Sperrdatei \"" + at(".L.DAT.lock") + "\" hat 2 Namen") != std::string::npos,
                 why.c_str());
        // "sie hat 2 Namen" is the wording for a hard-linked data file. It must not appear, even
        // in the row where the data file does have two names.
        QVERIFY2(why.find("sie hat 2 Namen") == std::string::npos, why.c_str());
        // The check before editing says the same.
        QCOMPARE(messageOf([&] { CheckDataFileSave(at("L.DAT")); }), why);
        struct stat st {};
        QVERIFY(::stat(at(".L.DAT.lock").c_str(), &st) == 0);
        // Still 2, so neither name was removed by the save or by the check.
        QCOMPARE(st.st_nlink, nlink_t(2));
        QCOMPARE(read("L.DAT"), QByteArray("Muster;Max;Geburtstag;13;03;1950;3;1\r\n"));
    }

    void anotherUsersLockFileIsUsedButNeverRemoved() {
        if (!root()) QSKIP("A lock file of another user (nobody) needs root.");
        write(".L.DAT.lock", "");
        QVERIFY(::chown(at(".L.DAT.lock").c_str(), kNobody, kNobody) == 0);
        // Called without messageOf: a FileError would leave the test and fail it, so getting past
        // this line means that the foreign lock file was accepted.
        UpdateEntryFile(at("L.DAT"), addOne);
        struct stat st {};
        QVERIFY(::stat(at(".L.DAT.lock").c_str(), &st) == 0);
        // The owner tells the old lock file from a new one made in its place, which would belong
        // to root.
        QCOMPARE(st.st_uid, kNobody);
        QVERIFY(read("L.DAT").contains("Neu;Nina"));
    }

    void aStaleLockFileOfThisUsersGoesWithTheNextWriter() {
        // The file exists but no process holds a lock on it, as after a writer that was killed.
        write(".L.DAT.lock", "");
        UpdateEntryFile(at("L.DAT"), addOne);
        QVERIFY(!QFileInfo::exists(QString::fromStdString(at(".L.DAT.lock"))));
        QVERIFY(read("L.DAT").contains("Neu;Nina"));
    }

    // What the save refuses, the check before editing refuses with the same sentence.
    void theCheckBeforeEditingSaysWhatTheSaveWouldSay_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hard-linked data file") << "ln L.DAT M.DAT"
                                               << "sie hat 2 Namen";
        QTest::newRow("lock file a link") << "ln -s x .L.DAT.lock"
                                          << "ist ein symbolischer Verweis";
        QTest::newRow("lock file a folder") << "mkdir .L.DAT.lock"
                                            << "ist ein Ordner";
        QTest::newRow("data file a folder") << "rm L.DAT && mkdir L.DAT"
                                            << "ist keine Datei";
    }
    void theCheckBeforeEditingSaysWhatTheSaveWouldSay() {
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        QProcess sh;
        sh.setWorkingDirectory(QString::fromStdString(d_));
        sh.start("sh", {"-c", setup});
        QVERIFY(sh.waitForFinished() && sh.exitCode() == 0);
        const std::string check = messageOf([&] { CheckDataFileSave(at("L.DAT")); });
        QVERIFY2(check.find(NativePath(expected)) != std::string::npos, check.c_str());
        // The check runs first and the save second, on the same state, and the sentences must
        // match to the letter.
        QCOMPARE(check, messageOf([&] { UpdateEntryFile(at("L.DAT"), addOne); }));
        // Asked again after the refused save: the answer stays the same only if neither call
        // altered what it refused.
        QCOMPARE(messageOf([&] { CheckDataFileSave(at("L.DAT")); }), check);
    }

    // A folder the lock file cannot be made in (a file system mounted read-only, for root; a
    // folder without write permission, for another user): the save stops at the lock file,
    // and the check before editing says the same sentence.
    void theCheckBeforeEditingSaysWhatTheSaveWouldSayOfAFolderNotWritable() {
        std::string folder = d_;
        // Root is not held back by permission bits, so for root the folder has to be on a
        // read-only mount; for other users mode 0555 is enough.
        if (root()) {
            // A new mount namespace starts as a copy whose mounts may still be shared with the old
            // one. Making them all private keeps the mounts below from spreading to the rest of
            // the system.
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                QSKIP("No private mount namespace can be had here.");
            folder = at("ro");
            QVERIFY(::mkdir(folder.c_str(), 0755) == 0);
            // Mounted writable first, because L.DAT has to be put there; the remount then makes it
            // read-only.
            QVERIFY(::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") == 0);
            write("ro/L.DAT", "Muster;Max;Geburtstag;13;03;1950;3;1\r\n");
            QVERIFY(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0);
        } else {
            QVERIFY(::chmod(folder.c_str(), 0555) == 0);
        }
        const std::string list = folder + "/L.DAT";
        const std::string save = messageOf([&] { UpdateEntryFile(list, addOne); });
        // Makes sure that the save was refused, and at the lock file, before the two messages are
        // compared; two successes would be equal too.
        QVERIFY2(save.find("die Sperrdatei") != std::string::npos, save.c_str());
        QCOMPARE(messageOf([&] { CheckDataFileSave(list); }), save);
        // Undone so that QTemporaryDir can delete the folder: a mount point cannot be removed, nor
        // can files be deleted from a folder without write permission.
        if (root())
            QVERIFY(::umount(folder.c_str()) == 0);
        else
            QVERIFY(::chmod(folder.c_str(), 0700) == 0);
    }

    void theCheckBeforeEditingPassesAnOrdinaryFile() {
        // The check hands back the walk it made, and a refusal would throw here. It must also
        // leave no lock file behind.
        const WalkedPath walk = CheckDataFileSave(at("L.DAT"));
        QVERIFY(walk.found());
        QVERIFY(!QFileInfo::exists(QString::fromStdString(at(".L.DAT.lock"))));
    }

    // An export onto a file system mounted read-only names the file that is there as not
    // saved, not as one that cannot be made.
    void aReadOnlyFileSystemIsSaidOfTheFileThatIsThere() {
        if (!root()) QSKIP("A read-only mount in a private mount namespace needs root.");
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            QSKIP("No private mount namespace can be had here.");
        const std::string ro = at("ro");
        QVERIFY(::mkdir(ro.c_str(), 0755) == 0);
        QVERIFY(::mount("tmpfs", ro.c_str(), "tmpfs", 0, "size=1m") == 0);
        write("ro/out.ics", "alt\n");
        QVERIFY(::mount(nullptr, ro.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0);
        // The wording depends on whether the target is there: out.ics exists and is "nicht
        // gespeichert", neu.ics does not and is "nicht angelegt".
        QCOMPARE(messageOf([&] { SaveFileAtomically(ro + "/out.ics", "neu\n"); }),
                 "Die Datei \"" + ro + "/out.ics\" kann nicht gespeichert werden: Dateisystem nur lesbar");
        QCOMPARE(messageOf([&] { SaveFileAtomically(ro + "/neu.ics", "neu\n"); }),
                 "Die Datei \"" + ro + "/neu.ics\" kann nicht angelegt werden: Dateisystem nur lesbar");
        ChildOptions options;
        options.folder = d_;
        // The child process inherits this process's mount namespace, so the program sees the same
        // read-only file system at the same path.
        const ChildResult r =
            RunChild({GEDENKOR_CLI, "export-ics", "--file", at("L.DAT"), "--output", ro + "/out.ics"}, options);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.find("\"" + ro + "/out.ics\" kann nicht gespeichert werden: Dateisystem nur lesbar") !=
                     std::string::npos,
                 r.err.c_str());
        // The refused exports, direct and through the program, left the old content whole.
        QCOMPARE(read("ro/out.ics"), QByteArray("alt\n"));
        QVERIFY(::umount(ro.c_str()) == 0);
    }
};

}  // namespace

// Needs no display. The tests run one after another in this one process, so a mount namespace
// entered by one of them stays in force for those that follow.
QTEST_GUILESS_MAIN(SaveRefusals)
#include "test_save_refusals.moc"
