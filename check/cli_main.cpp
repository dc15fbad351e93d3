// gedenkor-cli: the anniversary check for terminals, login scripts, cron jobs and status bars.
// Prints the result lines of a check as UTF-8 text, one per line.
#include "check/cli_verbs.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "Aufruf: gedenkor-cli check [--date JJJJ-MM-TT] [--file DATEI]\n"
    "        gedenkor-cli --help | --version\n";

const char* const kHelp =
    "gedenkor-cli - Gedenkor ohne Fenster\n"
    "\n"
    "  check [--date JJJJ-MM-TT] [--file DATEI]\n"
    "      Zeigt alle Jubil\xC3\xA4" "en, die innerhalb ihrer Vor- und R\xC3\xBC" "cklaufzeit liegen,\n"
    "      wie das Fenster \"Jubil\xC3\xA4" "um Checken\". --date gilt als heutiges Datum,\n"
    "      --file statt GEDENKOR.DAT neben dem Programm.\n"
    "\n"
    "  --help     diese Hilfe\n"
    "  --version  Versionsnummer\n"
    "\n"
    "R\xC3\xBC" "ckgabewerte: 0 Pr\xC3\xBC" "fung gelaufen, 1 Datei oder Datum fehlerhaft, 2 falscher Aufruf.\n";

}  // namespace

const std::vector<CliVerb>& CliVerbs() {
    static const std::vector<CliVerb> verbs = {
        {"check", &RunCheckVerb},
    };
    return verbs;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string verb = args.front();
    args.erase(args.begin());
    if (verb == "--help" || verb == "-h") {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (verb == "--version") {
        std::printf("gedenkor-cli %s\n", GEDENKOR_VERSION);
        return 0;
    }
    for (const CliVerb& v : CliVerbs()) {
        if (verb == v.name) return v.run(args);
    }
    std::fprintf(stderr, "gedenkor-cli: unbekannter Befehl \"%s\"\n", verb.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}
