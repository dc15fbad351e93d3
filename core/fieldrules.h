// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The rules of an entry's fields: how numbers are read from them, and how long their
// texts may grow so that a line fits the data file and reads back as the same fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

// A numeric field: blanks around it skipped, optional sign, "$" for hexadecimal,
// 32 bits with sign; anything else is 0.
std::int32_t ReadNumber(std::string_view text);
// The same rule, telling a number from the rest: false (value untouched) for a field
// that is empty or holds anything but a number, which ReadNumber reads as 0.
bool TryReadNumber(std::string_view text, std::int32_t& value);

namespace detail {
// Most fields are one to four plain digits; those need no call.
inline std::int32_t ReadNumberFast(std::string_view t) {
    if (t.size() == 2) {
        const unsigned a = static_cast<unsigned char>(t[0]) - unsigned{'0'};
        const unsigned b = static_cast<unsigned char>(t[1]) - unsigned{'0'};
        if (a <= 9 && b <= 9) return static_cast<std::int32_t>(a * 10 + b);
    } else if (t.size() == 1) {
        const unsigned a = static_cast<unsigned char>(t[0]) - unsigned{'0'};
        if (a <= 9) return static_cast<std::int32_t>(a);
    }
    return ReadNumber(t);
}
}  // namespace detail
