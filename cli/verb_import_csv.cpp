// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// gedenkor-cli import-csv: the rows of a spreadsheet's CSV table added to the data file on the
// road of the address-book imports: duplicates, refusals, changed dates, the lock, one save.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>

#include "cli/console.h"
#include "cli/import_output.h"
#include "cli/verbs.h"
#include "core/csvimport.h"
#include "core/fdio.h"
#include "core/fileerror.h"
#include "core/uniquefd.h"

namespace {

// As much as any address book: a table larger than that is no list of anniversaries.
constexpr std::size_t MaxTableBytes = std::size_t{256} << 20;

// The bytes of the table: a regular file only (a FIFO or a device is refused at once, as the
// check refuses them), within the bound. Throws FileError. Its messages call it "Datei", as
// every other message about the file does ("ist keine Tabelle" says what is in it).
std::string readTable(const std::string& path) {
    const auto cannot = [&](int err) {
        return FileError("Die Datei \"" + path + "\" kann nicht gelesen werden: " + FileErrorCause(err));
    };
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) throw cannot(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw cannot(errno);
    if (!S_ISREG(st.st_mode)) throw FileError("\"" + path + "\" ist keine Datei und kann nicht gelesen werden.");
    if (static_cast<std::uint64_t>(st.st_size) > MaxTableBytes)
        throw FileError("Die Datei \"" + path + "\" ist zu groß (mehr als 256 MiB) und wird nicht gelesen.");
    std::string bytes;
    // Grown once: a string that doubles would hold twice the table for a moment.
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    const ReadAllResult read = ReadAll(fd.get(), bytes, MaxTableBytes);
    if (read.error) throw cannot(read.error);
    if (read.tooLarge)
        throw FileError("Die Datei \"" + path + "\" ist zu groß (mehr als 256 MiB) und wird nicht gelesen.");
    return bytes;
}

}  // namespace

int RunImportCsvVerb(const VerbArgs& args) {
    const ImportRunOptions options = ImportOptionsFrom(args, "in der Tabelle");
    const std::string& source = args.operands[0];
    std::string bytes;
    CsvImportTable table;
    try {
        bytes = readTable(source);
        std::string why;
        // Read whole and refused whole before the data file is even read: nothing is written.
        if (!OpenCsvImport(bytes, table, why)) {
            CliError("Die Datei \"" + source + "\" " + why + "; nichts wurde importiert.");
            return 1;
        }
    } catch (const FileError& e) {
        CliError(e.what());
        return 1;
    } catch (const std::bad_alloc&) {
        CliError("Nicht genug Arbeitsspeicher, um \"" + source + "\" zu lesen; nichts wurde importiert.");
        return 1;
    }
    if (!table.ignoredColumns.empty()) {
        std::string names;
        for (const std::string& n : table.ignoredColumns) names += (names.empty() ? "\"" : "\", \"") + n;
        CliError("Spalten, die kein Feld eines Eintrags sind, werden nicht gelesen: " + names + "\"");
    }
    // The rows become items one at a time, straight into the plan: a table of 10^6 rows is
    // held as its text and the planned lines, never as rows or items as well.
    return ReportImport(RunImport(
                            [&](ImportPlanner& planner) {
                                planner.Reserve(table.rows);
                                ForEachCsvImportItem(bytes, table,
                                                     [&planner](const ImportItem& item) { planner.Add(item); });
                                std::string().swap(bytes);
                                return planner.Finish();
                            },
                            options),
                        options);
}
