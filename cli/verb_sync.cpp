// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli sync: per account, the birthdays of each chosen address book into the list
// (as import-carddav --update) and then the list to its calendar (as caldav-publish). The
// network part runs without the list's lock; each write takes it as every writer does.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>

#include "cli/account_store.h"
#include "cli/console.h"
#include "cli/dav_connect.h"
#include "cli/import_output.h"
#include "cli/verbs.h"
#include "core/evaluation.h"
#include "core/importrun.h"
#include "interchange/caldav_publish.h"
#include "interchange/carddav_import.h"
#include "interchange/keyring.h"
#include "interchange/vcard_import.h"

namespace {

// What one account's run did, for its summary line.
struct AccountRun {
    std::size_t added = 0, changed = 0, present = 0;
    CalDavPublishResult published;
    bool publishedAny = false;
    std::string error;
};

std::string Now(std::int64_t& day) {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    day = DayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// import: where the birthdays go (in a dry run, the scratch copy of the list); dry: the
// calendar is only compared, never changed.
void SyncAccount(const Account& account, const ImportRunOptions& import, bool dry, const DavConnectOptions& configured,
                 AccountRun& run) {
    DavConnectOptions connect = configured;
    connect.user = account.user;
    connect.account = account.name;
    if (account.secret == SecretPlace::Keyring) {
        int seconds = 5;
        std::string why;
        if (!::KeyringSeconds(seconds, why)) {
            run.error = why;
            return;
        }
        // The keyring's wait counts against the run's time too.
        const long left = static_cast<long>(configured.run->msLeft() / 1000);
        if (left < 1) {
            run.error = configured.run->timeUp("dem Schlüsselbund");
            return;
        }
        const KeyringAnswer secret = LookUpPassword({account.name, account.server, account.user},
                                                    static_cast<int>(std::min<long>(seconds, left)));
        switch (secret.kind) {
            case KeyringAnswer::Done:
                connect.password = secret.secret;
                break;
            case KeyringAnswer::Locked:
                run.error =
                    "Schlüsselbund gesperrt: das Passwort ist nicht lesbar, bis der Schlüsselbund entsperrt "
                    "ist (etwa durch die Anmeldung am Desktop).";
                return;
            case KeyringAnswer::NotFound:
                run.error = "Im Schlüsselbund steht kein Passwort für das Konto; \"gedenkor-cli account-password " +
                            account.name + "\" speichert eines.";
                return;
            default:
                run.error = secret.error;
                return;
        }
    }

    for (const std::string& book : account.addressBooks) {
        CardDavImportOptions o;
        o.url = book;
        o.connect = connect;
        CardDavCards fetched = FetchCardDavCards(o);
        if (!fetched.error.empty()) {
            run.error = fetched.error;
            return;
        }
        for (const std::string& note : fetched.notes) CliError(account.name + ": " + note);
        // The lock is taken here, for the write alone.
        const ImportOutcome outcome = RunImport(VCardImportInput(std::move(fetched.cards)), import);
        if (!outcome.ok()) {
            run.error = outcome.error;
            return;
        }
        for (const ImportRefusal& r : outcome.plan.refused) CliError(account.name + ": " + RefusalMessage(r));
        for (const std::string& note : outcome.saved.notes) CliError(account.name + ": Hinweis: " + note);
        run.added += outcome.plan.added.size();
        run.changed += outcome.plan.replaced.size();
        run.present += outcome.plan.duplicates;
    }
    if (account.calendar.empty()) return;
    CalDavPublishOptions o;
    o.url = account.calendar;
    o.dataPath = import.dataPath;
    o.dryRun = dry;
    o.connect = connect;
    run.published = PublishToCalDav(o);
    run.publishedAny = true;
    if (!run.published.error.empty()) {
        run.error = run.published.error;
        return;
    }
    for (const std::string& note : run.published.notes) CliError(account.name + ": " + note);
    if (run.published.incomplete) run.error = "Der Kalender ist nicht ganz abgeglichen (siehe oben).";
}

// A dry run imports into a copy of the list in a private folder of its own, so that the
// second address book and the calendar see what the first would bring, as in the real run;
// the copy goes at the end. Empty when the list cannot be copied: the run then plans each
// step against the list as it stands.
class ScratchList {
public:
    explicit ScratchList(const std::string& dataPath) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/gedenkor-probelauf-XXXXXX";
        if (!::mkdtemp(pattern.data())) return;
        folder_ = pattern;
        const std::string copy = folder_ + "/" + BaseName(dataPath);
        std::ifstream in(dataPath, std::ios::binary);
        if (!in) {
            if (errno == ENOENT) path_ = copy;  // no list yet: the copy starts empty too
            return;
        }
        std::ofstream out(copy, std::ios::binary);
        // (Streaming rdbuf() would fail on an empty list.)
        std::copy(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(),
                  std::ostreambuf_iterator<char>(out));
        if (in.bad() || !out.flush()) return;
        path_ = copy;
    }
    ~ScratchList() {
        if (folder_.empty()) return;
        if (DIR* dir = ::opendir(folder_.c_str())) {
            while (const dirent* e = ::readdir(dir))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    ::unlink((folder_ + "/" + e->d_name).c_str());
            ::closedir(dir);
        }
        ::rmdir(folder_.c_str());
    }
    ScratchList(const ScratchList&) = delete;
    ScratchList& operator=(const ScratchList&) = delete;
    const std::string& path() const { return path_; }

private:
    static std::string BaseName(const std::string& path) {
        const auto slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }
    std::string folder_, path_;
};

std::string SummaryOf(const Account& account, const AccountRun& run, bool dry) {
    std::string line = account.name + ": ";
    if (dry) line += "Probelauf: ";
    if (!account.addressBooks.empty()) {
        line += std::string(account.addressBooks.size() == 1 ? "Adressbuch " : "Adressbücher ") +
                std::to_string(run.added) + (dry ? " würden hinzugefügt, " : " hinzugefügt, ") +
                std::to_string(run.changed) + (dry ? " würden geändert, " : " geändert, ") +
                std::to_string(run.present) + " schon vorhanden";
    }
    if (run.publishedAny) {
        if (!account.addressBooks.empty()) line += "; ";
        line += "Kalender " + run.published.summary();
    } else {
        line += ".";
    }
    return line + "\n";
}

}  // namespace

int RunSyncVerb(const VerbArgs& args) {
    std::vector<Account> accounts;
    if (!LoadAccountsOrSay(accounts)) return 1;
    if (args.flag("account")) {
        const std::string wanted = args.text("account");
        std::vector<Account> one;
        for (const Account& a : accounts)
            if (a.name == wanted) one.push_back(a);
        if (one.empty()) {
            CliError(NoSuchAccount(wanted, accounts));
            return 1;
        }
        accounts = one;
    }
    if (accounts.empty()) {
        // The daily timer runs sync whether or not there is an account: without one it is done.
        WriteStdout("Kein Konto eingerichtet; nichts abzugleichen.\n");
        return FinishStdout(0);
    }
    DavConnectOptions configured;
    if (!ConnectOptionsFrom(args, configured)) return 1;
    const bool dry = args.flag("dry-run");

    UniqueFd lock;
    try {
        lock = TrySyncLock();
    } catch (const FileError& e) {
        CliError(e.what());
        return 1;
    }
    if (!lock) {
        CliError("Ein Abgleich läuft bereits; dieser unterbleibt.");
        return 1;
    }
    // One time limit for the whole run, all accounts together, shared by every conversation:
    // --deadline, or the shorter limit of a run that GEDENKOR_DAV_RUN_SECONDS sets.
    const long deadline = args.count("deadline", 120);
    if (!configured.run || configured.run->seconds > deadline)
        configured.run = std::make_shared<DavRunBudget>(deadline);

    ImportRunOptions import = ImportOptionsFrom(args);
    import.plan.update = true;
    std::unique_ptr<ScratchList> scratch;
    if (dry) {
        scratch = std::make_unique<ScratchList>(import.dataPath);
        if (!scratch->path().empty()) {
            import.dataPath = scratch->path();
            import.dryRun = false;
        }
    }

    std::string problem;
    std::vector<SyncRecord> state = LoadSyncState(problem);
    if (!problem.empty()) CliError(problem);
    int status = 0;
    std::string out;
    for (const Account& account : accounts) {
        AccountRun run;
        try {
            SyncAccount(account, import, dry, configured, run);
        } catch (const FileError& e) {
            run.error = e.what();
        }
        std::int64_t day = 0;
        const std::string when = Now(day);
        if (!dry) RecordSyncRun(SyncRecordOf(state, account.name), day, when, run.error.empty(), run.error);
        if (!run.error.empty()) {
            // A failing account never stops the others.
            CliError("Konto \"" + account.name + "\": " + run.error);
            status = 1;
            continue;
        }
        out += SummaryOf(account, run, dry);
        for (const std::string& change : run.published.changes) out += "  " + change + "\n";
    }
    if (!dry) {
        try {
            SaveSyncState(state);
        } catch (const FileError& e) {
            // The lists are in step, but accounts and the daily notification cannot tell how
            // the run went: not a success.
            CliError("Der Stand des Abgleichs ist nicht gespeichert: " + std::string(e.what()));
            status = 1;
        }
    }
    WriteStdout(out);
    return FinishStdout(status);
}
