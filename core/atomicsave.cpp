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

#include "core/uniquefd.h"

namespace {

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

bool isHex(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Temporary files ".NAME.<hex>.tmp" of saves whose writer is gone: a writer holds an flock on
// its temporary file until the rename, so one that can be locked is held by no one. (A file
// just created and not locked yet may be taken too; its writer notices and takes another.)
void removeStaleTemporaries(const std::string& dir, const std::string& name) {
    const std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), &::closedir);
    if (!d) return;
    const std::string prefix = "." + name + ".";
    const std::string suffix = ".tmp";
    while (const dirent* e = ::readdir(d.get())) {
        const std::string_view n(e->d_name);
        if (n.size() <= prefix.size() + suffix.size() || n.substr(0, prefix.size()) != prefix ||
            n.substr(n.size() - suffix.size()) != suffix ||
            !isHex(n.substr(prefix.size(), n.size() - prefix.size() - suffix.size())))
            continue;
        const std::string file = dir + "/" + std::string(n);
        const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd) continue;
        struct stat held {
        }, named{};
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(fd.get(), &held) == 0 && S_ISREG(held.st_mode) &&
            ::lstat(file.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev)
            ::unlink(file.c_str());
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

namespace {

// The kernel's rule for links in shared folders (fs.protected_symlinks), applied by hand: a
// save reads a link (readlink, realpath) and writes into the folder it points to, where the
// kernel never follows it and so never checks it. In a folder that everyone may write and
// that has the sticky bit (/tmp), a link is followed only when it is this user's or the
// folder owner's; another user's link there may point at a file of this user's that it
// should not replace. Every link of a chain is looked at.
void requireTrustedLinks(const std::string& path) {
    std::string at = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat link {};
        if (::lstat(at.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return;
        const std::string folder = FolderOf(at);
        struct stat shared {};
        if (::stat(folder.c_str(), &shared) == 0 && (shared.st_mode & S_ISVTX) && (shared.st_mode & S_IWOTH) &&
            link.st_uid != ::geteuid() && link.st_uid != shared.st_uid)
            throw FileError("Die Datei \"" + path + "\" wird nicht gespeichert: \"" + at +
                            "\" ist ein symbolischer Verweis von " + UserName(link.st_uid) + " im Ordner \"" + folder +
                            "\", in den alle schreiben dürfen; einem fremden Verweis dort folgt das Programm nicht, "
                            "da er auf eine Datei zeigen kann, die nicht ersetzt werden soll.");
        std::string to(PATH_MAX, '\0');
        const ssize_t n = ::readlink(at.c_str(), to.data(), to.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= to.size()) return;
        to.resize(static_cast<std::size_t>(n));
        at = to[0] == '/' ? to : folder + "/" + to;
    }
}

}  // namespace

// A link is kept as a link, so the file it points to is the one a save replaces.
std::string SaveTargetOf(const std::string& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    requireTrustedLinks(path);
    std::string target = CanonicalPath(path);
    if (!target.empty()) return target;
    // A link to a file not there yet: the new file goes where the link points.
    std::string to(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= to.size()) ThrowWriteError(path, "kann nicht angelegt werden", errno);
    to.resize(static_cast<std::size_t>(n));
    return to[0] == '/' ? to : FolderOf(path) + "/" + to;
}

// Writes bytes to a new file beside target, flushes it to disk and renames it over
// target; the old file is never opened for writing. (QSaveFile is not used because a
// short write, as under a file size limit, still commits the cut file in Qt 6.4.)
SaveNotes SaveFileAtomically(const std::string& path, const std::string& bytes) {
    return SaveFileAtomically(path, [&](const ByteWriter& write) { write(bytes); });
}

SaveNotes SaveFileAtomically(const std::string& path, const std::function<void(const ByteWriter& write)>& produce) {
    RequirePath(path);
    const std::string target = SaveTargetOf(path);
    const std::string dir = FolderOf(target);

    struct stat old {};
    const bool hadFile = ::stat(target.c_str(), &old) == 0;
    if (hadFile && !S_ISREG(old.st_mode))
        throw FileError("\"" + path + "\" ist keine Datei und kann nicht gespeichert werden.");
    // A new file under this name would leave the other names with the old one, and each
    // name would go on as a list of its own, with a lock of its own. Written in place the
    // file would be seen half-written, and lost half-written if the writer died: neither.
    if (hadFile && old.st_nlink > 1)
        throw FileError("Die Datei \"" + path + "\" wird nicht gespeichert: sie hat " + std::to_string(old.st_nlink) +
                        " Namen (feste Verweise, ln). Gespeichert bekäme dieser Name eine neue Datei, und die "
                        "anderen behielten die alte. Bitte nur einen Namen behalten und für die anderen symbolische "
                        "Verweise anlegen (ln -s).");
    removeStaleTemporaries(dir, NameOf(target));

    // No one but the owner can open the new file before it has the old one's owner and
    // group: created with the owner's bits only, it gets the old mode last.
    const mode_t createMode = hadFile ? (old.st_mode & 0700) : 0666;
    UniqueFd fd;
    std::string tmp;
    static thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%llx", static_cast<unsigned long long>(random()));
        tmp = dir + "/." + NameOf(target) + "." + suffix + ".tmp";
        fd.reset(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, createMode));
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
    if (!fd) ThrowWriteError(path, "kann nicht angelegt werden", errno);

    // The descriptor closes as the exception leaves; the temporary file goes first.
    const auto fail = [&](const char* what) {
        const int err = errno;
        ::unlink(tmp.c_str());
        ThrowWriteError(path, what, err);
    };
    SaveNotes result;
    if (hadFile) {
        carryOwner(fd.get(), old, result.notes);
        carryAttributes(fd.get(), target, result.notes);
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
        ::unlink(tmp.c_str());
        throw;
    }
    if (writeError != 0) {
        errno = writeError;
        fail("kann nicht geschrieben werden");
    }
    if (::fsync(fd.get()) != 0) fail("kann nicht geschrieben werden");
    if (::rename(tmp.c_str(), target.c_str()) != 0) fail("kann nicht gespeichert werden");
    // The data is on the disk (fsync): closing it, which also ends its flock, cannot lose it.
    fd.reset();
    // Make the rename itself durable.
    const UniqueFd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder) ::fsync(folder.get());
    return result;
}
