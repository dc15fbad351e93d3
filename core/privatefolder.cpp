// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The private folder: made 0700, refused when another user could change it, its files read
// and replaced relative to its descriptor, 0600, never through a link.
#include "core/privatefolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/atomicsave.h"
#include "core/fdio.h"
#include "core/fileerror.h"

namespace {

// Opens or creates a folder for one user, refuses it unless owner and mode show that only this
// user may change it, and then reads and replaces files in it. Open gets a descriptor of the
// folder above from parentOf, which calls itself to make missing parts from the top down, and
// checks the folder on its own open descriptor. ReadFile, Entry and WriteFile start from that
// descriptor, and WriteFile uses ReadFile to look at a present file before Entry names the target
// of the save. Failures found here are thrown as FileError with a German sentence.
std::string folderHead(const std::string& path) { return "Der Ordner \"" + path + "\" "; }

// The folder above path, made where missing (each part 0700), as a descriptor that a
// name in it can be looked up from.
UniqueFd parentOf(const std::string& path, bool create) {
    const std::string parent = FolderOf(path);
    WalkedPath walk(parent);
    if (!walk.found()) {
        // parent == path means there is no folder further up, which ends the recursion.
        if (!create || parent == path)
            throw FileError(folderHead(parent) + "ist nicht vorhanden: " + FileErrorCause(ENOENT));
        // For /h/state/app with only /h there, the inner call returns a descriptor of /h, and
        // "state" is made in it.
        const UniqueFd above = parentOf(parent, create);
        if (::mkdirat(above.get(), NameOf(parent).c_str(), 0700) == 0) {
            // 0700 whatever the umask left of it.
            const UniqueFd made(
                ::openat(above.get(), NameOf(parent).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            // A umask of 0277, for example, would have left 0500, and nothing could then be made
            // inside.
            if (made) ::fchmod(made.get(), 0700);
        } else if (errno != EEXIST) {
            throw FileError(folderHead(parent) + "kann nicht angelegt werden: " + FileErrorCause(errno));
        }
        walk = WalkedPath(parent);
    }
    if (!walk.found() || !S_ISDIR(walk.status().st_mode)) throw FileError("\"" + parent + "\" ist kein Ordner.");
    // O_PATH needs no read permission on the folder, and the descriptor still serves as a start
    // for the *at calls.
    return UniqueFd(::openat(walk.file(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

std::string fileHead(const std::string& folder, const std::string& name) {
    return "Die Datei \"" + folder + "/" + name + "\" ";
}

}  // namespace

PrivateFolder PrivateFolder::Open(const std::string& path, bool create) {
    RequirePath(path);
    const UniqueFd parent = parentOf(path, create);
    if (!parent) throw FileError(folderHead(path) + "lässt sich nicht öffnen: " + FileErrorCause(errno));
    const std::string name = NameOf(path);
    bool made = false;
    if (create) {
        // made stays false for a folder that was already there, so its mode is judged below but
        // not changed.
        made = ::mkdirat(parent.get(), name.c_str(), 0700) == 0;
        if (!made && errno != EEXIST)
            throw FileError(folderHead(path) + "kann nicht angelegt werden: " + FileErrorCause(errno));
    }
    UniqueFd fd(::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        // The fstatat below may overwrite errno, and the reason for the failed open is still
        // needed after it.
        const int err = errno;
        struct stat st {};
        if (::fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            throw FileError(folderHead(path) +
                            "ist ein symbolischer Verweis; das Programm folgt dort keinem Verweis, da er auf einen "
                            "Ordner zeigen kann, den andere ändern dürfen.");
        if (err == ENOTDIR) throw FileError("\"" + path + "\" ist kein Ordner.");
        throw FileError(folderHead(path) + "lässt sich nicht öffnen: " + FileErrorCause(err));
    }
    // What this run made gets 0700 whatever the umask left of it.
    if (made && ::fchmod(fd.get(), 0700) != 0)
        throw FileError(folderHead(path) + "kann nicht angelegt werden: " + FileErrorCause(errno));
    struct stat st {};
    // The open descriptor is examined, not the name, so the checks hold for the very folder used
    // later, even if the name is given to another one meanwhile.
    if (::fstat(fd.get(), &st) != 0)
        throw FileError(folderHead(path) + "lässt sich nicht öffnen: " + FileErrorCause(errno));
    if (st.st_uid != ::geteuid())
        throw FileError(folderHead(path) + "gehört " + UserName(st.st_uid) + ", nicht " + UserName(::geteuid()) +
                        "; was dort liegt, könnte " + UserName(st.st_uid) +
                        " geändert haben, darum wird er nicht benutzt.");
    // Only the write bits count: 0755 passes, 0775 is refused naming the group, 0777 naming
    // everyone.
    if (st.st_mode & 022) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        throw FileError(folderHead(path) + "darf auch von " + ((st.st_mode & 002) ? "allen" : "der Gruppe") +
                        " beschrieben werden (Rechte " + mode +
                        "), darum wird er nicht benutzt. Abhilfe: chmod 700 \"" + path + "\"");
    }
    return PrivateFolder(std::move(fd), path);
}

WalkedPath PrivateFolder::Entry(const std::string& name) const { return WalkedPath(fd_.get(), path_, name); }

std::optional<std::string> PrivateFolder::ReadFile(const std::string& name, std::size_t maxBytes) const {
    const std::string head = fileHead(path_, name);
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO, and O_NOCTTY
    // keeps a terminal from becoming the controlling one; the S_ISREG test then refuses both.
    const UniqueFd fd(::openat(fd_.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        // Only a missing file gives nullopt; other failures throw, so a caller can't mistake an
        // unreadable file for none.
        if (errno == ENOENT) return std::nullopt;
        if (errno == ELOOP)
            throw FileError(head + "ist ein symbolischer Verweis; das Programm folgt dort keinem Verweis.");
        throw FileError(head + "kann nicht gelesen werden: " + FileErrorCause(errno));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw FileError(head + "kann nicht gelesen werden: " + FileErrorCause(errno));
    if (!S_ISREG(st.st_mode)) throw FileError(head + "ist keine Datei.");
    if (st.st_uid != ::geteuid())
        throw FileError(head + "gehört " + UserName(st.st_uid) + " und wird darum nicht benutzt.");
    std::string text;
    const ReadAllResult read = ReadAll(fd.get(), text, maxBytes);
    if (read.error) throw FileError(head + "kann nicht gelesen werden: " + FileErrorCause(read.error));
    if (read.tooLarge) throw FileError(head + "ist zu groß.");
    return text;
}

void PrivateFolder::WriteFile(const std::string& name, std::string_view bytes,
                              const std::function<bool(std::string_view present)>& isOurs) const {
    struct stat st {};
    // When there is nothing under the name, the save follows without asking isOurs.
    if (::fstatat(fd_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode))
            throw FileError(fileHead(path_, name) +
                            "ist ein symbolischer Verweis und wird nicht ersetzt; das Programm schreibt nie durch "
                            "einen Verweis.");
        if (isOurs) {
            // A present file over 64 MiB makes ReadFile throw, as does one of another user, so it
            // is not replaced either. An empty present means that the file vanished since the
            // fstatat, and the save goes on.
            const std::optional<std::string> present = ReadFile(name, std::size_t{64} << 20);
            if (present && !isOurs(*present))
                throw FileError(fileHead(path_, name) + "ist keine Datei des Programms und wird nicht überschrieben.");
        }
    }
    SaveRules rules;
    rules.privateFile = true;
    SaveFileAtomically(Entry(name), std::string(bytes), rules);
}
