// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Fuzz target: an entry whose fields hold no ";" and keep within the lengths the editor allows
// comes back field for field, both from its line and from a saved and re-read file.
#include <fuzzer/FuzzedDataProvider.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/entryfields.h"
#include "core/entrylines.h"
#include "core/entryupdate.h"
#include "tests/fuzz/fuzz_require.h"

namespace {

std::string field(FuzzedDataProvider& in, std::size_t maxLength) {
    std::string s = in.ConsumeRandomLengthString(maxLength);
    std::replace(s.begin(), s.end(), ';', ',');
    return s;
}

bool isLineEnd(char c) { return c == '\r' || c == '\n' || c == '\x1A'; }

// Saves land in memory where there is a memory file system, so a run is not bound by the disk.
const std::string& savePath() {
    static QTemporaryDir dir(QFileInfo::exists(QStringLiteral("/dev/shm"))
                                 ? QStringLiteral("/dev/shm/gedenkor-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/gedenkor-fuzz-XXXXXX"));
    static const std::string path = dir.filePath(QStringLiteral("GEDENKOR.DAT")).toStdString();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    AnniversaryEntry e;
    e.Surname = field(in, MaxLineLength);
    e.FirstName = field(in, MaxLineLength);
    e.Kind = field(in, MaxLineLength);
    e.Day = field(in, 2);
    e.Month = field(in, 2);
    e.Year = field(in, 4);
    e.DaysAhead = field(in, 3);
    e.DaysBack = field(in, 3);

    const std::string line = FormatEntryLine(e);
    // The limits of the format: a line of at most 255 characters, and at most 200 after the
    // first separator (the rest behind each field is cut to 200 when the line is split).
    if (line.size() > MaxLineLength || line.size() - e.Surname.size() - 1 > MaxRemainderLength) return 0;

    REQUIRE(std::count(line.begin(), line.end(), ';') == 7);
    REQUIRE(ParseEntryLine(line) == e);

    // Through the file: only fields without line-end bytes can be stored in a line at all.
    if (std::any_of(line.begin(), line.end(), isLineEnd)) return 0;
    const AnniversaryEntry other{"", "", "", "01", "01", "1960", "3", "1"};
    WriteEntryLines(savePath(), {line, FormatEntryLine(other)});
    const EntryLines back = ReadEntryLines(savePath());
    REQUIRE(back.found && back.lines.size() == 2);
    const bool first = back.lines[0] == line;
    REQUIRE(ParseEntryLine(back.lines[first ? 0 : 1]) == e);
    REQUIRE(ParseEntryLine(back.lines[first ? 1 : 0]) == other);
    return 0;
}
