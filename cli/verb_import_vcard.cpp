// gedenkor-cli import-vcard: birthdays and wedding days of an address book export added to the
// data file, which is written as the editor writes it (sorted, replaced whole).
#include <QFile>
#include <QString>
#include <cstdio>

#include "cli/verbs.h"
#include "database/cp850.h"
#include "database/datafile.h"
#include "interchange/vcard_import.h"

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
    const std::vector<VCard> cards = ParseVCards(vcf.readAll());
    if (cards.empty()) {
        std::fprintf(stderr, "gedenkor-cli: In \"%s\" steht keine vCard.\n", contacts.toLocal8Bit().constData());
        return 1;
    }

    try {
        // A missing data file is an empty list; the import creates it, as the editor's first save does.
        EntryLines file = ReadEntryLines(path);
        const VCardImport plan = PlanVCardImport(cards, file.lines);
        for (const ImportRefusal& r : plan.refused) {
            std::fprintf(stderr, "gedenkor-cli: abgelehnt: %s: %s\n", r.who.toUtf8().constData(),
                         r.reason.toUtf8().constData());
        }
        if (dryRun) {
            for (const std::string& line : plan.added) std::printf("%s\n", cp850::toPrintableUtf8(line).c_str());
        } else if (!plan.added.empty()) {
            file.lines.insert(file.lines.end(), plan.added.begin(), plan.added.end());
            WriteEntryLines(path, std::move(file.lines));
        }
        std::printf("%s%zu %s, %zu schon vorhanden, %zu abgelehnt.\n", dryRun ? "Probelauf: " : "", plan.added.size(),
                    dryRun ? "w\xC3\xBC"
                             "rden hinzugef\xC3\xBC"
                             "gt"
                           : "hinzugef\xC3\xBC"
                             "gt",
                    plan.duplicates, plan.refused.size());
    } catch (const FileError& e) {
        std::fprintf(stderr, "gedenkor-cli: %s\n", e.what());
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
