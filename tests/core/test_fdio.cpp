// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Writing all of some bytes and reading a descriptor to its end: more than one pipe buffer
// goes through whole, a bound is kept, and a failure is told by its errno.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QTest>
#include <cerrno>
#include <thread>

#include "core/fdio.h"
#include "core/uniquefd.h"

class TestFdIo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ::signal(SIGPIPE, SIG_IGN); }

    // Four pipe buffers: the writer is held up until the reader has taken some.
    void bytesGoThroughWhole() {
        int fds[2];
        QVERIFY(::pipe(fds) == 0);
        UniqueFd in(fds[0]), out(fds[1]);
        std::string sent(256 * 1024, '\0');
        for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7);
        int written = -1;
        std::thread writer([&] {
            written = WriteAll(out.get(), sent);
            out.reset();
        });
        std::string got;
        const ReadAllResult read = ReadAll(in.get(), got);
        writer.join();
        QCOMPARE(written, 0);
        QVERIFY(read.ok());
        QVERIFY(got == sent);
    }

    void aBoundIsKept() {
        int fds[2];
        QVERIFY(::pipe(fds) == 0);
        UniqueFd in(fds[0]), out(fds[1]);
        QCOMPARE(WriteAll(out.get(), std::string(1000, 'x')), 0);
        out.reset();
        std::string got = "before:";
        const ReadAllResult read = ReadAll(in.get(), got, 500);
        QVERIFY(read.tooLarge);
        QCOMPARE(read.error, 0);
        QVERIFY(got.rfind("before:", 0) == 0);  // appended to what was there
        QVERIFY(got.size() > 500);
    }

    void failuresAreTheirErrno() {
        std::string got;
        QCOMPARE(ReadAll(-1, got).error, EBADF);
        int fds[2];
        QVERIFY(::pipe(fds) == 0);
        UniqueFd in(fds[0]), out(fds[1]);
        in.reset();  // nobody reads: the write fails
        QCOMPARE(WriteAll(out.get(), "x"), EPIPE);
        QCOMPARE(WriteAll(out.get(), std::string()), 0);  // nothing to write is no failure
    }
};

QTEST_APPLESS_MAIN(TestFdIo)
#include "test_fdio.moc"
