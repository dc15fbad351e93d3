// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Names, kinds and dates drawn from small pools, so the lists look like real ones
// (umlauts included) without any real person in them.
#include "bench/datagen.h"

#include <array>
#include <random>

#include "core/cp850.h"

namespace {

const std::array<const char*, 12> kSurnames = {"Muster",
                                               "Beispiel",
                                               "M\x81ller",
                                               "Schmidt",
                                               "Wei\xE1",
                                               "B\x84"
                                               "cker",
                                               "Kr\x94ger",
                                               "Fischer",
                                               "Hoffmann",
                                               "\x99zdemir",
                                               "Schr\x94"
                                               "der",
                                               "Neumann"};
const std::array<const char*, 12> kFirstNames = {"Anna", "Otto", "Erika",     "J\x81rgen", "Bj\x94rn", "Zo\x89",
                                                 "Max",  "Lena", "G\x81nter", "Sophie",    "Paul",     "J\x94rg"};
const std::array<const char*, 6> kKinds = {"Geburtstag",         "Hochzeitstag", "Jahrestag",
                                           "Firmen-Jubil\x84um", "Namenstag",    ""};
const std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string twoDigits(int v) { return std::string(1, char('0' + v / 10)) + char('0' + v % 10); }

}  // namespace

std::vector<GeneratedEntry> GenerateEntries(std::size_t count, std::uint32_t seed) {
    std::mt19937 rng(seed);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::vector<GeneratedEntry> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        GeneratedEntry e;
        e.surname = kSurnames[static_cast<std::size_t>(pick(kSurnames.size()))];
        e.firstName = kFirstNames[static_cast<std::size_t>(pick(kFirstNames.size()))];
        e.kind = kKinds[static_cast<std::size_t>(pick(kKinds.size()))];
        e.month = 1 + pick(12);
        e.day = 1 + pick(kDays[e.month - 1]);
        e.year = 1930 + pick(90);
        e.daysAhead = 3;
        e.daysBack = 1;
        out.push_back(std::move(e));
    }
    return out;
}

std::string DataFileLine(const GeneratedEntry& e) {
    return e.surname + ";" + e.firstName + ";" + e.kind + ";" + twoDigits(e.day) + ";" + twoDigits(e.month) + ";" +
           std::to_string(e.year) + ";" + std::to_string(e.daysAhead) + ";" + std::to_string(e.daysBack);
}

std::string RemindLine(const GeneratedEntry& e) {
    const std::string kind = e.kind.empty() ? "Jahrestag" : cp850::toUtf8(e.kind);
    return "REM " + std::to_string(e.day) + " " + kMonthNames[static_cast<std::size_t>(e.month - 1)] + " +" +
           std::to_string(e.daysAhead) + " MSG " + cp850::toUtf8(e.firstName) + " " + cp850::toUtf8(e.surname) + " " +
           kind + " (" + std::to_string(e.year) + ")";
}

std::string CalendarLine(const GeneratedEntry& e) {
    const std::string kind = e.kind.empty() ? "Jahrestag" : cp850::toUtf8(e.kind);
    return twoDigits(e.month) + "/" + twoDigits(e.day) + "\t" + cp850::toUtf8(e.firstName) + " " +
           cp850::toUtf8(e.surname) + " " + kind + " (" + std::to_string(e.year) + ")";
}
