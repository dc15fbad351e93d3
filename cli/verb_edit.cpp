// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli edit: the list in the user's text editor, as crontab -e and visudo do it: a
// private UTF-8 copy, every line checked when the editor ends, the save merged with the file.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "cli/console.h"
#include "cli/verbs.h"
#include "core/datafile.h"
#include "core/entryinput.h"
#include "core/mergedsave.h"
#include "core/textedit.h"
#include "core/utf8text.h"

namespace {

// The temporary file, for the signal handler that removes it when the terminal goes away.
char temporaryPath[4096];

void removeTemporaryAndDie(int signal) {
    if (temporaryPath[0]) ::unlink(temporaryPath);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Say a line to the user, who sits at the terminal: stderr, as every message of the program.
void say(const std::string& text) { CliError(text); }

// Asks until the answer is yes or no; an empty answer is defaultYes, the end of the input no.
bool ask(const std::string& question, bool defaultYes) {
    for (;;) {
        const std::string prompt = "gedenkor-cli: " + question + (defaultYes ? " [J/n] " : " [j/N] ");
        std::fputs(prompt.c_str(), stderr);
        std::fflush(stderr);
        char buffer[256];
        if (!std::fgets(buffer, sizeof buffer, stdin)) {
            std::fputs("\n", stderr);
            return false;
        }
        std::string answer(buffer);
        while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r' || answer.back() == ' '))
            answer.pop_back();
        if (answer.empty()) return defaultYes;
        if (answer == "j" || answer == "J" || answer == "ja" || answer == "Ja" || answer == "y") return true;
        if (answer == "n" || answer == "N" || answer == "nein" || answer == "Nein") return false;
        std::fputs("Bitte j oder n.\n", stderr);
    }
}

// A program of that name in one of the folders of PATH.
bool onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t at = 0;
    while (at <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', at), folders.size());
        const std::string dir = end > at ? folders.substr(at, end - at) : ".";
        if (::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

// The editor as the user chose it: $VISUAL, else $EDITOR, else Debian's "editor", else vi.
std::string editorCommand() {
    for (const char* variable : {"VISUAL", "EDITOR"})
        if (const char* value = std::getenv(variable); value && *value) return value;
    return onPath("editor") ? "editor" : "vi";
}

// Runs the editor on the file, through the shell as crontab and git do, so that "$VISUAL" may
// carry options ("emacs -nw"). The editor has the terminal; this program waits, as system()
// does, untouched by the keys that stop a program (Ctrl-C belongs to the editor then).
// Returns an empty text when it ended with status 0, else why not.
std::string runEditor(const std::string& command, const std::string& file) {
    struct sigaction ignore {
    }, oldInt{}, oldQuit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &oldInt);
    ::sigaction(SIGQUIT, &ignore, &oldQuit);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::sigaction(SIGINT, &oldInt, nullptr);
        ::sigaction(SIGQUIT, &oldQuit, nullptr);
        const std::string script = command + " \"$@\"";
        ::execl("/bin/sh", "sh", "-c", script.c_str(), command.c_str(), file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    std::string why;
    if (child < 0) {
        why = "er lässt sich nicht starten: " + FileErrorCause(errno);
    } else {
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFSIGNALED(status))
            why = "er wurde durch das Signal " + std::to_string(WTERMSIG(status)) + " beendet";
        else if (WEXITSTATUS(status) == 127)
            why = "er lässt sich nicht starten (Status 127: nicht gefunden)";
        else if (WEXITSTATUS(status) != 0)
            why = "er endete mit dem Status " + std::to_string(WEXITSTATUS(status));
    }
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    return why;
}

// The private temporary file: only its owner can read it, in $TMPDIR (else /tmp), named
// *.txt so that editors take it for plain text. Throws FileError.
std::string makeTemporary(const std::string& text) {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/gedenkor-edit-XXXXXX.txt";
    if (name.size() >= sizeof temporaryPath)
        throw FileError("Der Ordner für temporäre Dateien (TMPDIR) hat einen zu langen Namen.");
    const mode_t old = ::umask(077);
    const int fd = ::mkstemps(name.data(), 4);
    ::umask(old);
    if (fd < 0)
        throw FileError("Die temporäre Datei \"" + name + "\" kann nicht angelegt werden: " + FileErrorCause(errno));
    std::strcpy(temporaryPath, name.c_str());
    std::string_view rest(text);
    while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            ::close(fd);
            throw FileError("Die temporäre Datei \"" + name +
                            "\" kann nicht geschrieben werden: " + FileErrorCause(err));
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::close(fd) != 0)
        throw FileError("Die temporäre Datei \"" + name + "\" kann nicht geschrieben werden: " + FileErrorCause(errno));
    return name;
}

std::string readTemporary(const std::string& name) {
    // By name: many editors save by writing a new file and renaming it over the old one.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw FileError("Die bearbeitete Datei \"" + name + "\" kann nicht gelesen werden: " + FileErrorCause(errno));
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            throw FileError("Die bearbeitete Datei \"" + name + "\" kann nicht gelesen werden: " + FileErrorCause(err));
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

std::vector<std::string> sorted(std::vector<std::string> lines) {
    SortEntryLines(lines);
    return lines;
}

// Surname, first name and kind: one entry whatever its date, for telling a changed entry.
using PersonKey = std::tuple<std::string, std::string, std::string>;
PersonKey personOf(const std::string& line) {
    const EntryFields f = SplitEntryLine(line);
    return {std::string(f.field[0]), std::string(f.field[1]), std::string(f.field[2])};
}

// "2 neu, 1 geändert, 0 entfernt": a changed entry is a line gone and one come for the same
// surname, first name and kind.
std::string changeSummary(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::vector<std::string> added, removed;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(removed));
    std::vector<PersonKey> gone;
    for (const std::string& line : removed) gone.push_back(personOf(line));
    std::size_t changed = 0;
    for (const std::string& line : added) {
        const auto it = std::find(gone.begin(), gone.end(), personOf(line));
        if (it == gone.end()) continue;
        gone.erase(it);
        ++changed;
    }
    return std::to_string(added.size() - changed) + " neu, " + std::to_string(changed) + " geändert, " +
           std::to_string(removed.size() - changed) + " entfernt";
}

// The file's lines as they stand, sorted: edit hands out and saves every line as it is.
PackedLines fileAsItStands(const DataFileLock& held) {
    PackedLines lines = ReadEntryFileForUpdate(held).lines;
    SortEntryLines(lines);
    return lines;
}

// Says each line of a message of the save (an empty line parts the notes from the rest).
void sayLines(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (end > at) say(text.substr(at, end - at));
        at = end + 1;
    }
}

// Saves mine (the edited lines) into the file at path, which held seen when it was read:
// merged with what another program did meanwhile, asked first where only the user can say.
MergedSave save(const std::string& path, const std::vector<std::string>& seen, const std::vector<std::string>& mine) {
    MergedSaveHooks hooks;
    hooks.readFile = &fileAsItStands;
    hooks.consent = [](const std::string& question) { return ask(question, false); };
    bool told = false;
    hooks.stillWaiting = [&] {
        if (told) return;
        told = true;
        say("Die Datei \"" + utf8::shown(path) + "\" wird gerade anderswo gespeichert; es wird gewartet …");
    };
    const PackedLines before(seen);
    MergedSave result = SaveWithMerge(path, before, PackedLines(mine), before, hooks);
    sayLines(DescribeMergedSave(path, result));
    return result;
}

// Removes the temporary file at every way out of the verb.
struct TemporaryFile {
    std::string name;
    bool keep = false;
    ~TemporaryFile() {
        if (!name.empty() && !keep) ::unlink(name.c_str());
        temporaryPath[0] = '\0';
    }
};

}  // namespace

int RunEditVerb(const VerbArgs& args) {
    const std::string path = args.dataFile();
    if (!::isatty(STDIN_FILENO)) {
        CliError(
            "edit braucht ein Terminal: die Standardeingabe ist keines. Für Skripte gibt es add, list, "
            "export-csv und import-csv.");
        return 1;
    }
    for (const int s : {SIGHUP, SIGTERM}) std::signal(s, &removeTemporaryAndDie);
    try {
        const EntryLines file = ReadEntryFileForUpdate(path);
        const std::vector<std::string> seen = sorted(file.lines);

        Utf8LineTally tally;
        for (const std::string& line : file.lines) tally.add(line);
        bool convert = false;
        if (tally.count > 0)
            convert = ask(std::string(tally.count == 1 ? "Zeile " + std::to_string(tally.first) + " der Datei sieht"
                                                       : std::to_string(tally.count) + " Zeilen der Datei sehen") +
                              " nach UTF-8-Text aus" +
                              (tally.count == 1 ? "" : " (die erste ist Zeile " + std::to_string(tally.first) + ")") +
                              ". Als UTF-8 lesen und beim Speichern nach Codepage 850 umwandeln?",
                          true);

        const EditText given = MakeEditText(file.lines, convert, path);
        TemporaryFile temporary;
        temporary.name = makeTemporary(given.text);
        const std::string editor = editorCommand();
        for (;;) {
            const std::string why = runEditor(editor, temporary.name);
            if (!why.empty()) {
                say("Der Editor \"" + utf8::shown(editor) + "\": " + why + ". Nichts gespeichert.");
                return 1;
            }
            const std::string edited = readTemporary(temporary.name);
            if (edited == given.text && given.converted.empty()) {
                WriteStdout("Keine Änderung, nichts gespeichert.\n");
                return 0;
            }
            const EditedLines result = ReadEditedText(edited, given);
            if (result.faults.empty()) {
                const std::vector<std::string> mine = sorted(result.lines);
                if (mine == seen) {
                    WriteStdout("Keine Änderung, nichts gespeichert.\n");
                    return 0;
                }
                if (!save(path, seen, mine).saved) {
                    temporary.keep = true;
                    say("Die bearbeitete Fassung bleibt in \"" + temporary.name + "\".");
                    return 1;
                }
                // A line converted and not otherwise changed is neither new nor removed.
                std::vector<std::string> before = seen;
                for (const auto& [was, now] : result.conversions) {
                    const auto it = std::find(before.begin(), before.end(), was);
                    if (it != before.end()) *it = now;
                }
                SortEntryLines(before);
                std::string summary = "Gespeichert: " + changeSummary(before, mine);
                if (!result.conversions.empty())
                    summary += ", " + std::to_string(result.conversions.size()) + " nach Codepage 850 umgewandelt";
                WriteStdout(summary + ".\n");
                return FinishStdoutAfterSaving(0, "Die Liste ist trotzdem gespeichert.");
            }
            const std::size_t shownAtMost = 20;
            for (std::size_t k = 0; k < result.faults.size() && k < shownAtMost; ++k)
                say(DescribeEditFault(result.faults[k]));
            if (result.faults.size() > shownAtMost)
                say("und " + std::to_string(result.faults.size() - shownAtMost) + " weitere fehlerhafte Zeilen");
            if (!ask("Die Datei kann diese Zeilen nicht aufnehmen. Nochmals bearbeiten (sonst aufgeben, nichts wird "
                     "gespeichert)?",
                     true)) {
                say("Aufgegeben, nichts gespeichert.");
                return 1;
            }
        }
    } catch (const FileError& e) {
        CliError(e.what());
        return 1;
    }
}
