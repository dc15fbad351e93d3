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
#include "core/entrylines.h"
#include "core/envseconds.h"

namespace {

std::string lockPathOf(const WalkedPath& walked, const std::string& lockName) {
    return (walked.folderPath().empty() ? std::string(".") : walked.folderPath()) + "/" + lockName;
}

// Why the lock file cannot be had, named with the lock file (not the data file, which may be
// all right) and, where another user's file is in the way, its owner and what to do.
[[noreturn]] void throwLockFileError(const WalkedPath& walked, const std::string& lockName, int err) {
    // Without the folder neither the lock nor the file can be made: said as every writer says it.
    if (walked.folder() < 0)
        throw FileError("Die Datei \"" + walked.path() +
                        "\" kann nicht angelegt werden: " + MissingFolderCause(walked.folderPath(), walked.missing()));
    const std::string lockPath = lockPathOf(walked, lockName);
    const std::string head =
        "Die Datei \"" + walked.path() + "\" kann nicht gespeichert werden: die Sperrdatei \"" + lockPath;
    struct stat st {};
    const bool there = ::fstatat(walked.folder(), lockName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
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

// A lock file that is no plain file of one name is refused: a hard link made as the lock
// file would let a writer lock (and once remove) a file that is not its lock at all.
void requireLockFile(const WalkedPath& walked, const std::string& lockName, const struct stat& st) {
    const std::string head = "Die Datei \"" + walked.path() + "\" kann nicht gespeichert werden: die Sperrdatei \"" +
                             lockPathOf(walked, lockName) + "\"";
    if (!S_ISREG(st.st_mode)) throw FileError(head + " ist keine Datei.");
    if (st.st_nlink > 1)
        throw FileError(head + " hat " + std::to_string(st.st_nlink) + " Namen (feste Verweise, ln) und gehört " +
                        UserName(st.st_uid) +
                        "; eine solche Sperrdatei ist nicht die des Programms, sondern ein weiterer Name einer "
                        "anderen Datei. Bitte diesen Namen der Sperrdatei entfernen (oder von " +
                        UserName(st.st_uid) + " oder wer den Ordner verwaltet entfernen lassen).");
}

constexpr int kLockFlags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;

// Opens the lock file in the walk's folder: made anew (made is then true) where none is
// there and create allows, else the one there, read-only where it is another user's that
// this user may only read (enough for flock). Invalid, with errno, when it cannot be had.
UniqueFd openLockFile(const WalkedPath& walked, const std::string& lockName, bool create, bool& made) {
    made = false;
    if (walked.folder() < 0) {
        errno = walked.missing();
        return UniqueFd();
    }
    for (;;) {
        if (create) {
            // Readable for other users' writers in a shared folder; in a private one the user's alone.
            const mode_t mode = walked.inPrivateFolder() ? 0600 : 0644;
            UniqueFd fd(::openat(walked.folder(), lockName.c_str(), O_RDWR | O_CREAT | O_EXCL | kLockFlags, mode));
            if (fd) {
                made = true;
                if (walked.inPrivateFolder()) ::fchmod(fd.get(), 0600);
                return fd;
            }
            if (errno == EINTR) continue;
            if (errno != EEXIST) return UniqueFd();
        }
        UniqueFd fd(::openat(walked.folder(), lockName.c_str(), O_RDWR | kLockFlags));
        if (!fd && errno == EACCES) {
            fd.reset(::openat(walked.folder(), lockName.c_str(), O_RDONLY | kLockFlags));
            if (!fd && errno == ENOENT) errno = EACCES;
        }
        // Gone between the two opens (its holder let go): make one.
        if (!fd && errno == ENOENT && create) continue;
        if (!fd && errno == EINTR) continue;
        return fd;
    }
}

// ", die Sperrdatei "…" gehört nobody": for the message after the wait, when the lock file
// (made by the writer that holds it) is another user's.
std::string heldBy(int fd, const std::string& lockPath) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_uid == ::geteuid()) return {};
    return " (die Sperrdatei \"" + lockPath + "\" gehört " + UserName(st.st_uid) + ")";
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_ino == b.st_ino && a.st_dev == b.st_dev; }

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
    : walked_((RequirePath(path),
               // Every writer of the data file takes the lock first: the user's data folder is made here.
               EnsureDataFolder(path), WalkedPath(path))) {
    take(wait, whileWaiting);
}

DataFileLock::DataFileLock(WalkedPath walked, std::chrono::milliseconds wait, const std::function<void()>& whileWaiting)
    : walked_(std::move(walked)) {
    take(wait, whileWaiting);
}

void DataFileLock::take(std::chrono::milliseconds wait, const std::function<void()>& whileWaiting) {
    lockName_ = "." + walked_.name() + ".lock";
    const int dir = walked_.folder();
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::chrono::milliseconds pause{1};
    for (;;) {
        if (!fd_) {
            fd_ = openLockFile(walked_, lockName_, true, made_);
            if (!fd_) throwLockFileError(walked_, lockName_, errno);
            struct stat st {};
            if (::fstat(fd_.get(), &st) != 0) ThrowWriteError(path(), "kann nicht gesperrt werden", errno);
            requireLockFile(walked_, lockName_, st);
        }
        if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) {
            // The holder before may have removed the file this one opened: then the lock is
            // on a file no one else will ever lock, and the one under the name counts.
            struct stat held {
            }, named{};
            if (::fstat(fd_.get(), &held) == 0 && ::fstatat(dir, lockName_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                sameFile(held, named)) {
                // A lock file of this user's that no one holds and this process did not make
                // was left by a writer that was killed: it goes, and a new one is made, so
                // that the one removed at the end is always one this process made.
                if (!made_ && held.st_uid == ::geteuid() && held.st_nlink == 1) {
                    ::unlinkat(dir, lockName_.c_str(), 0);
                    fd_.reset();
                    continue;
                }
                return;
            }
            fd_.reset();
            continue;
        }
        const int err = errno;
        if (err == EINTR) continue;
        if (err != EWOULDBLOCK) ThrowWriteError(path(), "kann nicht gesperrt werden", err);
        if (std::chrono::steady_clock::now() >= deadline) {
            const auto seconds =
                std::chrono::duration_cast<std::chrono::seconds>(wait + std::chrono::milliseconds{999});
            throw FileError("Die Datei \"" + path() +
                            "\" wird gerade von einem anderen Programm gespeichert und ist nach " +
                            std::to_string(seconds.count()) + (seconds.count() == 1 ? " Sekunde" : " Sekunden") +
                            " Warten noch nicht frei" + heldBy(fd_.get(), lockPathOf(walked_, lockName_)) +
                            ". Bitte später noch einmal versuchen.");
        }
        if (whileWaiting) whileWaiting();
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds{50});
    }
}

DataFileLock::~DataFileLock() { release(); }

void DataFileLock::release() {
    if (!fd_) return;
    // Removed while still held: a writer waiting on this file finds it gone and takes the
    // next one. Only the file this process made, while it is the one under the name and
    // this user's: another user's file (a hard link planted there) is never removed.
    struct stat held {
    }, named{};
    if (made_ && ::fstat(fd_.get(), &held) == 0 && held.st_uid == ::geteuid() &&
        ::fstatat(walked_.folder(), lockName_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(held, named))
        ::unlinkat(walked_.folder(), lockName_.c_str(), 0);
    fd_.reset();
    made_ = false;
}

WalkedPath CheckDataFileSave(const std::string& path) {
    RequirePath(path);
    EnsureDataFolder(path);
    WalkedPath walked(path);
    const std::string lockName = "." + walked.name() + ".lock";
    struct stat st {};
    if (walked.folder() >= 0 && ::fstatat(walked.folder(), lockName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // One there: it must open as the lock opens it, and be a plain file of one name.
        bool made = false;
        const UniqueFd fd = openLockFile(walked, lockName, false, made);
        if (!fd) throwLockFileError(walked, lockName, errno);
        if (::fstat(fd.get(), &st) != 0) ThrowWriteError(path, "kann nicht gesperrt werden", errno);
        requireLockFile(walked, lockName, st);
    } else if (walked.folder() < 0) {
        throwLockFileError(walked, lockName, walked.missing());
    } else if (::faccessat(walked.folder(), ".", W_OK, AT_EACCESS) != 0) {
        // None there: the save makes it first, so a folder it cannot be made in (no write
        // permission, a file system mounted read-only) is said of the lock file, as the save says it.
        throwLockFileError(walked, lockName, errno);
    }
    // The writers read the file before they save it: what cannot be read is said as they say it.
    { const EntryFile readable(walked); }
    CheckSaveable(walked);
    return walked;
}
