// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli account-add, accounts, account-remove and account-password: an account set up
// once from the server's address (its collections found, a calendar of our own made), its
// password in the desktop's keyring, and what the daily sync did with it.
#include <algorithm>

#include "cli/account_store.h"
#include "cli/console.h"
#include "cli/dav_connect.h"
#include "cli/verbs.h"
#include "core/fileerror.h"
#include "interchange/dav_discovery.h"
#include "interchange/keyring.h"

namespace {

// The calendar account-add makes, unless the user names one: the user's other calendars are
// never touched.
constexpr const char* kOwnCalendarName = "Jubiläen";
// The last part of the calendar's address. Later runs look it up through Pick, so the calendar is
// found again even if its display name was changed on the server. A different value here would
// make account-add create a second calendar beside the first.
constexpr const char* kOwnCalendarSegment = "gedenkor-jubilaeen";
// A store may wait for the user to unlock the keyring at a desktop prompt.
constexpr int kStoreSeconds = 120;

// A value of GEDENKOR_KEYRING_SECONDS that is no number is said, and 5 s taken.
int KeyringWait() {
    int seconds = 5;
    std::string why;
    if (!::KeyringSeconds(seconds, why)) CliError(why);
    return seconds;
}

std::string HostOf(const std::string& address) {
    std::string rest = address.substr(address.find("://") + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    const auto at = rest.rfind('@');
    return at == std::string::npos ? rest : rest.substr(at + 1);
}

// A name the server gave, as one line of our output: its control characters (line breaks,
// a carriage return, escapes, C1 controls) become blanks, so that a server cannot write lines
// of its own into what account-add shows, nor commands for the terminal.
std::string OneLine(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // In UTF-8 the C1 controls U+0080 to U+009F are the byte pairs C2 80 to C2 9F. Such a pair
        // becomes one blank and its second byte is skipped; other pairs, such as C3 BC for "ü",
        // pass through byte by byte.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            out += ' ';
            ++i;
        } else {
            out += c < 0x20 || c == 0x7F ? ' ' : text[i];
        }
    }
    return out;
}

// A collection without a display name is shown by its segment. Both texts come from the server, so
// both go through OneLine.
std::string Shown(const DavCollectionInfo& c) {
    return OneLine(c.displayName.empty() ? c.segment : c.displayName) + " (" + OneLine(c.url) + ")";
}

// The collection of list that name means: its address, its last segment or its display name.
const DavCollectionInfo* Pick(const std::vector<DavCollectionInfo>& list, const std::string& name) {
    // The comparison is exact and the first collection in list order that matches in any of the
    // four ways wins. The form with "/" added accepts an address typed without its final slash.
    // The result points into list and is valid only while list is unchanged.
    for (const DavCollectionInfo& c : list)
        if (c.url == name || c.url == name + "/" || c.segment == name || c.displayName == name) return &c;
    return nullptr;
}

// Gives segments rather than display names, since they are short and Pick accepts them. The word
// for an empty list completes the callers' sentence "es gibt ...".
std::string Names(const std::vector<DavCollectionInfo>& list) {
    std::string s;
    for (const DavCollectionInfo& c : list) s += (s.empty() ? "" : ", ") + Quoted(OneLine(c.segment));
    return s.empty() ? "keines" : s;
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= text.size()) {
        // With no further comma the end of the text acts as one, so the last name is taken too.
        // Empty names are dropped: "a,,b," gives "a" and "b", and an empty text gives an empty
        // list. Blanks around a name are kept.
        const std::size_t comma = std::min(text.find(',', at), text.size());
        if (comma > at) out.push_back(text.substr(at, comma - at));
        at = comma + 1;
    }
    return out;
}

// The numbers of a choice typed as "1,3" or "1 3", each from 1 to count; empty when the
// text is no such list.
std::vector<std::size_t> Numbers(const std::string& text, std::size_t count) {
    std::vector<std::size_t> out;
    std::string digits;
    const auto take = [&] {
        if (digits.empty()) return true;
        // More than six digits count as 0, which the range check refuses; std::stoul therefore
        // never sees a number too large for it and cannot throw.
        const std::size_t n = digits.size() > 6 ? 0 : std::stoul(digits);
        digits.clear();
        if (n < 1 || n > count) return false;
        // The results are indexes from 0, in the order typed and without repeats: "3,1,3" with a
        // count of 3 gives 2 and 0.
        if (std::find(out.begin(), out.end(), n - 1) == out.end()) out.push_back(n - 1);
        return true;
    };
    // The added blank ends the last number, which would otherwise stay in digits and be lost: in
    // "1,3" the comma takes the 1 and the blank takes the 3.
    for (char c : text + " ") {
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (c == ',' || c == ' ' || c == '\t') {
            // One number out of range voids the whole answer, so that the user is asked again
            // instead of getting part of what was typed.
            if (!take()) return {};
        } else {
            return {};
        }
    }
    return out;
}

// The lines of a choice at the terminal: "  1  Kontakte (https://…)", numbered from 1.
std::string Numbered(const std::vector<DavCollectionInfo>& list) {
    std::string lines;
    // Numbers takes off again the 1 that is added here; both must count the same way, or the user
    // gets the neighbour of the chosen entry.
    for (std::size_t i = 0; i < list.size(); ++i) lines += "  " + std::to_string(i + 1) + "  " + Shown(list[i]) + "\n";
    return lines;
}

// Asks at the terminal which address books to take: empty for all. False when no answer
// came (the terminal ended, or three answers that were no list).
bool AskAddressBooks(const std::vector<DavCollectionInfo>& books, std::vector<std::string>& chosen) {
    std::string prompt = "Adressbücher auf dem Server:\n" + Numbered(books);
    prompt += "Welche übernehmen? Nummern durch Kommas getrennt (Eingabe: alle): ";
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string answer;
        if (!AskUser(prompt, answer)) return false;
        // A blank answer has to be caught before Numbers sees it, because Numbers returns an empty
        // list for it just as for a mistyped one.
        if (answer.find_first_not_of(" \t") == std::string::npos) {
            for (const DavCollectionInfo& b : books) chosen.push_back(b.url);
            return true;
        }
        const std::vector<std::size_t> picked = Numbers(answer, books.size());
        if (!picked.empty()) {
            for (std::size_t i : picked) chosen.push_back(books[i].url);
            return true;
        }
        // From the second attempt on, only this short request is shown; the list is still on the
        // screen.
        prompt = "Bitte Nummern von 1 bis " + std::to_string(books.size()) + " (oder Eingabe für alle): ";
    }
    return false;
}

// Asks at the terminal where the anniversaries go: 0 for a calendar of their own (what
// account-add makes), a number for an existing calendar, "-" for none. False when no
// answer came.
bool AskCalendar(const std::vector<DavCollectionInfo>& calendars, int& choice) {
    std::string prompt = "Kalender für die Jubiläen:\n  0  neu: Jubiläen (Vorgabe)\n" + Numbered(calendars);
    prompt += "  -  keiner\nWelcher? (Eingabe: 0): ";
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string answer;
        if (!AskUser(prompt, answer)) return false;
        const auto b = answer.find_first_not_of(" \t");
        // Blanks at both ends are cut off, since "0" and "-" are compared as whole strings below:
        // " - " must count as "-". An answer of blanks alone becomes empty and so means the
        // default.
        answer = b == std::string::npos ? std::string() : answer.substr(b, answer.find_last_not_of(" \t") - b + 1);
        if (answer.empty() || answer == "0") {
            choice = 0;
            return true;
        }
        if (answer == "-") {
            choice = -1;
            return true;
        }
        const std::vector<std::size_t> picked = Numbers(answer, calendars.size());
        // Exactly one calendar can be chosen, so "1,2" leads to another question. "1 1" passes,
        // because Numbers drops repeats.
        if (picked.size() == 1) {
            // Back to counting from 1, as 0 already stands for a calendar of our own: the answer
            // "2" comes from Numbers as index 1 and leaves here as 2.
            choice = static_cast<int>(picked[0]) + 1;
            return true;
        }
        prompt = "Bitte 0, eine Nummer von 1 bis " + std::to_string(calendars.size()) + " oder -: ";
    }
    return false;
}

// The pointer leads into accounts, so loading, adding or erasing entries can make it invalid; look
// the account up again afterwards.
const Account* FindAccount(const std::vector<Account>& accounts, const std::string& name) {
    for (const Account& a : accounts)
        if (a.name == name) return &a;
    return nullptr;
}

}  // namespace

// Returns 2 when the address, user or account name is unusable and 1 when a later step fails. The
// order matters: local checks come first, then the keyring, the server and the choices, and only
// then are a calendar made, the password stored and the account file written. A dry run also asks
// for the password and queries the server, but writes nothing.
int RunAccountAddVerb(const VerbArgs& args) {
    std::string address, why;
    std::string user = args.text("user");
    if (!DiscoveryAddress(args.operands[0], address, user, why)) {
        CliError(why);
        return 2;
    }
    // DiscoveryAddress was handed user as well, because the name may be part of the address
    // (BENUTZER@SERVER) instead of coming from --user. Only when neither gave one is it missing.
    if (user.empty()) {
        CliError("Es fehlt der Benutzername: --user BENUTZER oder die Adresse als BENUTZER@SERVER angeben.");
        return 2;
    }
    // It is one line of the account file and a header of every request.
    if (!IsSafeHeaderValue(user) || !IsSafeHeaderValue(address)) {
        CliError("Benutzername und Adresse dürfen keine Steuerzeichen enthalten.");
        return 2;
    }
    // The port is left out of the name: "erika@cloud.example.org" reads as an address.
    std::string host = HostOf(address);
    const auto colon = host.rfind(':');
    // An IPv6 address has colons of its own. "[2001:db8::1]" ends in a bracket, so it has no port
    // and stays whole; "[2001:db8::1]:8443" loses only what follows the bracket. Testing for npos
    // first also keeps back() away from an empty host.
    if (colon != std::string::npos && host.back() != ']') host.resize(colon);
    const std::string name = args.text("name", user + "@" + host);
    if (!IsValidAccountName(name)) {
        CliError(Quoted(name) +
                 " ist kein Kontoname (1 bis 64 Zeichen aus A-Z, a-z, 0-9, @ . _ + -); mit --name NAME einen geben.");
        return 2;
    }
    const bool dry = args.flag("dry-run");
    // Held until the file is written: another account-add meanwhile waits and then reads it.
    UniqueFd accountLock;
    if (!dry) {
        try {
            accountLock = LockAccountFile();
        } catch (const FileError& e) {
            CliError(e.what());
            return 1;
        }
    }
    std::vector<Account> accounts;
    // Outside a dry run this must come after the lock is taken: the list read here, plus the new
    // account, is what SaveAccounts writes later, and an older copy would drop an account added in
    // between.
    if (!LoadAccountsOrSay(accounts)) return 1;
    if (FindAccount(accounts, name)) {
        CliError("Das Konto \"" + name + "\" gibt es schon; \"gedenkor-cli account-remove " + name +
                 "\" entfernt es, \"gedenkor-cli account-password " + name + "\" gibt ihm ein neues Passwort.");
        return 1;
    }

    DavConnectOptions connect;
    if (!ConnectOptionsFrom(args, connect)) return 1;
    connect.user = user;
    Account account;
    account.name = name;
    account.server = address;
    account.user = user;
    std::string out;
    // The keyring is asked before the password is, so nobody types a password that then has no
    // place to go.
    const KeyringAnswer probe = ProbeKeyring(KeyringWait());
    std::string password;
    if (probe.kind == KeyringAnswer::Done) {
        password =
            ReadPassword(args.flag("password-stdin"), "Passwort für " + user + " bei " + HostOf(address) + ": ", why);
        if (password.empty()) {
            CliError(why);
            return 1;
        }
        connect.password = password;
    } else if (probe.kind == KeyringAnswer::NoService) {
        // A password on stdin was meant to be kept, and without a keyring service there is nowhere
        // to keep it. The run stops here instead of ignoring it and using ~/.netrc.
        if (args.flag("password-stdin")) {
            CliError(probe.error +
                     " Das Passwort kann nicht sicher gespeichert werden; ohne --password-stdin liest account-add es "
                     "aus ~/.netrc (\"machine " +
                     host + " login " + user + " password PASSWORT\", chmod 600).");
            return 1;
        }
        // connect.password stays unset on this path. The mark in account.secret also makes the
        // later steps skip storing a password and, if saving fails, removing one.
        account.secret = SecretPlace::Netrc;
        out += probe.error + " Das Passwort kommt aus " +
               (connect.netrcFile.empty() ? std::string("~/.netrc") : Quoted(connect.netrcFile)) + ".\n";
    } else {
        // Any other answer means that a keyring is there but did not serve the request. That ends
        // the run; only a missing service leads to ~/.netrc.
        CliError(probe.error);
        return 1;
    }

    DavDiscovery found;
    try {
        // A wrong password or an unreachable server shows up here, before anything has been made
        // on the server or stored locally.
        found = DiscoverCollections(address, connect);
    } catch (const DavError& e) {
        CliError(e.what());
        return 1;
    }
    if (dry)
        for (const std::string& step : found.steps) out += "gefragt: " + step + "\n";

    // At a terminal the user picks, as in DAVx5; a script names them or gets all.
    const bool ask = !dry && !args.flag("password-stdin") && CanAskUser();
    // With a single address book there is nothing to choose; the last branch below takes it
    // without a question.
    const bool askBooks = ask && !args.flag("addressbooks") && found.addressBooks.size() > 1;
    // Stays 0 when no question is asked, which is also the default answer. The options and the
    // search for our own calendar then decide.
    int calendarChoice = 0;  // 0: ours, N: the Nth found, -1: none
    // The question is left out when an option has settled it, when our calendar already exists and
    // will be used again, when there is no other calendar to offer, or when the server names no
    // place where a new one could be made.
    const bool askCalendar = ask && !args.flag("calendar") && !args.flag("no-calendar") &&
                             !found.calendarHome.empty() && !found.calendars.empty() &&
                             !Pick(found.calendars, kOwnCalendarSegment);
    // The address books: all of them unless some are named.
    if (askBooks) {
        if (!AskAddressBooks(found.addressBooks, account.addressBooks)) {
            CliError("Keine Auswahl der Adressbücher; es wurde nichts gespeichert.");
            return 1;
        }
    } else if (args.flag("addressbooks")) {
        for (const std::string& wanted : SplitList(args.text("addressbooks"))) {
            // One unknown name ends the run before a calendar is made. What is kept is the
            // collection's address, whichever form the user typed.
            const DavCollectionInfo* c = Pick(found.addressBooks, wanted);
            if (!c) {
                CliError("Ein Adressbuch " + Quoted(wanted) + " gibt es auf dem Server nicht; es gibt " +
                         Names(found.addressBooks) + ".");
                return 1;
            }
            account.addressBooks.push_back(c->url);
        }
    } else {
        for (const DavCollectionInfo& c : found.addressBooks) account.addressBooks.push_back(c.url);
    }
    // The calendar: the one named, else ours, found again or made.
    std::string calendarNote;
    if (askCalendar && !AskCalendar(found.calendars, calendarChoice)) {
        CliError("Keine Auswahl des Kalenders; es wurde nichts gespeichert.");
        return 1;
    }
    // A choice other than 0 comes only from AskCalendar, which is not called when --calendar or
    // --no-calendar is given, so these first two branches cannot override an option. Of the two
    // options, --no-calendar wins if both are there.
    if (calendarChoice < 0) {
        calendarNote = "keiner";
    } else if (calendarChoice > 0) {
        const DavCollectionInfo& c = found.calendars[static_cast<std::size_t>(calendarChoice - 1)];
        account.calendar = c.url;
        calendarNote = Shown(c);
    } else if (args.flag("no-calendar")) {
        calendarNote = "keiner (--no-calendar)";
    } else if (args.flag("calendar")) {
        const DavCollectionInfo* c = Pick(found.calendars, args.text("calendar"));
        if (!c) {
            CliError("Einen Kalender " + Quoted(args.text("calendar")) + " gibt es auf dem Server nicht; es gibt " +
                     Names(found.calendars) + ".");
            return 1;
        }
        account.calendar = c->url;
        calendarNote = Shown(*c);
    } else if (const DavCollectionInfo* own = Pick(found.calendars, kOwnCalendarSegment)) {
        account.calendar = own->url;
        calendarNote = Shown(*own) + ", schon vorhanden";
    } else if (found.calendarHome.empty()) {
        // No error by itself: an account may consist of address books alone.
        calendarNote = "keiner (der Server hat keine Kalender)";
    } else if (dry) {
        calendarNote = std::string(kOwnCalendarName) + " (würde in " + found.calendarHome + " angelegt)";
    } else {
        try {
            // The first change on the server, made only after every question has been answered and
            // every name found. If a later step fails the calendar stays there, and the next run
            // finds it by its segment and uses it.
            account.calendar = MakeCalendar(found.calendarHome, kOwnCalendarSegment, kOwnCalendarName, connect);
        } catch (const DavError& e) {
            CliError(e.what());
            return 1;
        }
        calendarNote = std::string(kOwnCalendarName) + " (" + account.calendar + "), neu angelegt";
    }
    if (account.addressBooks.empty() && account.calendar.empty()) {
        CliError("Auf dem Server ist weder ein Adressbuch noch ein Kalender für das Konto \"" + name + "\".");
        return 1;
    }

    if (!dry) {
        if (account.secret == SecretPlace::Keyring) {
            // The password goes in before the account file is written, so the file never lists a
            // keyring account whose password could not be stored. The wait is longer than for the
            // probe because the user may have to answer a prompt.
            const KeyringAnswer stored = StorePassword({name, address, user}, password, kStoreSeconds);
            if (stored.kind != KeyringAnswer::Done) {
                CliError(stored.error.empty() ? "Das Passwort ließ sich nicht im Schlüsselbund speichern."
                                              : stored.error);
                return 1;
            }
        }
        accounts.push_back(account);
        try {
            SaveAccounts(accounts);
        } catch (const FileError& e) {
            // Takes back the password just stored, which would otherwise belong to no account. Its
            // result is not looked at; the error to report is that of the file.
            if (account.secret == SecretPlace::Keyring) RemovePassword(name, KeyringWait());
            CliError(e.what());
            return 1;
        }
        // Assigning an empty descriptor releases the lock, so that another account-add need not
        // wait for our output. The early returns above release it through the destructor.
        accountLock = UniqueFd();
    }
    out += (dry ? "Probelauf: Konto \"" : "Konto \"") + name + (dry ? "\" würde angelegt.\n" : "\" angelegt.\n");
    for (const DavCollectionInfo& c : found.addressBooks) {
        const bool chosen =
            std::find(account.addressBooks.begin(), account.addressBooks.end(), c.url) != account.addressBooks.end();
        // Address books that were left out are listed as well, so that the user sees what else the
        // server has. They are matched by address, the only thing the account keeps of them.
        out += std::string(chosen ? "  Adressbuch: " : "  nicht gewählt: Adressbuch ") + Shown(c) + "\n";
    }
    if (found.addressBooks.empty()) out += "  Adressbuch: keines\n";
    // A calendar made in this run is not in the list, which dates from before it was made. An
    // existing one that was chosen is left out by its address.
    for (const DavCollectionInfo& c : found.calendars)
        if (c.url != account.calendar) out += "  unberührt: Kalender " + Shown(c) + "\n";
    out += "  Kalender für die Jubiläen: " + calendarNote + "\n";
    out += std::string("  Passwort: ") +
           (account.secret == SecretPlace::Keyring ? "im Schlüsselbund" : "aus ~/.netrc (kein Schlüsselbund)") + "\n";
    WriteStdout(out);
    // Once the account is saved, trouble with stdout must not make the run look failed, since a
    // script would then try to add the account again. After a dry run nothing is saved that would
    // need this.
    return dry ? FinishStdout(0) : FinishStdoutAfterSaving(0, "Das Konto \"" + name + "\" ist trotzdem angelegt.");
}

int RunAccountsVerb(const VerbArgs&) {
    std::vector<Account> accounts;
    if (!LoadAccountsOrSay(accounts)) return 1;
    if (accounts.empty()) {
        WriteStdout(
            "Kein Konto eingerichtet; \"gedenkor-cli account-add https://SERVER --user BENUTZER\" legt "
            "eines an.\n");
        return FinishStdout(0);
    }
    std::string problem;
    std::vector<SyncRecord> state = LoadSyncState(problem);
    // A problem with the sync state is only reported; the accounts are still listed, as they come
    // from a file of their own.
    if (!problem.empty()) CliError(problem);
    std::string out;
    for (const Account& a : accounts) {
        out += a.name + "\n";
        out += "  Server: " + a.server + "\n";
        out += "  Benutzer: " + a.user + "\n";
        out += std::string("  Passwort: ") +
               (a.secret == SecretPlace::Keyring ? "im Schlüsselbund" : "aus ~/.netrc (kein Schlüsselbund)") + "\n";
        for (const std::string& b : a.addressBooks) out += "  Adressbuch: " + b + "\n";
        out += "  Kalender: " + (a.calendar.empty() ? std::string("keiner") : a.calendar) + "\n";
        const SyncRecord& r = SyncRecordOf(state, a.name);
        // An empty lastRun stands for an account that has not been synced yet, so it is tested
        // before lastOk, which means nothing without a run.
        if (r.lastRun.empty()) {
            out += "  Letzter Abgleich: noch keiner\n";
        } else if (r.lastOk) {
            out += "  Letzter Abgleich: " + r.lastRun + ", erfolgreich\n";
        } else {
            // The number of days appears only from the second one on: 1 gives just
            // "fehlgeschlagen", 3 adds "(an 3 Tagen in Folge)".
            out += "  Letzter Abgleich: " + r.lastRun + ", fehlgeschlagen" +
                   (r.failedDays > 1 ? " (an " + std::to_string(r.failedDays) + " Tagen in Folge)" : std::string()) +
                   ": " + r.lastError + "\n";
        }
    }
    WriteStdout(out);
    return FinishStdout(0);
}

// Removes the account from the file first, then its password, then its sync record. Only a failure
// up to the saving of the file gives status 1; after that the account is gone, and what remains is
// tidying up.
int RunAccountRemoveVerb(const VerbArgs& args) {
    const std::string name = args.operands[0];
    std::vector<Account> accounts;
    if (!LoadAccountsOrSay(accounts)) return 1;
    // The file is read again under the lock that account-add holds while it adds one.
    UniqueFd accountLock;
    // The first reading, without the lock, only tells whether the name exists, so a mistyped name
    // does not wait for another process.
    if (FindAccount(accounts, name)) {
        try {
            accountLock = LockAccountFile();
        } catch (const FileError& e) {
            CliError(e.what());
            return 1;
        }
        if (!LoadAccountsOrSay(accounts)) return 1;
    }
    // Looked up afresh, because the list was loaded again and another process may have removed the
    // account while this one waited for the lock.
    const Account* found = FindAccount(accounts, name);
    if (!found) {
        CliError(NoSuchAccount(name, accounts));
        return 1;
    }
    // Copied before the erase below, after which found no longer points to this account.
    const bool keyring = found->secret == SecretPlace::Keyring;
    // The difference of the pointers is the index: for the third account it is 2, and begin() + 2
    // is erased.
    accounts.erase(accounts.begin() + (found - accounts.data()));
    try {
        // Written before the password is deleted, the reverse of account-add: if this fails, the
        // account is still listed and its password is still there.
        SaveAccounts(accounts);
    } catch (const FileError& e) {
        CliError(e.what());
        return 1;
    }
    // Released before the keyring is called, which may take as long as KeyringWait allows.
    accountLock = UniqueFd();
    std::string out = "Konto \"" + name + "\" entfernt; was auf dem Server liegt, bleibt dort.\n";
    if (keyring) {
        const KeyringAnswer removed = RemovePassword(name, KeyringWait());
        if (removed.kind == KeyringAnswer::Done)
            out += "Das Passwort ist aus dem Schlüsselbund gelöscht.\n";
        else if (removed.kind == KeyringAnswer::NotFound)
            out += "Im Schlüsselbund stand kein Passwort des Kontos.\n";
        else
            CliError("Das Passwort bleibt im Schlüsselbund: " + removed.error);
    }
    std::string problem;
    std::vector<SyncRecord> state = LoadSyncState(problem);
    // Records are found by account name, so a new account with this name would otherwise show the
    // sync result of the old one.
    state.erase(std::remove_if(state.begin(), state.end(), [&](const SyncRecord& r) { return r.account == name; }),
                state.end());
    try {
        // If the state could not be read properly, it is not written back, since that could
        // replace the file with an incomplete list.
        if (problem.empty()) SaveSyncState(state);
    } catch (const FileError&) {
        // Only what an earlier sync did; a stale record of a removed account is never read.
    }
    WriteStdout(out);
    return FinishStdoutAfterSaving(0, "Das Konto \"" + name + "\" ist trotzdem entfernt.");
}

// Takes no lock, as it changes only the keyring and never the account file. accounts is not
// altered after the lookup either, so the pointer a stays valid to the end.
int RunAccountPasswordVerb(const VerbArgs& args) {
    const std::string name = args.operands[0];
    std::vector<Account> accounts;
    if (!LoadAccountsOrSay(accounts)) return 1;
    const Account* a = FindAccount(accounts, name);
    if (!a) {
        CliError(NoSuchAccount(name, accounts));
        return 1;
    }
    // Such an account has no password in the keyring; storing one there would not change what the
    // sync uses.
    if (a->secret == SecretPlace::Netrc) {
        CliError("Das Konto \"" + name + "\" liest sein Passwort aus ~/.netrc; dort ändern.");
        return 1;
    }
    std::string why;
    const std::string password =
        ReadPassword(args.flag("password-stdin"), "Neues Passwort für " + a->user + " (" + name + "): ", why);
    if (password.empty()) {
        CliError(why);
        return 1;
    }
    DavConnectOptions connect;
    if (!ConnectOptionsFrom(args, connect)) return 1;
    connect.user = a->user;
    connect.password = password;
    // The new one is stored only once the server takes it: the old one stays until then.
    try {
        // One collection is enough to try the login: the first address book, or the calendar if
        // there is none. account-add saves no account that lacks both.
        CheckCollection(a->addressBooks.empty() ? a->calendar : a->addressBooks.front(), connect);
    } catch (const DavError& e) {
        CliError(std::string(e.what()) + " Das gespeicherte Passwort bleibt.");
        return 1;
    }
    // Uses the same three values as account-add, name, server and user, so that the new password
    // is filed under the same account.
    const KeyringAnswer stored = StorePassword({a->name, a->server, a->user}, password, kStoreSeconds);
    if (stored.kind != KeyringAnswer::Done) {
        CliError(stored.error);
        return 1;
    }
    WriteStdout("Das neue Passwort des Kontos \"" + name + "\" ist im Schlüsselbund.\n");
    return FinishStdoutAfterSaving(0, "Das Passwort ist trotzdem gespeichert.");
}
