// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Work in stretches: the stretches of a file give its lines, and every stretch is worked
// exactly once, its error kept, whether threads can be had or not (a process limit for
// another user, the one way to refuse a thread to a process for real).
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <csignal>
#include <stdexcept>
#include <thread>

#include "core/stretchwork.h"
#include "tests/testpaths.h"

namespace {

std::vector<std::string> linesOf(const EntryFile& file, std::uint64_t begin, std::uint64_t end) {
    std::vector<std::string> lines;
    EntryLineSplitter splitter([&](std::string_view line) { lines.emplace_back(line); });
    file.read(begin, end, splitter);
    return lines;
}

// What a child under a thread limit found, as one line: the threads had, the stretches
// worked on the calling thread, how often each stretch was worked, the error run() threw.
std::string workUnderLimit() {
    constexpr std::size_t count = 8;
    std::atomic<int> worked[count] = {};
    std::atomic<int> here{0};
    const std::thread::id caller = std::this_thread::get_id();
    std::string thrown = "none";
    std::size_t threads = 0;
    {
        // The threads stay until stretch 0, worked after every thread was asked for, lets them
        // go: a thread that had ended would give its place under the limit to the next.
        std::atomic<bool> go{false};
        StretchThreads work(count, [&](std::size_t k) {
            if (k == 0) go = true;
            while (!go) std::this_thread::yield();
            ++worked[k];
            if (std::this_thread::get_id() == caller) ++here;
            if (k == 3 || k == 5) throw std::runtime_error("stretch " + std::to_string(k));
        });
        threads = work.threads();
        try {
            work.run();
        } catch (const std::runtime_error& e) {
            thrown = e.what();
        }
        work.finish(3);  // a second time: nothing
    }
    std::string out = "threads " + std::to_string(threads) + ", here " + std::to_string(here.load()) + ", worked ";
    for (const std::atomic<int>& w : worked) out += std::to_string(w.load());
    out += ", " + thrown;
    {
        // A caller that leaves before it has finished anything: the threads are joined.
        StretchThreads left(count, [](std::size_t) { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
    }
    return out;
}

}  // namespace

class TestStretchWork : public QObject {
    Q_OBJECT

private slots:
    void stretchesGiveTheLinesOfTheWholeFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("count");
        QByteArray crlf;
        for (int i = 0; i < 997; ++i) crlf += "Name" + QByteArray::number(i) + ";V;X;13;03;1960;3;1\r\n";
        QTest::newRow("CR LF lines, a cut in every kind of place") << crlf << 7;
        QTest::newRow("lone CRs and 0x1A") << QByteArray("a;1\rb;2\x1A\x1A\rc;3\r\r\nd;4").repeated(300) << 5;
        QTest::newRow("no line end at all") << QByteArray(20000, 'x') << 4;
        QTest::newRow("more stretches than bytes") << QByteArray("a\nb\n") << 8;
        QTest::newRow("one stretch") << crlf << 1;
        QTest::newRow("empty file") << QByteArray() << 3;
    }
    void stretchesGiveTheLinesOfTheWholeFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, count);
        QTemporaryDir dir;
        const QString path = dir.filePath("GEDENKOR.DAT");
        QVERIFY(WriteWholeFile(path, bytes));
        const EntryFile file(NativePath(path));
        const std::vector<std::uint64_t> bounds = SplitIntoStretches(file, static_cast<std::size_t>(count));
        QCOMPARE(bounds.size(), static_cast<std::size_t>(count) + 1);
        QCOMPARE(bounds.front(), std::uint64_t{0});
        QCOMPARE(bounds.back(), file.size());
        std::vector<std::string> joined;
        for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
            QVERIFY(bounds[k] <= bounds[k + 1]);
            for (std::string& line : linesOf(file, bounds[k], bounds[k + 1])) joined.push_back(std::move(line));
        }
        QCOMPARE(joined, linesOf(file, 0, file.size()));
    }

    void everyStretchWorkedOnceUnderAThreadLimit_data() {
        QTest::addColumn<int>("limit");  // RLIMIT_NPROC of the child; 0: none
        QTest::newRow("threads to be had") << 0;
        QTest::newRow("no thread to be had") << 1;
        QTest::newRow("two threads, then none") << 3;
    }
    void everyStretchWorkedOnceUnderAThreadLimit() {
        QFETCH(int, limit);
        // The limit counts the threads of the user; root's are never refused.
        if (::geteuid() != 0) QSKIP("needs root to start a process as another user");
        int pipeFds[2];
        QCOMPARE(::pipe(pipeFds), 0);
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            ::close(pipeFds[0]);
            // An abort must end the child at once, not run the test framework's crash report.
            for (const int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE}) ::signal(sig, SIG_DFL);
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
            const rlimit cap{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            if (limit > 0 && ::setrlimit(RLIMIT_NPROC, &cap) != 0) ::_exit(3);
            // Nothing may leave the child but _exit: an exception would go on to run the test
            // framework in it, and exit handlers (the sanitizer's) want a thread of their own.
            try {
                const std::string out = workUnderLimit();
                ::_exit(::write(pipeFds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 4);
            } catch (const std::exception& e) {
                const std::string out = std::string("exception: ") + e.what();
                ::_exit(::write(pipeFds[1], out.data(), out.size()) > 0 ? 5 : 6);
            } catch (...) {
                ::_exit(7);
            }
        }
        ::close(pipeFds[1]);
        QByteArray out;
        char buffer[512];
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;)
            if (n > 0) out.append(buffer, static_cast<int>(n));
        ::close(pipeFds[0]);
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0,
                 qPrintable(QString("child ended with status %1: %2").arg(status).arg(QString::fromUtf8(out))));
        // The first error by stretch order; every stretch once, the failed ones too.
        QVERIFY2(out.endsWith(", worked 11111111, stretch 3"), out.constData());
        const int threads = out.mid(8, out.indexOf(',') - 8).toInt();
        if (limit == 0) QCOMPARE(threads, 7);
        if (limit == 1) QCOMPARE(threads, 0);
        // Other processes of that user may hold some of the three.
        if (limit == 3) QVERIFY2(threads <= 2, out.constData());
        QVERIFY2(out.contains(", here " + QByteArray::number(8 - threads) + ","), out.constData());
    }
};

QTEST_GUILESS_MAIN(TestStretchWork)
#include "test_stretchwork.moc"
