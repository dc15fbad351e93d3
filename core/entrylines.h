// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Reading the data file as lines: the line ends it knows, the cut of long lines, and the
// file opened for readers that take it in parts. Lines are CP850 bytes (see cp850.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fileerror.h"
#include "core/filewalk.h"
#include "core/uniquefd.h"

// A data file line never holds more than this many characters.
constexpr std::size_t MaxLineLength = 255;

struct EntryLines {
    bool found = false;  // false: no file of that name; lines is then empty
    std::vector<std::string> lines;
};

// Reads the whole file. Line ends: LF, CR, CR LF (one end) and the byte 0x1A; the end of
// the file ends the last line. Lines longer than MaxLineLength are cut to it.
// Throws FileError when the path exists but is not a readable regular file.
EntryLines ReadEntryLines(const std::string& path);

using EntryLineSink = std::function<void(std::string_view line)>;
// A line and the number of ";" in it.
using CountedEntryLineSink = std::function<void(std::string_view line, int separators)>;

// The same reading as ReadEntryLines, one line at a time, without holding the file.
// Returns false (and calls nothing) when the file does not exist. Throws FileError.
bool ForEachEntryLine(const std::string& path, const EntryLineSink& onLine);
// The same, with the number of ";" of each line, counted in the same pass over the bytes
// as the line ends: a reader that knows a line has exactly seven can take it apart from
// its end, which is what makes a check of a large file cheap.
bool ForEachCountedEntryLine(const std::string& path, const CountedEntryLineSink& onLine);

// Splits the bytes of a file into lines by the rules of ReadEntryLines; fed in pieces.
class EntryLineSplitter {
public:
    // maxLine: longer lines are cut to it (writers that keep lines as they are pass SIZE_MAX).
    explicit EntryLineSplitter(EntryLineSink onLine, std::size_t maxLine = MaxLineLength);
    explicit EntryLineSplitter(CountedEntryLineSink onLine);
    void feed(std::string_view bytes);
    void finish();

private:
    void handOn(std::string_view line, int separators);
    EntryLineSink onLine_;
    CountedEntryLineSink onCountedLine_;
    std::string pending_;
    std::size_t maxLine_ = MaxLineLength;
    bool lineOpen_ = false;  // bytes since the last line end (even none after a CR)
    bool afterCr_ = false;   // the last byte was a CR: a following LF belongs to it
};

// The data file opened for reading, for readers that take it in parts (a check that
// uses several processors). Opening throws FileError as ReadEntryLines does.
class EntryFile {
public:
    explicit EntryFile(const std::string& path);
    // The file a walk found (see filewalk.h), opened without a further lookup by path: a
    // writer reads the very file that its save then replaces.
    explicit EntryFile(const WalkedPath& walked);

    bool found() const { return fd_.valid(); }
    std::uint64_t size() const { return size_; }  // when it was opened
    const std::string& path() const { return path_; }
    // A place to split the file for two readers: the first offset at or after offset where
    // a line begins, looked for in the next LineSearchWindow bytes only; when none begins
    // there, size(). Either way reading [0, s) and [s, end) gives the same lines as reading
    // [0, end), and the search costs the same for a file with no line end at all.
    std::uint64_t lineStartFrom(std::uint64_t offset) const;
    static constexpr std::uint64_t LineSearchWindow = std::uint64_t{1} << 16;
    // Whether the byte is anywhere in the file (read in pieces, none of them kept).
    bool contains(char byte) const;
    // Feeds the bytes of [begin, end) to the splitter, then finishes it.
    void read(std::uint64_t begin, std::uint64_t end, EntryLineSplitter& splitter) const;

private:
    void take(UniqueFd opened);
    std::size_t readAt(std::uint64_t offset, char* into, std::size_t count) const;
    std::string path_;
    UniqueFd fd_;
    std::uint64_t size_ = 0;
};
