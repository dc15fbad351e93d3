// Cards into the data file: planned against its lines, written as the editor writes it
// (sorted, replaced whole), or only shown in a dry run.
#include "interchange/vcard_merge.h"

#include <cstdio>

#include "database/cp850.h"
#include "database/datafile.h"

int MergeVCardsIntoDataFile(const std::vector<VCard>& cards, const std::string& source,
                            const VCardMergeOptions& options) {
    if (cards.empty()) {
        std::fprintf(stderr, "gedenkor-cli: In \"%s\" steht keine vCard.\n", source.c_str());
        return 1;
    }
    try {
        // A missing data file is an empty list; the import creates it, as the editor's first save does.
        EntryLines file = ReadEntryLines(options.dataPath);
        const VCardImport plan = PlanVCardImport(cards, file.lines);
        for (const ImportRefusal& r : plan.refused) {
            std::fprintf(stderr, "gedenkor-cli: abgelehnt: %s: %s\n", r.who.toUtf8().constData(),
                         r.reason.toUtf8().constData());
        }
        if (options.dryRun) {
            for (const std::string& line : plan.added) std::printf("%s\n", cp850::toPrintableUtf8(line).c_str());
        } else if (!plan.added.empty()) {
            file.lines.insert(file.lines.end(), plan.added.begin(), plan.added.end());
            WriteEntryLines(options.dataPath, std::move(file.lines));
        }
        std::printf("%s%zu %s, %zu schon vorhanden, %zu abgelehnt.\n", options.dryRun ? "Probelauf: " : "",
                    plan.added.size(), options.dryRun ? "würden hinzugefügt" : "hinzugefügt", plan.duplicates,
                    plan.refused.size());
    } catch (const FileError& e) {
        std::fprintf(stderr, "gedenkor-cli: %s\n", e.what());
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
