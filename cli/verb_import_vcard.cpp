// gedenkor-cli import-vcard: birthdays and wedding days of an address book export added to the
// data file, which is written as the editor writes it (sorted, replaced whole).
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstdio>

#include "cli/console.h"
#include "cli/verbs.h"
#include "database/datafile.h"
#include "interchange/vcard_import.h"
#include "interchange/vcard_merge.h"

int RunImportVcardVerb(const VerbArgs& args) {
    const std::string path = args.path("file", DataFilePath());
    const bool dryRun = args.flag("dry-run");
    const QString contacts = QFile::decodeName(args.operands[0].c_str());

    QFile vcf(contacts);
    if (!vcf.open(QIODevice::ReadOnly)) {
        const int err = errno;  // of the failed open, which QFile leaves as it was
        CliError("Die Datei \"" + args.operands[0] + "\" kann nicht gelesen werden: " + FileErrorCause(err));
        return 1;
    }
    VCardMergeOptions options;
    options.dataPath = path;
    options.dryRun = dryRun;
    const int status = MergeVCardsIntoDataFile(ParseVCards(vcf.readAll()), args.operands[0], options);
    // Once the data file is written, the summary line only reports it: a script that sees 1
    // would take the import for failed and the file for unchanged, and neither is true.
    if (!dryRun && status == 0)
        return FinishStdoutAfterSaving(status, "Der Import in \"" + path + "\" ist trotzdem abgeschlossen.");
    return status;
}
