// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// A folder that only its user may change, for what the program keeps for that user alone
// (notify's memory, the accounts): checked as OpenSSH and GnuPG check theirs.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/filewalk.h"
#include "core/uniquefd.h"

// The folder at path, checked once and then used through its descriptor alone. Open walks
// to the folder above it (WalkedPath: a link on the way only where no one else could have
// planted it), makes what is missing with mode 0700 whatever the umask (when create), and
// refuses with one German sentence (FileError) naming the folder and why: it is a link
// itself, no folder, another user's, or group or others may write it. A folder of this
// user's that others may write is not put right behind the user's back: the sentence says
// what to do (chmod 700).
class PrivateFolder {
public:
    static PrivateFolder Open(const std::string& path, bool create = true);

    int fd() const { return fd_.get(); }
    const std::string& path() const { return path_; }

    // A name in the folder for the writers (a save, its lock), never followed when it is a
    // link: a link there is "keine Datei" to them.
    WalkedPath Entry(const std::string& name) const;

    // The file name in the folder, at most maxBytes: nullopt when there is none. FileError
    // (naming the file) for a link, anything but a regular file, another user's file, or
    // one larger than maxBytes.
    std::optional<std::string> ReadFile(const std::string& name, std::size_t maxBytes) const;

    // Replaces name atomically with bytes, the new file 0600 whatever the umask, never
    // through a link (a new file beside it renamed over the name). isOurs, when given, is
    // asked about the present file's bytes: a file it does not take for one of ours is left
    // as it is (FileError naming it). Throws FileError.
    void WriteFile(const std::string& name, std::string_view bytes,
                   const std::function<bool(std::string_view present)>& isOurs = {}) const;

private:
    PrivateFolder(UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}
    UniqueFd fd_;
    std::string path_;
};
