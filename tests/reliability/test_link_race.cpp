// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// A second user racing every writer: in a shared sticky folder, the user's own link leads
// to a name that another user keeps turning from a file of its own into a link to one of
// the user's private files. What was checked must be what is written: that file never
// changes. Each row is bounded in time; longer runs are bench/bench_link_race.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtTest>
#include <chrono>
#include <functional>

#include "core/atomicsave.h"
#include "core/entryupdate.h"
#include "core/fileerror.h"
#include "processes.h"
#include "tests/testpaths.h"

namespace {

constexpr uid_t kNobody = 65534;
const QByteArray kPrivate = "nur für mich\n";

class LinkRace : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::string root_, shared_, victim_, link_;
    pid_t racer_ = -1;

    std::string data() const { return root_ + "/L.DAT"; }

    // The other user: "a" is, in turn, a file of its own and a link to the victim, each
    // put in place by one rename, as fast as it can. Only system calls after the fork.
    void startRacer() {
        const std::string a = shared_ + "/a", fileTmp = shared_ + "/.f", linkTmp = shared_ + "/.l";
        racer_ = ::fork();
        if (racer_ != 0) return;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(1);
        for (;;) {
            ::unlink(linkTmp.c_str());
            if (::symlink(victim_.c_str(), linkTmp.c_str()) == 0) ::rename(linkTmp.c_str(), a.c_str());
            const int fd = ::open(fileTmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
            if (fd >= 0) ::close(fd);
            ::rename(fileTmp.c_str(), a.c_str());
        }
    }

    void stopRacer() {
        if (racer_ <= 0) return;
        ::kill(racer_, SIGKILL);
        while (::waitpid(racer_, nullptr, 0) < 0 && errno == EINTR) {
        }
        racer_ = -1;
    }

    // What a writer left as "a" is the user's and would stop the other user's renames in
    // the sticky folder: it goes before the next try, so that every try meets the race.
    void clearOwnName() {
        struct stat st {};
        const std::string a = shared_ + "/a";
        if (::lstat(a.c_str(), &st) == 0 && st.st_uid == ::geteuid()) ::unlink(a.c_str());
    }

    // Runs write again and again for up to budget, the racer running; counts the tries a
    // link was refused and the tries written. Stops at once if the victim changed.
    void race(const std::function<bool()>& write, std::chrono::milliseconds budget, int maxTries = 1 << 30) {
        startRacer();
        int refused = 0, written = 0, tries = 0;
        const auto end = std::chrono::steady_clock::now() + budget;
        while (std::chrono::steady_clock::now() < end && tries++ < maxTries) {
            (write() ? written : refused)++;
            clearOwnName();
            if (ReadWholeFile(QString::fromStdString(victim_)) != kPrivate) break;
        }
        stopRacer();
        QCOMPARE(ReadWholeFile(QString::fromStdString(victim_)), kPrivate);
        struct stat st {};
        QVERIFY(::stat(victim_.c_str(), &st) == 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
        QCOMPARE(st.st_uid, ::geteuid());
        qInfo("%d tries: %d written, %d refused", written + refused, written, refused);
        // Both sides of the race were met: the file and the other user's link.
        QVERIFY(written > 0);
        QVERIFY(refused > 0);
    }

private slots:
    void initTestCase() {
        if (::geteuid() != 0) QSKIP("A second user can race the writers only when the test may become nobody (root).");
        QVERIFY(dir_.isValid());
        root_ = NativePath(dir_.path());
        // The other user must reach the shared folder, and nothing else of the test's.
        QVERIFY(::chmod(root_.c_str(), 0711) == 0);
        shared_ = root_ + "/shared";
        QVERIFY(::mkdir(shared_.c_str(), 0700) == 0 && ::chmod(shared_.c_str(), 01777) == 0);
        const std::string own = root_ + "/own";
        QVERIFY(::mkdir(own.c_str(), 0700) == 0);
        victim_ = own + "/wichtig";
        link_ = shared_ + "/v";
        QVERIFY(::symlink("a", link_.c_str()) == 0);
        QVERIFY(WriteWholeFile(QString::fromStdString(data()), "Muster;Max;Geburtstag;13;03;1950;3;1\r\n"));
    }

    void init() {
        QVERIFY(WriteWholeFile(QString::fromStdString(victim_), kPrivate));
        QVERIFY(::chmod(victim_.c_str(), 0600) == 0);
        clearOwnName();
    }

    void cleanup() { stopRacer(); }

    void savesNeverWriteThroughTheRacedLink() {
        race(
            [&] {
                try {
                    SaveFileAtomically(link_, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
                    return true;
                } catch (const FileError&) {
                    return false;
                }
            },
            std::chrono::milliseconds(1500));
    }

    void lockedWritersNeverWriteThroughTheRacedLink() {
        race(
            [&] {
                try {
                    UpdateEntryFile(link_, [](const std::vector<std::string>&) {
                        return std::vector<std::string>{"Neu;Nina;Geburtstag;01.02.2000;3;1"};
                    });
                    return true;
                } catch (const FileError&) {
                    return false;
                }
            },
            std::chrono::milliseconds(1500));
    }

    // The programs as users run them, a bounded number of times each.
    void programsNeverWriteThroughTheRacedLink_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("export-ics --output") << QStringList{"export-ics", "--file", QString::fromStdString(data()),
                                                            "--output", QString::fromStdString(link_)};
        QTest::newRow("add --file") << QStringList{
            "add", "Neu", "Nina", "--date", "01.02.2000", "--file", QString::fromStdString(link_)};
    }
    void programsNeverWriteThroughTheRacedLink() {
        QFETCH(QStringList, arguments);
        std::vector<std::string> argv{GEDENKOR_CLI};
        for (const QString& a : arguments) argv.push_back(NativePath(a));
        ChildOptions options;
        options.folder = root_;
        race([&] { return RunChild(argv, options).status == 0; }, std::chrono::milliseconds(2500), 300);
    }
};

}  // namespace

QTEST_GUILESS_MAIN(LinkRace)
#include "test_link_race.moc"
