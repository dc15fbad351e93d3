// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The account file and the sync state as text: one reader and one writer each, so that a
// file edited by hand is either taken whole or refused with the line that is wrong.
#include "core/accounts.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/datalocation.h"

namespace {

// Cuts blanks, tabs and CR from both ends and returns a view into s, which must outlive it. For "
// a b " the first kept index is 2 and the last 4, so three characters remain; a string of blanks
// alone gives an empty view.
std::string_view Trim(std::string_view s) {
    const char* ws = " \t\r";
    const auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// The cast to unsigned char matters where char is signed: the bytes of an umlaut would be negative
// there and count as below 0x20. A tab counts as a control character too, so one inside a trimmed
// line is refused.
bool HasControl(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7f;
    });
}

// A value as it may stand in a message: the file is the user's, its text could be anything.
std::string Shown(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 60)) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return "\"" + out + (s.size() > 60 ? "…" : "") + "\"";
}

bool IsWebAddress(std::string_view v) { return v.rfind("https://", 0) == 0 || v.rfind("http://", 0) == 0; }

// The lines of a text, a last line without "\n" included; a CR before "\n" is dropped by Trim.
template <typename F>
void ForLines(std::string_view text, F f) {
    // Hands f each line with its number, counted from 1, until f returns false. Without a further
    // "\n" find gives npos, which min turns into the end of the text, and at then passes the end.
    // So "a\nb" gives two lines, and "a\n" only one.
    std::size_t at = 0, number = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (!f(++number, text.substr(at, end - at))) return;
        at = end + 1;
    }
}

// Reads "[NAME]" and "key = value" lines; hands each section start and each pair on. False
// with why for a line that is neither (nor empty, nor a comment).
template <typename Section, typename Pair>
bool ReadSections(std::string_view text, std::string& why, Section section, Pair pair) {
    // The handler's "return ok = false" does two things: it stops ForLines at the first wrong line
    // and becomes the result here.
    bool ok = true;
    bool inSection = false;
    ForLines(text, [&](std::size_t number, std::string_view raw) {
        const std::string where = "Zeile " + std::to_string(number) + ": ";
        const std::string_view line = Trim(raw);
        // "#" starts a comment only at the beginning of a line; further on it belongs to the
        // value. Comments are skipped before the check for control characters, so they may hold
        // some.
        if (line.empty() || line[0] == '#') return true;
        if (HasControl(line)) {
            why = where + "enthält ein Steuerzeichen";
            return ok = false;
        }
        if (line.front() == '[') {
            // A lone "[" fails here, because its last character is not "]". The line therefore has
            // at least two characters when size() - 2 is computed below; "[]" passes and hands
            // section an empty name, which both parsers refuse.
            if (line.back() != ']') {
                why = where + Shown(line) + " ist keine Überschrift [NAME]";
                return ok = false;
            }
            inSection = true;
            std::string error;
            if (!section(std::string(Trim(line.substr(1, line.size() - 2))), error)) {
                why = where + error;
                return ok = false;
            }
            return true;
        }
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) {
            // "password: …" or netrc's "password …": the line may hold the password itself.
            std::string head(line.substr(0, 8));
            std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
            why = where + (head == "password" || head == "passwort" ? std::string("die Zeile") : Shown(line)) +
                  " ist weder [NAME] noch SCHLÜSSEL = WERT";
            return ok = false;
        }
        // The pair handlers write to the last record of their list. That record exists only
        // because a pair before the first heading ends the reading here, and a heading that
        // section refused ended it above.
        if (!inSection) {
            why = where + "vor dem ersten [NAME]";
            return ok = false;
        }
        std::string error;
        if (!pair(std::string(Trim(line.substr(0, eq))), std::string(Trim(line.substr(eq + 1))), error)) {
            why = where + error;
            return ok = false;
        }
        return true;
    });
    return ok;
}

// Twelve digits at most always fit into 64 bits, so strtoll cannot overflow. Signs and blanks are
// refused, leading zeros are accepted, and out stays untouched on failure.
bool ReadCount(const std::string& value, std::int64_t& out) {
    if (value.empty() || value.size() > 12 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    out = std::strtoll(value.c_str(), nullptr, 10);
    return true;
}

bool FolderUnder(const char* variable, const char* fallback, const char* what, std::string& folder, std::string& why) {
    folder.clear();
    const char* xdg = std::getenv(variable);
    // A relative value is treated like an unset one; otherwise the folder would depend on where
    // the program was started.
    if (xdg && xdg[0] == '/') {
        folder = std::string(xdg) + "/gedenkor";
        return true;
    }
    const std::string home = HomeFolder();
    if (home.empty()) {
        why = std::string(what) + " hat keinen Ort: weder " + variable + " noch HOME ist gesetzt.";
        return false;
    }
    // The fallback begins with "/", so a home of "/" is replaced by nothing: "/.config/gedenkor"
    // instead of "//.config/gedenkor".
    folder = (home == "/" ? std::string() : home) + fallback;
    return true;
}

}  // namespace

// The ranges are compared as ASCII, independent of the locale. Brackets, blanks and line breaks
// are not among them, so a valid name comes back unchanged from a "[NAME]" line.
bool IsValidAccountName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name[0] == '-' || name[0] == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '@' || c == '.' ||
               c == '_' || c == '+' || c == '-';
    });
}

// Collects into a local list and moves it to out at the very end, so a refused text leaves out as
// it was. ReadSections finds the lines; the lambdas below decide what a heading or a pair may say.
bool ParseAccounts(std::string_view text, std::vector<Account>& out, std::string& why) {
    // Some editors begin a UTF-8 file with a byte order mark: it is no part of the first line.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    std::vector<Account> accounts;
    std::vector<bool> passwordSeen;
    // The keys of an account may come in any order, so a missing one shows only when the account
    // ends: at the next heading, whose line number the message then carries, or at the end of the
    // text. If both are missing, server is named first.
    const auto finished = [&](std::string& error) {
        if (accounts.empty()) return true;
        const Account& a = accounts.back();
        const std::string missing = a.server.empty() ? "server" : a.user.empty() ? "user" : "";
        if (missing.empty()) return true;
        error = "dem Konto \"" + a.name + "\" fehlt \"" + missing + " = …\"";
        return false;
    };
    const auto section = [&](const std::string& name, std::string& error) {
        if (!finished(error)) return false;
        if (!IsValidAccountName(name)) {
            error = Shown(name) + " ist kein Kontoname (1 bis 64 Zeichen aus A-Z, a-z, 0-9, @ . _ + -)";
            return false;
        }
        if (std::any_of(accounts.begin(), accounts.end(), [&](const Account& a) { return a.name == name; })) {
            error = "das Konto \"" + name + "\" steht zweimal in der Datei";
            return false;
        }
        accounts.push_back(Account{});
        accounts.back().name = name;
        return true;
    };
    const auto pair = [&](const std::string& key, const std::string& value, std::string& error) {
        Account& a = accounts.back();
        // A field that is not empty has been given before. That test works only because an empty
        // value is refused as well and never counts as given.
        const auto once = [&](std::string& field) {
            if (!field.empty()) {
                error = "\"" + key + "\" steht zweimal im Konto \"" + a.name + "\"";
                return false;
            }
            if (value.empty()) {
                error = "\"" + key + "\" ohne Wert";
                return false;
            }
            field = value;
            return true;
        };
        const auto address = [&](const std::string& v) {
            if (IsWebAddress(v)) return true;
            error = Shown(v) + " ist keine Adresse (https://…)";
            return false;
        };
        // The address is checked before once() stores it, so an empty server is reported as no
        // address rather than as a key without a value.
        if (key == "server") return address(value) && once(a.server);
        if (key == "user") return once(a.user);
        if (key == "calendar") return address(value) && once(a.calendar);
        if (key == "addressbook") {
            if (!address(value)) return false;
            // The same address given twice is kept once, without an error; the order of first
            // appearance stays.
            if (std::find(a.addressBooks.begin(), a.addressBooks.end(), value) == a.addressBooks.end())
                a.addressBooks.push_back(value);
            return true;
        }
        if (key == "password") {
            if (value == "keyring")
                a.secret = SecretPlace::Keyring;
            else if (value == "netrc")
                a.secret = SecretPlace::Netrc;
            else {
                // The value may be the password itself: it is not repeated in the message.
                error = "\"password\" ist \"keyring\" oder \"netrc\" (das Passwort selbst gehört nie in diese Datei)";
                return false;
            }
            return true;
        }
        error = "unbekannter Schlüssel " + Shown(key);
        return false;
    };
    std::string error;
    if (!ReadSections(text, why, section, pair)) return false;
    // No heading follows the last account, so its required keys are checked here.
    if (!finished(error)) {
        why = "am Ende: " + error;
        return false;
    }
    out = std::move(accounts);
    return true;
}

// Writes the values as they are, without escaping. For ParseAccounts to read the text back, server
// and user must not be empty, and no value may hold a control character.
std::string FormatAccounts(const std::vector<Account>& accounts) {
    std::string text =
        "# Die Konten von gedenkor-cli sync (gedenkor-cli(1)); geschrieben von account-add und\n"
        "# account-remove. Passwörter stehen im Schlüsselbund oder in ~/.netrc, nie hier.\n";
    for (const Account& a : accounts) {
        text += "\n[" + a.name + "]\n";
        text += "server = " + a.server + "\n";
        text += "user = " + a.user + "\n";
        text += std::string("password = ") + (a.secret == SecretPlace::Keyring ? "keyring" : "netrc") + "\n";
        for (const std::string& b : a.addressBooks) text += "addressbook = " + b + "\n";
        // An empty calendar must be left out: ParseAccounts would refuse "calendar = " as no
        // address.
        if (!a.calendar.empty()) text += "calendar = " + a.calendar + "\n";
    }
    return text;
}

bool AccountFolder(std::string& folder, std::string& why) {
    return FolderUnder("XDG_CONFIG_HOME", "/.config/gedenkor", "Die Kontendatei", folder, why);
}

bool SyncStateFolder(std::string& folder, std::string& why) {
    return FolderUnder("XDG_STATE_HOME", "/.local/state/gedenkor", "Der Stand des Abgleichs", folder, why);
}

namespace {
constexpr std::string_view kStateHeader = "gedenkor sync-state 1";
}

// Checks the first line here, since it is neither heading nor pair, and gives the rest to
// ReadSections. Keys that are absent keep the defaults of SyncRecord.
bool ParseSyncState(std::string_view text, std::vector<SyncRecord>& out, std::string& why) {
    const std::size_t firstEnd = std::min(text.find('\n'), text.size());
    if (Trim(text.substr(0, firstEnd)) != kStateHeader) {
        why = text.empty() ? "ist leer" : "Zeile 1 ist nicht \"" + std::string(kStateHeader) + "\"";
        return false;
    }
    std::vector<SyncRecord> records;
    const auto section = [&](const std::string& name, std::string& error) {
        if (!IsValidAccountName(name)) {
            error = Shown(name) + " ist kein Kontoname";
            return false;
        }
        records.push_back(SyncRecord{});
        records.back().account = name;
        return true;
    };
    const auto pair = [&](const std::string& key, const std::string& value, std::string& error) {
        SyncRecord& r = records.back();
        // Stays true for last and error, which take any text. For ok and told the comma expression
        // assigns only after the value has proved to be yes or no, and then yields true, so that a
        // valid "no" is not taken for a failure.
        bool ok = true;
        if (key == "last")
            r.lastRun = value;
        else if (key == "ok")
            ok = (value == "yes" || value == "no") && ((r.lastOk = value == "yes"), true);
        else if (key == "error")
            r.lastError = value;
        else if (key == "failed-days")
            ok = ReadCount(value, r.failedDays);
        else if (key == "last-failed-day")
            ok = ReadCount(value, r.lastFailedDay);
        else if (key == "told")
            ok = (value == "yes" || value == "no") && ((r.told = value == "yes"), true);
        else {
            error = "unbekannter Schlüssel " + Shown(key);
            return false;
        }
        if (!ok) error = Shown(value) + " ist kein Wert für \"" + key + "\"";
        return ok;
    };
    // When the header has no "\n", firstEnd is the size of the text, and substr would throw for a
    // start one beyond it; min prevents that.
    if (!ReadSections(text.substr(std::min(firstEnd + 1, text.size())), why, section, pair)) {
        // The lines after the first were counted from 1.
        if (why.rfind("Zeile ", 0) == 0) {
            const std::size_t n = std::strtoul(why.c_str() + 6, nullptr, 10);
            why = "Zeile " + std::to_string(n + 1) + why.substr(why.find(':'));
        }
        return false;
    }
    out = std::move(records);
    return true;
}

std::string FormatSyncState(const std::vector<SyncRecord>& records) {
    std::string text = std::string(kStateHeader) + "\n";
    for (const SyncRecord& r : records) {
        text += "[" + r.account + "]\n";
        if (!r.lastRun.empty()) text += "last = " + r.lastRun + "\n";
        text += std::string("ok = ") + (r.lastOk ? "yes" : "no") + "\n";
        // Works on a copy, the record being const. A line break in the message would start a new
        // line in the file, and ParseSyncState would refuse other control characters, so each
        // becomes a blank.
        std::string error = r.lastError;
        std::replace_if(
            error.begin(), error.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, ' ');
        if (!error.empty()) text += "error = " + error + "\n";
        // ReadCount takes digits only, so neither number may be negative if the file is to be read
        // again.
        text += "failed-days = " + std::to_string(r.failedDays) + "\n";
        text += "last-failed-day = " + std::to_string(r.lastFailedDay) + "\n";
        text += std::string("told = ") + (r.told ? "yes" : "no") + "\n";
    }
    return text;
}

// The reference points into records: adding another record may move the elements and leave it
// dangling, so use it before the next call that could add one.
SyncRecord& SyncRecordOf(std::vector<SyncRecord>& records, const std::string& account) {
    for (SyncRecord& r : records)
        if (r.account == account) return r;
    records.push_back(SyncRecord{});
    records.back().account = account;
    return records.back();
}

void RecordSyncRun(SyncRecord& record, std::int64_t day, const std::string& when, bool ok, const std::string& error) {
    record.lastRun = when;
    record.lastOk = ok;
    record.lastError = ok ? std::string() : error;
    // Clearing told as well lets a later row of failures be announced again.
    if (ok) {
        record.failedDays = 0;
        record.lastFailedDay = 0;
        record.told = false;
        return;
    }
    // Failures on days 100, 100 and 103 give the counts 1, 1 and 2. The test for 0 makes the first
    // failure count even when its day equals the stored one, as day 0 would in a fresh record.
    if (record.failedDays == 0 || record.lastFailedDay != day) ++record.failedDays;
    record.lastFailedDay = day;
}
