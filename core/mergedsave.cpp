// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The save with merge, step by step under the writers' lock, and its German texts.
#include "core/mergedsave.h"

#include "core/entryfields.h"
#include "core/entryinput.h"
#include "core/entryupdate.h"
#include "core/utf8text.h"

namespace {

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "\n2 Einträge hinzugekommen (…)": one line of the message; nothing for no lines.
std::string keptLine(const std::vector<std::string>& lines, const char* one, const char* many) {
    if (lines.empty()) return {};
    return "\n" + counted(lines.size(), one, many) + " (" + NameEntries(lines) + ")";
}

DataFileLock lockFor(const std::string& path, const MergedSaveHooks& hooks) {
    static const std::function<void()> none;
    return DataFileLock(path, hooks.wait ? *hooks.wait : DataFileLock::Wait(),
                        hooks.stillWaiting ? hooks.stillWaiting : none);
}

}  // namespace

std::string NameEntries(const std::vector<std::string>& lines) {
    std::string names;
    std::size_t count = 0;
    for (const std::string& line : lines) {
        if (count++ == 5) return names + "; …";
        names += (names.empty() ? "" : "; ") + DescribeEntry(ParseEntryLine(line));
    }
    return names;
}

MergedSave SaveWithMerge(const std::string& path, const PackedLines& base, const PackedLines& mine,
                         const PackedLines& seen, const MergedSaveHooks& hooks) {
    MergedSave result;
    for (;;) {
        // From the reading to the rename no other writer comes in between.
        DataFileLock lock = lockFor(path, hooks);
        // The file itself is compared, not its inode and times: an inode number comes back
        // after two saves, and file times are only as fine as the kernel's clock tick.
        const bool quick = base == seen && hooks.stillAsSeen && hooks.stillAsSeen(lock, seen);
        const PackedLines now = quick ? seen : hooks.readFile(lock);
        if (quick || (now == seen && base == seen)) {
            // As the copy found it: the copy is what is saved (the usual case, and the quick
            // one for a long list: its lines are not copied, only their places).
            result.written = mine;
            SortEntryLines(result.written);
            result.notes = WriteEntryLines(lock, result.written);
            result.saved = true;
            return result;
        }
        result.merged = true;
        result.merge = MergeEntryLines(base.toVector(), mine.toVector(), seen.toVector(), now.toVector());
        if (result.merge.needsConsent()) {
            // Which version counts is the user's to say, and not while other writers wait.
            lock.release();
            if (!hooks.consent(MergeQuestion(path, result.merge))) return result;
            DataFileLock again = lockFor(path, hooks);
            // Written once more while the question was open: everything is weighed anew.
            if (hooks.readFile(again) != now) continue;
            result.notes = WriteEntryLines(again, result.merge.lines);
        } else {
            result.notes = WriteEntryLines(lock, result.merge.lines);
        }
        result.written = result.merge.lines;
        result.saved = true;
        return result;
    }
}

std::string MergeQuestion(const std::string& path, const EntryMerge& merge) {
    const std::string file = "\"" + utf8::shown(path) + "\"";
    if (merge.goneElsewhere > 0) {
        const std::size_t n = merge.goneElsewhere;
        // Emptied, removed or replaced by another list: the same for the user, who alone can
        // say whether that was meant.
        return (n == 1 ? "Der Eintrag, der beim Öffnen gelesen wurde, ist nicht mehr in der Datei " + file + "."
                       : "Keiner der " + std::to_string(n) +
                             " Einträge, die beim Öffnen gelesen wurden, ist noch in "
                             "der Datei " +
                             file + ".") +
               " Soll die Datei mit den Einträgen dieser Bearbeitung gespeichert werden? Bei \"Nein\" bleibt sie, wie "
               "sie ist.";
    }
    return "Die Datei " + file +
           " ist geändert worden, seit sie gelesen wurde, und zwar auch an Einträgen, die hier geändert oder gelöscht "
           "wurden (" +
           NameEntries(merge.conflicts) +
           "). Sollen diese Einträge mit dem Stand dieser Bearbeitung gespeichert werden? Was außerhalb an ihnen "
           "geändert wurde, geht dabei verloren; alle anderen Änderungen von außerhalb bleiben erhalten. Bei \"Nein\" "
           "wird nichts gespeichert.";
}

std::string DescribeMergedSave(const std::string& path, const MergedSave& result) {
    const std::string file = "\"" + utf8::shown(path) + "\"";
    if (!result.saved) return "Nichts gespeichert: die Datei " + file + " bleibt, wie sie ist.";
    std::string text;
    if (result.merged && result.merge.keepsChangesFromElsewhere()) {
        std::vector<std::string> changed;
        for (const EntryChange& c : result.merge.changedElsewhere) changed.push_back(c.after);
        text = "Die Datei " + file +
               " ist geändert worden, seit sie gelesen wurde. Gespeichert sind die Änderungen dieser Bearbeitung und "
               "die von außerhalb:" +
               keptLine(result.merge.addedElsewhere, "Eintrag hinzugekommen", "Einträge hinzugekommen") +
               keptLine(changed, "Eintrag geändert", "Einträge geändert") +
               keptLine(result.merge.removedElsewhere, "Eintrag entfernt", "Einträge entfernt");
    }
    for (const std::string& note : result.notes.notes) text += (text.empty() ? "" : "\n\n") + ("Hinweis: " + note);
    return text;
}
