// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Fuzz target: the texts that come from outside as UTF-8 (a spreadsheet's table, the list as a
// text editor left it) never crash their readers, and what those readers accept the data file
// can hold; every line of the file comes back from the CSV export field for field.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/cp850.h"
#include "core/csv.h"
#include "core/csvimport.h"
#include "core/entryfields.h"
#include "core/entrylines.h"
#include "core/textedit.h"
#include "tests/fuzz/fuzz_require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // A table: either refused with a reason, or items for the import road.
    CsvImport table;
    std::string why;
    if (!ReadCsvImport(bytes, table, why)) REQUIRE(!why.empty());

    // The same bytes as an edited list: every line accepted is one the file holds as it is.
    const EditText given = MakeEditText({}, false, "/fuzz");
    const EditedLines edited = ReadEditedText(bytes, given);
    if (edited.faults.empty())
        for (const std::string_view line : edited.lines) {
            REQUIRE(line.size() <= MaxLineLength);
            REQUIRE(std::count(line.begin(), line.end(), ';') <= 7);
            REQUIRE(line.find_first_of("\r\n") == std::string::npos);
        }

    // The bytes as one line of the data file, exported and read back.
    std::string line = bytes.substr(0, std::min(bytes.find_first_of("\r\n\x1A"), bytes.size()));
    for (const char separator : {',', ';'}) {
        std::string csv;
        AppendCsvHeader(csv, separator);
        AppendCsvEntry(csv, line, separator);
        CsvTable back;
        REQUIRE(ParseCsv(csv, back, why));
        REQUIRE(back.separator == separator);
        REQUIRE(back.rows.size() == 2 && back.rows[1].size() == 8);
        const EntryFields f = SplitEntryLine(line);
        // Name, first name and kind as text cells (a "'" before what a spreadsheet would
        // evaluate), the numbers as they stand.
        for (int k = 0; k < 8; ++k) {
            const std::string field = cp850::toPrintableUtf8(f.field[k]);
            REQUIRE(back.rows[1][static_cast<std::size_t>(k)] == (k < 3 ? CsvTextCell(field) : field));
        }
    }
    return 0;
}
