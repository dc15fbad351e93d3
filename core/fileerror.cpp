// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The German wording of file errors and the path parts shared by the data file's pieces.
#include "core/fileerror.h"

#include <pwd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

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
        case ELOOP:
            return "zu viele symbolische Verweise hintereinander";
        default:
            return std::string("Fehler des Systems (") + std::strerror(err) + ")";
    }
}

std::string MissingFolderCause(const std::string& folder, int err) {
    const std::string shown = folder.empty() ? std::string(".") : folder;
    if (err == ENOENT) return "den Ordner \"" + shown + "\" gibt es nicht";
    if (err == ENOTDIR) return "\"" + shown + "\" ist kein Ordner";
    return FileErrorCause(err);
}

void IgnoreFileSizeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

void ThrowReadError(const std::string& path, int err) {
    throw FileError("Die Datei \"" + path + "\" kann nicht gelesen werden: " + FileErrorCause(err));
}

void ThrowWriteError(const std::string& path, const char* what, int err) {
    throw FileError("Die Datei \"" + path + "\" " + what + ": " + FileErrorCause(err));
}

void RequirePath(const std::string& path) {
    if (path.empty()) throw FileError("Kein Dateiname angegeben: ein leerer Pfad bezeichnet keine Datei.");
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CanonicalPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return {};
    std::string out(resolved);
    std::free(resolved);
    return out;
}

std::string UserName(uid_t uid) {
    char buffer[4096];
    passwd pw{}, *found = nullptr;
    if (::getpwuid_r(uid, &pw, buffer, sizeof buffer, &found) == 0 && found) return found->pw_name;
    return std::to_string(uid);
}
