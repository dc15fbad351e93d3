// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
#include "core/textbits.h"

#include <cstdio>

std::string_view TrimmedView(std::string_view s, std::string_view blanks) {
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    // For " ab " first is 1 and the last kept index 2, so the length is 2 - 1 + 1 = 2.
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

std::string Trimmed(std::string_view s, std::string_view blanks) { return std::string(TrimmedView(s, blanks)); }

std::string TwoDigits(int n) {
    // Holds even the longest 32-bit int, "-2147483648": eleven characters and the terminating
    // zero.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}
