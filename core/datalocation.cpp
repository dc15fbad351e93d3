// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
//
// The two rules for the place of GEDENKOR.DAT, and the folder made at the first save.
#include "core/datalocation.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "core/fileerror.h"

namespace {

bool isAbsolute(const char* path) { return path && path[0] == '/'; }

}  // namespace

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (isAbsolute(home)) return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        isAbsolute(found->pw_dir))
        return found->pw_dir;
    return {};
}

namespace {

std::string userDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (isAbsolute(xdg)) return xdg;
    const std::string home = HomeFolder();
    if (home.empty())
        throw FileError(
            "Der Ordner für GEDENKOR.DAT ist unbekannt: weder XDG_DATA_HOME noch HOME ist gesetzt, und "
            "die Benutzerdatenbank nennt keinen persönlichen Ordner.");
    return (home == "/" ? std::string() : home) + "/.local/share";
}

}  // namespace

std::string BesideProgram(const std::string& name, int& err) {
    // /proc/self/exe already points past any symbolic link to the real program; the
    // canonical folder settles a linked folder too. The path is kept as bytes, whatever
    // the names of its folders, and there is no fallback: a file of that name in the
    // current folder would be some other one.
    std::string exe(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
        if (n < 0) {
            err = errno;
            return {};
        }
        if (static_cast<std::size_t>(n) < exe.size()) {
            exe.resize(static_cast<std::size_t>(n));
            break;
        }
        exe.resize(exe.size() * 2);
    }
    if (exe.empty() || exe[0] != '/') {
        err = ENOENT;
        return {};
    }
    std::string dir = FolderOf(exe);
    const std::string settled = CanonicalPath(dir);
    if (!settled.empty()) dir = settled;
    return (dir == "/" ? std::string() : dir) + "/" + name;
}

std::string DataFilePathBesideProgram() {
    int err = 0;
    std::string path = BesideProgram("GEDENKOR.DAT", err);
    if (path.empty())
        throw FileError(std::string("Der Ordner des Programms lässt sich nicht bestimmen: ") + FileErrorCause(err));
    return path;
}

DataLocation BuiltDataLocation() {
#ifdef GEDENKOR_DATA_LOCATION_USER
    return DataLocation::User;
#else
    return DataLocation::BesideProgram;
#endif
}

std::string DataFilePathFor(DataLocation rule) {
    if (rule == DataLocation::BesideProgram) return DataFilePathBesideProgram();
    return userDataFolder() + "/gedenkor/GEDENKOR.DAT";
}

std::string DataFilePath() { return DataFilePathFor(BuiltDataLocation()); }

std::string DataLocationDescription() {
    if (BuiltDataLocation() == DataLocation::User)
        return "im Datenordner des Benutzers, $XDG_DATA_HOME/gedenkor/GEDENKOR.DAT "
               "(ohne XDG_DATA_HOME ~/.local/share/gedenkor/GEDENKOR.DAT)";
    return "im Ordner des Programms (GEDENKOR.DAT neben gedenkor und gedenkor-cli)";
}

void CreateMissingFolders(const std::string& folder) {
    // Walk down from the root: every part that is missing is made, mode 0700; a part that
    // appeared meanwhile (another process made it) is fine.
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throw FileError("Der Ordner \"" + part + "\" kann nicht angelegt werden: " + FileErrorCause(errno));
        if (end == std::string::npos) break;
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw FileError("\"" + folder + "\" ist kein Ordner, GEDENKOR.DAT kann dort nicht gespeichert werden.");
}

void EnsureDataFolder(const std::string& path) {
    if (BuiltDataLocation() != DataLocation::User) return;
    std::string own;
    try {
        own = DataFilePath();
    } catch (const FileError&) {
        return;  // no home folder: path cannot be the file in it
    }
    if (path != own) return;
    CreateMissingFolders(path.substr(0, path.find_last_of('/')));
}
