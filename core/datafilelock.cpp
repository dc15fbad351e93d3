// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The writers' lock: an flock on ".NAME.lock" beside the data file, taken with a short
// back-off until the wait is over, and removed by its holder before it lets go.
#include "core/datafilelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "core/atomicsave.h"
#include "core/datalocation.h"
#include "core/envseconds.h"

namespace {

// Why the lock file cannot be had, named with the lock file (not the data file, which may be
// all right) and, where another user's file is in the way, its owner and what to do.
[[noreturn]] void throwLockFileError(const std::string& path, const std::string& lockPath, int err) {
    const std::string head = "Die Datei \"" + path + "\" kann nicht gespeichert werden: die Sperrdatei \"" + lockPath;
    struct stat st {};
    const bool there = ::lstat(lockPath.c_str(), &st) == 0;
    if (there && S_ISLNK(st.st_mode))
        throw FileError(head +
                        "\" ist ein symbolischer Verweis; einem Verweis folgt die Sperre nicht. Bitte den Verweis "
                        "entfernen.");
    if (there && S_ISDIR(st.st_mode)) throw FileError(head + "\" ist ein Ordner. Bitte den Ordner entfernen.");
    if (there && (err == EACCES || err == EPERM) && st.st_uid != ::geteuid()) {
        const std::string owner = UserName(st.st_uid);
        throw FileError(head + "\" gehört " + owner + " und lässt sich nicht öffnen: " + FileErrorCause(err) +
                        ". Wenn " + owner + " gerade nichts speichert, kann " + owner +
                        " (oder wer den Ordner verwaltet) sie löschen.");
    }
    if (!there)
        throw FileError(head + "\" kann im Ordner \"" + FolderOf(lockPath) +
                        "\" nicht angelegt werden: " + FileErrorCause(err));
    throw FileError(head + "\" lässt sich nicht öffnen: " + FileErrorCause(err));
}

// ", die Sperrdatei "…" gehört nobody": for the message after the wait, when the lock file
// (made by the writer that holds it) is another user's.
std::string heldBy(int fd, const std::string& lockPath) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_uid == ::geteuid()) return {};
    return " (die Sperrdatei \"" + lockPath + "\" gehört " + UserName(st.st_uid) + ")";
}

}  // namespace

std::chrono::milliseconds DataFileLock::Wait() {
    long seconds = std::chrono::duration_cast<std::chrono::seconds>(DefaultWait).count();
    std::string why;
    if (!ReadEnvSeconds("GEDENKOR_LOCK_WAIT_SECONDS", 3600, seconds, why)) throw FileError(why);
    return std::chrono::seconds(seconds);
}

// A descriptor held by fd_ closes as an exception leaves the constructor.
DataFileLock::DataFileLock(const std::string& path, std::chrono::milliseconds wait,
                           const std::function<void()>& whileWaiting)
    : path_(path) {
    RequirePath(path);
    // Every writer of the data file takes the lock first: the user's data folder is made here.
    EnsureDataFolder(path);
    const std::string target = SaveTargetOf(path);
    lockPath_ = FolderOf(target) + "/." + NameOf(target) + ".lock";
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::chrono::milliseconds pause{1};
    for (;;) {
        if (!fd_) {
            fd_.reset(::open(lockPath_.c_str(), O_RDWR | O_CREAT | flags, 0644));
            int err = errno;
            // A lock file made by another user may be only readable; that is enough for flock.
            if (!fd_ && err == EACCES) {
                fd_.reset(::open(lockPath_.c_str(), O_RDONLY | flags));
                // None there, and none may be made: the folder is closed to this user.
                if (!fd_ && errno != ENOENT) err = errno;
            }
            if (!fd_) {
                if (err == EINTR) continue;
                throwLockFileError(path, lockPath_, err);
            }
            struct stat st {};
            if (::fstat(fd_.get(), &st) != 0 || !S_ISREG(st.st_mode))
                throw FileError("Die Datei \"" + path + "\" kann nicht gespeichert werden: \"" + lockPath_ +
                                "\" ist keine Datei.");
        }
        if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) {
            // The holder before may have removed the file this one opened: then the lock is
            // on a file no one else will ever lock, and the one under the name counts.
            struct stat held {
            }, named{};
            if (::fstat(fd_.get(), &held) == 0 && ::stat(lockPath_.c_str(), &named) == 0 &&
                held.st_ino == named.st_ino && held.st_dev == named.st_dev)
                return;
            fd_.reset();
            continue;
        }
        const int err = errno;
        if (err == EINTR) continue;
        if (err != EWOULDBLOCK) ThrowWriteError(path, "kann nicht gesperrt werden", err);
        if (std::chrono::steady_clock::now() >= deadline) {
            const auto seconds =
                std::chrono::duration_cast<std::chrono::seconds>(wait + std::chrono::milliseconds{999});
            throw FileError(
                "Die Datei \"" + path + "\" wird gerade von einem anderen Programm gespeichert und ist nach " +
                std::to_string(seconds.count()) + (seconds.count() == 1 ? " Sekunde" : " Sekunden") +
                " Warten noch nicht frei" + heldBy(fd_.get(), lockPath_) + ". Bitte später noch einmal versuchen.");
        }
        if (whileWaiting) whileWaiting();
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds{50});
    }
}

DataFileLock::~DataFileLock() { release(); }

void DataFileLock::release() {
    if (!fd_) return;
    // Removed while still held: a writer waiting on this file finds it gone and takes the next one.
    ::unlink(lockPath_.c_str());
    fd_.reset();
}
