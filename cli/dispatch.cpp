// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// One road for every call of gedenkor-cli, in both of its executables.
#include "cli/dispatch.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "cli/console.h"
#include "cli/verb_help.h"
#include "cli/verb_parse.h"
#include "core/datalocation.h"
#include "core/evaluation.h"
#include "core/fileerror.h"
#include "core/version.h"

namespace {

const char* programName(VerbHome home) { return home == VerbHome::Cli ? "gedenkor-cli" : "gedenkor-cli-helper"; }

int usageError(const std::string& message, const std::string& usage) {
    CliError(message);
    std::fputs(usage.c_str(), stderr);
    return 2;
}

// The other executable of the pair, in the folder of this one (links resolved, so a link
// to gedenkor-cli on the user's path finds the helper in the program's own folder). Empty
// when the program's own path cannot be had: then nothing is started, least of all a
// program of that name in the current folder.
std::string sibling(VerbHome home, int& err) { return BesideProgram(programName(home), err); }

// Set by gedenkor-cli for the helper it becomes, to the helper's path. A gedenkor-cli that
// finds it was started where the helper should be (a copy of or a link to gedenkor-cli under
// the helper's name, or a helper that starts gedenkor-cli again) and would hand the verb on
// once more, for ever. Each executable takes it out of its environment at once, so that no
// program they start inherits it.
constexpr const char* kHandedOver = "GEDENKOR_CLI_HANDED_TO";

std::string takeHandOverMark() {
    const char* mark = std::getenv(kHandedOver);
    std::string path = mark ? mark : "";
    if (mark) ::unsetenv(kHandedOver);
    return path;
}

// Becomes the executable that runs the verb, with the same arguments; returns only on failure.
int becomeHome(VerbHome home, char** argv) {
    int err = 0;
    const std::string path = sibling(home, err);
    if (path.empty()) {
        CliError(std::string("Der Ordner des Programms ist unbekannt, so dass ") + programName(home) +
                 " nicht gestartet werden kann: " + FileErrorCause(err));
        return 1;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    ::setenv(kHandedOver, path.c_str(), 1);
    ::execv(path.c_str(), argv);
    err = errno;
    ::unsetenv(kHandedOver);
    CliError("Das Programm \"" + path + "\" fehlt oder kann nicht gestartet werden: " + FileErrorCause(err));
    return 1;
}

// As GNU programs print it: name, version, copyright, licence; then where this build
// keeps the data file, and the file that rule gives here.
std::string VersionText() {
    std::string s = std::string("gedenkor-cli (Gedenkor) ") + GedenkorVersion() +
                    "\n"
                    "Copyright © 2026 die Gedenkor-Entwickler\n"
                    "Lizenz GPLv3+: GNU GPL Version 3 oder später <https://gnu.org/licenses/gpl.html>.\n"
                    "Dies ist freie Software: Sie dürfen sie ändern und weitergeben.\n"
                    "Es gibt KEINE GARANTIE, soweit das Gesetz es zulässt.\n"
                    "\n"
                    "Datendatei: " +
                    DataLocationDescription() + "\n";
    try {
        s += "Hier: " + DataFilePath() + "\n";
    } catch (const FileError& e) {
        s += std::string("Hier: unbekannt (") + e.what() + ")\n";
    }
    return s;
}

}  // namespace

int RunVerb(VerbRunner run, const VerbArgs& args) {
    // Whatever a verb lets through is one message and status 1, never an abort; what it
    // wrote before still gets its end checked.
    try {
        return FinishStdout(run(args));
    } catch (const FileError& e) {
        // A file, a folder, the place of the data file itself (no home folder).
        CliError(e.what());
    } catch (const DateConversionError& e) {
        // A date beyond the calendar the check counts.
        CliError(e.what());
    } catch (const std::bad_alloc&) {
        CliError("Nicht genug Arbeitsspeicher.");
    } catch (const std::exception& e) {
        CliError(std::string("Unerwarteter Fehler: ") + e.what());
    }
    return FinishStdout(1);
}

int RunCli(int argc, char** argv, VerbHome self) {
    // A write past the file-size limit then fails with EFBIG and is reported, in both executables.
    IgnoreFileSizeSignal();
    const std::string handedTo = takeHandOverMark();
    if (self == VerbHome::Cli && !handedTo.empty()) {
        CliError("\"" + handedTo +
                 "\" ist nicht gedenkor-cli-helper, sondern startet gedenkor-cli wieder (eine Kopie " +
                 "oder ein Link?); bitte gedenkor-cli-helper neu installieren.");
        return 1;
    }
    if (argc < 2) {
        std::fputs(ProgramUsage().c_str(), stderr);
        return 2;
    }
    const std::string first = argv[1];
    if (first == "--help" || first == "-h") {
        WriteStdout(ProgramHelp());
        return FinishStdout(0);
    }
    if (first == "--version") {
        WriteStdout(VersionText());
        return FinishStdout(0);
    }
    const VerbRow* verb = FindVerb(first);
    if (!verb) {
        const std::string what = !first.empty() && first[0] == '-' ? "unbekannte Option " : "unbekannter Befehl ";
        return usageError(what + Quoted(first), ProgramUsage());
    }

    VerbArgs args;
    const ParseOutcome parsed = ParseVerbArguments(*verb, std::vector<std::string>(argv + 2, argv + argc), args);
    if (parsed.kind == ParseOutcome::Help) {
        WriteStdout(VerbHelp(*verb));
        return FinishStdout(0);
    }
    if (parsed.kind == ParseOutcome::UsageError)
        return usageError(parsed.error,
                          "Aufruf: " + VerbSynopsis(*verb) + "\n(Hilfe: gedenkor-cli " + verb->name + " --help)\n");

    if (verb->home == self && verb->run) return RunVerb(verb->run, args);
    // Only gedenkor-cli hands a verb on: a helper that handed one back could meet a gedenkor-cli
    // that is a copy of the helper, and the two would start each other for ever.
    if (self == VerbHome::Cli && verb->home != self) return becomeHome(verb->home, argv);
    CliError(std::string("Der Befehl \"") + verb->name + "\" fehlt in " + programName(self) + ".");
    return 1;
}
