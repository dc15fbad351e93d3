// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The report of an import, in the words of the summary line that scripts read: its first
// three counts always there, the others only when they are not 0.
#include "cli/import_output.h"

#include <set>

#include "cli/console.h"
#include "core/cp850.h"

std::vector<OptionRow> ImportOptionRows() {
    return {
        {"dry-run", OptionKind::Flag, nullptr, "zeigt nur, was hinzukäme oder sich änderte, und schreibt nichts",
         "Zeigt nur, was hinzukäme oder sich änderte, und schreibt nichts."},
        // Each import verb gives these two the manual page's text of its own (cli/verb_rows.cpp).
        {"update", OptionKind::Flag, nullptr,
         "übernimmt ein geändertes Datum in den vorhandenen Eintrag (Vor- und Rücklauf bleiben)"},
        {"translit", OptionKind::Flag, nullptr,
         "speichert Namen, deren Zeichen Codepage 850 nicht hat, in der nächsten Schreibweise (Ł → L)"},
    };
}

ImportRunOptions ImportOptionsFrom(const VerbArgs& args, const std::string& sourceWord) {
    ImportRunOptions o;
    o.dataPath = args.dataFile();
    o.dryRun = args.flag("dry-run");
    o.plan.update = args.flag("update");
    o.plan.transliterate = args.flag("translit");
    o.plan.sourceWord = sourceWord;
    return o;
}

namespace {

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
    return out;
}

std::string DifferenceLine(const ImportDifference& d, bool dryRun) {
    std::string dates;
    for (std::size_t i = 0; i < d.listDates.size(); ++i)
        dates += (i == 0 ? "" : i + 1 == d.listDates.size() ? " und " : ", ") + d.listDates[i];
    std::string line = d.who + ": " + d.sourceWord + " " + d.sourceDate + ", in der Liste " + dates + " – ";
    if (d.changed) return line + (dryRun ? "würde geändert" : "geändert");
    return line + "nicht geändert" + (d.whyNot.empty() ? "" : ", " + d.whyNot);
}

}  // namespace

int ReportImport(const ImportOutcome& outcome, const ImportRunOptions& options) {
    const ImportPlan& plan = outcome.plan;
    if (!outcome.ok()) {
        CliError(outcome.error);
        return 1;
    }
    const bool dry = options.dryRun;
    for (const ImportRefusal& r : plan.refused) CliError(RefusalMessage(r));
    for (const ImportSkipped& s : plan.skipped) CliError("übergangen: " + s.who + ": " + Joined(s.names, ", "));
    for (const std::string& note : outcome.saved.notes) CliError("Hinweis: " + note);

    std::string out;
    if (dry)
        for (const std::string_view line : plan.added) out += cp850::toPrintableUtf8(line) + "\n";
    std::size_t unchanged = 0;
    for (const ImportDifference& d : plan.differences) {
        out += DifferenceLine(d, dry) + "\n";
        if (!d.changed) ++unchanged;
    }
    // A respelling or a relabel whose entry was there already says so: nothing was written
    // for it, as the summary line says too.
    const std::string nothing = dry ? ", würde nicht geschrieben" : ", nichts geschrieben";
    for (const ImportRespelling& r : plan.respelled) {
        if (r.unsaved.empty())
            out += r.from + ": " + (dry ? "würde gespeichert als \"" : "gespeichert als \"") + r.to + "\"\n";
        else
            out += r.from + ": als \"" + r.to + "\" " + r.unsaved + nothing + "\n";
    }
    for (const ImportRelabel& r : plan.relabelled) {
        if (r.unsaved.empty())
            out += r.who + ": \"" + r.label + "\" " + (dry ? "würde" : "wird") + " als \"Jahrestag\" übernommen (" +
                   r.reason + ")\n";
        else
            out += r.who + ": \"" + r.label + "\" als \"Jahrestag\" " + r.unsaved + nothing + " (" + r.reason + ")\n";
    }

    // "1 würde", "2 würden": the dry run's verb follows the count.
    const auto would = [](std::size_t n) { return std::string(n == 1 ? " würde " : " würden "); };
    out += dry ? "Probelauf: " + std::to_string(plan.added.size()) + would(plan.added.size()) + "hinzugefügt"
               : std::to_string(plan.added.size()) + " hinzugefügt";
    out += ", " + std::to_string(plan.duplicates) + " schon vorhanden, " + std::to_string(plan.refused.size()) +
           " abgelehnt";
    if (!plan.replaced.empty())
        out += ", " + std::to_string(plan.replaced.size()) +
               (dry ? would(plan.replaced.size()) + "geändert" : " geändert");
    if (unchanged > 0)
        out += ", " + std::to_string(unchanged) + " mit anderem Datum nicht geändert" +
               (options.plan.update ? "" : " (--update ändert sie)");
    if (const std::size_t skipped = plan.skippedCount(); skipped > 0) {
        std::vector<std::string> names;
        std::set<std::string> seen;
        for (const ImportSkipped& s : plan.skipped)
            for (const std::string& n : s.names)
                if (seen.insert(n).second) names.push_back(n);
        out += ", " + std::to_string(skipped) + (skipped == 1 ? " Datumsangabe" : " Datumsangaben") + " übergangen (" +
               Joined(names, ", ") + ")";
    }
    out += ".\n";
    WriteStdout(out);
    // Once the data file is written, the summary only reports it: a script that sees 1 would
    // take the import for failed and the file for unchanged, and neither is true.
    if (outcome.written)
        return FinishStdoutAfterSaving(0, "Der Import in \"" + options.dataPath + "\" ist trotzdem abgeschlossen.");
    return 0;
}
