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
#include <stdexcept>

#include "core/entryfields.h"
#include "core/packedlines.h"

namespace {

void addLine(std::vector<std::string>& lines, std::string_view line) { lines.emplace_back(line); }
void addLine(PackedLines& lines, std::string_view line) { lines.push_back(line); }

// Every line as it stands, into a list of strings or a packed list; false when there is no file.
template <class Lines>
bool readForUpdate(const EntryFile& file, Lines& lines) {
    const std::string& path = file.path();
    lines.clear();
    if (!file.found()) return false;
    // Before a single line is held: a 2 GB file of zeros must not be taken in first.
    if (file.contains('\0'))
        throw FileError("Die Datei \"" + path +
                        "\" ist keine Gedenkor-Datendatei (sie enthält Null-Bytes) und wird nicht verändert.");
    try {
        EntryLineSplitter splitter([&](std::string_view line) { addLine(lines, line); }, SIZE_MAX);
        file.read(0, UINT64_MAX, splitter);
    } catch (const std::bad_alloc&) {
        throw FileError("Die Datei \"" + path +
                        "\" kann nicht gelesen werden: nicht genug Arbeitsspeicher für ihre Zeilen.");
    } catch (const std::length_error&) {
        throw FileError("Die Datei \"" + path +
                        "\" ist keine Gedenkor-Datendatei (eine ihrer Zeilen ist länger als 1 MiB) und wird nicht "
                        "verändert.");
    }
    const bool anyLine = !lines.empty();
    const bool separator = std::any_of(lines.begin(), lines.end(),
                                       [](std::string_view l) { return l.find(';') != std::string_view::npos; });
    // An address book or a calendar has ";" in many lines, but never begins as a data file could.
    const auto begins = [&](std::string_view word) {
        if (!anyLine) return false;
        const std::string_view first = *lines.begin();
        if (first.size() < word.size()) return false;
        return std::equal(word.begin(), word.end(), first.begin(),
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
    return true;
}

EntryLines readForUpdate(const EntryFile& file) {
    EntryLines result;
    result.found = readForUpdate(file, result.lines);
    return result;
}

}  // namespace

EntryLines ReadEntryFileForUpdate(const std::string& path) { return readForUpdate(EntryFile(path)); }

EntryLines ReadEntryFileForUpdate(const DataFileLock& held) { return readForUpdate(EntryFile(held.walked())); }

bool ReadEntryFileForUpdate(const std::string& path, PackedLines& lines) {
    return readForUpdate(EntryFile(path), lines);
}

bool ReadEntryFileForUpdate(const DataFileLock& held, PackedLines& lines) {
    return readForUpdate(EntryFile(held.walked()), lines);
}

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
