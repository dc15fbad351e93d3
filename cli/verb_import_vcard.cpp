// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli import-vcard: birthdays and wedding days of an address book export added to the
// data file, which is written as the editor writes it (sorted, replaced whole).
#include <cstdio>
#include <new>

#include "cli/console.h"
#include "cli/verbs.h"
#include "core/datafile.h"
#include "interchange/vcard_import.h"
#include "interchange/vcard_merge.h"

int RunImportVcardVerb(const VerbArgs& args) {
    const std::string path = args.dataFile();
    const bool dryRun = args.flag("dry-run");
    // One .vcf file or a folder of them, read with a bound and never from a device.
    std::vector<VCard> cards;
    try {
        cards = ReadVCardFiles(args.operands[0]);
    } catch (const FileError& e) {
        CliError(e.what());
        return 1;
    } catch (const std::bad_alloc&) {
        CliError("Nicht genug Arbeitsspeicher, um \"" + args.operands[0] + "\" zu lesen; nichts wurde importiert.");
        return 1;
    }
    VCardMergeOptions options;
    options.dataPath = path;
    options.dryRun = dryRun;
    const int status = MergeVCardsIntoDataFile(cards, args.operands[0], options);
    // Once the data file is written, the summary line only reports it: a script that sees 1
    // would take the import for failed and the file for unchanged, and neither is true.
    if (!dryRun && status == 0)
        return FinishStdoutAfterSaving(status, "Der Import in \"" + path + "\" ist trotzdem abgeschlossen.");
    return status;
}
