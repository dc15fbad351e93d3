// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Fuzz target: arbitrary bytes as the data file, read the way the check and the editor read it,
// split into fields and evaluated against a date taken from the input.
//
// Input layout: 8 header bytes, then the file.
//   [0]    how the date is made: 0 a real calendar date, 1 exactly 31.12.9999, 2 raw numbers
//   [1..4] year (little endian), [5] month, [6] day
//   [7]    piece size for feeding the line splitter, and where the file is cut in two
#include <sys/mman.h>
#include <unistd.h>

#include <QDate>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/entryfields.h"
#include "core/entrylines.h"
#include "core/evaluation.h"
#include "tests/fuzz/fuzz_require.h"

namespace {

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
const std::string& memoryFile(int& fd) {
    static int memfd = -1;
    static std::string path;
    if (memfd < 0) {
        memfd = ::memfd_create("GEDENKOR.DAT", 0);
        if (memfd < 0) fuzz::fail("memfd_create");
        path = "/proc/self/fd/" + std::to_string(memfd);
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

struct Evaluation {
    std::vector<ResultLine> lines;  // up to the error, if there was one
    bool anyHit = false;
    bool error = false;
    bool operator==(const Evaluation& o) const {
        if (lines.size() != o.lines.size() || anyHit != o.anyHit || error != o.error) return false;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].PictureIndex != o.lines[i].PictureIndex || lines[i].LineText != o.lines[i].LineText)
                return false;
        return true;
    }
};

Evaluation evaluateLines(const std::vector<std::string>& lines, const CalendarDate& today) {
    Evaluation out;
    AnniversaryEvaluation eval(FixedToday(today), [&](const ResultLine& r) { out.lines.push_back(r); });
    try {
        for (const std::string& l : lines) eval.addLine(l);
        eval.finish();
    } catch (const DateConversionError& e) {
        REQUIRE(std::strlen(e.what()) > 0);
        out.error = true;
    }
    out.anyHit = eval.anyHit();
    // EvaluateAnniversaries is the same walk; it must agree with it.
    try {
        const EvaluationResult r = EvaluateAnniversaries(lines, FixedToday(today));
        REQUIRE(!out.error && r.AnyHit == out.anyHit && r.Lines.size() == out.lines.size());
    } catch (const DateConversionError&) {
        REQUIRE(out.error);
    }
    return out;
}

Evaluation evaluateCounted(const std::string& path, const CalendarDate& today) {
    Evaluation out;
    AnniversaryEvaluation eval(FixedToday(today), [&](const ResultLine& r) { out.lines.push_back(r); });
    try {
        REQUIRE(ForEachCountedEntryLine(path, [&](std::string_view l, int separators) {
            REQUIRE(separators == std::count(l.begin(), l.end(), ';'));
            eval.addCountedLine(l, separators);
        }));
        eval.finish();
    } catch (const DateConversionError&) {
        out.error = true;
    }
    out.anyHit = eval.anyHit();
    return out;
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
    const std::string& path = memoryFile(fd);
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        fuzz::fail("writing the memory file");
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
    const Evaluation whole = evaluateLines(read.lines, today);
    if (whole.error) {
        REQUIRE(!encodable(today) || (today.year == 9999 && today.month == 12));
    } else {
        // Today's date is only turned into a day number for a line to judge.
        REQUIRE(encodable(today) || read.lines.empty());
        if (!whole.anyHit) {
            REQUIRE(whole.lines.size() == 1);
            REQUIRE(whole.lines[0].PictureIndex == 1 && whole.lines[0].LineText == NoAnniversariesNotice());
        }
    }
    for (const ResultLine& l : whole.lines) REQUIRE(l.LineText.size() <= MaxLineLength);
    if (whole.anyHit || whole.error) {
        REQUIRE(whole.lines.size() % 2 == 0);
        for (std::size_t i = 0; i < whole.lines.size(); ++i)
            REQUIRE(whole.lines[i].PictureIndex == static_cast<int>(i % 2));
    }

    // The quick road of the check of a file (separators counted while reading, number
    // fields taken from the line's end) must give the same lines, up to the same error.
    REQUIRE(evaluateCounted(path, today) == whole);

    // A large file is read in two parts split at a line start: any split point gives the
    // lines of the whole file.
    const EntryFile file(path);
    REQUIRE(file.found() && file.size() == bytes.size());
    const std::uint64_t middle = file.lineStartFrom(bytes.size() * data[7] / 255);
    REQUIRE(middle <= bytes.size());
    std::vector<std::string> halves;
    EntryLineSplitter halfSplitter([&](std::string_view l) { halves.emplace_back(l); });
    file.read(0, middle, halfSplitter);
    file.read(middle, UINT64_MAX, halfSplitter);
    REQUIRE(halves == expected);
    return 0;
}
