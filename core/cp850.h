// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Code page 850, the encoding of the data file.
// The program keeps texts as CP850 bytes and converts only where they meet widgets and terminals.
#pragma once

#include <string>
#include <string_view>

namespace cp850 {

// The character of one byte (every byte has one).
char16_t decodeByte(unsigned char b);
// The byte of a character, or -1 when code page 850 has none.
int encodeChar(char32_t c);
std::string toUtf8(std::string_view bytes);
// Appends the UTF-8 form of bytes to out (no allocation when out has room).
void appendUtf8(std::string& out, std::string_view bytes);
// The UTF-8 form for terminals and text formats: the control characters (other than tab)
// that a hand-edited file may hold become U+FFFD, so they never act as commands.
void appendPrintableUtf8(std::string& out, std::string_view bytes);
std::string toPrintableUtf8(std::string_view bytes);

// True when c has a CP850 byte.
inline bool canEncode(char32_t c) { return encodeChar(c) >= 0; }
// The CP850 form of UTF-8 text; characters without one (and bytes that are not UTF-8)
// become '?' and clear *ok.
std::string fromUtf8(std::string_view text, bool* ok = nullptr);

}  // namespace cp850
