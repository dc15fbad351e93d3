// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Made-up anniversary lists of any size, for the benchmarks and the comparison runs.
// The same seed gives the same list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GeneratedEntry {
    std::string surname;    // CP850
    std::string firstName;  // CP850
    std::string kind;       // CP850, may be empty
    int day, month, year;
    int daysAhead, daysBack;
};

std::vector<GeneratedEntry> GenerateEntries(std::size_t count, std::uint32_t seed = 1);

// The entry as a data file line (CP850).
std::string DataFileLine(const GeneratedEntry& e);
// The same anniversary for remind(1) and for BSD calendar(1), UTF-8.
std::string RemindLine(const GeneratedEntry& e);
std::string CalendarLine(const GeneratedEntry& e);
