// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Replacing a file so that it is never seen half-written: a new file beside it, flushed and
// renamed over it, with the old file's owner, attributes, access control list and mode.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fileerror.h"
#include "core/filewalk.h"

// What a save could not carry over from the file it replaced (owner, group, extended
// attributes, the access control list), one German sentence each; empty when all came along.
struct SaveNotes {
    std::vector<std::string> notes;
};

// Replaces the file at path with bytes: they are written to a new file beside it, flushed
// to disk and renamed over it, so the old file stays whole until the new one is. A symbolic
// link is kept and the file it points to replaced. The new file is created with the owner's
// bits of the old mode only, and gets the old file's owner and group (where permitted),
// extended attributes, access control list and then its mode before it is renamed; a file
// that is new gets what any new file gets (0666 narrowed by the umask). While it is written
// the temporary file (".NAME.<random>.tmp") holds an flock; temporary files of earlier saves
// that no one holds any more (their writer was killed) are removed. Throws FileError.
SaveNotes SaveFileAtomically(const std::string& path, const std::string& bytes);
// The same for bytes that are made while they are written (a long export): produce hands
// them to write piece by piece; write returns false once a write has failed (nothing more is
// written, and produce may stop). The old file stays whole if a write fails or produce throws.
using ByteWriter = std::function<bool(std::string_view bytes)>;
SaveNotes SaveFileAtomically(const std::string& path, const std::function<void(const ByteWriter& write)>& produce);

// The same through a walk already made (see filewalk.h): the temporary file is made with
// openat(O_CREAT | O_EXCL) in walked.folder() and renamed over walked.name() with renameat,
// so what the walk checked is what is replaced; the old file's owner, attributes and mode
// are read through the walk's descriptor. A private file (rules.privateFile) is made and
// left with mode 0600 whatever the umask and the old mode, and takes nothing from the old.
// A file that is new is made with at most the bits of newFileMode (and the umask narrows
// them further): an export of a list only its owner may read is such a file too.
struct SaveRules {
    bool privateFile = false;
    mode_t newFileMode = 0666;
};
SaveNotes SaveFileAtomically(const WalkedPath& walked, const std::string& bytes, SaveRules rules = {});
SaveNotes SaveFileAtomically(const WalkedPath& walked, const std::function<void(const ByteWriter& write)>& produce,
                             SaveRules rules = {});

// What a save through walked would refuse before it writes, with the save's own messages:
// the folder on the way missing, something there that is no file, a file with more than one
// name (hard links), a folder that cannot be written (a read-only file system among them).
// Writes nothing. Throws FileError.
void CheckSaveable(const WalkedPath& walked);

// The file a save of path replaces: path itself, or for a symbolic link the file it points
// to (where the link points when that file is not there yet), for messages: the walk's
// target(). Throws FileError as WalkedPath does.
std::string SaveTargetOf(const std::string& path);
