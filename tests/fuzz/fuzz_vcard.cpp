// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Fuzz target: arbitrary bytes as an address book for import-vcard. The reader never fails,
// and what the import would add are lines the data file holds as they are: at most 255
// characters that read back field for field, a name without ";" or control characters, a
// real day and month, a year of four digits or none, the windows 3 and 1; so with --translit.
// Importing the same cards into that result adds nothing (each date is then already there or
// named as a difference), and every refusal is a short line that hides nothing.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/entryfields.h"
#include "core/entrylines.h"
#include "interchange/message_text.h"
#include "interchange/vcard_import.h"
#include "tests/fuzz/fuzz_require.h"

namespace {

bool allDigits(const std::string& s) {
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool printableName(const std::string& s) {
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == ';') return false;
    }
    return true;
}

bool hidesNothing(const std::string& text) {
    const std::u32string chars = QString::fromStdString(text).toStdU32String();
    for (const char32_t c : chars)
        if (IsHiddenInMessages(c)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::vector<VCard> cards = ParseVCards(bytes);
    const std::vector<std::string> existing = {"Muster;Erika;Geburtstag;12;08;1964;3;1"};
    const ImportPlan plan = PlanVCardImport(cards, existing);
    ImportPlanOptions translit;
    translit.transliterate = true;
    std::vector<std::string> lines = plan.added.toVector();
    for (const std::string_view line : PlanVCardImport(cards, existing, translit).added) lines.emplace_back(line);

    for (const std::string& line : lines) {
        REQUIRE(line.size() <= MaxLineLength);
        const AnniversaryEntry e = ParseEntryLine(line);
        REQUIRE(FormatEntryLine(e) == line);
        REQUIRE(printableName(e.Surname) && printableName(e.FirstName));
        REQUIRE(!e.Surname.empty() || !e.FirstName.empty());
        REQUIRE(!e.Kind.empty() && printableName(e.Kind));
        REQUIRE(e.Day.size() == 2 && e.Month.size() == 2 && allDigits(e.Day) && allDigits(e.Month));
        REQUIRE(e.Year.empty() || (e.Year.size() == 4 && allDigits(e.Year) && e.Year != "0000" && e.Year != "1604"));
        const int year = e.Year.empty() ? 2000 : std::stoi(e.Year);
        REQUIRE(QDate(year, std::stoi(e.Month), std::stoi(e.Day)).isValid());
        REQUIRE(e.DaysAhead == "3" && e.DaysBack == "1");
    }

    std::vector<std::string> after = existing;
    after.insert(after.end(), plan.added.begin(), plan.added.end());
    const ImportPlan again = PlanVCardImport(cards, after);
    REQUIRE(again.added.empty() && again.replaced.empty() && plan.replaced.empty());
    REQUIRE(again.duplicates + again.differences.size() ==
            plan.duplicates + plan.added.size() + plan.differences.size());
    REQUIRE(again.refused.size() == plan.refused.size());

    for (const ImportRefusal& r : plan.refused) {
        // The name and the kind, each cut at MessageValueLength characters.
        REQUIRE(QString::fromStdString(r.who).toStdU32String().size() <= 2 * (MessageValueLength + 1) + 3);
        REQUIRE(r.reason.size() < 400);
        REQUIRE(hidesNothing(r.who) && hidesNothing(r.reason));
        REQUIRE(!RefusalMessage(r).empty());
    }
    return 0;
}
