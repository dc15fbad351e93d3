// How long the texts of one entry may grow: its line must fit the data file and read
// back as the same eight fields.
#pragma once

#include <cstddef>

// The short fields at their widest, as the editor's fields allow them.
constexpr std::size_t MaxDayLength = 2;
constexpr std::size_t MaxMonthLength = 2;
constexpr std::size_t MaxYearLength = 4;
constexpr std::size_t MaxDayCountLength = 3;  // DaysAhead and DaysBack
// Each free text (Surname, FirstName, Kind) on its own.
constexpr std::size_t MaxFreeTextLength = 255;

// True when an entry with free texts of these lengths, whatever its short fields hold
// within their widths, formats to a line of at most MaxLineLength characters that
// ParseEntryLine splits into the same fields again. Reading cuts everything after the
// surname to MaxRemainderLength, so first name and kind have the tighter budget.
bool FreeTextsFit(std::size_t surname, std::size_t firstName, std::size_t kind);
