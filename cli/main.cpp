// gedenkor-cli: the anniversary check for terminals, login scripts, cron jobs and status bars.
// Prints the result lines of a check as UTF-8 text, one per line; trades entries with
// calendars (iCalendar export) and address books (vCard import).
#include "cli/verbs.h"
#include "database/datafile.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "Aufruf: gedenkor-cli check [--date JJJJ-MM-TT] [--file DATEI]\n"
    "        gedenkor-cli export-ics [--file DATEI] [--output ICS-DATEI]\n"
    "        gedenkor-cli import-vcard KONTAKTE.vcf [--file DATEI] [--dry-run]\n"
    "        gedenkor-cli caldav-publish URL [--file DATEI] [--dry-run] [--netrc-file NETRC]\n"
    "        gedenkor-cli import-carddav URL [--file DATEI] [--dry-run] [--netrc-file NETRC]\n"
    "        gedenkor-cli --help | --version\n";

const char* const kHelp =
    "gedenkor-cli - Gedenkor ohne Fenster\n"
    "\n"
    "  check [--date JJJJ-MM-TT] [--file DATEI]\n"
    "      Zeigt alle Jubil\xC3\xA4" "en, die innerhalb ihrer Vor- und R\xC3\xBC" "cklaufzeit liegen,\n"
    "      wie das Fenster \"Jubil\xC3\xA4" "um Checken\". --date gilt als heutiges Datum,\n"
    "      --file statt GEDENKOR.DAT neben dem Programm.\n"
    "\n"
    "  export-ics [--file DATEI] [--output ICS-DATEI]\n"
    "      Schreibt alle Jubil\xC3\xA4" "en als iCalendar-Datei (RFC 5545) f\xC3\xBC" "r Kalenderprogramme:\n"
    "      je Eintrag ein j\xC3\xA4" "hrlicher ganzt\xC3\xA4" "giger Termin, erinnert um seine Vorlaufzeit fr\xC3\xBC" "her.\n"
    "      Ohne --output auf die Standardausgabe.\n"
    "\n"
    "  import-vcard KONTAKTE.vcf [--file DATEI] [--dry-run]\n"
    "      \xC3\x9C" "bernimmt Geburtstage (BDAY) und Hochzeitstage (ANNIVERSARY) aus einer\n"
    "      vCard-Datei (3.0, 4.0) als neue Eintr\xC3\xA4" "ge; vorhandene werden nicht doppelt angelegt.\n"
    "      --dry-run zeigt nur, was hinzuk\xC3\xA4" "me.\n"
    "\n"
    "  caldav-publish URL [--file DATEI] [--dry-run] [--netrc-file NETRC]\n"
    "      Gleicht den Kalender URL eines CalDAV-Servers mit den Einträgen ab (die Termine von\n"
    "      export-ics): neue anlegen, geänderte ersetzen, entfernte löschen; fremde Termine\n"
    "      bleiben unberührt. --dry-run zeigt nur, was sich ändern würde.\n"
    "\n"
    "  import-carddav URL [--file DATEI] [--dry-run] [--netrc-file NETRC]\n"
    "      Wie import-vcard, mit allen Karten des Adressbuchs URL eines CardDAV-Servers.\n"
    "\n"
    "      Benutzer und Passwort stehen in ~/.netrc (oder NETRC), nur für den Besitzer lesbar:\n"
    "      machine HOST login BENUTZER password PASSWORT\n"
    "\n"
    "  --help     diese Hilfe\n"
    "  --version  Versionsnummer\n"
    "\n"
    "R\xC3\xBC" "ckgabewerte: 0 erledigt, 1 Datei, Datum oder Server fehlerhaft, 2 falscher Aufruf.\n";

}  // namespace

const std::vector<CliVerb>& CliVerbs() {
    static const std::vector<CliVerb> verbs = {
        {"check", &RunCheckVerb},
        {"export-ics", &RunExportIcsVerb},
        {"import-vcard", &RunImportVcardVerb},
        {"caldav-publish", &RunCaldavPublishVerb},
        {"import-carddav", &RunImportCarddavVerb},
    };
    return verbs;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    IgnoreFileSizeSignal();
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
