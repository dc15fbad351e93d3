// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The anniversary data file GEDENKOR.DAT: where it lives, how its lines are read,
// split, joined and written. Texts are CP850 bytes throughout (see cp850.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// One anniversary, one line of the data file.
struct AnniversaryEntry {
    std::string Surname;
    std::string FirstName;
    std::string Kind;
    std::string Day;
    std::string Month;
    std::string Year;
    std::string DaysAhead;
    std::string DaysBack;

    bool operator==(const AnniversaryEntry& o) const;
    bool operator!=(const AnniversaryEntry& o) const { return !(*this == o); }
};

// A data file line never holds more than this many characters.
constexpr std::size_t MaxLineLength = 255;
// After each of the first seven fields the rest of a line is cut to this length.
constexpr std::size_t MaxRemainderLength = 200;

// Raised when the data file exists but cannot be read, or cannot be written.
// what() is a German message, UTF-8, that names the path.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The cause of a failed file operation (an errno value) in German, one wording per cause:
// "nicht vorhanden", "keine Berechtigung", "ist ein Ordner", "kein Platz mehr auf dem
// Datenträger", "Datei zu groß", "Dateisystem nur lesbar"; any other cause as
// "Fehler des Systems (<the system's own text>)". Every file message of the program
// ends in it, after a colon.
std::string FileErrorCause(int err);

// A write past the file size limit (RLIMIT_FSIZE) then fails with EFBIG, which is reported
// like any other write error, instead of ending the process with SIGXFSZ. Both programs
// call it at start-up.
void IgnoreFileSizeSignal();

// GEDENKOR.DAT by the rule this build was made with (core/datalocation.h), as the
// bytes of a file-system path. Throws FileError when the program's folder (or, by the user
// rule, the home folder) cannot be found.
std::string DataFilePath();
// GEDENKOR.DAT in the folder of the running program (symbolic links resolved).
std::string DataFilePathBesideProgram();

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
    ~EntryFile();
    EntryFile(const EntryFile&) = delete;
    EntryFile& operator=(const EntryFile&) = delete;

    bool found() const { return fd_ >= 0; }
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
    std::size_t readAt(std::uint64_t offset, char* into, std::size_t count) const;
    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// The eight fields of a line in view form, for readers that do not need copies.
struct EntryFields {
    std::string_view field[8];
};

// Splits a line into its eight fields. Never fails.
AnniversaryEntry ParseEntryLine(std::string_view line);

EntryFields SplitEntryLine(std::string_view line);

// The five short fields of a common line, one with exactly seven ";" that is short enough
// for no cut: they are the last five, found from the line's end, and agree with what
// SplitEntryLine gives. False (and out untouched) for any other line.
struct EntryTail {
    std::string_view day, month, year, daysAhead, daysBack;
};
inline bool SplitCommonLineTail(std::string_view line, int separators, EntryTail& out) {
    if (separators != 7 || line.size() > MaxRemainderLength) return false;
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const char* p = end;
    const char* sep[5];  // the ";" before DaysBack, DaysAhead, Year, Month, Day
    for (int k = 0; k < 5; ++k) {
        while (*--p != ';') {
        }
        sep[k] = p;
    }
    const auto field = [](const char* from, const char* to) {
        return std::string_view(from + 1, static_cast<std::size_t>(to - from - 1));
    };
    out.day = field(sep[4], sep[3]);
    out.month = field(sep[3], sep[2]);
    out.year = field(sep[2], sep[1]);
    out.daysAhead = field(sep[1], sep[0]);
    out.daysBack = field(sep[0], end);
    return true;
}

// The eight fields joined with ";".
std::string FormatEntryLine(const AnniversaryEntry& entry);

// Sorts lines in ascending byte order (identical lines kept next to each other); lines in
// order already cost one look at each.
void SortEntryLines(std::vector<std::string>& lines);

// What a save could not carry over from the file it replaced (owner, group, extended
// attributes, the access control list), one German sentence each; empty when all came along.
struct SaveNotes {
    std::vector<std::string> notes;
};

// Replaces the file at path with bytes: they are written to a new file beside it, flushed
// to disk and renamed over it, so the old file stays whole until the new one is. A symbolic
// link is kept and the file it points to replaced. The new file is created with the owner's
// bits of the old mode only, and gets the old file's owner and group (where permitted),
// extended attributes, access control list and then its mode before it is renamed; a file that is new gets what any new
// file gets (0666 narrowed by the umask). While it is written the temporary file (".NAME.<random>.tmp") holds an flock;
// temporary files of earlier saves that no one holds any more (their writer was killed) are removed. Throws FileError.
SaveNotes SaveFileAtomically(const std::string& path, const std::string& bytes);
// The same for bytes that are made while they are written (a long export): produce hands
// them to write piece by piece; write returns false once a write has failed (nothing more is
// written, and produce may stop). The old file stays whole if a write fails or produce throws.
using ByteWriter = std::function<bool(std::string_view bytes)>;
SaveNotes SaveFileAtomically(const std::string& path, const std::function<void(const ByteWriter& write)>& produce);

// The advisory lock that every writer of a data file holds from its read to its rename:
// an flock on the lock file ".NAME.lock" beside the file (beside the file a link points to).
// Not the data file itself: a lock on it would go with the inode each save replaces, and a
// missing data file could not be locked at all. The holder removes the lock file before it
// lets go, and a lock counts only when the name still leads to the locked file, so no lock
// file stays behind and two writers never hold two different ones.
// Waits up to `wait` for another writer, then throws FileError ("... wird gerade von einem
// anderen Programm gespeichert ..."). Readers (the check) take no lock.
class DataFileLock {
public:
    static constexpr std::chrono::seconds DefaultWait{10};
    explicit DataFileLock(const std::string& path, std::chrono::milliseconds wait = DefaultWait);
    ~DataFileLock();
    DataFileLock(const DataFileLock&) = delete;
    DataFileLock& operator=(const DataFileLock&) = delete;
    const std::string& path() const { return path_; }
    void release();  // before the destructor, e.g. while the user is asked something

private:
    std::string path_;
    std::string lockPath_;
    int fd_ = -1;
};

// Replaces the file with the lines in ascending byte order, each followed by CR LF, by
// SaveFileAtomically. The first form takes the lock for the write; the second is for a
// writer that already holds it. Throws FileError.
SaveNotes WriteEntryLines(const std::string& path, std::vector<std::string> lines);
SaveNotes WriteEntryLines(const DataFileLock& held, const std::vector<std::string>& lines);

// ---- Writers that add entries in one go (import-vcard, import-carddav) -------------------
//
//   UpdateEntryFile(path, [&](const std::vector<std::string>& lines) {
//       return linesToAdd;   // planned against the lines the file holds now
//   });
//
// locks the data file (DataFileLock, up to 10 s), reads every line as it stands (no line is
// cut, see ReadEntryFileForUpdate), calls addEntries with them, writes those lines plus the
// returned ones (sorted, CR LF, atomically; nothing is written when none are returned) and
// unlocks. Every line that was not added comes back byte for byte, however long it is.
// Throws FileError (the file is then as it was): the lock not had in time, the file not
// readable or not a data file, the write failed. Returns the notes of the save.
using EntryAdder = std::function<std::vector<std::string>(const std::vector<std::string>& lines)>;
SaveNotes UpdateEntryFile(const std::string& path, const EntryAdder& addEntries);

// The lines of the file as they stand (none cut), without the lock: for a dry run of such a
// writer. Throws FileError as ReadEntryLines does, and also for a file that is plainly not a
// data file: one holding a NUL byte, one that is not empty and has no ";" in any line, or a
// vCard or iCalendar file (its first line "BEGIN:VCARD" or "BEGIN:VCALENDAR").
EntryLines ReadEntryFileForUpdate(const std::string& path);
