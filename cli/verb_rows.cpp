// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The verb table of gedenkor-cli: one row a verb.
#include "cli/verb_rows.h"

#include "cli/import_output.h"
#include "cli/verbs.h"

// Each executable links the functions of its own rows, and only those: a weak reference to
// a function that is not linked in is nullptr. gedenkor-cli therefore needs none of the
// helper's libraries, and the helper none of gedenkor-cli's verbs.
[[gnu::weak]] int RunCheckVerb(const VerbArgs& args);
[[gnu::weak]] int RunUpcomingVerb(const VerbArgs& args);
[[gnu::weak]] int RunListVerb(const VerbArgs& args);
[[gnu::weak]] int RunAddVerb(const VerbArgs& args);
[[gnu::weak]] int RunEditVerb(const VerbArgs& args);
[[gnu::weak]] int RunExportCsvVerb(const VerbArgs& args);
[[gnu::weak]] int RunImportCsvVerb(const VerbArgs& args);
[[gnu::weak]] int RunExportIcsVerb(const VerbArgs& args);
[[gnu::weak]] int RunImportVcardVerb(const VerbArgs& args);
[[gnu::weak]] int RunCaldavPublishVerb(const VerbArgs& args);
[[gnu::weak]] int RunImportCarddavVerb(const VerbArgs& args);
[[gnu::weak]] int RunNotifyVerb(const VerbArgs& args);
[[gnu::weak]] int RunAccountAddVerb(const VerbArgs& args);
[[gnu::weak]] int RunAccountsVerb(const VerbArgs& args);
[[gnu::weak]] int RunAccountRemoveVerb(const VerbArgs& args);
[[gnu::weak]] int RunAccountPasswordVerb(const VerbArgs& args);
[[gnu::weak]] int RunSyncVerb(const VerbArgs& args);

namespace {

const OptionRow kFileOption{"file", OptionKind::Path, "DATEI", "die Datendatei statt der gewohnten GEDENKOR.DAT"};
const OptionRow kDateOption{"date", OptionKind::Date, "JJJJ-MM-TT",
                            "gilt als heutiges Datum (sonst das der Systemuhr)"};
const OptionRow kJsonOption{"json", OptionKind::Flag, nullptr, "als JSON-Dokument (UTF-8) statt als Zeilen"};
const OptionRow kNetrcOption{"netrc-file", OptionKind::Path, "NETRC", "Benutzer und Passwort aus NETRC statt ~/.netrc"};

// An import verb's options: --file, those of the import road (cli/import_output.h), then more.
std::vector<OptionRow> ImportVerbOptions(const std::vector<OptionRow>& more) {
    std::vector<OptionRow> options{kFileOption};
    for (const OptionRow& o : ImportOptionRows()) options.push_back(o);
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

}  // namespace

const std::vector<VerbRow>& CliVerbTable() {
    static const std::vector<VerbRow> table = {
        {"check",
         VerbHome::Cli,
         &RunCheckVerb,
         "Zeigt alle Jubiläen, die innerhalb ihrer Vor- und Rücklaufzeit liegen,\n"
         "wie das Fenster \"Jubiläum Checken\".\n",
         {},
         {
             kDateOption,
             kFileOption,
             {"json", OptionKind::Flag, nullptr, "die Treffer als JSON-Dokument (UTF-8) statt als Zeilen"},
         }},
        {"upcoming",
         VerbHome::Cli,
         &RunUpcomingVerb,
         "Zeigt jedes Jubiläum der nächsten N Tage (heute eingeschlossen), nach Datum\n"
         "geordnet, mit Wochentag, Datum, Resttagen und dem Alter, das erreicht wird,\n"
         "gleich welche Vor- und Rücklaufzeit der Eintrag hat.\n",
         {},
         {
             {"days", OptionKind::Count, "N", "so viele Tage voraus (0: nur heute; Vorgabe 30, höchstens 366)", 0, 366},
             kDateOption,
             kFileOption,
             {"json", OptionKind::Flag, nullptr, "als JSON-Dokument (UTF-8) statt als Zeilen"},
         }},
        {"list",
         VerbHome::Cli,
         &RunListVerb,
         "Zeigt jeden Eintrag der Datendatei in ihrer Reihenfolge, seine acht Felder so, wie\n"
         "der Check sie liest (Name, Vorname, Art, Tag, Monat, Jahr, Vor, Rück), durch\n"
         "Tabulatoren getrennt.\n",
         {},
         {kFileOption, kJsonOption}},
        {"edit",
         VerbHome::Cli,
         &RunEditVerb,
         "Öffnet die Liste als UTF-8-Text im Editor ($VISUAL, sonst $EDITOR, sonst editor,\n"
         "sonst vi), eine Zeile je Eintrag, und prüft beim Beenden jede Zeile; gespeichert\n"
         "wird wie im Datenbank-Editor, Änderungen von außerhalb bleiben erhalten.\n",
         {},
         {kFileOption}},
        {"add",
         VerbHome::Cli,
         &RunAddVerb,
         "Fügt einen Eintrag hinzu, wie der Datenbank-Editor ihn speichert. Einen Eintrag\n"
         "mit demselben Namen, Vornamen, derselben Art, demselben Tag und Monat (und Jahr,\n"
         "wenn eines angegeben ist) gibt es danach nur einmal.\n",
         {{"NAME", OptionKind::AnyText, "der Nachname"}, {"VORNAME", OptionKind::AnyText, "der Vorname"}},
         {
             {"date", OptionKind::Text, "TT.MM.[JJJJ]",
              "der Tag des Jubiläums: TT.MM.JJJJ, JJJJ-MM-TT oder TT.MM. (ohne Jahr)", 0, 0, true},
             {"kind", OptionKind::AnyText, "ART", "die Art des Jubiläums (Vorgabe Geburtstag; \"\" für keine)"},
             {"ahead", OptionKind::Count, "N", "so viele Tage vorher melden (Vorgabe 3)", 0, 999},
             {"back", OptionKind::Count, "N", "so viele Tage danach noch melden (Vorgabe 1)", 0, 999},
             kFileOption,
         }},
        {"notify",
         VerbHome::Helper,
         &RunNotifyVerb,
         "Prüft wie check und zeigt, wenn etwas fällig ist, eine Desktop-Benachrichtigung;\n"
         "ihre Aktion \"Anzeigen\" öffnet das Ergebnisfenster (gedenkor /C), \"Später erinnern\"\n"
         "zeigt sie nach einer Weile noch einmal. Was an einem Tag schon gezeigt wurde, kommt an\n"
         "dem Tag nicht wieder ($XDG_STATE_HOME/gedenkor/notify-shown). Täglich um 9 Uhr\n"
         "erinnert der Timer gedenkor-notify.timer, wenn er eingeschaltet ist (gedenkor-cli(1)).\n",
         {},
         {
             {"all", OptionKind::Flag, nullptr, "alles Fällige zeigen, auch was heute schon gezeigt wurde"},
             kDateOption,
             kFileOption,
             {"fallback-window", OptionKind::Flag, nullptr,
              "ohne Sitzungsbus oder Benachrichtigungsdienst das Ergebnisfenster (gedenkor /C) öffnen"},
             {"snooze", OptionKind::Count, "MINUTEN",
              "\"Später erinnern\" zeigt sie nach so vielen Minuten wieder (Vorgabe 60, 0: ohne die Aktion)", 0, 1440},
             {"wait", OptionKind::Count, "SEKUNDEN",
              "so lange höchstens auf eine Aktion oder das Schließen warten (Vorgabe 600, 0: nicht warten)", 0, 86400},
         }},
        {"export-csv",
         VerbHome::Cli,
         &RunExportCsvVerb,
         "Schreibt alle Einträge als CSV-Tabelle (UTF-8, RFC 4180) für Tabellenkalkulationen:\n"
         "eine Kopfzeile Name,Vorname,Art,Tag,Monat,Jahr,Vor,Rück, dann ein Eintrag je Zeile,\n"
         "in der Reihenfolge der Datei; import-csv liest sie unverändert zurück.\n",
         {},
         {
             kFileOption,
             {"output", OptionKind::Path, "CSV-DATEI",
              "in diese Datei statt auf die Standardausgabe (ganz oder gar nicht ersetzt)"},
             {"semicolon", OptionKind::Flag, nullptr,
              "\";\" statt \",\" zwischen den Feldern, wie deutsche Tabellenkalkulationen"},
             {"bom", OptionKind::Flag, nullptr,
              "mit Byte-Order-Mark am Anfang, für Programme, die UTF-8 sonst nicht erkennen"},
         }},
        {"import-csv",
         VerbHome::Cli,
         &RunImportCsvVerb,
         "Übernimmt die Zeilen einer CSV-Tabelle (UTF-8, \",\" oder \";\", wie export-csv sie\n"
         "schreibt) als neue Einträge; die Kopfzeile nennt die Spalten (Name, Vorname, Art,\n"
         "Tag, Monat, Jahr oder Datum, Vor, Rück). Vorhandene werden nicht doppelt angelegt.\n",
         {{"TABELLE.csv", OptionKind::Path, "die CSV-Datei"}},
         ImportVerbOptions({})},
        {"export-ics",
         VerbHome::Helper,
         &RunExportIcsVerb,
         "Schreibt alle Jubiläen als iCalendar-Datei (RFC 5545) für Kalenderprogramme:\n"
         "je Eintrag ein jährlicher ganztägiger Termin, erinnert um seine Vorlaufzeit früher.\n",
         {},
         {
             kFileOption,
             {"output", OptionKind::Path, "ICS-DATEI",
              "in diese Datei statt auf die Standardausgabe (ganz oder gar nicht ersetzt)"},
         }},
        {"import-vcard",
         VerbHome::Helper,
         &RunImportVcardVerb,
         "Übernimmt Geburtstage, Hochzeitstage und andere Tage aus einer vCard-Datei\n"
         "(2.1, 3.0, 4.0) oder einem Ordner von .vcf-Dateien als neue Einträge; vorhandene\n"
         "werden nicht doppelt angelegt, ein geändertes Datum nennt die Zusammenfassung.\n",
         {{"KONTAKTE.vcf", OptionKind::Path, "die vCard-Datei oder ein Ordner von .vcf-Dateien"}},
         ImportVerbOptions({})},
        {"caldav-publish",
         VerbHome::Helper,
         &RunCaldavPublishVerb,
         "Gleicht den Kalender URL eines CalDAV-Servers mit den Einträgen ab (die Termine von\n"
         "export-ics): neue anlegen, geänderte ersetzen, entfernte löschen; fremde Termine\n"
         "bleiben unberührt.\n",
         {{"URL", OptionKind::Text, "die Adresse des Kalenders"}},
         {
             kFileOption,
             {"dry-run", OptionKind::Flag, nullptr, "zeigt nur, was sich ändern würde, und ändert nichts"},
             kNetrcOption,
         }},
        {"import-carddav",
         VerbHome::Helper,
         &RunImportCarddavVerb,
         "Wie import-vcard, mit allen Karten des Adressbuchs URL eines CardDAV-Servers.\n"
         "Benutzer und Passwort stehen in ~/.netrc (oder NETRC), nur für den Besitzer lesbar:\n"
         "machine HOST login BENUTZER password PASSWORT\n",
         {{"URL", OptionKind::Text, "die Adresse des Adressbuchs"}},
         ImportVerbOptions({kNetrcOption})},
        {"account-add",
         VerbHome::Helper,
         &RunAccountAddVerb,
         "Richtet ein Konto für sync ein: findet zur Adresse des Servers (oder BENUTZER@SERVER)\n"
         "über /.well-known die Adressbücher und Kalender des Benutzers, wählt alle Adressbücher\n"
         "und legt für die Jubiläen einen eigenen Kalender \"Jubiläen\" an. Das Passwort wird\n"
         "ohne Echo erfragt und im Schlüsselbund gespeichert (ohne Schlüsselbund: ~/.netrc).\n",
         {{"ADRESSE", OptionKind::Text, "die Adresse des Servers, https://… oder BENUTZER@SERVER"}},
         {
             {"user", OptionKind::Text, "BENUTZER", "der Benutzername beim Server"},
             {"name", OptionKind::Text, "NAME", "der Name des Kontos (Vorgabe BENUTZER@SERVER)"},
             {"password-stdin", OptionKind::Flag, nullptr, "das Passwort als erste Zeile der Standardeingabe"},
             {"addressbooks", OptionKind::Text, "LISTE",
              "nur diese Adressbücher (Namen oder Adressen, durch Kommas getrennt)"},
             {"calendar", OptionKind::Text, "KALENDER", "in diesen vorhandenen Kalender statt in \"Jubiläen\""},
             {"no-calendar", OptionKind::Flag, nullptr, "keinen Kalender: nur die Adressbücher abgleichen"},
             {"dry-run", OptionKind::Flag, nullptr, "zeigt nur, was gefunden wurde, und speichert nichts"},
             kNetrcOption,
         }},
        {"accounts",
         VerbHome::Helper,
         &RunAccountsVerb,
         "Zeigt die Konten von sync: Server, Benutzer, wo das Passwort liegt, die gewählten\n"
         "Adressbücher und den Kalender, den letzten Abgleich und wie er ausging.\n",
         {},
         {}},
        {"account-remove",
         VerbHome::Helper,
         &RunAccountRemoveVerb,
         "Entfernt ein Konto und sein Passwort aus dem Schlüsselbund; was auf dem Server liegt,\n"
         "bleibt dort.\n",
         {{"NAME", OptionKind::Text, "der Name des Kontos"}},
         {}},
        {"account-password",
         VerbHome::Helper,
         &RunAccountPasswordVerb,
         "Speichert ein neues Passwort eines Kontos im Schlüsselbund, sobald der Server es\n"
         "annimmt; bis dahin bleibt das alte.\n",
         {{"NAME", OptionKind::Text, "der Name des Kontos"}},
         {
             {"password-stdin", OptionKind::Flag, nullptr, "das Passwort als erste Zeile der Standardeingabe"},
         }},
        {"sync",
         VerbHome::Helper,
         &RunSyncVerb,
         "Gleicht jedes Konto ab: übernimmt die Geburtstage seiner Adressbücher in die Liste\n"
         "(wie import-carddav, geänderte Daten eingeschlossen) und gleicht dann seinen Kalender\n"
         "mit der Liste ab (wie caldav-publish). Ein Konto, das scheitert, hält die anderen nicht auf. Der tägliche\n"
         "Timer ruft es vor der Erinnerung auf (gedenkor-sync.service).\n",
         {},
         {
             {"account", OptionKind::Text, "NAME", "nur dieses Konto"},
             kFileOption,
             {"dry-run", OptionKind::Flag, nullptr, "zeigt nur, was sich ändern würde, und ändert nichts"},
             {"deadline", OptionKind::Count, "SEKUNDEN", "höchstens so lange für alle Konten (Vorgabe 120)", 1, 3600},
         }},
    };
    return table;
}

const VerbRow* FindVerb(const std::string& name) {
    for (const VerbRow& v : CliVerbTable())
        if (name == v.name) return &v;
    return nullptr;
}
