// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli edit: the list in the user's text editor, as crontab -e and visudo do it: a
// private UTF-8 copy, every line checked when the editor ends, the save merged with the file.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "cli/console.h"
#include "cli/verbs.h"
#include "core/datafilelock.h"
#include "core/entryfields.h"
#include "core/entryinput.h"
#include "core/entrylines.h"
#include "core/entryupdate.h"
#include "core/fdio.h"
#include "core/fileerror.h"
#include "core/mergedsave.h"
#include "core/textedit.h"
#include "core/uniquefd.h"
#include "core/utf8text.h"

namespace {

// The temporary folder and file, for the signal handlers; keepOnSignal: the file holds an
// edit that was not saved, and the terminal going away must not take it.
char temporaryFolder[4096];
char temporaryFile[4200];
char keptMessage[4400];
volatile std::sig_atomic_t keepOnSignal = 0;
// Ctrl-C or Ctrl-\ at one of edit's questions, or while it waits for the lock.
volatile std::sig_atomic_t interrupted = 0;

void removeTemporaryAndDie(int signal) {
    if (temporaryFile[0] && keepOnSignal) {
        // The terminal may be gone; where it is not, the user learns where the text is.
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, keptMessage, std::strlen(keptMessage));
    } else if (temporaryFile[0]) {
        ::unlink(temporaryFile);
        ::rmdir(temporaryFolder);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void noteInterrupt(int) { interrupted = 1; }

// Thrown where Ctrl-C or Ctrl-\ came: edit ends as if the user had given up.
struct Interrupted {};

// Say a line to the user, who sits at the terminal: stderr, as every message of the program.
void say(const std::string& text) { CliError(text); }

// One line typed at the terminal, without its line end; nullopt at the end of the input.
// Throws Interrupted for Ctrl-C or Ctrl-\ meanwhile (their handlers let read() fail).
std::optional<std::string> readAnswer() {
    std::string answer;
    for (;;) {
        // A key that came before the question was read is seen too: the wait is short.
        if (interrupted) throw Interrupted{};
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&in, 1, 100);
        if (ready < 0 && errno != EINTR) return std::nullopt;
        if (ready <= 0) continue;
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) {
            if (interrupted) throw Interrupted{};
            continue;
        }
        if (n <= 0) return answer.empty() ? std::nullopt : std::optional<std::string>(answer);
        if (c == '\n') break;
        if (answer.size() < 256) answer += c;
    }
    while (!answer.empty() && (answer.back() == '\r' || answer.back() == ' ')) answer.pop_back();
    return answer;
}

void prompt(const std::string& text) {
    std::fputs(("gedenkor-cli: " + text).c_str(), stderr);
    std::fflush(stderr);
}

// Asks until the answer is yes or no; an empty answer is defaultYes, the end of the input no.
bool ask(const std::string& question, bool defaultYes) {
    for (;;) {
        prompt(question + (defaultYes ? " [J/n] " : " [j/N] "));
        const std::optional<std::string> answer = readAnswer();
        if (!answer) {
            std::fputs("\n", stderr);
            return false;
        }
        if (answer->empty()) return defaultYes;
        if (*answer == "j" || *answer == "J" || *answer == "ja" || *answer == "Ja" || *answer == "y") return true;
        if (*answer == "n" || *answer == "N" || *answer == "nein" || *answer == "Nein") return false;
        std::fputs("Bitte j oder n.\n", stderr);
    }
}

enum class Choice { EditAgain, Save, GiveUp };

// The question of an edit that would remove much: edit again (the answer given by Enter),
// save anyway, or give up (also at the end of the input).
Choice askAboutRemoval(const std::string& what) {
    for (;;) {
        prompt(what + " Nochmals bearbeiten (b), trotzdem speichern (s) oder aufgeben (a)? [B/s/a] ");
        const std::optional<std::string> answer = readAnswer();
        if (!answer) {
            std::fputs("\n", stderr);
            return Choice::GiveUp;
        }
        if (answer->empty() || *answer == "b" || *answer == "B" || *answer == "bearbeiten") return Choice::EditAgain;
        if (*answer == "s" || *answer == "S" || *answer == "speichern") return Choice::Save;
        if (*answer == "a" || *answer == "A" || *answer == "aufgeben") return Choice::GiveUp;
        std::fputs("Bitte b, s oder a.\n", stderr);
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

// What is kept of the text handed out, to tell it again: a long list's text is not held
// twice beside the edited one.
struct TextPrint {
    std::size_t size = 0;
    std::size_t hash = 0;
    explicit TextPrint(const std::string& text) : size(text.size()), hash(std::hash<std::string>{}(text)) {}
    bool matches(const std::string& text) const {
        return text.size() == size && std::hash<std::string>{}(text) == hash;
    }
};

// The edited text in a folder of its own in $TMPDIR (else /tmp), made by mkdtemp with mode
// 0700: whoever else may write to $TMPDIR, no one can put a file of theirs in the text's place.
// The file is named *.txt so that editors take it for plain text, and is read back through
// the folder as it was made, never through a link.
class TemporaryText {
public:
    // Throws FileError.
    explicit TemporaryText(const std::string& text) {
        const char* tmp = std::getenv("TMPDIR");
        folder_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/gedenkor-edit-XXXXXX";
        if (folder_.size() + 32 >= sizeof temporaryFolder)
            throw FileError("Der Ordner für temporäre Dateien (TMPDIR) hat einen zu langen Namen.");
        if (!::mkdtemp(folder_.data()))
            throw FileError("Der temporäre Ordner \"" + folder_ +
                            "\" kann nicht angelegt werden: " + FileErrorCause(errno));
        dir_.reset(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!dir_) {
            const int err = errno;
            ::rmdir(folder_.c_str());
            throw FileError("Der temporäre Ordner \"" + folder_ +
                            "\" kann nicht geöffnet werden: " + FileErrorCause(err));
        }
        file_ = folder_ + "/" + kName;
        std::strcpy(temporaryFolder, folder_.c_str());
        std::strcpy(temporaryFile, file_.c_str());
        std::snprintf(keptMessage, sizeof keptMessage,
                      "\ngedenkor-cli: Abgebrochen, nichts gespeichert. Die bearbeitete Fassung bleibt in \"%s\".\n",
                      file_.c_str());
        const UniqueFd fd(::openat(dir_.get(), kName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd) {
            const int err = errno;
            removeFolder();
            throw FileError("Die temporäre Datei \"" + file_ + "\" kann nicht angelegt werden: " + FileErrorCause(err));
        }
        if (const int err = WriteAll(fd.get(), text)) {
            // Nothing was typed into it yet: a full disk leaves no folder behind.
            removeFolder();
            throw FileError("Die temporäre Datei \"" + file_ +
                            "\" kann nicht geschrieben werden: " + FileErrorCause(err));
        }
    }
    ~TemporaryText() {
        if (keep_) {
            temporaryFile[0] = temporaryFolder[0] = '\0';
            return;
        }
        removeFolder();
    }
    TemporaryText(const TemporaryText&) = delete;
    TemporaryText& operator=(const TemporaryText&) = delete;

    const std::string& file() const { return file_; }

    // The text as the editor left it: a regular file of this user's with one name, in the
    // folder made for it. Throws FileError.
    std::string read() const {
        const std::string head = "Die bearbeitete Datei \"" + file_ + "\" wird nicht gelesen: ";
        struct stat folder {
        }, named{};
        if (::fstat(dir_.get(), &folder) != 0 || ::lstat(folder_.c_str(), &named) != 0 ||
            folder.st_dev != named.st_dev || folder.st_ino != named.st_ino)
            throw FileError(head + "der Ordner \"" + folder_ + "\" ist nicht mehr der, den edit angelegt hat.");
        // By name in the folder: many editors save by writing a new file and renaming it over the old one.
        const UniqueFd fd(::openat(dir_.get(), kName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        if (!fd) {
            if (errno == ELOOP) throw FileError(head + "sie ist ein symbolischer Verweis.");
            throw FileError(head + FileErrorCause(errno));
        }
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) throw FileError(head + FileErrorCause(errno));
        if (!S_ISREG(st.st_mode)) throw FileError(head + "sie ist keine gewöhnliche Datei.");
        if (st.st_uid != ::geteuid()) throw FileError(head + "sie gehört " + UserName(st.st_uid) + ".");
        if (st.st_nlink != 1)
            throw FileError(head + "sie hat " + std::to_string(st.st_nlink) + " Namen (feste Verweise).");
        std::string text;
        const ReadAllResult read = ReadAll(fd.get(), text);
        if (read.error) throw FileError(head + FileErrorCause(read.error));
        return text;
    }

    // Kept, folder and all, and named: nothing was saved of what it holds.
    void keep() {
        keep_ = true;
        say("Die bearbeitete Fassung bleibt in \"" + file_ + "\".");
    }
    // Kept when it holds anything but what was handed out (or cannot be read): the ending of
    // every way out that saves nothing.
    void keepIfChanged(const TextPrint& given) {
        try {
            if (given.matches(read())) return;
        } catch (const FileError&) {
        }
        keep();
    }
    // From the end of the editor on, a signal that ends edit leaves the text where it is.
    void keepOnSignal() { ::keepOnSignal = 1; }

private:
    // The folder with what an editor left beside the text (a backup, a swap file).
    void removeFolder() {
        temporaryFile[0] = temporaryFolder[0] = '\0';
        if (DIR* d = ::fdopendir(::dup(dir_.get()))) {
            while (const dirent* e = ::readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    ::unlinkat(dir_.get(), e->d_name, 0);
            ::closedir(d);
        }
        ::rmdir(folder_.c_str());
    }

    static constexpr const char* kName = "gedenkor-liste.txt";
    std::string folder_, file_;
    UniqueFd dir_;
    bool keep_ = false;
};

// A copy in ascending order; it shares the list's bytes.
PackedLines sorted(PackedLines lines) {
    SortEntryLines(lines);
    return lines;
}

// The file's lines as they stand, sorted: edit hands out and saves every line as it is.
PackedLines fileAsItStands(const DataFileLock& held) {
    PackedLines lines;
    ReadEntryFileForUpdate(held, lines);
    SortEntryLines(lines);
    return lines;
}

// Whether the file still holds the lines seen (sorted) in that order, read line by line: the
// file as edit read it, unless another program wrote it meanwhile (every writer sorts).
bool stillAsSeen(const DataFileLock& held, const PackedLines& seen) {
    const EntryFile file(held.walked());
    if (!file.found()) return false;  // gone: the save weighs what that means
    std::size_t i = 0;
    bool same = true;
    EntryLineSplitter splitter(
        [&](std::string_view line) {
            same = same && i < seen.size() && seen[i] == line;
            ++i;
        },
        SIZE_MAX);
    file.read(0, UINT64_MAX, splitter);
    return same && i == seen.size();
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
MergedSave save(const std::string& path, const PackedLines& seen, const PackedLines& mine) {
    MergedSaveHooks hooks;
    hooks.readFile = &fileAsItStands;
    hooks.stillAsSeen = &stillAsSeen;
    hooks.consent = [](const std::string& question) { return ask(question, false); };
    bool told = false;
    hooks.stillWaiting = [&] {
        if (interrupted) throw Interrupted{};
        if (told) return;
        told = true;
        say("Die Datei \"" + utf8::shown(path) + "\" wird gerade anderswo gespeichert; es wird gewartet …");
    };
    MergedSave result = SaveWithMerge(path, seen, mine, seen, hooks);
    sayLines(DescribeMergedSave(path, result));
    return result;
}

}  // namespace

namespace {

// The handlers of the keys that stop a program: at edit's own questions and while it waits
// for the lock they end edit as "give up" does; read() and the wait see them (no SA_RESTART).
void catchInterrupts() {
    struct sigaction note {};
    note.sa_handler = &noteInterrupt;
    sigemptyset(&note.sa_mask);
    ::sigaction(SIGINT, &note, nullptr);
    ::sigaction(SIGQUIT, &note, nullptr);
}

std::string utf8Question(const Utf8LineTally& tally) {
    return std::string(tally.count == 1 ? "Zeile " + std::to_string(tally.first) + " der Datei sieht"
                                        : std::to_string(tally.count) + " Zeilen der Datei sehen") +
           " nach UTF-8-Text aus" +
           (tally.count == 1 ? "" : " (die erste ist Zeile " + std::to_string(tally.first) + ")") +
           ". Als UTF-8 lesen und beim Speichern nach Codepage 850 umwandeln?";
}

// "Gespeichert: 2 neu, 1 geändert, 0 entfernt, 1 nach Codepage 850 umgewandelt."
std::string summaryOf(const EditChanges& c, std::size_t conversions) {
    std::string summary = "Gespeichert: " + std::to_string(c.added) + " neu, " + std::to_string(c.changed) +
                          " geändert, " + std::to_string(c.removed) + " entfernt";
    if (conversions > 0) summary += ", " + std::to_string(conversions) + " nach Codepage 850 umgewandelt";
    return summary + ".\n";
}

// The list before the edit, each line converted from UTF-8 and not otherwise changed taken
// in its converted form: such a line is neither new nor removed.
PackedLines beforeEdit(const PackedLines& seen, const EditedLines& result) {
    if (result.conversions.empty()) return seen;
    std::multiset<std::string_view> was;
    for (const auto& conversion : result.conversions) was.insert(conversion.first);
    std::vector<std::string> out;
    out.reserve(seen.size());
    for (const std::string_view line : seen) {
        const auto it = was.find(line);
        if (it == was.end())
            out.emplace_back(line);
        else
            was.erase(it);
    }
    for (const auto& conversion : result.conversions) out.push_back(conversion.second);
    SortEntryLines(out);
    return out;
}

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
    catchInterrupts();
    std::optional<EditText> given;
    std::optional<TemporaryText> temporary;
    std::optional<TextPrint> handedOut;
    // Every way out that saves nothing: the text is kept and named when it is not what was
    // handed out, otherwise removed with its folder.
    const auto giveUp = [&](const std::string& why) {
        say(why);
        if (temporary) temporary->keepIfChanged(*handedOut);
        return 1;
    };
    try {
        // What would make the save fail is said before the user types anything, in the save's
        // own words: its walk and its checks (a refused link, a second name, the folder not
        // writable, trouble with the lock file).
        CheckDataFileSave(path);
        // Packed: a long list costs its bytes once and 8 bytes a line for each copy.
        PackedLines fileLines;
        ReadEntryFileForUpdate(path, fileLines);
        const PackedLines seen = sorted(fileLines);

        Utf8LineTally tally;
        for (const std::string_view line : fileLines) tally.add(line);
        const bool convert = tally.count > 0 && ask(utf8Question(tally), true);

        given.emplace(MakeEditText(fileLines, convert, path));
        fileLines.clear();  // its bytes stay in seen
        temporary.emplace(given->text);
        handedOut.emplace(given->text);
        std::string().swap(given->text);
        const std::size_t shown = seen.size() - given->kept.size();
        const std::string editor = editorCommand();
        for (;;) {
            const std::string why = runEditor(editor, temporary->file());
            temporary->keepOnSignal();
            if (!why.empty())
                return giveUp("Der Editor \"" + utf8::shown(editor) + "\": " + why + ". Nichts gespeichert.");
            std::string edited = temporary->read();
            if (handedOut->matches(edited) && given->converted.empty()) {
                WriteStdout("Keine Änderung, nichts gespeichert.\n");
                return 0;
            }
            const EditedLines result = ReadEditedText(edited, *given);
            std::string().swap(edited);
            if (!result.faults.empty()) {
                const std::size_t shownAtMost = 20;
                for (std::size_t k = 0; k < result.faults.size() && k < shownAtMost; ++k)
                    say(DescribeEditFault(result.faults[k]));
                if (result.faults.size() > shownAtMost)
                    say("und " + std::to_string(result.faults.size() - shownAtMost) + " weitere fehlerhafte Zeilen");
                if (!ask("Die Datei kann diese Zeilen nicht aufnehmen. Nochmals bearbeiten (sonst aufgeben, nichts "
                         "wird gespeichert)?",
                         true))
                    return giveUp("Aufgegeben, nichts gespeichert.");
                continue;
            }
            const PackedLines mine = sorted(result.lines);
            if (mine == seen) {
                WriteStdout("Keine Änderung, nichts gespeichert.\n");
                return 0;
            }
            const EditChanges changes = CountEditChanges(beforeEdit(seen, result), mine);
            if (const std::string removal = RemovalQuestion(changes, shown); !removal.empty()) {
                const Choice choice = askAboutRemoval(removal);
                if (choice == Choice::EditAgain) continue;
                if (choice == Choice::GiveUp) return giveUp("Aufgegeben, nichts gespeichert.");
            }
            // From here on the text is not read again: what was needed to read it goes before
            // the save reads the file once more.
            given.reset();
            try {
                if (!save(path, seen, mine).saved) {
                    temporary->keep();
                    return 1;
                }
            } catch (const FileError& e) {
                // Nothing saved: what the user typed stays, as crontab -e keeps it.
                CliError(e.what());
                temporary->keep();
                return 1;
            }
            WriteStdout(summaryOf(changes, result.conversions.size()));
            return FinishStdoutAfterSaving(0, "Die Liste ist trotzdem gespeichert.");
        }
    } catch (const Interrupted&) {
        std::fputs("\n", stderr);
        return giveUp("Abgebrochen, nichts gespeichert.");
    } catch (const FileError& e) {
        CliError(e.what());
        if (temporary) temporary->keepIfChanged(*handedOut);
        return 1;
    }
}
