// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Writing the data file's lines and the locked read-add-write of the importers.
#include "core/entryupdate.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <iterator>
#include <new>

#include "core/entryfields.h"

namespace {

EntryLines readForUpdate(const EntryFile& file) {
    const std::string& path = file.path();
    EntryLines result;
    if (!file.found()) return result;
    result.found = true;
    // Before a single line is held: a 2 GB file of zeros must not be taken in first.
    if (file.contains('\0'))
        throw FileError("Die Datei \"" + path +
                        "\" ist keine Gedenkor-Datendatei (sie enthält Null-Bytes) und wird nicht verändert.");
    try {
        EntryLineSplitter splitter([&](std::string_view line) { result.lines.emplace_back(line); }, SIZE_MAX);
        file.read(0, UINT64_MAX, splitter);
    } catch (const std::bad_alloc&) {
        throw FileError("Die Datei \"" + path +
                        "\" kann nicht gelesen werden: nicht genug Arbeitsspeicher für ihre Zeilen.");
    }
    const bool anyLine = !result.lines.empty();
    const bool separator = std::any_of(result.lines.begin(), result.lines.end(),
                                       [](const std::string& l) { return l.find(';') != std::string::npos; });
    // An address book or a calendar has ";" in many lines, but never begins as a data file could.
    const auto begins = [&](std::string_view word) {
        if (!anyLine || result.lines.front().size() < word.size()) return false;
        return std::equal(word.begin(), word.end(), result.lines.front().begin(),
                          [](char w, char c) { return std::toupper(static_cast<unsigned char>(c)) == w; });
    };
    if (begins("BEGIN:VCARD") || begins("BEGIN:VCALENDAR"))
        throw FileError("Die Datei \"" + path +
                        "\" ist keine Gedenkor-Datendatei (sie ist ein Adressbuch oder ein Kalender) und wird nicht "
                        "verändert.");
    if (anyLine && !separator)
        throw FileError(
            "Die Datei \"" + path +
            "\" ist keine Gedenkor-Datendatei (keine ihrer Zeilen enthält ein \";\") und wird nicht verändert.");
    return result;
}

}  // namespace

EntryLines ReadEntryFileForUpdate(const std::string& path) { return readForUpdate(EntryFile(path)); }

EntryLines ReadEntryFileForUpdate(const DataFileLock& held) { return readForUpdate(EntryFile(held.walked())); }

namespace {

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string bytes;
    std::size_t total = 0;
    for (const auto& l : lines) total += l.size() + 2;
    bytes.reserve(total);
    for (const auto& l : lines) {
        bytes += l;
        bytes += "\r\n";
    }
    return bytes;
}

}  // namespace

SaveNotes WriteEntryLines(const DataFileLock& held, const std::vector<std::string>& lines) {
    if (std::is_sorted(lines.begin(), lines.end())) return SaveFileAtomically(held.walked(), joinedLines(lines));
    std::vector<std::string> sorted = lines;
    SortEntryLines(sorted);
    return SaveFileAtomically(held.walked(), joinedLines(sorted));
}

SaveNotes WriteEntryLines(const std::string& path, std::vector<std::string> lines) {
    const DataFileLock lock(path);
    SortEntryLines(lines);
    return WriteEntryLines(lock, lines);
}

SaveNotes UpdateEntryFile(const std::string& path, const EntryAdder& addEntries) {
    const DataFileLock lock(path);
    EntryLines file = ReadEntryFileForUpdate(lock);
    std::vector<std::string> added = addEntries(file.lines);
    if (added.empty()) return {};
    file.lines.insert(file.lines.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    SortEntryLines(file.lines);
    return WriteEntryLines(lock, file.lines);
}
