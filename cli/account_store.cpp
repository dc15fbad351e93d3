// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Reading and writing the account file and the sync state. A file that does not read as
// ours is never replaced: the message names its line and the user mends it.
#include "cli/account_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>

#include "core/atomicsave.h"
#include "core/fdio.h"
#include "core/fileerror.h"
#include "core/privatefolder.h"

namespace {

constexpr std::size_t kMostBytes = 1 << 20;

std::string FolderOrThrow(std::string (*folder)(std::string&)) {
    std::string error;
    const std::string path = folder(error);
    if (path.empty()) throw FileError(error);
    return path;
}

// The text of path, or nothing when it does not exist. Throws FileError.
bool ReadPrivateFile(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return false;
        ThrowReadError(path, errno);
    }
    UniqueFd owned(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) ThrowReadError(path, errno);
    if (!S_ISREG(st.st_mode)) throw FileError("\"" + path + "\" ist keine gewöhnliche Datei.");
    if (st.st_uid != ::getuid()) throw FileError("Die Datei \"" + path + "\" gehört nicht diesem Benutzer.");
    if (st.st_size > static_cast<off_t>(kMostBytes))
        throw FileError("Die Datei \"" + path + "\" ist größer als 1 MiB und wird nicht gelesen.");
    text.clear();
    const ReadAllResult read = ReadAll(fd, text, kMostBytes);
    if (read.error) ThrowReadError(path, read.error);
    if (read.tooLarge) throw FileError("Die Datei \"" + path + "\" ist größer als 1 MiB.");
    return true;
}

// Replaces path atomically; a new file is made 0600 first, so the save keeps that mode, and
// an existing one is narrowed to 0600.
void WritePrivateFile(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) ThrowWriteError(path, "kann nicht geschrieben werden", errno);
    UniqueFd owned(fd);
    if (::fchmod(fd, 0600) != 0) ThrowWriteError(path, "kann nicht auf 0600 gesetzt werden", errno);
    owned.reset();
    SaveFileAtomically(path, text);
}

}  // namespace

std::string AccountFilePath() { return FolderOrThrow(&AccountFolder) + "/" + AccountFileName; }

std::vector<Account> LoadAccounts() {
    const std::string path = AccountFilePath();
    std::string text;
    if (!ReadPrivateFile(path, text)) return {};
    std::vector<Account> accounts;
    std::string why;
    if (!ParseAccounts(text, accounts, why))
        throw FileError("Die Kontendatei \"" + path + "\" ist fehlerhaft, " + why +
                        ". Sie bleibt unverändert, bis sie berichtigt ist.");
    return accounts;
}

void SaveAccounts(const std::vector<Account>& accounts) {
    const std::string folder = FolderOrThrow(&AccountFolder);
    PrivateFolder::Open(folder);
    WritePrivateFile(folder + "/" + AccountFileName, FormatAccounts(accounts));
}

std::vector<SyncRecord> LoadSyncState(std::string& problem) {
    std::vector<SyncRecord> records;
    try {
        const std::string path = FolderOrThrow(&SyncStateFolder) + "/" + SyncStateFileName;
        std::string text, why;
        if (!ReadPrivateFile(path, text)) return {};
        if (!ParseSyncState(text, records, why)) {
            problem = "Der Stand des Abgleichs \"" + path + "\" ist unlesbar (" + why + ") und beginnt neu.";
            records.clear();
        }
    } catch (const FileError& e) {
        problem = e.what();
    }
    return records;
}

void SaveSyncState(const std::vector<SyncRecord>& records) {
    const std::string folder = FolderOrThrow(&SyncStateFolder);
    PrivateFolder::Open(folder);
    WritePrivateFile(folder + "/" + SyncStateFileName, FormatSyncState(records));
}

UniqueFd TrySyncLock() {
    const std::string folder = FolderOrThrow(&SyncStateFolder);
    PrivateFolder::Open(folder);
    const std::string path = folder + "/" + SyncLockFileName;
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) ThrowWriteError(path, "kann nicht angelegt werden", errno);
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return UniqueFd();
        ThrowWriteError(path, "kann nicht gesperrt werden", errno);
    }
    return fd;
}

std::string ReadPassword(bool fromStdin, const std::string& prompt, std::string& error) {
    std::string password;
    if (fromStdin) {
        if (!std::getline(std::cin, password) && password.empty()) {
            error = "Auf der Standardeingabe steht kein Passwort (--password-stdin liest die erste Zeile).";
            return {};
        }
        if (!password.empty() && password.back() == '\r') password.pop_back();
    } else {
        const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (tty < 0) {
            error =
                "Kein Terminal für die Frage nach dem Passwort: es mit --password-stdin auf der Standardeingabe "
                "geben.";
            return {};
        }
        UniqueFd owned(tty);
        termios saved{};
        const bool isTerminal = ::tcgetattr(tty, &saved) == 0;
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        if (isTerminal) ::tcsetattr(tty, TCSAFLUSH, &quiet);
        (void)!::write(tty, prompt.data(), prompt.size());
        char c;
        while (::read(tty, &c, 1) == 1 && c != '\n') password += c;
        if (isTerminal) ::tcsetattr(tty, TCSAFLUSH, &saved);
        (void)!::write(tty, "\n", 1);
    }
    if (password.empty()) error = "Ein leeres Passwort wird nicht gespeichert.";
    return password;
}

SyncFailureNotice SyncFailuresToTellNow() {
    SyncFailureNotice notice;
    std::string problem;
    for (const SyncRecord& r : LoadSyncState(problem)) {
        if (!SyncFailuresToTell(r)) continue;
        notice.accounts.push_back(r.account);
        notice.lines.push_back("Der Abgleich des Kontos \"" + r.account + "\" scheitert seit " +
                               std::to_string(r.failedDays) + " Tagen (gedenkor-cli accounts).");
    }
    return notice;
}

void MarkSyncFailuresTold(const SyncFailureNotice& notice) {
    if (notice.accounts.empty()) return;
    try {
        const UniqueFd lock = TrySyncLock();
        if (!lock) return;
        std::string problem;
        std::vector<SyncRecord> state = LoadSyncState(problem);
        if (!problem.empty()) return;
        for (SyncRecord& r : state)
            if (std::find(notice.accounts.begin(), notice.accounts.end(), r.account) != notice.accounts.end())
                r.told = true;
        SaveSyncState(state);
    } catch (const FileError&) {
        // Told again tomorrow: better twice than never.
    }
}
