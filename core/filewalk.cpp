// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The walk by hand: components opened one by one without following, links judged and read
// on their own descriptors, their text spliced in front of what is left of the path.
#include "core/filewalk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>

#include "core/fileerror.h"

namespace {

// As many links as the kernel follows in one lookup.
constexpr int kMaxLinks = 40;

// Empty parts are dropped, so "a//b/" gives "a" and "b"; a leading slash is lost too, and callers
// look at the first character for it.
std::deque<std::string> componentsOf(const std::string& path) {
    std::deque<std::string> parts;
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        if (end > at) parts.emplace_back(path, at, end - at);
        at = end + 1;
    }
    return parts;
}

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder == "/") return "/" + name;
    return folder + "/" + name;
}

int openPath(int at, const char* name, int extra = 0) {
    int fd;
    do {
        // With O_PATH, O_NOFOLLOW yields a descriptor of the link itself instead of failing, and
        // the file needs no read permission. Such a descriptor serves fstat and further lookups
        // but not reading.
        fd = ::openat(at, name, O_PATH | O_NOFOLLOW | O_CLOEXEC | extra);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::string linkText(int link, const std::string& shown, const std::string& path) {
    std::string to(PATH_MAX, '\0');
    // The empty name reads the link that the descriptor holds, so it is the very link that was
    // judged before, even if its name has been given to something else since.
    const ssize_t n = ::readlinkat(link, "", to.data(), to.size());
    // A result that fills the buffer may have been cut, so it is refused rather than followed to a
    // wrong place.
    if (n <= 0 || static_cast<std::size_t>(n) >= to.size())
        ThrowWriteError(path, ("kann nicht gespeichert werden, der Verweis \"" + shown + "\" ist unlesbar").c_str(),
                        n < 0 ? errno : ENAMETOOLONG);
    to.resize(static_cast<std::size_t>(n));
    return to;
}

}  // namespace

// Walks until the last part is reached or something is missing. A file that exists leaves folder_,
// name_, file_ and status_ set. A missing file leaves folder_ open and file_ empty, so that it can
// be created there. A missing folder leaves folder_ empty and its errno in missing_. folderPath_
// follows folder_ step by step and names the place in messages.
WalkedPath::WalkedPath(const std::string& path) : path_(path) {
    RequirePath(path);
    std::deque<std::string> left = componentsOf(path);
    const bool absolute = path[0] == '/';
    folderPath_ = absolute ? "/" : "";
    folder_.reset(openPath(AT_FDCWD, absolute ? "/" : ".", O_DIRECTORY));
    if (!folder_) ThrowWriteError(path, "kann nicht gespeichert werden", errno);
    if (left.empty()) {
        // "/" alone: a folder, which the writers refuse as no file.
        name_ = ".";
        file_.reset(openPath(folder_.get(), "."));
        ::fstat(file_.get(), &status_);
        return;
    }
    int links = 0;
    while (!left.empty()) {
        std::string part = std::move(left.front());
        left.pop_front();
        const bool last = left.empty();
        // A "." on the way changes nothing, but as the last part it must be opened and judged. A
        // ".." is left to the kernel, which takes the real parent of folder_, also after a link.
        if (part == "." && !last) continue;
        UniqueFd next(openPath(folder_.get(), part.c_str()));
        const std::string shown = joined(folderPath_, part);
        if (!next) {
            const int err = errno;
            if (err != ENOENT && err != ENOTDIR) ThrowWriteError(path, "kann nicht gespeichert werden", err);
            name_ = last ? part : left.back();
            if (!last) {
                // The folder the file would go in is not there: nothing can be made in it.
                folder_.reset();
                missing_ = err;
                folderPath_ = shown;
            }
            return;
        }
        struct stat st {};
        // Asked of the descriptor, not the name, so the status belongs to the object the walk goes
        // on with.
        if (::fstat(next.get(), &st) != 0) ThrowWriteError(path, "kann nicht gespeichert werden", errno);
        if (S_ISLNK(st.st_mode)) {
            // In a sticky folder that all may write to, a link is followed only if it belongs to
            // the effective user or to the folder's owner. In a root-owned /tmp with mode 1777,
            // root's links and one's own pass.
            struct stat shared {};
            if (::fstat(folder_.get(), &shared) == 0 && (shared.st_mode & S_ISVTX) && (shared.st_mode & S_IWOTH) &&
                st.st_uid != ::geteuid() && st.st_uid != shared.st_uid)
                throw FileError("Die Datei \"" + path + "\" wird nicht gespeichert: \"" + shown +
                                "\" ist ein symbolischer Verweis von " + UserName(st.st_uid) + " im Ordner \"" +
                                (folderPath_.empty() ? "." : folderPath_) +
                                "\", in den alle schreiben dürfen; einem fremden Verweis dort folgt das Programm "
                                "nicht, da er auf eine Datei zeigen kann, die nicht ersetzt werden soll.");
            // The 41st link is refused, which also ends a loop of links that point at each other.
            if (++links > kMaxLinks) ThrowWriteError(path, "kann nicht gespeichert werden", ELOOP);
            const std::string to = linkText(next.get(), shown, path);
            std::deque<std::string> spliced = componentsOf(to);
            if (spliced.empty() && to[0] != '/') ThrowWriteError(path, "kann nicht gespeichert werden", ENOENT);
            // The link's parts go in front of the rest: for "a/l/c" with l pointing to "x/y", the
            // parts x, y and c remain. folder_ stays at "a", because a relative link counts from
            // the folder it stands in.
            left.insert(left.begin(), spliced.begin(), spliced.end());
            if (to[0] == '/') {
                folder_.reset(openPath(AT_FDCWD, "/", O_DIRECTORY));
                if (!folder_) ThrowWriteError(path, "kann nicht gespeichert werden", errno);
                folderPath_ = "/";
                // A link to "/" itself leaves nothing to walk: the root folder is no file.
                if (left.empty()) left.emplace_back(".");
            }
            continue;
        }
        if (last) {
            name_ = part;
            status_ = st;
            file_ = std::move(next);
            return;
        }
        if (!S_ISDIR(st.st_mode)) {
            // A file where a folder should be: as good as no folder.
            folder_.reset();
            // Set by hand, since opening the file itself succeeded and left no errno to report.
            missing_ = ENOTDIR;
            folderPath_ = shown;
            name_ = left.back();
            return;
        }
        folder_ = std::move(next);
        folderPath_ = shown;
    }
}

WalkedPath::WalkedPath(int folder, const std::string& folderPath, const std::string& name)
    : path_(joined(folderPath, name)), folderPath_(folderPath), name_(name), private_(true) {
    // The copy gives this object a descriptor of its own beside the caller's, and it is closed on
    // exec, which a plain dup would not ensure.
    folder_.reset(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!folder_) ThrowWriteError(path_, "kann nicht gespeichert werden", errno);
    // A name that cannot be opened is no error here and leaves file_ empty. A link under that name
    // is not followed.
    file_.reset(openPath(folder_.get(), name.c_str()));
    // Without its status the file counts as absent, so status_ is not relied on unfilled.
    if (file_ && ::fstat(file_.get(), &status_) != 0) file_.reset();
}

std::string WalkedPath::target() const { return joined(folderPath_.empty() ? "." : folderPath_, name_); }

bool WalkedPath::SameFileAs(const WalkedPath& other) const {
    // Device and inode together identify a file, whatever its paths. Both must be found, as two
    // unfilled statuses could compare equal.
    return found() && other.found() && status_.st_dev == other.status_.st_dev && status_.st_ino == other.status_.st_ino;
}

UniqueFd WalkedPath::OpenForReading() const {
    // A missing folder is answered like a missing file, with an empty descriptor.
    if (!folder_) return UniqueFd();
    int fd;
    do {
        // O_NONBLOCK: a FIFO or device under the file's name must not stall the program.
        fd = ::openat(folder_.get(), name_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    // Only absence is an ordinary answer. A link that has taken the name since the walk fails with
    // ELOOP through O_NOFOLLOW and is reported as a read error.
    if (fd < 0 && errno != ENOENT) ThrowReadError(path_, errno);
    return UniqueFd(fd);
}
