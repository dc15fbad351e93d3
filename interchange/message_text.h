// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Values from outside (a name in a card, a line of the data file) as they appear inside a
// message: short enough for one line, and unable to act on the terminal or to hide text.
#pragma once

#include <QString>
#include <string>
#include <string_view>

// How many characters of a value a message shows; a longer one ends in "…".
constexpr qsizetype MessageValueLength = 60;

// The value with every control character, bidirectional mark and zero-width or other
// invisible format character (Unicode categories Cc, Cf, Zl, Zp; tab included) as U+FFFD,
// cut after MessageValueLength characters with "…". A character outside the 16-bit range
// counts as one and is never cut in half.
QString MessageValue(const QString& value);
// The same for UTF-8 text (bytes that are not UTF-8 become U+FFFD).
std::string MessageValue(std::string_view utf8);

// Whether c is shown as U+FFFD by MessageValue.
bool IsHiddenInMessages(char32_t c);
