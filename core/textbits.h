// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Small pieces of text that several parts of the program make alike: a text without the
// blanks around it, a number written with two digits.
#pragma once

#include <string>
#include <string_view>

// s without the characters of `blanks` at its start and its end; "" when it has only those.
// The default is white space as servers and files write it around a value.
std::string_view TrimmedView(std::string_view s, std::string_view blanks = " \t\r\n");
std::string Trimmed(std::string_view s, std::string_view blanks = " \t\r\n");

// n with at least two digits: "07", "12", "2024".
std::string TwoDigits(int n);
