// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The data file: location, reading, splitting, joining and the atomic save.
#include "core/datafile.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <thread>

#include "core/bytescan.h"
#include "core/datalocation.h"

bool AnniversaryEntry::operator==(const AnniversaryEntry& o) const {
    return Surname == o.Surname && FirstName == o.FirstName && Kind == o.Kind && Day == o.Day && Month == o.Month &&
           Year == o.Year && DaysAhead == o.DaysAhead && DaysBack == o.DaysBack;
}

namespace {

// The folder part of a path ("." for a bare name) and its last part.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The canonical form of path (every link resolved), empty when it cannot be had.
std::string canonical(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return {};
    std::string out(resolved);
    std::free(resolved);
    return out;
}

}  // namespace

std::string DataFilePathBesideProgram() {
    // /proc/self/exe already points past any symbolic link to the real program; the
    // canonical folder settles a linked folder too. The path is kept as bytes, whatever
    // the names of its folders, and there is no fallback: a GEDENKOR.DAT in the current
    // folder would be some other list.
    std::string exe(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
        if (n < 0)
            throw FileError(std::string("Der Ordner des Programms lässt sich nicht bestimmen: ") +
                            FileErrorCause(errno));
        if (static_cast<std::size_t>(n) < exe.size()) {
            exe.resize(static_cast<std::size_t>(n));
            break;
        }
        exe.resize(exe.size() * 2);
    }
    std::string dir = folderOf(exe);
    const std::string settled = canonical(dir);
    if (!settled.empty()) dir = settled;
    return (dir == "/" ? std::string() : dir) + "/GEDENKOR.DAT";
}

std::string FileErrorCause(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return "nicht vorhanden";
        case EACCES:
        case EPERM:
            return "keine Berechtigung";
        case EISDIR:
            return "ist ein Ordner";
        case ENOSPC:
        case EDQUOT:
            return "kein Platz mehr auf dem Datenträger";
        case EFBIG:
            return "Datei zu groß";
        case EROFS:
            return "Dateisystem nur lesbar";
        default:
            return std::string("Fehler des Systems (") + std::strerror(err) + ")";
    }
}

void IgnoreFileSizeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

namespace {

std::string describe(const std::string& path) { return path; }

[[noreturn]] void throwReadError(const std::string& path, int err) {
    throw FileError("Die Datei \"" + describe(path) + "\" kann nicht gelesen werden: " + FileErrorCause(err));
}

[[noreturn]] void throwWriteError(const std::string& path, const char* what, int err) {
    throw FileError("Die Datei \"" + describe(path) + "\" " + what + ": " + FileErrorCause(err));
}

// An empty name is no file: it must never turn into the current folder or the program's own list.
void requirePath(const std::string& path) {
    if (path.empty()) throw FileError("Kein Dateiname angegeben: ein leerer Pfad bezeichnet keine Datei.");
}

bool writeAllBytes(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

namespace {

// The file a save replaces: a link is kept as a link, so the file it points to is the one.
std::string saveTarget(const std::string& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    std::string target = canonical(path);
    if (!target.empty()) return target;
    // A link to a file not there yet: the new file goes where the link points.
    std::string to(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= to.size()) throwWriteError(path, "kann nicht angelegt werden", errno);
    to.resize(static_cast<std::size_t>(n));
    return to[0] == '/' ? to : folderOf(path) + "/" + to;
}

bool isHex(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Temporary files ".NAME.<hex>.tmp" of saves whose writer is gone: a writer holds an flock on
// its temporary file until the rename, so one that can be locked is held by no one. (A file
// just created and not locked yet may be taken too; its writer notices and takes another.)
void removeStaleTemporaries(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const std::string prefix = "." + name + ".";
    const std::string suffix = ".tmp";
    while (const dirent* e = ::readdir(d)) {
        const std::string_view n(e->d_name);
        if (n.size() <= prefix.size() + suffix.size() || n.substr(0, prefix.size()) != prefix ||
            n.substr(n.size() - suffix.size()) != suffix ||
            !isHex(n.substr(prefix.size(), n.size() - prefix.size() - suffix.size())))
            continue;
        const std::string file = dir + "/" + std::string(n);
        const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {
        }, named{};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::lstat(file.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev)
            ::unlink(file.c_str());
        ::close(fd);
    }
    ::closedir(d);
}

std::string userName(uid_t uid) {
    char buffer[4096];
    passwd pw{}, *found = nullptr;
    if (::getpwuid_r(uid, &pw, buffer, sizeof buffer, &found) == 0 && found) return found->pw_name;
    return std::to_string(uid);
}

std::string groupName(gid_t gid) {
    char buffer[4096];
    group gr{}, *found = nullptr;
    if (::getgrgid_r(gid, &gr, buffer, sizeof buffer, &found) == 0 && found) return found->gr_name;
    return std::to_string(gid);
}

constexpr const char* kAccessAcl = "system.posix_acl_access";

std::string attributeNote(const std::string& name, int err) {
    if (name == kAccessAcl)
        return "Die Zugriffsliste (ACL) der Datei konnte nicht übernommen werden: " + FileErrorCause(err);
    return "Das erweiterte Attribut \"" + name + "\" der Datei konnte nicht übernommen werden: " + FileErrorCause(err);
}

// The names of the extended attributes of a file (by path) or of an open file (by fd).
bool attributeNames(const std::string* path, int fd, std::vector<std::string>& names, int& err) {
    std::string list;
    for (;;) {
        const ssize_t size = path ? ::listxattr(path->c_str(), nullptr, 0) : ::flistxattr(fd, nullptr, 0);
        if (size < 0) break;
        list.resize(static_cast<std::size_t>(size));
        const ssize_t n =
            path ? ::listxattr(path->c_str(), list.data(), list.size()) : ::flistxattr(fd, list.data(), list.size());
        if (n >= 0) {
            list.resize(static_cast<std::size_t>(n));
            for (std::size_t at = 0; at < list.size();) {
                const std::size_t end = list.find('\0', at);
                const std::size_t stop = end == std::string::npos ? list.size() : end;
                if (stop > at) names.emplace_back(list, at, stop - at);
                at = stop + 1;
            }
            return true;
        }
        if (errno != ERANGE) break;
    }
    err = errno;
    return false;
}

bool attributeValue(const std::string* path, int fd, const std::string& name, std::string& value) {
    for (;;) {
        const ssize_t size =
            path ? ::getxattr(path->c_str(), name.c_str(), nullptr, 0) : ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t n = path ? ::getxattr(path->c_str(), name.c_str(), value.data(), value.size())
                               : ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (n >= 0) {
            value.resize(static_cast<std::size_t>(n));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

// The extended attributes of the old file (among them its ACL) onto the new one; an ACL the
// new file got from the folder's default ACL goes when the old file had none.
void carryAttributes(int fd, const std::string& target, std::vector<std::string>& notes) {
    std::vector<std::string> names;
    int err = 0;
    if (!attributeNames(&target, -1, names, err)) {
        if (err != ENOTSUP)
            notes.push_back("Die erweiterten Attribute der Datei konnten nicht gelesen werden: " + FileErrorCause(err));
        return;
    }
    std::vector<std::string> own;
    if (attributeNames(nullptr, fd, own, err) && std::find(own.begin(), own.end(), kAccessAcl) != own.end() &&
        std::find(names.begin(), names.end(), kAccessAcl) == names.end() && ::fremovexattr(fd, kAccessAcl) != 0)
        notes.push_back(attributeNote(kAccessAcl, errno));
    for (const std::string& name : names) {
        std::string value, present;
        if (!attributeValue(&target, -1, name, value)) {
            notes.push_back(attributeNote(name, errno));
            continue;
        }
        if (attributeValue(nullptr, fd, name, present) && present == value) continue;
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
            notes.push_back(attributeNote(name, errno));
    }
}

// Owner and group of the old file onto the new one where this process may give them.
void carryOwner(int fd, const struct stat& old, std::vector<std::string>& notes) {
    struct stat now {};
    if (::fstat(fd, &now) != 0 || (now.st_uid == old.st_uid && now.st_gid == old.st_gid)) return;
    if (::fchown(fd, old.st_uid, old.st_gid) == 0) return;
    const int err = errno;
    // A member of the old group can still give the group.
    const bool group = now.st_gid == old.st_gid || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
    if (now.st_uid != old.st_uid)
        notes.push_back("Der Eigentümer der Datei (" + userName(old.st_uid) +
                        ") konnte nicht übernommen werden, sie gehört jetzt " + userName(now.st_uid) + ": " +
                        FileErrorCause(err));
    if (!group)
        notes.push_back("Die Gruppe der Datei (" + groupName(old.st_gid) +
                        ") konnte nicht übernommen werden, sie ist jetzt " + groupName(now.st_gid) + ": " +
                        FileErrorCause(err));
}

}  // namespace

// Writes bytes to a new file beside target, flushes it to disk and renames it over
// target; the old file is never opened for writing. (QSaveFile is not used because a
// short write, as under a file size limit, still commits the cut file in Qt 6.4.)
SaveNotes SaveFileAtomically(const std::string& path, const std::string& bytes) {
    return SaveFileAtomically(path, [&](const ByteWriter& write) { write(bytes); });
}

SaveNotes SaveFileAtomically(const std::string& path, const std::function<void(const ByteWriter& write)>& produce) {
    requirePath(path);
    const std::string target = saveTarget(path);
    const std::string dir = folderOf(target);

    struct stat old {};
    const bool hadFile = ::stat(target.c_str(), &old) == 0;
    if (hadFile && !S_ISREG(old.st_mode))
        throw FileError("\"" + describe(path) + "\" ist keine Datei und kann nicht gespeichert werden.");
    removeStaleTemporaries(dir, nameOf(target));

    // No one but the owner can open the new file before it has the old one's owner and
    // group: created with the owner's bits only, it gets the old mode last.
    const mode_t createMode = hadFile ? (old.st_mode & 0700) : 0666;
    int fd = -1;
    std::string tmp;
    static thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%llx", static_cast<unsigned long long>(random()));
        tmp = dir + "/." + nameOf(target) + "." + suffix + ".tmp";
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, createMode);
        if (fd < 0) {
            if (errno != EEXIST && errno != EINTR) break;
            continue;
        }
        // Held until the rename: while it is, no other writer takes this file for stale.
        struct stat st {};
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
            // Taken away by another writer's clean-up before it was locked.
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) throwWriteError(path, "kann nicht angelegt werden", errno);

    const auto fail = [&](const char* what) {
        const int err = errno;
        ::unlink(tmp.c_str());
        ::close(fd);
        throwWriteError(path, what, err);
    };
    SaveNotes result;
    if (hadFile) {
        carryOwner(fd, old, result.notes);
        carryAttributes(fd, target, result.notes);
        // After the owner (a change of owner clears the set-id bits) and the ACL (whose mask
        // follows the group bits).
        if (::fchmod(fd, old.st_mode & 07777) != 0) fail("kann nicht angelegt werden");
    }
    int writeError = 0;
    try {
        produce([&](std::string_view piece) {
            if (writeError == 0 && !writeAllBytes(fd, piece)) writeError = errno;
            return writeError == 0;
        });
    } catch (...) {
        ::unlink(tmp.c_str());
        ::close(fd);
        throw;
    }
    if (writeError != 0) {
        errno = writeError;
        fail("kann nicht geschrieben werden");
    }
    if (::fsync(fd) != 0) fail("kann nicht geschrieben werden");
    if (::rename(tmp.c_str(), target.c_str()) != 0) fail("kann nicht gespeichert werden");
    // The data is on the disk (fsync): closing it, which also ends its flock, cannot lose it.
    ::close(fd);
    // Make the rename itself durable.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return result;
}

DataFileLock::DataFileLock(const std::string& path, std::chrono::milliseconds wait) : path_(path) {
    requirePath(path);
    // Every writer of the data file takes the lock first: the user's data folder is made here.
    EnsureDataFolder(path);
    const std::string target = saveTarget(path);
    lockPath_ = folderOf(target) + "/." + nameOf(target) + ".lock";
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::chrono::milliseconds pause{1};
    for (;;) {
        if (fd_ < 0) {
            fd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | flags, 0644);
            // A lock file made by another user may be only readable; that is enough for flock.
            if (fd_ < 0 && errno == EACCES) fd_ = ::open(lockPath_.c_str(), O_RDONLY | flags);
            if (fd_ < 0) {
                if (errno == EINTR) continue;
                throwWriteError(path, "kann nicht gespeichert werden", errno);
            }
            struct stat st {};
            if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
                ::close(fd_);
                fd_ = -1;
                throw FileError("Die Datei \"" + describe(path) + "\" kann nicht gespeichert werden: \"" + lockPath_ +
                                "\" ist keine Datei.");
            }
        }
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            // The holder before may have removed the file this one opened: then the lock is
            // on a file no one else will ever lock, and the one under the name counts.
            struct stat held {
            }, named{};
            if (::fstat(fd_, &held) == 0 && ::stat(lockPath_.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
                held.st_dev == named.st_dev)
                return;
            ::close(fd_);
            fd_ = -1;
            continue;
        }
        const int err = errno;
        if (err == EINTR) continue;
        if (err != EWOULDBLOCK) {
            ::close(fd_);
            fd_ = -1;
            throwWriteError(path, "kann nicht gesperrt werden", err);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd_);
            fd_ = -1;
            const auto seconds =
                std::chrono::duration_cast<std::chrono::seconds>(wait + std::chrono::milliseconds{999});
            throw FileError("Die Datei \"" + describe(path) +
                            "\" wird gerade von einem anderen Programm gespeichert und ist nach " +
                            std::to_string(seconds.count()) +
                            " Sekunden Warten noch nicht frei. Bitte später noch einmal versuchen.");
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds{50});
    }
}

DataFileLock::~DataFileLock() { release(); }

void DataFileLock::release() {
    if (fd_ < 0) return;
    // Removed while still held: a writer waiting on this file finds it gone and takes the next one.
    ::unlink(lockPath_.c_str());
    ::close(fd_);
    fd_ = -1;
}

EntryLineSplitter::EntryLineSplitter(EntryLineSink onLine, std::size_t maxLine)
    : onLine_(std::move(onLine)), maxLine_(maxLine) {
    pending_.reserve(MaxLineLength);
}

EntryLineSplitter::EntryLineSplitter(CountedEntryLineSink onLine) : onCountedLine_(std::move(onLine)) {
    pending_.reserve(MaxLineLength);
}

void EntryLineSplitter::handOn(std::string_view line, int separators) {
    if (line.size() > maxLine_) {
        line = line.substr(0, maxLine_);
        separators = -1;
    }
    if (!onCountedLine_)
        onLine_(line);
    else
        onCountedLine_(line,
                       separators >= 0 ? separators : static_cast<int>(std::count(line.begin(), line.end(), ';')));
}

namespace {

// Separator masks hold a few bits; the base x86-64 has no popcount instruction, and
// clearing the bits one by one is cheaper than the library's general count.
inline int countBits(std::uint64_t m) {
    int n = 0;
    for (; m; m &= m - 1) ++n;
    return n;
}

}  // namespace

void EntryLineSplitter::feed(std::string_view bytes) {
    const char* const data = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t lineStart = 0;
    if (afterCr_ && n > 0) {
        afterCr_ = false;
        if (data[0] == '\n') lineStart = 1;
    }
    int separators = 0;  // in the line being scanned, as far as it lies in this piece
    for (std::size_t block = 0; block < n; block += bytescan::BlockSize) {
        std::uint64_t ends, seps;
        bytescan::ScanBlock(data + block, std::min(bytescan::BlockSize, n - block), ends, seps);
        for (; ends; ends &= ends - 1) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctzll(ends));
            const std::size_t pos = block + bit;
            // The separators before this end belong to the line it ends.
            const std::uint64_t before = seps & ((std::uint64_t{1} << bit) - 1);
            seps ^= before;
            separators += countBits(before);
            if (pos < lineStart) continue;  // the LF of a CR LF, already taken
            const std::string_view line(data + lineStart, pos - lineStart);
            if (lineOpen_) {
                // The line began in an earlier piece.
                pending_.append(line.substr(0, maxLine_ - pending_.size()));
                handOn(pending_, -1);
                pending_.clear();
                lineOpen_ = false;
            } else {
                handOn(line, separators);
            }
            separators = 0;
            lineStart = pos + 1;
            if (data[pos] == '\r') {
                if (pos + 1 == n)
                    afterCr_ = true;
                else if (data[pos + 1] == '\n')
                    lineStart = pos + 2;
            }
        }
        separators += countBits(seps);
    }
    if (lineStart < n) {
        // The line goes on in the next piece: keep what fits.
        lineOpen_ = true;
        pending_.append(std::string_view(data + lineStart, n - lineStart).substr(0, maxLine_ - pending_.size()));
    }
}

void EntryLineSplitter::finish() {
    if (lineOpen_) {
        handOn(pending_, -1);
        pending_.clear();
        lineOpen_ = false;
    }
    afterCr_ = false;
}
EntryFile::EntryFile(const std::string& path) : path_(path) {
    requirePath(path);
    // O_NONBLOCK: a FIFO or device under the file's name must not stall the program.
    do {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return;
        throwReadError(path, errno);
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        const bool regular = S_ISREG(st.st_mode);
        ::close(fd_);
        fd_ = -1;
        if (!regular) throw FileError("\"" + describe(path) + "\" ist keine Datei und kann nicht gelesen werden.");
        throwReadError(path, err);
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

EntryFile::~EntryFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t EntryFile::readAt(std::uint64_t offset, char* into, std::size_t count) const {
    for (;;) {
        const ssize_t n = ::pread(fd_, into, count, static_cast<off_t>(offset));
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throwReadError(path_, errno);
    }
}

void EntryFile::read(std::uint64_t begin, std::uint64_t end, EntryLineSplitter& splitter) const {
    // Pieces of 128 KiB, or the size of a smaller file (and one byte more, to see its end at
    // once); left uninitialised, so that a small file costs no pages it does not fill.
    const std::uint64_t expected = std::min(end, size_ + 1) - std::min(begin, size_);
    const std::size_t capacity = static_cast<std::size_t>(std::clamp<std::uint64_t>(expected, 4096, 1 << 17));
    const std::unique_ptr<char[]> buffer(new char[capacity]);
    while (begin < end) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, end - begin));
        const std::size_t n = readAt(begin, buffer.get(), want);
        if (n == 0) break;
        splitter.feed(std::string_view(buffer.get(), n));
        begin += n;
    }
    splitter.finish();
}

bool EntryFile::contains(char byte) const {
    std::string buffer(std::size_t{1} << 17, '\0');
    for (std::uint64_t at = 0;;) {
        const std::size_t n = readAt(at, buffer.data(), buffer.size());
        if (n == 0) return false;
        if (std::memchr(buffer.data(), byte, n)) return true;
        at += n;
    }
}

std::uint64_t EntryFile::lineStartFrom(std::uint64_t offset) const {
    if (offset == 0) return 0;
    // Look from the byte before offset for the first line end; a CR LF is one end. A file
    // without line ends has no split point, and finding that out must not cost a read of
    // the rest of it: past the window the whole rest counts as one part.
    std::uint64_t at = offset - 1;
    char buffer[4096];
    bool afterCr = false;
    for (;;) {
        if (at - (offset - 1) >= LineSearchWindow && !afterCr) return size_;
        const std::size_t n = readAt(at, buffer, sizeof buffer);
        if (n == 0) return afterCr ? at : size_;
        for (std::size_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (afterCr) return c == '\n' ? at + i + 1 : at + i;
            if (c == '\n' || c == '\x1A') return at + i + 1;
            if (c == '\r') afterCr = true;
        }
        at += n;
    }
}

bool ForEachEntryLine(const std::string& path, const EntryLineSink& onLine) {
    const EntryFile file(path);
    if (!file.found()) return false;
    EntryLineSplitter splitter(onLine);
    file.read(0, UINT64_MAX, splitter);
    return true;
}

bool ForEachCountedEntryLine(const std::string& path, const CountedEntryLineSink& onLine) {
    const EntryFile file(path);
    if (!file.found()) return false;
    EntryLineSplitter splitter(onLine);
    file.read(0, UINT64_MAX, splitter);
    return true;
}

namespace {

EntryLines readLines(const std::string& path, std::size_t maxLine) {
    EntryLines result;
    const EntryFile file(path);
    if (!file.found()) return result;
    result.found = true;
    EntryLineSplitter splitter([&](std::string_view line) { result.lines.emplace_back(line); }, maxLine);
    file.read(0, UINT64_MAX, splitter);
    return result;
}

}  // namespace

EntryLines ReadEntryLines(const std::string& path) { return readLines(path, MaxLineLength); }

EntryLines ReadEntryFileForUpdate(const std::string& path) {
    EntryLines result;
    const EntryFile file(path);
    if (!file.found()) return result;
    result.found = true;
    // Before a single line is held: a 2 GB file of zeros must not be taken in first.
    if (file.contains('\0'))
        throw FileError("Die Datei \"" + describe(path) +
                        "\" ist keine Gedenkor-Datendatei (sie enthält Null-Bytes) und wird nicht verändert.");
    try {
        EntryLineSplitter splitter([&](std::string_view line) { result.lines.emplace_back(line); }, SIZE_MAX);
        file.read(0, UINT64_MAX, splitter);
    } catch (const std::bad_alloc&) {
        throw FileError("Die Datei \"" + describe(path) +
                        "\" kann nicht gelesen werden: nicht genug Arbeitsspeicher für ihre Zeilen.");
    }
    const bool anyLine = !result.lines.empty();
    const bool separator = std::any_of(result.lines.begin(), result.lines.end(),
                                       [](const std::string& l) { return l.find(';') != std::string::npos; });
    // An address book or a calendar has ";" in many lines, but never begins as a data file could.
    const auto begins = [&](std::string_view word) {
        if (!anyLine || result.lines.front().size() < word.size()) return false;
        return std::equal(word.begin(), word.end(), result.lines.front().begin(),
                          [](char w, char c) { return std::toupper(static_cast<unsigned char>(c)) == w; });
    };
    if (begins("BEGIN:VCARD") || begins("BEGIN:VCALENDAR"))
        throw FileError("Die Datei \"" + describe(path) +
                        "\" ist keine Gedenkor-Datendatei (sie ist ein Adressbuch oder ein Kalender) und wird nicht "
                        "verändert.");
    if (anyLine && !separator)
        throw FileError(
            "Die Datei \"" + describe(path) +
            "\" ist keine Gedenkor-Datendatei (keine ihrer Zeilen enthält ein \";\") und wird nicht verändert.");
    return result;
}

EntryFields SplitEntryLine(std::string_view line) {
    EntryFields f;
    // Eight separators at most are ever used: each field search starts after the last
    // one found, and once a search fails (or a separator lies beyond the 200-character
    // cut) every later one fails too, because the rest only ever gets shorter.
    std::uint32_t sep[8];
    int count = 0;
    for (std::size_t p = line.find(';'); p != std::string_view::npos && count < 8; p = line.find(';', p + 1))
        sep[count++] = static_cast<std::uint32_t>(p);
    const char* const base = line.data();
    std::size_t begin = 0, end = line.size();
    int k = 0;
    bool found = false;
    for (int i = 0; i < 7; ++i) {
        found = k < count && sep[k] < end;
        if (found) {
            f.field[i] = std::string_view(base + begin, sep[k] - begin);
            begin = sep[k++] + 1;
        } else {
            f.field[i] = std::string_view(base + begin, end - begin);
        }
        end = std::min(end, begin + MaxRemainderLength);
    }
    if (!found)
        f.field[7] = std::string_view("1");
    else if (k < count && sep[k] < end)
        f.field[7] = std::string_view(base + begin, sep[k] - begin);
    else
        f.field[7] = std::string_view(base + begin, end - begin);
    return f;
}

AnniversaryEntry ParseEntryLine(std::string_view line) {
    const EntryFields f = SplitEntryLine(line);
    AnniversaryEntry e;
    e.Surname = f.field[0];
    e.FirstName = f.field[1];
    e.Kind = f.field[2];
    e.Day = f.field[3];
    e.Month = f.field[4];
    e.Year = f.field[5];
    e.DaysAhead = f.field[6];
    e.DaysBack = f.field[7];
    return e;
}

std::string FormatEntryLine(const AnniversaryEntry& e) {
    std::string line;
    line.reserve(e.Surname.size() + e.FirstName.size() + e.Kind.size() + 24);
    for (const std::string* f : {&e.Surname, &e.FirstName, &e.Kind, &e.Day, &e.Month, &e.Year, &e.DaysAhead}) {
        line += *f;
        line += ';';
    }
    line += e.DaysBack;
    return line;
}

void SortEntryLines(std::vector<std::string>& lines) {
    // std::string compares through char_traits<char>::compare, which is memcmp: byte order.
    if (std::is_sorted(lines.begin(), lines.end())) return;
    std::stable_sort(lines.begin(), lines.end());
}

namespace {

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string bytes;
    std::size_t total = 0;
    for (const auto& l : lines) total += l.size() + 2;
    bytes.reserve(total);
    for (const auto& l : lines) {
        bytes += l;
        bytes += "\r\n";
    }
    return bytes;
}

}  // namespace

SaveNotes WriteEntryLines(const DataFileLock& held, const std::vector<std::string>& lines) {
    if (std::is_sorted(lines.begin(), lines.end())) return SaveFileAtomically(held.path(), joinedLines(lines));
    std::vector<std::string> sorted = lines;
    SortEntryLines(sorted);
    return SaveFileAtomically(held.path(), joinedLines(sorted));
}

SaveNotes WriteEntryLines(const std::string& path, std::vector<std::string> lines) {
    const DataFileLock lock(path);
    SortEntryLines(lines);
    return WriteEntryLines(lock, lines);
}

SaveNotes UpdateEntryFile(const std::string& path, const EntryAdder& addEntries) {
    const DataFileLock lock(path);
    EntryLines file = ReadEntryFileForUpdate(path);
    std::vector<std::string> added = addEntries(file.lines);
    if (added.empty()) return {};
    file.lines.insert(file.lines.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    SortEntryLines(file.lines);
    return WriteEntryLines(lock, file.lines);
}
