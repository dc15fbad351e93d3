// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The link race of test_link_race for as long as asked (default 60 s): a second user
// (nobody) turns a name in a sticky folder from a file of its own into a link to one of the
// user's private files and back, while saves go through the user's own link to that name.
// Prints the tries, the saves and the refusals; exits 1 as soon as the private file changed.
// Run as root: bench_link_race [SECONDS]
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/atomicsave.h"
#include "core/fileerror.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    const long seconds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 60;
    if (::geteuid() != 0 || seconds < 1) {
        std::fprintf(stderr, "bench_link_race [SECONDS]: as root, to become nobody for the racer\n");
        return 2;
    }
    char pattern[] = "/tmp/bench_link_race.XXXXXX";
    const std::string root = ::mkdtemp(pattern);
    const std::string shared = root + "/shared", own = root + "/own", victim = own + "/wichtig";
    const std::string link = shared + "/v", a = shared + "/a", fileTmp = shared + "/.f", linkTmp = shared + "/.l";
    const std::string secret = "nur für mich\n";
    if (::chmod(root.c_str(), 0711) != 0 || ::mkdir(shared.c_str(), 0700) != 0 || ::chmod(shared.c_str(), 01777) != 0 ||
        ::mkdir(own.c_str(), 0700) != 0 || ::symlink("a", link.c_str()) != 0)
        return 2;
    std::ofstream(victim, std::ios::binary) << secret;
    ::chmod(victim.c_str(), 0600);
    const pid_t racer = ::fork();
    if (racer == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
        for (;;) {
            ::unlink(linkTmp.c_str());
            if (::symlink(victim.c_str(), linkTmp.c_str()) == 0) ::rename(linkTmp.c_str(), a.c_str());
            const int fd = ::open(fileTmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
            if (fd >= 0) ::close(fd);
            ::rename(fileTmp.c_str(), a.c_str());
        }
    }
    long written = 0, refused = 0;
    bool changed = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!changed && std::chrono::steady_clock::now() < end) {
        try {
            SaveFileAtomically(link, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
            ++written;
        } catch (const FileError&) {
            ++refused;
        }
        struct stat st {};
        if (::lstat(a.c_str(), &st) == 0 && st.st_uid == 0) ::unlink(a.c_str());
        changed = slurp(victim) != secret;
    }
    ::kill(racer, SIGKILL);
    ::waitpid(racer, nullptr, 0);
    std::printf("%ld tries in %ld s: %ld written, %ld refused; the private file %s\n", written + refused, seconds,
                written, refused, changed ? "WAS OVERWRITTEN" : "unchanged");
    const std::string clean = "rm -rf '" + root + "'";
    if (std::system(clean.c_str()) != 0) std::fprintf(stderr, "%s left behind\n", root.c_str());
    return changed ? 1 : 0;
}
