// The anniversary data file GEDENKOR.DAT: where it lives, how its lines are read,
// split, joined and written. Texts are CP850 bytes throughout (see cp850.h).
#pragma once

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

// GEDENKOR.DAT in the folder of the running program (symbolic links resolved), as the
// bytes of a file-system path.
std::string DataFilePath();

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
    explicit EntryLineSplitter(EntryLineSink onLine);
    explicit EntryLineSplitter(CountedEntryLineSink onLine);
    void feed(std::string_view bytes);
    void finish();

private:
    void handOn(std::string_view line, int separators);
    EntryLineSink onLine_;
    CountedEntryLineSink onCountedLine_;
    std::string pending_;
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
    // The first offset at or after offset where a line begins (size() when none does):
    // reading [0, s) and [s, end) gives the same lines as reading [0, end).
    std::uint64_t lineStartFrom(std::uint64_t offset) const;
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

// The eight fields joined with ";".
std::string FormatEntryLine(const AnniversaryEntry& entry);

// Sorts lines in ascending byte order (identical lines kept next to each other).
void SortEntryLines(std::vector<std::string>& lines);

// Replaces the file at path with bytes: they are written to a new file beside it,
// flushed to disk and renamed over it, so the old file stays whole until the new one is.
// A symbolic link is kept and the file it points to replaced. Throws FileError.
void SaveFileAtomically(const std::string& path, const std::string& bytes);

// Replaces the file with the lines in ascending byte order, each followed by CR LF.
// The new file is written beside the old one, flushed to disk and then renamed over it,
// so the old file stays whole until the new one is. Throws FileError.
void WriteEntryLines(const std::string& path, std::vector<std::string> lines);
