// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The writers' lock of a data file: one writer at a time from its read to its rename,
// waited for a while and then refused with a message that says why.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "core/fileerror.h"
#include "core/filewalk.h"
#include "core/uniquefd.h"

// The advisory lock that every writer of a data file holds from its read to its rename:
// an flock on the lock file ".NAME.lock" beside the file (beside the file a link points to).
// Not the data file itself: a lock on it would go with the inode each save replaces, and a
// missing data file could not be locked at all. The holder removes the lock file before it
// lets go, and a lock counts only when the name still leads to the locked file, so no lock
// file stays behind and two writers never hold two different ones.
// Waits up to `wait` for another writer, then throws FileError ("... wird gerade von einem
// anderen Programm gespeichert ..."); whileWaiting, if given, is called between the tries (a
// window keeps being drawn meanwhile). Readers (the check) take no lock.
class DataFileLock {
public:
    static constexpr std::chrono::seconds DefaultWait{10};
    // The wait of every writer: DefaultWait, or GEDENKOR_LOCK_WAIT_SECONDS (1 to 3600) where
    // that is set, the seam through which a test sees a writer give up without waiting ten
    // seconds. Throws FileError for any other value of it.
    static std::chrono::milliseconds Wait();
    explicit DataFileLock(const std::string& path, std::chrono::milliseconds wait = Wait(),
                          const std::function<void()>& whileWaiting = {});
    explicit DataFileLock(WalkedPath walked, std::chrono::milliseconds wait = Wait(),
                          const std::function<void()>& whileWaiting = {});
    ~DataFileLock();
    DataFileLock(const DataFileLock&) = delete;
    DataFileLock& operator=(const DataFileLock&) = delete;
    const std::string& path() const { return walked_.path(); }
    const WalkedPath& walked() const { return walked_; }
    void release();  // before the destructor, e.g. while the user is asked something

private:
    void take(std::chrono::milliseconds wait, const std::function<void()>& whileWaiting);
    WalkedPath walked_;
    std::string lockName_;
    UniqueFd fd_;
    bool made_ = false;  // this process created the lock file held
};

// Every check the save of the data file at path makes before it writes, in the save's
// order and with its messages, for a writer that wants to know before the user starts
// (edit): the walk (links refused), the lock file (a link, a folder, more than one name,
// another user's file that cannot be opened), the file opened as the writers read it, then
// CheckSaveable (no regular file, hard links, the folder not writable). Makes the user's data folder as the first save
// would (EnsureDataFolder); takes no lock and writes nothing else. Throws FileError.
WalkedPath CheckDataFileSave(const std::string& path);
