// gedenkor-cli import-vcard: birthdays and wedding days of an address book export added to the
// data file, which is written as the editor writes it (sorted, replaced whole).
#include <QFile>
#include <QString>
#include <cstdio>

#include "cli/verbs.h"
#include "database/datafile.h"
#include "interchange/vcard_import.h"
#include "interchange/vcard_merge.h"

namespace {

int usage() {
    std::fputs("Aufruf: gedenkor-cli import-vcard KONTAKTE.vcf [--file DATEI] [--dry-run]\n", stderr);
    return 2;
}

}  // namespace

int RunImportVcardVerb(const std::vector<std::string>& args) {
    std::string path;
    QString contacts;
    bool dryRun = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--file" && i + 1 < args.size()) {
            path = args[++i];
        } else if (a == "--dry-run") {
            dryRun = true;
        } else if (contacts.isEmpty() && !a.empty() && a.rfind("--", 0) != 0) {
            contacts = QFile::decodeName(a.c_str());
        } else {
            std::fprintf(stderr, "gedenkor-cli: unerwartetes Argument \"%s\"\n", a.c_str());
            return usage();
        }
    }
    if (contacts.isEmpty()) return usage();
    if (path.empty()) path = DataFilePath();

    QFile vcf(contacts);
    if (!vcf.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "gedenkor-cli: Die Datei \"%s\" kann nicht gelesen werden: %s\n",
                     contacts.toLocal8Bit().constData(), vcf.errorString().toLocal8Bit().constData());
        return 1;
    }
    VCardMergeOptions options;
    options.dataPath = path;
    options.dryRun = dryRun;
    return MergeVCardsIntoDataFile(ParseVCards(vcf.readAll()), contacts.toLocal8Bit().toStdString(), options);
}
