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
// The parameter list is part of the linked name. If the definition took anything but const
// VerbArgs&, the weak reference would not cause a link error but silently stay nullptr, so a
// changed signature has to be changed in every declaration too.
[[gnu::weak]] int RunUpcomingVerb(const VerbArgs& args);
// The function asks for "json" and "file" by name. flag() simply answers false for a name its row
// does not have, so an option renamed in the table alone would stop working without any message.
[[gnu::weak]] int RunListVerb(const VerbArgs& args);
// Both operands of its row are AnyText, so an empty NAME or VORNAME passes the parse and reaches
// this function. What the parser does ensure is that there are exactly two, the surname first.
[[gnu::weak]] int RunAddVerb(const VerbArgs& args);
// Its row has no operands and only --file, so a list named without the option, as in "edit
// liste.dat", ends the parse with "unerwartetes Argument".
[[gnu::weak]] int RunEditVerb(const VerbArgs& args);
// --output is a Path, for which the parser refuses only an empty name. Whether the file can be
// written, or is the list itself, is not known before this function runs.
[[gnu::weak]] int RunExportCsvVerb(const VerbArgs& args);
// The parser guarantees one operand that is not empty, no more: it does not look for the table on
// disk, nor at the ending .csv that the operand's name shows.
[[gnu::weak]] int RunImportCsvVerb(const VerbArgs& args);
// A weak reference does not make the linker fetch a member from a static library. The object with
// the definition has to be linked by name or be drawn in by something else, or the row's pointer
// stays nullptr although the library is on the command line.
[[gnu::weak]] int RunExportIcsVerb(const VerbArgs& args);
// The function reads args.operands[0] without testing the size. That holds only because its row
// names one operand and the parser refuses a call without it; an operand made optional would need
// a test there.
[[gnu::weak]] int RunImportVcardVerb(const VerbArgs& args);
// URL is of kind Text, so any text that is not empty arrives here. The parser does not look at its
// scheme, host or path.
[[gnu::weak]] int RunCaldavPublishVerb(const VerbArgs& args);
// The one import verb whose row hands further options to ImportVerbOptions: --netrc-file comes
// after those shared with the other imports.
[[gnu::weak]] int RunImportCarddavVerb(const VerbArgs& args);
// The ranges of its row carry the arithmetic of the function. --wait, at most 86400, is cast to
// int; --snooze, at most 1440 minutes, becomes 86400 seconds and then 86400000 milliseconds, which
// a long of 32 bits still holds. Its defaults, 600 and 60, stand in the function as well as in the
// row's texts, and have to be changed in both.
[[gnu::weak]] int RunNotifyVerb(const VerbArgs& args);
// A row cannot say that two options exclude each other. --calendar and --no-calendar given
// together pass the parse, as does --user beside an address that already names the user, so such
// combinations arrive here undecided.
[[gnu::weak]] int RunAccountAddVerb(const VerbArgs& args);
// With neither operands nor options in its row, the parse gets through only for a bare "accounts"
// or a request for help; "accounts --json" is an unknown option.
[[gnu::weak]] int RunAccountsVerb(const VerbArgs& args);
// Offered::AccountNames on the operand plays no part in the parse: checkValue sees only the kind
// Text, so the name of an account that does not exist gets as far as this function.
[[gnu::weak]] int RunAccountRemoveVerb(const VerbArgs& args);
// --password-stdin is a Flag, so the password has no place on the command line:
// "--password-stdin=..." is refused with "nimmt keinen Wert", and a second word after NAME is an
// unexpected argument.
[[gnu::weak]] int RunAccountPasswordVerb(const VerbArgs& args);
// --deadline starts at 1, unlike the other counts of the table, so 0 is refused rather than read
// as "no limit". The 120 seconds stand in the row only as text; the parser fills in no default,
// and values has no entry when the option is not given.
[[gnu::weak]] int RunSyncVerb(const VerbArgs& args);

namespace {

// The options several verbs share, with the manual page's text most of them give it.
const OptionRow kFileOption{"file", OptionKind::Path, "DATEI", "die Datendatei statt der gewohnten GEDENKOR.DAT",
                            R"roff(Liest
.I DATEI
statt der Datendatei.)roff"};
// Kind Date makes the parser accept JJJJ-MM-TT alone, and only a day that exists. add therefore
// does not share this option: its --date also takes TT.MM.JJJJ and TT.MM., so it has a row of its
// own with kind Text.
const OptionRow kDateOption{"date", OptionKind::Date, "JJJJ-MM-TT", "gilt als heutiges Datum (sonst das der Systemuhr)",
                            R"roff(Dieses Datum gilt als heute.)roff"};
// The manual text is empty because each verb that uses this option, upcoming and list, describes
// its own document by means of With. A Flag has nullptr for its value name, so it must not be
// marked required: the message for a missing option appends that name.
const OptionRow kJsonOption{"json", OptionKind::Flag, nullptr, "als JSON-Dokument (UTF-8) statt als Zeilen", ""};
// caldav-publish and import-carddav take this row as it is. account-add replaces the manual text,
// since there the file matters only where no keyring is at hand.
const OptionRow kNetrcOption{"netrc-file", OptionKind::Path, "NETRC", "Benutzer und Passwort aus NETRC statt ~/.netrc",
                             R"roff(Nimmt Benutzername und Passwort aus
.I NETRC
statt aus
.IR ~/.netrc .)roff"};

// A shared option with the manual page's text of one verb.
OptionRow With(OptionRow option, const char* manual) {
    // The option came in by value, so the change stays in this copy and the shared constant keeps
    // its text for the verbs that use it unchanged. Name, kind, value name, range and the required
    // mark are carried over, and the parser treats both alike.
    option.manual = manual;
    return option;
}

// An import verb's options: --file, those of the import road (cli/import_output.h) with this
// verb's texts for the manual page (nullptr: the road's own), then more.
std::vector<OptionRow> ImportVerbOptions(const char* dryRun, const char* update, const char* translit,
                                         const std::vector<OptionRow>& more) {
    // --file stands first and has a text of its own, because an import adds to the file where the
    // shared wording only speaks of reading it.
    std::vector<OptionRow> options{With(kFileOption, R"roff(Ergänzt
.I DATEI
statt der Datendatei.)roff")};
    // The rows come from the import road, so an option added there appears in import-csv,
    // import-vcard and import-carddav at once, without a change to the table.
    for (const OptionRow& o : ImportOptionRows()) {
        // Made a std::string so that == below compares the characters; between two plain C strings
        // it would compare addresses.
        const std::string name = o.name;
        // Whatever is neither "dry-run" nor "update" takes the text for translit. A further option
        // of the road would get that text as well, in each verb that passes one, so it needs a
        // case of its own here.
        const char* manual = name == "dry-run" ? dryRun : name == "update" ? update : translit;
        // nullptr keeps the row with the text it came with. import-csv and import-carddav do so
        // for dry-run, while import-vcard passes a text for all three.
        options.push_back(manual ? With(o, manual) : o);
    }
    // The additional options go last. The order is free for the user, but it fixes the codes in
    // ParseVerbArguments, which are 256 plus the index, and the order in which missing required
    // options are looked for.
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

}  // namespace

// The one source for what a verb is called, which function runs it, what it takes and how its
// texts read. The parser works from the operands and options of a row, so a new option is accepted
// as soon as it stands here, but has an effect only once the verb's function asks for it under the
// same name.
const std::vector<VerbRow>& CliVerbTable() {
    // Built at the first call and kept until the program ends. Within a row, operands stand in the
    // order they are typed, and a Count names its minimum and maximum after the manual text: left
    // out, as they may be for other kinds, they would not give a usable range. A maximum above
    // 999999999 could not be reached, because checkValue turns longer numbers away. Option names
    // have to be unique within a row, since VerbArgs::values is keyed by them, and "help" is taken
    // by the parser.
    static const std::vector<VerbRow> table = {
        {"check",
         VerbHome::Cli,
         &RunCheckVerb,
         "Jubiläen innerhalb ihrer Vor- und Rücklaufzeit",
         "Zeigt alle Jubiläen, die innerhalb ihrer Vor- und Rücklaufzeit liegen,\n"
         "wie das Fenster \"Jubiläum Checken\".\n",
         {},
         {
             With(kDateOption, R"roff(Dieses Datum gilt als heute (sonst das Datum der Systemuhr).)roff"),
             With(kFileOption, R"roff(Liest
.I DATEI
statt der Datendatei dieser Installation.)roff"),
             {"json", OptionKind::Flag, nullptr, "die Treffer als JSON-Dokument (UTF-8) statt als Zeilen",
              R"roff(Gibt die Treffer als ein JSON\-Dokument aus: je Treffer seine beiden Zeilen, sein Datum,
die Tage ab heute (negativ für vergangene), Art und Alter; ist nichts fällig, eine leere
Liste und den Hinweis.)roff"},
         }},
        {"upcoming",
         VerbHome::Cli,
         &RunUpcomingVerb,
         "was in den nächsten Tagen kommt",
         "Zeigt jedes Jubiläum der nächsten N Tage (heute eingeschlossen), nach Datum\n"
         "geordnet, mit Wochentag, Datum, Resttagen und dem Alter, das erreicht wird,\n"
         "gleich welche Vor- und Rücklaufzeit der Eintrag hat.\n",
         {},
         {
             {"days", OptionKind::Count, "N", "so viele Tage voraus (0: nur heute; Vorgabe 30, höchstens 366)",
              R"roff(Wie viele Tage voraus, 0 bis 366; ohne die Option 30, 0 heißt nur heute.)roff", 0, 366},
             kDateOption,
             kFileOption,
             With(kJsonOption,
                  R"roff(Ein JSON\-Dokument mit einem Objekt je Eintrag: Datum (ISO 8601), Tage ab heute, Name,
Vorname, Art, die gespeicherten Texte von Tag, Monat und Jahr, Alter oder null.)roff"),
         }},
        {"list",
         VerbHome::Cli,
         &RunListVerb,
         "alle Einträge zeigen",
         "Zeigt jeden Eintrag der Datendatei in ihrer Reihenfolge, seine acht Felder so, wie\n"
         "der Check sie liest (Name, Vorname, Art, Tag, Monat, Jahr, Vor, Rück), durch\n"
         "Tabulatoren getrennt.\n",
         {},
         {kFileOption, With(kJsonOption, R"roff(Ein JSON\-Dokument
.BR {"entries":[ ...]} ,
ein Objekt je Eintrag mit der Zeilennummer
.B line
und den Feldern
.BR surname ", " first_name ", " kind ", " day ", " month ", " year ", " days_ahead " und " days_back
(alle als Text).)roff")}},
        {"edit",
         VerbHome::Cli,
         &RunEditVerb,
         "die Liste im Texteditor bearbeiten",
         "Öffnet die Liste als UTF-8-Text im Editor ($VISUAL, sonst $EDITOR, sonst editor,\n"
         "sonst vi), eine Zeile je Eintrag, und prüft beim Beenden jede Zeile; gespeichert\n"
         "wird wie im Datenbank-Editor, Änderungen von außerhalb bleiben erhalten.\n",
         {},
         {With(kFileOption, R"roff(Bearbeitet
.I DATEI
statt der Datendatei; eine fehlende Datei wird beim Speichern angelegt.)roff")}},
        {"add",
         VerbHome::Cli,
         &RunAddVerb,
         "einen Eintrag hinzufügen",
         "Fügt einen Eintrag hinzu, wie der Datenbank-Editor ihn speichert. Einen Eintrag\n"
         "mit demselben Namen, Vornamen, derselben Art, demselben Tag und Monat (und Jahr,\n"
         "wenn eines angegeben ist) gibt es danach nur einmal.\n",
         {{"NAME", OptionKind::AnyText, "der Nachname"}, {"VORNAME", OptionKind::AnyText, "der Vorname"}},
         {
             {"date", OptionKind::Text, "TT.MM.[JJJJ]",
              "der Tag des Jubiläums: TT.MM.JJJJ, JJJJ-MM-TT oder TT.MM. (ohne Jahr)",
              R"roff(Der Tag des Jubiläums, anzugeben:
.BR TT.MM.JJJJ ", " JJJJ\-MM\-TT " oder " TT.MM.
(ohne Jahr; in den Formen mit Punkt Tag und Monat auch einstellig,
.B JJJJ\-MM\-TT
immer zweistellig); den Tag muss es geben (den 29.02. ohne Jahr gibt es).
Anders als bei den anderen Befehlen ist es nicht das Datum, das als heute gilt.)roff",
              0, 0, true},
             {"kind", OptionKind::AnyText, "ART", "die Art des Jubiläums (Vorgabe Geburtstag; \"\" für keine)",
              R"roff(Die Art des Jubiläums, ohne die Option \(lqGeburtstag\(rq;
.B \-\-kind \(dq\(dq
für keine.)roff"},
             {"ahead", OptionKind::Count, "N", "so viele Tage vorher melden (Vorgabe 3)",
              R"roff(So viele Tage vorher wird der Eintrag gemeldet, 0 bis 999 (Vorgabe 3, wie im Editor).)roff", 0,
              999},
             {"back", OptionKind::Count, "N", "so viele Tage danach noch melden (Vorgabe 1)",
              R"roff(So viele Tage danach wird er noch gemeldet, 0 bis 999 (Vorgabe 1).)roff", 0, 999},
             With(kFileOption, R"roff(Schreibt in
.I DATEI
statt in die Datendatei; eine fehlende Datei wird angelegt.)roff"),
         }},
        {"notify",
         VerbHome::Helper,
         &RunNotifyVerb,
         "Fälliges als Benachrichtigung melden",
         "Prüft wie check und zeigt, wenn etwas fällig ist, eine Desktop-Benachrichtigung;\n"
         "ihre Aktion \"Anzeigen\" öffnet das Ergebnisfenster (gedenkor /C), \"Später erinnern\"\n"
         "zeigt sie nach einer Weile noch einmal. Was an einem Tag schon gezeigt wurde, kommt an\n"
         "dem Tag nicht wieder ($XDG_STATE_HOME/gedenkor/notify-shown). Täglich um 9 Uhr\n"
         "erinnert der Timer gedenkor-notify.timer, wenn er eingeschaltet ist (gedenkor-cli(1)).\n",
         {},
         {
             {"all", OptionKind::Flag, nullptr, "alles Fällige zeigen, auch was heute schon gezeigt wurde",
              R"roff(Zeigt alles Fällige, auch was heute schon gezeigt wurde.)roff"},
             kDateOption,
             kFileOption,
             {"fallback-window", OptionKind::Flag, nullptr,
              "ohne Sitzungsbus oder Benachrichtigungsdienst das Ergebnisfenster (gedenkor /C) öffnen",
              R"roff(Gibt es keinen Sitzungsbus oder keinen Benachrichtigungsdienst auf ihm, antwortet keiner
oder lässt er sich nicht starten (etwa ein installierter dunst, dem der Bus kein DISPLAY gibt),
öffnet der Befehl statt der Benachrichtigung das Ergebnisfenster
.B gedenkor /C
(mit dessen eigener Datendatei und dem heutigen Datum) und endet mit 0; was dort erscheint,
gilt für den Tag als gezeigt.
Ohne Bildschirm (weder DISPLAY noch WAYLAND_DISPLAY gesetzt) bleibt es bei der Meldung und 1.
Der Eintrag für die Anmeldung und der Timer benutzen diese Option.)roff"},
             {"snooze", OptionKind::Count, "MINUTEN",
              "\"Später erinnern\" zeigt sie nach so vielen Minuten wieder (Vorgabe 60, 0: ohne die Aktion)",
              R"roff(Nach so vielen Minuten zeigt „Später erinnern“ die Benachrichtigung wieder (ohne die Option
60, höchstens 1440); 0 bietet die Aktion nicht an.)roff",
              0, 1440},
             {"wait", OptionKind::Count, "SEKUNDEN",
              "so lange höchstens auf eine Aktion oder das Schließen warten (Vorgabe 600, 0: nicht warten)",
              R"roff(Wie lange höchstens auf eine Aktion oder das Schließen der Benachrichtigung gewartet wird
(ohne die Option 600 Sekunden); 0 wartet nicht und bietet „Später erinnern“ nicht an.
Ein Treffer gilt als gezeigt, sobald die Benachrichtigung angenommen ist, das Schließen
als gesehen.)roff",
              0, 86400},
         }},
        {"export-csv",
         VerbHome::Cli,
         &RunExportCsvVerb,
         "alle Einträge als CSV-Tabelle",
         "Schreibt alle Einträge als CSV-Tabelle (UTF-8, RFC 4180) für Tabellenkalkulationen:\n"
         "eine Kopfzeile Name,Vorname,Art,Tag,Monat,Jahr,Vor,Rück, dann ein Eintrag je Zeile,\n"
         "in der Reihenfolge der Datei; import-csv liest sie unverändert zurück.\n",
         {},
         {
             kFileOption,
             {"output", OptionKind::Path, "CSV-DATEI",
              "in diese Datei statt auf die Standardausgabe (ganz oder gar nicht ersetzt)", R"roff(Schreibt in
.I CSV\-DATEI
statt auf die Standardausgabe; die Datei wird ganz oder gar nicht ersetzt.
Die Liste selbst (dieselbe Datei, auch über einen Verweis) ist keine Ausgabe: der Befehl
lehnt sie ab, bevor er etwas schreibt (Rückgabewert 1).
Eine neue Datei ist für Gruppe und andere nicht offener als die Liste (eine Liste mit
Modus 0600 gibt eine Tabelle mit 0600); eine ersetzte behält ihren Modus.)roff"},
             {"semicolon", OptionKind::Flag, nullptr,
              "\";\" statt \",\" zwischen den Feldern, wie deutsche Tabellenkalkulationen",
              R"roff(\(lq;\(rq statt \(lq,\(rq zwischen den Feldern, wie deutsche Tabellenkalkulationen es
schreiben und beim Öffnen erwarten.)roff"},
             {"bom", OptionKind::Flag, nullptr,
              "mit Byte-Order-Mark am Anfang, für Programme, die UTF-8 sonst nicht erkennen",
              R"roff(Schreibt am Anfang eine Byte\-Order\-Mark (EF BB BF), an der Excel erkennt, dass die Datei
UTF\-8 ist.)roff"},
         }},
        {"import-csv",
         VerbHome::Cli,
         &RunImportCsvVerb,
         "Einträge aus einer CSV-Tabelle übernehmen",
         "Übernimmt die Zeilen einer CSV-Tabelle (UTF-8, \",\" oder \";\", wie export-csv sie\n"
         "schreibt) als neue Einträge; die Kopfzeile nennt die Spalten (Name, Vorname, Art,\n"
         "Tag, Monat, Jahr oder Datum, Vor, Rück). Vorhandene werden nicht doppelt angelegt.\n",
         {{"TABELLE.csv", OptionKind::Path, "die CSV-Datei"}},
         ImportVerbOptions(nullptr, R"roff(Übernimmt ein geändertes Datum in den Eintrag dieser Person und Art, wie bei
.BR import\-vcard ;
die Zeile der Ausgabe sagt \(lqin der Tabelle\(rq statt \(lqim Adressbuch\(rq.)roff",
                           R"roff(Speichert einen Namen mit Zeichen, die Codepage 850 nicht hat, in der nächsten
Schreibweise, wie bei
.BR import\-vcard .)roff",
                           {})},
        {"export-ics",
         VerbHome::Helper,
         &RunExportIcsVerb,
         "alle Jahrestage als iCalendar-Datei",
         "Schreibt alle Jubiläen als iCalendar-Datei (RFC 5545) für Kalenderprogramme:\n"
         "je Eintrag ein jährlicher ganztägiger Termin, erinnert um seine Vorlaufzeit früher.\n",
         {},
         {
             kFileOption,
             {"output", OptionKind::Path, "ICS-DATEI",
              "in diese Datei statt auf die Standardausgabe (ganz oder gar nicht ersetzt)", R"roff(Ersetzt
.I ICS\-DATEI
ganz oder gar nicht; ohne die Option geht der Kalender auf die Standardausgabe.
Die Liste selbst (dieselbe Datei, auch über einen Verweis) ist keine Ausgabe: der Befehl
lehnt sie ab, bevor er etwas schreibt (Rückgabewert 1).
Eine neue Datei ist für Gruppe und andere nicht offener als die Liste (eine Liste mit
Modus 0600 gibt einen Kalender mit 0600); eine ersetzte behält ihren Modus.)roff"},
         }},
        {"import-vcard",
         VerbHome::Helper,
         &RunImportVcardVerb,
         "Geburtstage aus vCards übernehmen",
         "Übernimmt Geburtstage, Hochzeitstage und andere Tage aus einer vCard-Datei\n"
         "(2.1, 3.0, 4.0) oder einem Ordner von .vcf-Dateien als neue Einträge; vorhandene\n"
         "werden nicht doppelt angelegt, ein geändertes Datum nennt die Zusammenfassung.\n",
         {{"KONTAKTE.vcf", OptionKind::Path, "die vCard-Datei oder ein Ordner von .vcf-Dateien"}},
         ImportVerbOptions(
             R"roff(Zeigt nur, was hinzukäme oder sich änderte, und schreibt nichts; mit
.B \-\-update
zeigt es, welche Daten geändert würden.)roff",
             R"roff(Übernimmt ein geändertes Datum in den Eintrag dieser Person und Art: Tag, Monat und, wenn
die Karte eines hat, das Jahr; Vor\- und Rücklauf bleiben.
Hat die Liste mehrere solche Einträge oder die Karte mehrere solche Daten, wird keiner
geändert, und alle werden genannt.)roff",
             R"roff(Speichert einen Namen mit Zeichen, die Codepage 850 nicht hat, in der nächsten Schreibweise,
die es dort gibt, wie iconv sie mit
.B CP850//TRANSLIT
gibt („Łukasz“ wird „Lukasz“, „ő“ wird „o“); ebenso eine Beschriftung.
Jeder so geänderte Name steht in der Ausgabe,
.RB „ "Łukasz Nowak: gespeichert als \(dqLukasz Nowak\(dq" “;
war der Eintrag schon da, wird für ihn nichts geschrieben, und die Zeile sagt es:
.RB „ "Łukasz Nowak: als \(dqLukasz Nowak\(dq schon vorhanden, nichts geschrieben" “.
Zeichen ohne eine solche Schreibweise (etwa Emoji) werden weiter abgelehnt.)roff",
             {})},
        {"caldav-publish",
         VerbHome::Helper,
         &RunCaldavPublishVerb,
         "die Termine auf einen CalDAV-Server bringen",
         "Gleicht den Kalender URL eines CalDAV-Servers mit den Einträgen ab (die Termine von\n"
         "export-ics): neue anlegen, geänderte ersetzen, entfernte löschen; fremde Termine\n"
         "bleiben unberührt.\n",
         {{"URL", OptionKind::Text, "die Adresse des Kalenders"}},
         {
             kFileOption,
             {"dry-run", OptionKind::Flag, nullptr, "zeigt nur, was sich ändern würde, und ändert nichts",
              R"roff(Zeigt, was angelegt, geändert und gelöscht würde, und ändert nichts auf dem Server; die
Summenzeile beginnt dann mit
.RB „ Probelauf: “.)roff"},
             kNetrcOption,
         }},
        {"import-carddav",
         VerbHome::Helper,
         &RunImportCarddavVerb,
         "Geburtstage von einem CardDAV-Server übernehmen",
         "Wie import-vcard, mit allen Karten des Adressbuchs URL eines CardDAV-Servers.\n"
         "Benutzer und Passwort stehen in ~/.netrc (oder NETRC), nur für den Besitzer lesbar:\n"
         "machine HOST login BENUTZER password PASSWORT\n",
         {{"URL", OptionKind::Text, "die Adresse des Adressbuchs"}},
         ImportVerbOptions(nullptr, R"roff(Übernimmt ein geändertes Datum wie bei
.BR import\-vcard .)roff",
                           R"roff(Speichert Namen in der nächsten Schreibweise, die Codepage 850 hat, wie bei
.BR import\-vcard .)roff",
                           {kNetrcOption})},
        {"account-add",
         VerbHome::Helper,
         &RunAccountAddVerb,
         "ein Konto für sync einrichten",
         "Richtet ein Konto für sync ein: findet zur Adresse des Servers (oder BENUTZER@SERVER)\n"
         "über /.well-known die Adressbücher und Kalender des Benutzers, wählt alle Adressbücher\n"
         "und legt für die Jubiläen einen eigenen Kalender \"Jubiläen\" an. Das Passwort wird\n"
         "ohne Echo erfragt und im Schlüsselbund gespeichert (ohne Schlüsselbund: ~/.netrc).\n",
         {{"ADRESSE", OptionKind::Text, "die Adresse des Servers, https://… oder BENUTZER@SERVER"}},
         {
             {"user", OptionKind::Text, "BENUTZER", "der Benutzername beim Server",
              R"roff(Der Benutzername beim Server (bei
.IR BENUTZER @ SERVER
steht er schon in der Adresse).)roff"},
             {"name", OptionKind::Text, "NAME", "der Name des Kontos (Vorgabe BENUTZER@SERVER)",
              R"roff(Der Name des Kontos; Vorgabe
.IR BENUTZER @ SERVER .)roff"},
             {"password-stdin", OptionKind::Flag, nullptr, "das Passwort als erste Zeile der Standardeingabe",
              R"roff(Liest das Passwort als erste Zeile der Standardeingabe, für Skripte (wie
.BR "docker login" ).)roff"},
             {"addressbooks", OptionKind::Text, "LISTE",
              "nur diese Adressbücher (Namen oder Adressen, durch Kommas getrennt)",
              R"roff(Nur diese Adressbücher, durch Kommas getrennt: ihr Name auf dem Server, ihr angezeigter
Name oder ihre Adresse.)roff"},
             {"calendar", OptionKind::Text, "KALENDER", "in diesen vorhandenen Kalender statt in \"Jubiläen\"",
              R"roff(Veröffentlicht in diesen vorhandenen Kalender statt in
.RB „ Jubiläen “.)roff"},
             {"no-calendar", OptionKind::Flag, nullptr, "keinen Kalender: nur die Adressbücher abgleichen",
              R"roff(Kein Kalender: das Konto gleicht nur seine Adressbücher ab.)roff"},
             {"dry-run", OptionKind::Flag, nullptr, "zeigt nur, was gefunden wurde, und speichert nichts",
              R"roff(Zeigt, was gefragt und gefunden wurde und was gewählt würde, und speichert nichts.)roff"},
             With(kNetrcOption, R"roff(Ohne Schlüsselbund: Benutzername und Passwort aus
.I NETRC
statt aus
.IR ~/.netrc .)roff"),
         }},
        {"accounts",
         VerbHome::Helper,
         &RunAccountsVerb,
         "die Konten und ihren letzten Abgleich zeigen",
         "Zeigt die Konten von sync: Server, Benutzer, wo das Passwort liegt, die gewählten\n"
         "Adressbücher und den Kalender, den letzten Abgleich und wie er ausging.\n",
         {},
         {}},
        {"account-remove",
         VerbHome::Helper,
         &RunAccountRemoveVerb,
         "ein Konto entfernen",
         "Entfernt ein Konto und sein Passwort aus dem Schlüsselbund; was auf dem Server liegt,\n"
         "bleibt dort.\n",
         {{"NAME", OptionKind::Text, "der Name des Kontos", Offered::AccountNames}},
         {}},
        {"account-password",
         VerbHome::Helper,
         &RunAccountPasswordVerb,
         "ein neues Passwort eines Kontos speichern",
         "Speichert ein neues Passwort eines Kontos im Schlüsselbund, sobald der Server es\n"
         "annimmt; bis dahin bleibt das alte.\n",
         {{"NAME", OptionKind::Text, "der Name des Kontos", Offered::AccountNames}},
         {
             {"password-stdin", OptionKind::Flag, nullptr, "das Passwort als erste Zeile der Standardeingabe",
              R"roff(Liest das Passwort als erste Zeile der Standardeingabe.)roff"},
         }},
        {"sync",
         VerbHome::Helper,
         &RunSyncVerb,
         "Adressbücher und Kalender der Konten abgleichen",
         "Gleicht jedes Konto ab: übernimmt die Geburtstage seiner Adressbücher in die Liste\n"
         "(wie import-carddav, geänderte Daten eingeschlossen) und gleicht dann seinen Kalender\n"
         "mit der Liste ab (wie caldav-publish). Ein Konto, das scheitert, hält die anderen nicht auf. Der tägliche\n"
         "Timer ruft es vor der Erinnerung auf (gedenkor-sync.service).\n",
         {},
         {
             {"account", OptionKind::Text, "NAME", "nur dieses Konto", R"roff(Nur dieses Konto.)roff"},
             With(kFileOption, R"roff(Gleicht
.I DATEI
statt der Datendatei ab.)roff"),
             {"dry-run", OptionKind::Flag, nullptr, "zeigt nur, was sich ändern würde, und ändert nichts",
              R"roff(Zeigt, was sich ändern würde, und ändert weder die Liste noch den Server.)roff"},
             {"deadline", OptionKind::Count, "SEKUNDEN", "höchstens so lange für alle Konten (Vorgabe 120)",
              R"roff(Höchstens so lange für alle Konten zusammen (Vorgabe 120; die Zeitgrenze
.B GEDENKOR_DAV_RUN_SECONDS
gilt, wo sie kürzer ist); danach scheitert jedes Konto, das noch nicht fertig ist, an der
Zeitgrenze des Laufs.)roff",
              1, 3600},
         }},
    };
    // Handed out by reference, so that there is one table. FindVerb returns pointers into it and
    // ParseVerbArguments stores one in VerbArgs::verb; with a copy returned here, those from
    // FindVerb would dangle at once.
    return table;
}

// The name has to match in full and in case. Abbreviations are for options only: "import" finds
// nothing, although three verbs begin with it.
const VerbRow* FindVerb(const std::string& name) {
    // v has to be a reference: the address returned is that of the row in the table, where that of
    // a loop copy would be invalid on return. The first match wins, so a second row of the same
    // name would not be reached.
    for (const VerbRow& v : CliVerbTable())
        if (name == v.name) return &v;
    // An unknown name, an empty one and words such as "--help", which have no row, all end here. A
    // row that is found says nothing yet about its function, whose pointer is nullptr in an
    // executable that does not link it; the two cases have to be told apart by the caller.
    return nullptr;
}
