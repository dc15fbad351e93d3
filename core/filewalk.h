// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The one walk from a path to the folder that holds its file: every link on the way is
// checked and followed by hand, and what was checked is what every writer then uses.
#pragma once

#include <sys/stat.h>

#include <string>

#include "core/uniquefd.h"

// Walks path once, component by component, each opened with openat(O_PATH | O_NOFOLLOW)
// from the folder before it. A symbolic link is opened itself: its owner is taken from that
// descriptor and its text read from it (readlinkat), so the link that was judged is the one
// followed. A link in a folder that everyone may write and that has the sticky bit (/tmp) is
// followed only when it is this user's or the folder owner's (the kernel's rule for such
// folders, fs.protected_symlinks, which a walk by hand must apply itself): another user's
// link there may point at a file of this user's that must not be replaced. The final name
// is followed too while it is a link, so a save of a link replaces the file it points to
// (or makes it, when it is not there yet).
//
// After the walk nothing is looked up by a path again: writers create, rename and lock
// relative to folder(), and read through OpenForReading().
//
// Throws FileError (German, naming path) for a refused link, a loop of links, a folder that
// cannot be searched. A folder on the way that is missing (or is a file) is no error here:
// folder() is then -1 and missing() the cause, which a writer reports when it would create
// the file there; for a reader the file is simply not there.
class WalkedPath {
public:
    explicit WalkedPath(const std::string& path);
    // A name in a folder already checked (a private folder): nothing is followed, a link
    // under the name is found as the link itself (which the writers refuse as no file).
    // What the writers make beside it (the lock file) is 0600 there.
    WalkedPath(int folder, const std::string& folderPath, const std::string& name);
    WalkedPath(WalkedPath&&) = default;
    WalkedPath& operator=(WalkedPath&&) = default;

    const std::string& path() const { return path_; }  // as given, for messages
    int folder() const { return folder_.get(); }       // O_PATH descriptor, or -1
    int missing() const { return missing_; }           // why folder() is -1 (an errno value)
    const std::string& name() const { return name_; }  // the file's name in folder()
    // The folder as followed and the file's name in it, for messages only.
    const std::string& folderPath() const { return folderPath_; }
    std::string target() const;

    bool found() const { return file_.valid(); }  // something was under name() at the walk
    const struct stat& status() const { return status_; }
    int file() const { return file_.get(); }  // O_PATH descriptor of what was found, or -1
    bool inPrivateFolder() const { return private_; }
    // Both found and the same file (device and inode): an --output that is the data file.
    bool SameFileAs(const WalkedPath& other) const;

    // The file under name() opened for reading, never through a link; invalid when nothing
    // is there. Throws FileError as a read of path would.
    UniqueFd OpenForReading() const;

private:
    std::string path_;
    std::string folderPath_;
    std::string name_;
    UniqueFd folder_;
    UniqueFd file_;
    struct stat status_ {};
    int missing_ = 0;
    bool private_ = false;
};
