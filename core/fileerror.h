// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// How the data file's readers and writers report a failed file operation: one exception
// type, one German wording per cause, and the parts of a path they all need.
#pragma once

#include <sys/types.h>

#include <stdexcept>
#include <string>

// Raised when the data file exists but cannot be read, or cannot be written.
// what() is a German message, UTF-8, that names the path.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The cause of a failed file operation (an errno value) in German, one wording per cause:
// "nicht vorhanden", "keine Berechtigung", "ist ein Ordner", "kein Platz mehr auf dem
// Datenträger", "Datei zu groß", "Dateisystem nur lesbar", "zu viele symbolische Verweise
// hintereinander"; any other cause as
// "Fehler des Systems (<the system's own text>)". Every file message of the program
// ends in it, after a colon.
std::string FileErrorCause(int err);

// Why nothing can be made in folder, which a walk found not there (err ENOENT) or to be no
// folder (err ENOTDIR, a file stands in its place): "den Ordner "FOLDER" gibt es nicht" or
// ""FOLDER" ist kein Ordner"; any other cause as FileErrorCause. Every writer says a missing
// folder with it, so that it never reads as a missing file.
std::string MissingFolderCause(const std::string& folder, int err);

// A write past the file size limit (RLIMIT_FSIZE) then fails with EFBIG, which is reported
// like any other write error, instead of ending the process with SIGXFSZ. Both programs
// call it at start-up.
void IgnoreFileSizeSignal();

// "Die Datei "PATH" kann nicht gelesen werden: CAUSE".
[[noreturn]] void ThrowReadError(const std::string& path, int err);
// "Die Datei "PATH" WHAT: CAUSE", what being e.g. "kann nicht geschrieben werden".
[[noreturn]] void ThrowWriteError(const std::string& path, const char* what, int err);
// An empty name is no file: it must never turn into the current folder or the program's
// own list. Throws FileError for it.
void RequirePath(const std::string& path);

// The name of a user for a message, or the number when the user has none.
std::string UserName(uid_t uid);

// The folder part of a path ("." for a bare name, "/" for a name in the root folder).
std::string FolderOf(const std::string& path);
// The last part of a path.
std::string NameOf(const std::string& path);
// The canonical form of path (every link resolved), empty when it cannot be had.
std::string CanonicalPath(const std::string& path);
