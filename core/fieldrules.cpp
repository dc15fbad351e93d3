// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The number rule of the fields and the length budget of an entry's free texts.
#include "core/fieldrules.h"

#include <limits>

#include "core/entryfields.h"
#include "core/entrylines.h"

namespace {
constexpr std::size_t kShortFields = MaxDayLength + MaxMonthLength + MaxYearLength + 2 * MaxDayCountLength;
constexpr std::size_t kSeparators = 7;
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool FreeTextsFit(std::size_t surname, std::size_t firstName, std::size_t kind) {
    if (surname > MaxFreeTextLength || firstName > MaxFreeTextLength || kind > MaxFreeTextLength) return false;
    const std::size_t afterSurname = firstName + kind + kShortFields + kSeparators - 1;
    return surname + 1 + afterSurname <= MaxLineLength && afterSurname <= MaxRemainderLength;
}

std::int32_t ReadNumber(std::string_view t) {
    std::int32_t v = 0;
    return TryReadNumber(t, v) ? v : 0;
}

bool TryReadNumber(std::string_view t, std::int32_t& value) {
    // Most fields are a few plain digits.
    if (!t.empty() && t.size() <= 9) {
        std::int32_t v = 0;
        std::size_t i = 0;
        for (; i < t.size(); ++i) {
            const unsigned d = static_cast<unsigned char>(t[i]) - '0';
            if (d > 9) break;
            v = v * 10 + static_cast<std::int32_t>(d);
        }
        if (i == t.size()) {
            value = v;
            return true;
        }
    }
    std::size_t b = 0, e = t.size();
    while (b < e && t[b] == ' ') ++b;
    while (e > b && t[e - 1] == ' ') --e;
    t = t.substr(b, e - b);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return false;
    if (t[0] == '$') {
        // Hexadecimal digits give a 32-bit pattern read with its sign: "$FFFFFFFF" is -1.
        t.remove_prefix(1);
        if (t.empty() || t.size() > 8) {
            // More than eight digits only fit when they are leading zeros.
            while (t.size() > 8 && t[0] == '0') t.remove_prefix(1);
            if (t.empty() || t.size() > 8) return false;
        }
        std::uint32_t v = 0;
        for (char c : t) {
            const int d = hexDigit(c);
            if (d < 0) return false;
            v = (v << 4) | static_cast<std::uint32_t>(d);
        }
        const auto s = static_cast<std::int64_t>(static_cast<std::int32_t>(v));
        if (negative) {
            if (s == std::numeric_limits<std::int32_t>::min()) return false;
            value = static_cast<std::int32_t>(-s);
            return true;
        }
        value = static_cast<std::int32_t>(s);
        return true;
    }
    std::int64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        if (v > std::int64_t{1} << 31) return false;
    }
    if (negative) v = -v;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}
