// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Another local user watching a folder while a save runs there: every temporary file that
// appears is opened for reading at once (inotify), as an intruder would try to.
//
//   temp_observer DIR SECONDS   prints "seen N opened M" at the end: N temporary files
//                               appeared, M of them could be opened; ends after SECONDS or
//                               when a file "observer.stop" appears in DIR
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("Aufruf: temp_observer ORDNER SEKUNDEN\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    const int fd = inotify_init1(IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, dir.c_str(), IN_CREATE) < 0) {
        std::perror("inotify");
        return 1;
    }
    std::puts("watching");
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
    long seen = 0, opened = 0;
    alignas(inotify_event) char buffer[64 * 1024];
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            const std::string name = e->len ? e->name : "";
            if (name == "observer.stop") {
                std::printf("seen %ld opened %ld\n", seen, opened);
                return 0;
            }
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".tmp") != 0) continue;
            ++seen;
            const int f = ::open((dir + "/" + name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (f >= 0) {
                ++opened;
                ::close(f);
            }
        }
    }
    std::printf("seen %ld opened %ld\n", seen, opened);
    return 0;
}
