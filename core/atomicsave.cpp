// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The atomic save: temporary file, owner, attributes and mode carried over, fsync, rename,
// fsync of the folder; temporaries of killed writers cleared away.
#include "core/atomicsave.h"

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
#include <cstdio>
#include <memory>
#include <random>

#include "core/fdio.h"
#include "core/uniquefd.h"

namespace {

// False with errno set, as the callers read it.
bool writeAllBytes(int fd, std::string_view bytes) {
    const int err = WriteAll(fd, bytes);
    errno = err;
    return err == 0;
}

bool isHex(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Temporary files ".NAME.<hex>.tmp" of saves whose writer is gone: a writer holds an flock on
// its temporary file until the rename, so one that can be locked is held by no one. (A file
// just created and not locked yet may be taken too; its writer notices and takes another.)
void removeStaleTemporaries(int dir, const std::string& name) {
    const int listed = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return;
    const std::unique_ptr<DIR, int (*)(DIR*)> d(::fdopendir(listed), &::closedir);
    if (!d) {
        ::close(listed);
        return;
    }
    const std::string prefix = "." + name + ".";
    const std::string suffix = ".tmp";
    while (const dirent* e = ::readdir(d.get())) {
        const std::string_view n(e->d_name);
        if (n.size() <= prefix.size() + suffix.size() || n.substr(0, prefix.size()) != prefix ||
            n.substr(n.size() - suffix.size()) != suffix ||
            !isHex(n.substr(prefix.size(), n.size() - prefix.size() - suffix.size())))
            continue;
        const UniqueFd fd(::openat(dir, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd) continue;
        struct stat held {
        }, named{};
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(fd.get(), &held) == 0 && S_ISREG(held.st_mode) &&
            ::fstatat(dir, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino &&
            named.st_dev == held.st_dev)
            ::unlinkat(dir, e->d_name, 0);
    }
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
        notes.push_back("Der Eigentümer der Datei (" + UserName(old.st_uid) +
                        ") konnte nicht übernommen werden, sie gehört jetzt " + UserName(now.st_uid) + ": " +
                        FileErrorCause(err));
    if (!group)
        notes.push_back("Die Gruppe der Datei (" + groupName(old.st_gid) +
                        ") konnte nicht übernommen werden, sie ist jetzt " + groupName(now.st_gid) + ": " +
                        FileErrorCause(err));
}

}  // namespace

void CheckSaveable(const WalkedPath& walked) {
    const std::string& path = walked.path();
    if (walked.folder() < 0)
        throw FileError("Die Datei \"" + path +
                        "\" kann nicht angelegt werden: " + MissingFolderCause(walked.folderPath(), walked.missing()));
    struct stat now {};
    const bool hadFile = walked.found() && ::fstat(walked.file(), &now) == 0;
    if (hadFile && !S_ISREG(now.st_mode))
        throw FileError("\"" + path + "\" ist keine Datei und kann nicht gespeichert werden.");
    // A new file under this name would leave the other names with the old one, and each
    // name would go on as a list of its own, with a lock of its own. Written in place the
    // file would be seen half-written, and lost half-written if the writer died: neither.
    if (hadFile && now.st_nlink > 1)
        throw FileError("Die Datei \"" + path + "\" wird nicht gespeichert: sie hat " + std::to_string(now.st_nlink) +
                        " Namen (feste Verweise, ln). Gespeichert bekäme dieser Name eine neue Datei, und die "
                        "anderen behielten die alte. Bitte nur einen Namen behalten und für die anderen symbolische "
                        "Verweise anlegen (ln -s).");
    // The new file is made in the folder: a folder that cannot be written (or a file system
    // mounted read-only) is said of the file that is there, not of one that would be made.
    if (::faccessat(walked.folder(), ".", W_OK, AT_EACCESS) != 0)
        ThrowWriteError(path, hadFile ? "kann nicht gespeichert werden" : "kann nicht angelegt werden", errno);
}

std::string SaveTargetOf(const std::string& path) { return WalkedPath(path).target(); }

// Writes bytes to a new file beside target, flushes it to disk and renames it over
// target; the old file is never opened for writing. (QSaveFile is not used because a
// short write, as under a file size limit, still commits the cut file in Qt 6.4.)
SaveNotes SaveFileAtomically(const std::string& path, const std::string& bytes) {
    return SaveFileAtomically(WalkedPath(path), bytes);
}

SaveNotes SaveFileAtomically(const std::string& path, const std::function<void(const ByteWriter& write)>& produce) {
    return SaveFileAtomically(WalkedPath(path), produce);
}

SaveNotes SaveFileAtomically(const WalkedPath& walked, const std::string& bytes, SaveRules rules) {
    return SaveFileAtomically(
        walked, [&](const ByteWriter& write) { write(bytes); }, rules);
}

SaveNotes SaveFileAtomically(const WalkedPath& walked, const std::function<void(const ByteWriter& write)>& produce,
                             SaveRules rules) {
    const std::string& path = walked.path();
    CheckSaveable(walked);
    const int dir = walked.folder();
    const std::string& name = walked.name();
    struct stat old {};
    const bool hadFile = walked.found() && ::fstat(walked.file(), &old) == 0;
    removeStaleTemporaries(dir, name);

    // No one but the owner can open the new file before it has the old one's owner and
    // group: created with the owner's bits only, it gets the old mode last.
    const mode_t createMode = rules.privateFile ? 0600 : hadFile ? (old.st_mode & 0700) : (rules.newFileMode & 0666);
    UniqueFd fd;
    std::string tmp;
    static thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%llx", static_cast<unsigned long long>(random()));
        tmp = "." + name + "." + suffix + ".tmp";
        fd.reset(::openat(dir, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, createMode));
        if (!fd) {
            if (errno != EEXIST && errno != EINTR) break;
            continue;
        }
        // Held until the rename: while it is, no other writer takes this file for stale.
        struct stat st {};
        while (::flock(fd.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
        // Taken away by another writer's clean-up before it was locked.
        if (::fstat(fd.get(), &st) == 0 && st.st_nlink == 0) fd.reset();
    }
    if (!fd) ThrowWriteError(path, hadFile ? "kann nicht gespeichert werden" : "kann nicht angelegt werden", errno);

    // The descriptor closes as the exception leaves; the temporary file goes first.
    const auto fail = [&](const char* what) {
        const int err = errno;
        ::unlinkat(dir, tmp.c_str(), 0);
        ThrowWriteError(path, what, err);
    };
    SaveNotes result;
    if (rules.privateFile) {
        // Whatever the umask and whatever mode the old file had.
        if (::fchmod(fd.get(), 0600) != 0) fail("kann nicht angelegt werden");
    } else if (hadFile) {
        carryOwner(fd.get(), old, result.notes);
        // The old file's attributes are read through the descriptor of the walk.
        carryAttributes(fd.get(), "/proc/self/fd/" + std::to_string(walked.file()), result.notes);
        // After the owner (a change of owner clears the set-id bits) and the ACL (whose mask
        // follows the group bits).
        if (::fchmod(fd.get(), old.st_mode & 07777) != 0) fail("kann nicht angelegt werden");
    }
    int writeError = 0;
    try {
        produce([&](std::string_view piece) {
            if (writeError == 0 && !writeAllBytes(fd.get(), piece)) writeError = errno;
            return writeError == 0;
        });
    } catch (...) {
        ::unlinkat(dir, tmp.c_str(), 0);
        throw;
    }
    if (writeError != 0) {
        errno = writeError;
        fail("kann nicht geschrieben werden");
    }
    if (::fsync(fd.get()) != 0) fail("kann nicht geschrieben werden");
    if (::renameat(dir, tmp.c_str(), dir, name.c_str()) != 0) fail("kann nicht gespeichert werden");
    // The data is on the disk (fsync): closing it, which also ends its flock, cannot lose it.
    fd.reset();
    // Make the rename itself durable.
    const UniqueFd folder(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder) ::fsync(folder.get());
    return result;
}
