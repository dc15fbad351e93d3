// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The accounts of gedenkor-cli sync (a calendar and address-book server, its user and the
// collections chosen) and what the runs of sync left behind: the two files and their rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where an account's password is kept. Never in the account file itself.
enum class SecretPlace {
    Keyring,  // the desktop's keyring (Secret Service), found by the account's attributes
    Netrc,    // ~/.netrc, as for caldav-publish and import-carddav (no keyring on this machine)
};

struct Account {
    std::string name;    // [A-Za-z0-9@._+-], 1 to 64 characters
    std::string server;  // the address account-add was given, http(s)://…
    std::string user;    // the login
    SecretPlace secret = SecretPlace::Keyring;
    std::vector<std::string> addressBooks;  // collection addresses, ending in "/"
    std::string calendar;                   // the calendar the list is published to; empty: none
};

// Whether name may name an account: 1 to 64 of A-Z a-z 0-9 @ . _ + -, not starting with "-"
// or ".".
bool IsValidAccountName(std::string_view name);

// The text of the account file:
//   # comment lines and empty lines are kept by no one
//   [NAME]
//   server = https://cloud.example.org/
//   user = erika
//   password = keyring | netrc
//   addressbook = https://…/contacts/      (any number, one a line)
//   calendar = https://…/jubilaeen/        (at most one)
// Keys are lower case; blanks around "=" and at the ends are not part of the value; a value
// holds no control character. Parsing gives false, nothing in out and the German reason
// naming the line ("Zeile 4: unbekannter Schlüssel \"sever\"") for any other text.
bool ParseAccounts(std::string_view text, std::vector<Account>& out, std::string& why);
std::string FormatAccounts(const std::vector<Account>& accounts);

// $XDG_CONFIG_HOME/gedenkor when XDG_CONFIG_HOME is an absolute path, else ~/.config/gedenkor;
// the accounts are the file "accounts" in it. False, folder empty, with the German reason
// when there is no home.
bool AccountFolder(std::string& folder, std::string& why);
// $XDG_STATE_HOME/gedenkor (else ~/.local/state/gedenkor): the sync state and its lock.
bool SyncStateFolder(std::string& folder, std::string& why);
constexpr const char* AccountFileName = "accounts";
constexpr const char* SyncStateFileName = "sync-state";
constexpr const char* SyncLockFileName = "sync.lock";

// What the runs of sync left for one account.
struct SyncRecord {
    std::string account;
    std::string lastRun;             // "JJJJ-MM-TT hh:mm" (local time) of the last run, empty: never
    bool lastOk = false;             // that run's outcome
    std::string lastError;           // its German message when it failed
    std::int64_t failedDays = 0;     // days with a failed run since the last success
    std::int64_t lastFailedDay = 0;  // day number (DayNumber) of the last failed run
    bool told = false;               // the failures were named in a notification already
};

// The days of failure in a row after which the daily notification names the account, once.
constexpr std::int64_t SyncFailedDaysToTell = 3;

// Text: "gedenkor sync-state 1", then per account "[NAME]" and "key = value" lines (last,
// ok, error, failed-days, last-failed-day, told). False with the reason for any other text.
bool ParseSyncState(std::string_view text, std::vector<SyncRecord>& out, std::string& why);
std::string FormatSyncState(const std::vector<SyncRecord>& records);

// The record of account in records, made when there is none.
SyncRecord& SyncRecordOf(std::vector<SyncRecord>& records, const std::string& account);
// Records one run on day (a day number) at when ("JJJJ-MM-TT hh:mm"): a success clears the
// failures; a failure counts its day once, and a day missed between two failures does not
// break the row (the machine was off), only a success does.
void RecordSyncRun(SyncRecord& record, std::int64_t day, const std::string& when, bool ok, const std::string& error);
// Whether the notification of today should name the account's failures (and then mark it told).
inline bool SyncFailuresToTell(const SyncRecord& record) {
    return !record.lastOk && !record.lastRun.empty() && record.failedDays >= SyncFailedDaysToTell && !record.told;
}
