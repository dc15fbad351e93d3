// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli import-vcard: birthdays, wedding days and other days of an address book export
// added to the data file, which is written as the editor writes it (sorted, replaced whole).
#include <new>

#include "cli/console.h"
#include "cli/import_output.h"
#include "cli/verbs.h"
#include "core/fileerror.h"
#include "interchange/vcard_import.h"

int RunImportVcardVerb(const VerbArgs& args) {
    const ImportRunOptions options = ImportOptionsFrom(args);
    const std::string& source = args.operands[0];
    // One .vcf file or a folder of them, read with a bound and never from a device.
    std::vector<VCard> cards;
    try {
        cards = ReadVCardFiles(source);
    } catch (const FileError& e) {
        CliError(e.what());
        return 1;
    } catch (const std::bad_alloc&) {
        CliError("Nicht genug Arbeitsspeicher, um \"" + source + "\" zu lesen; nichts wurde importiert.");
        return 1;
    }
    if (cards.empty()) {
        CliError("In \"" + source + "\" steht keine vCard.");
        return 1;
    }
    const ImportInput input = VCardImportInput(std::move(cards));
    return ReportImport(RunImport(input, options), options);
}
