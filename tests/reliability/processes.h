// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Real processes for the writer tests, started from the bytes of their paths and arguments
// (a folder name that is not UTF-8 stays what it is), with what a test needs set in the
// child only: a file size limit with SIGXFSZ at its default, another user, a folder.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct ChildOptions {
    std::string folder;            // where stdout and stderr are kept (the test's own folder)
    std::string workingFolder;     // empty: the test's own
    long long fileSizeLimit = -1;  // RLIMIT_FSIZE in bytes, -1 none
    long long memoryLimit = -1;    // RLIMIT_AS in bytes, -1 none
    bool asNobody = false;         // uid and gid 65534, no other groups
    std::string input;             // on stdin
};

struct ChildResult {
    bool exited = false;
    int status = -1;  // the exit status, or the signal that ended it
    std::string out, err;
};

class Child {
public:
    Child(const std::vector<std::string>& argv, const ChildOptions& options, const std::string& tag)
        : outPath_(options.folder + "/." + tag + ".out"), errPath_(options.folder + "/." + tag + ".err") {
        const std::string inPath = options.folder + "/." + tag + ".in";
        {
            std::ofstream in(inPath, std::ios::binary);
            in << options.input;
        }
        std::vector<char*> args;  // made before the fork: the child only makes system calls
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ != 0) return;
        const int in = ::open(inPath.c_str(), O_RDONLY);
        const int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (in < 0 || out < 0 || err < 0) ::_exit(120);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // The program must ignore SIGXFSZ by itself: whatever this process does, the child
        // starts with the default (which ends a process).
        ::signal(SIGXFSZ, SIG_DFL);
        if (options.fileSizeLimit >= 0) {
            const rlimit lim{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
            if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(121);
        }
        if (options.memoryLimit >= 0) {
            const rlimit lim{static_cast<rlim_t>(options.memoryLimit), static_cast<rlim_t>(options.memoryLimit)};
            if (::setrlimit(RLIMIT_AS, &lim) != 0) ::_exit(121);
        }
        if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0) ::_exit(122);
        if (options.asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(123);
        ::execv(args[0], args.data());
        ::_exit(124);
    }

    pid_t pid() const { return pid_; }
    ChildResult wait() {
        ChildResult r;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0) {
        }
        r.exited = WIFEXITED(status);
        r.status = r.exited ? WEXITSTATUS(status) : WTERMSIG(status);
        r.out = slurp(outPath_);
        r.err = slurp(errPath_);
        return r;
    }

private:
    static std::string slurp(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    pid_t pid_ = -1;
    std::string outPath_, errPath_;
};

inline ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options,
                            const std::string& tag = "child") {
    Child c(argv, options, tag);
    return c.wait();
}

// Whether the process has left this program for another (a forked child has run execv).
inline bool RunsAnotherProgram(pid_t pid) {
    char mine[4096], its[4096];
    const ssize_t m = ::readlink("/proc/self/exe", mine, sizeof mine);
    const ssize_t n = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), its, sizeof its);
    return m > 0 && n > 0 &&
           std::string(mine, static_cast<std::size_t>(m)) != std::string(its, static_cast<std::size_t>(n));
}

// Whether the process has the file open (one of its descriptors in /proc names it).
inline bool HasOpen(pid_t pid, const std::string& path) {
    char* wanted = ::realpath(path.c_str(), nullptr);
    if (!wanted) return false;
    const std::string target = wanted;
    std::free(wanted);
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = ::opendir(fds.c_str());
    if (!dir) return false;
    bool found = false;
    while (const dirent* e = ::readdir(dir)) {
        char link[4096];
        const ssize_t n = ::readlink((fds + "/" + e->d_name).c_str(), link, sizeof link);
        if (n > 0 && std::string(link, static_cast<std::size_t>(n)) == target) found = true;
    }
    ::closedir(dir);
    return found;
}
