// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
#include "core/envseconds.h"

#include <algorithm>
#include <cstdlib>

#include "core/utf8text.h"

bool ReadEnvSeconds(const char* name, long most, long& seconds, std::string& why) {
    const char* value = std::getenv(name);
    if (!value || !*value) return true;
    const std::string text = value;
    // No more digits than `most` has, so strtol never overflows and "00001" is refused
    // where the range has four digits.
    const bool digits = text.size() <= std::to_string(most).size() &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const long number = digits ? std::strtol(value, nullptr, 10) : 0;
    if (number < 1 || number > most) {
        why = std::string(name) + " muss eine Zahl von Sekunden zwischen 1 und " + std::to_string(most) +
              " sein, nicht " + Quoted(text) + ".";
        return false;
    }
    seconds = number;
    return true;
}
