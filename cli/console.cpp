// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Error lines and checked output of gedenkor-cli.
#include "cli/console.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "core/fdio.h"
#include "core/fileerror.h"

namespace {

// A reader that went away (EPIPE, when SIGPIPE was ignored: by the parent, by systemd's
// IgnoreSIGPIPE, by libdbus) ends the program as SIGPIPE would have ended it: quietly, as cat
// and grep end. A status of 0 would tell a script that the output was whole, a message would
// come after every `| head`.
[[noreturn]] void endByBrokenPipe() {
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    ::sigprocmask(SIG_UNBLOCK, &brokenPipe, nullptr);
    ::raise(SIGPIPE);
    ::_exit(128 + SIGPIPE);  // not reached
}

// The first errno of a failed write to stdout; 0 while all went well.
std::atomic<int> stdoutError{0};
bool stdoutFinished = false;

// Flushes and closes stdout once; the errno of the first failure, or 0.
int closeStdout() {
    int err = stdoutError.load();
    if (std::fflush(stdout) != 0 && err == 0) err = errno != 0 ? errno : EIO;
    if (err == EPIPE) endByBrokenPipe();
    // A stream that failed before keeps only its error flag, not the cause.
    if (std::ferror(stdout) && err == 0) err = EIO;
    errno = 0;
    // A stdout that was closed from the start (">&-") is no failure if nothing was written.
    if (std::fclose(stdout) != 0 && err == 0 && errno != EBADF) err = errno != 0 ? errno : EIO;
    return err;
}

// The causes that only a stdout meets in its own words, the rest as every file message says them.
std::string stdoutCause(int err) {
    switch (err) {
        case EBADF:
            return "die Standardausgabe ist geschlossen";
        case EAGAIN:
            return "die Standardausgabe nimmt gerade nichts an";
        case EIO:
            return "Ein- oder Ausgabefehler";
        default:
            return FileErrorCause(err);
    }
}

void reportWriteError(int err, const std::string& note) {
    CliError("Schreibfehler auf der Standardausgabe: " + stdoutCause(err) + (note.empty() ? "" : ". " + note));
}

}  // namespace

bool WriteStdout(std::string_view bytes) {
    if (stdoutError.load() != 0) return false;
    if (std::fflush(stdout) != 0) {
        if (errno == EPIPE) endByBrokenPipe();
        stdoutError = errno != 0 ? errno : EIO;
        return false;
    }
    const int err = WriteAll(STDOUT_FILENO, bytes);
    if (err == EPIPE) endByBrokenPipe();
    if (err != 0) {
        stdoutError = err;
        return false;
    }
    return true;
}

int FinishStdout(int status) {
    if (stdoutFinished) return status;
    stdoutFinished = true;
    const int err = closeStdout();
    if (err == 0) return status;
    reportWriteError(err, "");
    return status == 0 ? 1 : status;
}

int FinishStdoutAfterSaving(int status, const std::string& note) {
    if (stdoutFinished) return status;
    stdoutFinished = true;
    const int err = closeStdout();
    if (err != 0) reportWriteError(err, note);
    return status;
}

void ReportOutputIsTheList(const std::string& output, const std::string& list) {
    CliError("\"" + output + "\" ist die Liste \"" + list +
             "\" selbst: der Export würde sie ersetzen. Nichts wurde geschrieben; bitte eine andere Datei angeben.");
}

SaveRules ExportSaveRules(const WalkedPath& list) {
    SaveRules rules;
    if (list.found()) rules.newFileMode = 0600 | (list.status().st_mode & 0066);
    return rules;
}

void ReportMissingList(const std::string& path) {
    CliError("Die Datei \"" + path +
             "\" wurde nicht gefunden. Eine Liste legt der Editor an (gedenkor, „Öffnen“), "
             "oder gedenkor-cli add, import-vcard oder import-csv.");
}
