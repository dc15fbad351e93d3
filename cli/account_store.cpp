// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Reading and writing the account file and the sync state. A file that does not read as
// ours is never replaced: the message names its line and the user mends it.
#include "cli/account_store.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>

#include "cli/console.h"
#include "core/envseconds.h"
#include "core/fileerror.h"
#include "core/privatefolder.h"
#include "core/utf8text.h"

namespace {

constexpr std::size_t kMostBytes = 1 << 20;

// A folder without a place (no home folder) is the environment failing: FileError.
std::string FolderOrThrow(bool (*folder)(std::string& folder, std::string& why)) {
    std::string path, why;
    if (!folder(path, why)) throw FileError(why);
    return path;
}

// The folder if it is there: a missing one holds nothing yet, and reading makes none.
std::optional<PrivateFolder> ExistingFolder(const std::string& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 && errno == ENOENT) return std::nullopt;
    return PrivateFolder::Open(folder, false);
}

// The text of name in folder, or nothing when either is missing. Throws FileError.
std::optional<std::string> ReadPrivateFile(const std::string& folder, const std::string& name) {
    const std::optional<PrivateFolder> f = ExistingFolder(folder);
    if (!f) return std::nullopt;
    return f->ReadFile(name, kMostBytes);
}

// The terminal whose echo a password prompt turned off, and how it was: a signal that ends
// the program at the prompt (Ctrl-C, Ctrl-\\, a hang-up, kill) gives the echo back first, or
// the shell the user returns to types blind.
int gQuietTty = -1;
termios gSavedTty{};
constexpr int kPromptSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

extern "C" void RestoreEchoAndDie(int signal) {
    if (gQuietTty >= 0) {
        ::tcsetattr(gQuietTty, TCSANOW, &gSavedTty);
        (void)!::write(gQuietTty, "\n", 1);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

std::string AccountFilePath() { return FolderOrThrow(&AccountFolder) + "/" + AccountFileName; }

std::vector<Account> LoadAccounts() {
    const std::string path = AccountFilePath();
    const std::optional<std::string> text = ReadPrivateFile(FolderOrThrow(&AccountFolder), AccountFileName);
    if (!text) return {};
    std::vector<Account> accounts;
    std::string why;
    if (!ParseAccounts(*text, accounts, why))
        throw FileError("Die Kontendatei \"" + path + "\" ist fehlerhaft, " + why +
                        ". Sie bleibt unverändert, bis sie berichtigt ist.");
    return accounts;
}

UniqueFd LockAccountFile() {
    const PrivateFolder folder = PrivateFolder::Open(FolderOrThrow(&AccountFolder));
    UniqueFd fd(::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) ThrowWriteError(folder.path(), "kann nicht gesperrt werden", errno);
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return fd;
    if (errno == EWOULDBLOCK) {
        CliError(
            "Die Kontendatei wird gerade von einem anderen account-add oder account-remove geändert; es wird "
            "gewartet.");
        int r;
        while ((r = ::flock(fd.get(), LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (r == 0) return fd;
    }
    ThrowWriteError(folder.path(), "kann nicht gesperrt werden", errno);
}

bool LoadAccountsOrSay(std::vector<Account>& accounts) {
    try {
        accounts = LoadAccounts();
        return true;
    } catch (const FileError& e) {
        CliError(e.what());
        return false;
    }
}

bool KeyringSeconds(int& seconds, std::string& why) {
    long value = 5;
    const bool ok = ReadEnvSeconds("GEDENKOR_KEYRING_SECONDS", 60, value, why);
    seconds = ok ? static_cast<int>(value) : 5;
    return ok;
}

void SaveAccounts(const std::vector<Account>& accounts) {
    // A file edited into something that is no account file meanwhile is not written over.
    PrivateFolder::Open(FolderOrThrow(&AccountFolder))
        .WriteFile(AccountFileName, FormatAccounts(accounts), [](std::string_view present) {
            std::vector<Account> ignored;
            std::string why;
            return ParseAccounts(present, ignored, why);
        });
}

std::vector<SyncRecord> LoadSyncState(std::string& problem) {
    std::vector<SyncRecord> records;
    try {
        const std::string folder = FolderOrThrow(&SyncStateFolder);
        const std::string path = folder + "/" + SyncStateFileName;
        const std::optional<std::string> text = ReadPrivateFile(folder, SyncStateFileName);
        std::string why;
        if (!text) return {};
        if (!ParseSyncState(*text, records, why)) {
            problem = "Der Stand des Abgleichs \"" + path + "\" ist unlesbar (" + why + ") und beginnt neu.";
            records.clear();
        }
    } catch (const FileError& e) {
        problem = e.what();
    }
    return records;
}

void SaveSyncState(const std::vector<SyncRecord>& records) {
    PrivateFolder::Open(FolderOrThrow(&SyncStateFolder)).WriteFile(SyncStateFileName, FormatSyncState(records));
}

UniqueFd TrySyncLock() {
    const PrivateFolder folder = PrivateFolder::Open(FolderOrThrow(&SyncStateFolder));
    const std::string path = folder.path() + "/" + SyncLockFileName;
    UniqueFd fd(::openat(folder.fd(), SyncLockFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd && errno == ELOOP)
        throw FileError("Die Datei \"" + path +
                        "\" ist ein symbolischer Verweis; das Programm folgt dort keinem Verweis. Abhilfe: rm \"" +
                        path + "\"");
    if (!fd) ThrowWriteError(path, "kann nicht angelegt werden", errno);
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return UniqueFd();
        ThrowWriteError(path, "kann nicht gesperrt werden", errno);
    }
    return fd;
}

bool CanAskUser() {
    if (!::isatty(STDIN_FILENO)) return false;
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return false;
    ::close(tty);
    return true;
}

bool AskUser(const std::string& prompt, std::string& answer) {
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return false;
    UniqueFd owned(tty);
    (void)!::write(tty, prompt.data(), prompt.size());
    answer.clear();
    char c;
    ssize_t n;
    while ((n = ::read(tty, &c, 1)) == 1 && c != '\n') answer += c;
    if (!answer.empty() && answer.back() == '\r') answer.pop_back();
    return n == 1;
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
        struct sigaction previous[std::size(kPromptSignals)];
        if (isTerminal) {
            gSavedTty = saved;
            gQuietTty = tty;
            struct sigaction restore {};
            restore.sa_handler = RestoreEchoAndDie;
            sigemptyset(&restore.sa_mask);
            for (std::size_t i = 0; i < std::size(kPromptSignals); ++i)
                ::sigaction(kPromptSignals[i], &restore, &previous[i]);
            ::tcsetattr(tty, TCSAFLUSH, &quiet);
        }
        (void)!::write(tty, prompt.data(), prompt.size());
        char c;
        while (::read(tty, &c, 1) == 1 && c != '\n') password += c;
        if (!password.empty() && password.back() == '\r') password.pop_back();
        if (isTerminal) {
            ::tcsetattr(tty, TCSAFLUSH, &saved);
            gQuietTty = -1;
            for (std::size_t i = 0; i < std::size(kPromptSignals); ++i)
                ::sigaction(kPromptSignals[i], &previous[i], nullptr);
        }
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

std::string NoSuchAccount(const std::string& name, const std::vector<Account>& accounts) {
    std::string names;
    for (const Account& a : accounts) names += (names.empty() ? "" : ", ") + Quoted(a.name);
    return "Ein Konto " + Quoted(name) + " gibt es nicht; " +
           (names.empty() ? std::string("es ist keines eingerichtet.") : "es gibt " + names + ".");
}
