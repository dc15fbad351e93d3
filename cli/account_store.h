// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The account file and the sync state where gedenkor-cli keeps them: read whole or refused,
// written whole with the atomic save, 0600 in folders only their user may change; and the
// passwords a user types, never echoed.
#pragma once

#include <string>
#include <vector>

#include "core/accounts.h"
#include "core/uniquefd.h"

// The accounts of the account file, none when it does not exist. Throws FileError for a file
// that cannot be read or is not an account file (the line is named: it is never replaced).
std::vector<Account> LoadAccounts();
// LoadAccounts for a verb: false after the German line on stderr (the verb ends with 1).
bool LoadAccountsOrSay(std::vector<Account>& accounts);
// How long a look into the keyring may take: GEDENKOR_KEYRING_SECONDS (1 to 60), else 5 s.
// False with why for a value that is no such number (seconds is then 5).
bool KeyringSeconds(int& seconds, std::string& why);
// Writes the file (0600); its folder is made 0700 where missing. Throws FileError.
void SaveAccounts(const std::vector<Account>& accounts);
// The lock that account-add and account-remove hold from reading the account file to writing
// it, so that two at once never lose one's change: an flock on the account folder itself
// (made 0700 where missing). When another holds it, says so on stderr and waits. Throws
// FileError.
UniqueFd LockAccountFile();
// The path of the account file, for messages. Throws FileError when there is no home.
std::string AccountFilePath();
// The one sentence for a name that is no account, naming those there are (for account-remove,
// account-password and sync --account alike).
std::string NoSuchAccount(const std::string& name, const std::vector<Account>& accounts);

// The sync state; an unreadable one is reported in problem and counts as empty, since it
// only says what happened before.
std::vector<SyncRecord> LoadSyncState(std::string& problem);
// Throws FileError.
void SaveSyncState(const std::vector<SyncRecord>& records);

// The lock that one sync at a time holds: invalid when another sync holds it (nothing is
// waited for). Throws FileError when the lock file cannot be made.
UniqueFd TrySyncLock();

// Whether the user is at a terminal that can be asked (stdin is one, and /dev/tty opens).
bool CanAskUser();
// One line typed at the terminal after prompt (shown there); false at its end.
bool AskUser(const std::string& prompt, std::string& answer);

// A password read from the terminal without echo (prompt on the terminal), or the first line
// of stdin (--password-stdin). Empty with a German error when none could be read.
std::string ReadPassword(bool fromStdin, const std::string& prompt, std::string& error);

// The accounts whose sync failed on SyncFailedDaysToTell days in a row and were not told yet:
// one German line each for the day's notification.
struct SyncFailureNotice {
    std::vector<std::string> lines;
    std::vector<std::string> accounts;
};
SyncFailureNotice SyncFailuresToTellNow();
// Marks them told, once the notification is out. A sync running at that moment holds the
// state: it is left alone, and they are told again with the next notification.
void MarkSyncFailuresTold(const SyncFailureNotice& notice);
