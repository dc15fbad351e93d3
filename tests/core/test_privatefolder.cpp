// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The private folder as its users meet it: what it refuses to use, and its files read and
// replaced without a link followed or a foreign file overwritten.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "core/fileerror.h"
#include "core/privatefolder.h"
#include "tests/testpaths.h"

namespace {

// Only a FileError is turned into text; any other exception goes on and fails the test. Without an
// error the marker comes back, which contains none of the texts searched for, so a missing refusal
// fails too.
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const FileError& e) {
        return e.what();
    }
    return "<kein Fehler>";
}

// lstat gives the mode of the entry itself, even if it is a link. A missing path gives -1, which
// equals no real mode.
int modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

}  // namespace

// All tests share dir_, so each works under names of its own there.
class TestPrivateFolder : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::string d() const { return NativePath(dir_.path()); }

private slots:
    void madeAndUsed() {
        const std::string folder = d() + "/a/b/gedenkor";
        const PrivateFolder f = PrivateFolder::Open(folder);
        QCOMPARE(modeOf(d() + "/a"), 0700);
        QCOMPARE(modeOf(folder), 0700);
        // A file that does not exist is an empty result, not an error.
        QVERIFY(!f.ReadFile("konto", 100).has_value());
        f.WriteFile("konto", "eins\n");
        QCOMPARE(modeOf(folder + "/konto"), 0600);
        QCOMPARE(f.ReadFile("konto", 100).value(), std::string("eins\n"));
        // Not made when asked only to open.
        QVERIFY(messageOf([&] { PrivateFolder::Open(d() + "/fehlt/gedenkor", false); }).find("nicht vorhanden") !=
                std::string::npos);
    }

    void aFileThatIsNotOursIsLeftAlone() {
        const PrivateFolder f = PrivateFolder::Open(d() + "/mine");
        QVERIFY(WriteWholeFile(dir_.path() + "/mine/konto", "fremd\n"));
        // The check gets the bytes now in the file and decides whether they may be replaced.
        // "eins\n" is 5 bytes long: "fremd\n" begins with "fremd" and is refused, "eins\nalt\n"
        // passes. A shorter file is no problem, as substr just gives what is there.
        const auto ours = [](std::string_view present) { return present.substr(0, 5) == "eins\n"; };
        QVERIFY(messageOf([&] { f.WriteFile("konto", "eins\n", ours); }).find("wird nicht überschrieben") !=
                std::string::npos);
        QCOMPARE(ReadWholeFile(dir_.path() + "/mine/konto"), QByteArray("fremd\n"));
        QVERIFY(WriteWholeFile(dir_.path() + "/mine/konto", "eins\nalt\n"));
        f.WriteFile("konto", "eins\nneu\n", ours);
        QCOMPARE(ReadWholeFile(dir_.path() + "/mine/konto"), QByteArray("eins\nneu\n"));
    }

    void neverThroughALink() {
        const PrivateFolder f = PrivateFolder::Open(d() + "/links");
        QVERIFY(WriteWholeFile(dir_.path() + "/ziel", "wichtig\n"));
        // The target is a readable file of the same user, so only the link can be the reason for
        // refusing.
        QVERIFY(::symlink((d() + "/ziel").c_str(), (d() + "/links/konto").c_str()) == 0);
        QVERIFY(messageOf([&] { f.ReadFile("konto", 100); }).find("ist ein symbolischer Verweis") != std::string::npos);
        QVERIFY(messageOf([&] { f.WriteFile("konto", "x"); }).find("ist ein symbolischer Verweis") !=
                std::string::npos);
        QCOMPARE(ReadWholeFile(dir_.path() + "/ziel"), QByteArray("wichtig\n"));
    }

    void refusedWhenOthersCouldChangeIt_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("owner");
        QTest::addColumn<QString>("why");
        QTest::newRow("writable by all") << 0777 << -1 << "darf auch von allen beschrieben werden (Rechte 0777)";
        QTest::newRow("writable by the group") << 0770 << -1 << "darf auch von der Gruppe beschrieben werden";
        // The sticky bit does not make a folder that all may write acceptable, and the message
        // shows it as the first of the four octal digits.
        QTest::newRow("sticky and writable by all") << 01777 << -1 << "(Rechte 1777)";
        // The mode is a correct 0700 here, so the owner alone must lead to the refusal. An owner
        // of -1 in the other rows means the folder stays with the user running the test.
        QTest::newRow("another user's") << 0700 << 65534 << "gehört nobody";
    }
    void refusedWhenOthersCouldChangeIt() {
        QFETCH(int, mode);
        QFETCH(int, owner);
        QFETCH(QString, why);
        if (owner >= 0 && ::geteuid() != 0) QSKIP("A folder of another user (nobody) needs root.");
        // The mode goes into the name in decimal, so 0777 with owner -1 gives "refused-511-1".
        // Each row has a different pair and so its own folder.
        const std::string folder = d() + "/refused-" + std::to_string(mode) + std::to_string(owner);
        // mkdir's mode is cut by the umask, chmod's is not, so the write bits for group and others
        // are set in a second step.
        QVERIFY(::mkdir(folder.c_str(), 0700) == 0 && ::chmod(folder.c_str(), static_cast<mode_t>(mode)) == 0);
        if (owner >= 0) QVERIFY(::chown(folder.c_str(), static_cast<uid_t>(owner), static_cast<gid_t>(owner)) == 0);
        const std::string message = messageOf([&] { PrivateFolder::Open(folder); });
        QVERIFY2(message.find(NativePath(why)) != std::string::npos, message.c_str());
        // Found at place 0: the message must begin with the folder's full path in quotes.
        QVERIFY2(message.find("Der Ordner \"" + folder + "\"") == 0, message.c_str());
        QCOMPARE(modeOf(folder), mode);  // left as it is: the user's to change
    }

    // The folder behind the link is an ordinary one of the user's own, yet opening it by way of
    // the link is refused.
    void refusedWhenItIsALink() {
        QVERIFY(QDir().mkpath(dir_.path() + "/real"));
        QVERIFY(::symlink((d() + "/real").c_str(), (d() + "/linked").c_str()) == 0);
        QVERIFY(messageOf([&] { PrivateFolder::Open(d() + "/linked"); }).find("ist ein symbolischer Verweis") !=
                std::string::npos);
    }
};

QTEST_GUILESS_MAIN(TestPrivateFolder)
#include "test_privatefolder.moc"
