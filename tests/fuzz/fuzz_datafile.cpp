// Fuzz target: arbitrary bytes as the data file, read the way the check and the editor read it,
// split into fields and evaluated against a date taken from the input.
//
// Input layout: 8 header bytes, then the file.
//   [0]    how the date is made: 0 a real calendar date, 1 exactly 31.12.9999, 2 raw numbers
//   [1..4] year (little endian), [5] month, [6] day
//   [7]    piece size for feeding the line splitter
#include "check/evaluation.h"
#include "database/datafile.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}
#define REQUIRE(cond) ((cond) ? void(0) : fail(#cond))

// The line rules written the slow, obvious way: the fast splitter must agree with it.
std::vector<std::string> referenceLines(std::string_view b) {
    std::vector<std::string> out;
    std::string cur;
    bool open = false;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const char c = b[i];
        if (c == '\r' || c == '\n' || c == '\x1A') {
            out.push_back(cur.substr(0, MaxLineLength));
            cur.clear();
            open = false;
            if (c == '\r' && i + 1 < b.size() && b[i + 1] == '\n') ++i;
        } else {
            if (cur.size() <= MaxLineLength) cur += c;
            open = true;
        }
    }
    if (open) out.push_back(cur.substr(0, MaxLineLength));
    return out;
}

// The file goes through the real reading path: a memory file opened by its /proc name.
const QString& memoryFile(int& fd) {
    static int memfd = -1;
    static QString path;
    if (memfd < 0) {
        memfd = ::memfd_create("GEDENKOR.DAT", 0);
        if (memfd < 0) fail("memfd_create");
        path = QStringLiteral("/proc/self/fd/%1").arg(memfd);
    }
    fd = memfd;
    return path;
}

CalendarDate dateFrom(const std::uint8_t* h) {
    std::int32_t year;
    std::memcpy(&year, h + 1, 4);
    switch (h[0] % 3) {
    case 0: {
        CalendarDate d{1 + static_cast<int>(static_cast<std::uint32_t>(year) % 9999), 1 + h[5] % 12, 1 + h[6] % 31};
        if (!QDate(d.year, d.month, d.day).isValid()) d.day = 28;
        return d;
    }
    case 1:
        return CalendarDate{9999, 12, 31};
    default:
        return CalendarDate{year, static_cast<std::int8_t>(h[5]), static_cast<std::int8_t>(h[6])};
    }
}

bool encodable(const CalendarDate& d) {
    return d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    const CalendarDate today = dateFrom(data);
    const std::size_t piece = 1 + data[7] % 97;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 8, size - 8);
    const std::vector<std::string> expected = referenceLines(bytes);

    // Reading the file.
    int fd;
    const QString& path = memoryFile(fd);
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        fail("writing the memory file");
    const EntryLines read = ReadEntryLines(path);
    REQUIRE(read.found);
    REQUIRE(read.lines == expected);

    // The same bytes fed in pieces: a CR LF split across two pieces is still one line end.
    std::vector<std::string> pieces;
    EntryLineSplitter splitter([&](std::string_view l) { pieces.emplace_back(l); });
    for (std::size_t i = 0; i < bytes.size(); i += piece) splitter.feed(bytes.substr(i, piece));
    splitter.finish();
    REQUIRE(pieces == expected);

    // Splitting: eight fields, none holding a separator, each a part of the line.
    for (const std::string& line : read.lines) {
        const AnniversaryEntry e = ParseEntryLine(line);
        for (const std::string* f : {&e.Surname, &e.FirstName, &e.Kind, &e.Day, &e.Month, &e.Year, &e.DaysAhead}) {
            REQUIRE(f->find(';') == std::string::npos);
            REQUIRE(line.find(*f) != std::string::npos);
        }
        REQUIRE(e.DaysBack.find(';') == std::string::npos);
    }

    // The evaluation: either result lines of the right shape, or the date conversion error,
    // and that only where a date cannot be encoded (today's, or January of the year after 9999).
    try {
        const EvaluationResult r = EvaluateAnniversaries(read.lines, FixedToday(today));
        REQUIRE(encodable(today));
        for (const ResultLine& l : r.Lines) REQUIRE(l.LineText.size() <= MaxLineLength);
        if (!r.AnyHit) {
            REQUIRE(r.Lines.size() == 1);
            REQUIRE(r.Lines[0].PictureIndex == 1 && r.Lines[0].LineText == NoAnniversariesNotice());
        } else {
            REQUIRE(r.Lines.size() % 2 == 0);
            for (std::size_t i = 0; i < r.Lines.size(); ++i)
                REQUIRE(r.Lines[i].PictureIndex == static_cast<int>(i % 2));
        }
    } catch (const DateConversionError& e) {
        REQUIRE(std::strlen(e.what()) > 0);
        REQUIRE(!encodable(today) || (today.year == 9999 && today.month == 12));
    }
    return 0;
}
