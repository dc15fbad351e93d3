// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Strict UTF-8, the code page 850 conversion with reasons, and the UTF-8 line test.
#include "core/utf8text.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/cp850.h"

namespace utf8 {

std::size_t decode(std::string_view text, std::size_t at, char32_t& c) {
    const auto b = static_cast<unsigned char>(text[at]);
    if (b < 0x80) {
        c = b;
        return 1;
    }
    std::size_t len;
    char32_t value, least;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        value = b & 0x1F;
        least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        value = b & 0x0F;
        least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        value = b & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (at + len > text.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto cont = static_cast<unsigned char>(text[at + k]);
        if ((cont & 0xC0) != 0x80) return 0;
        value = (value << 6) | (cont & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    c = value;
    return len;
}

bool valid(std::string_view text) {
    char32_t c;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = decode(text, i, c);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

void append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool hidden(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return true;  // Cc, tab included
    // Cf, Zl and Zp as Unicode 15 has them.
    static const char32_t ranges[][2] = {
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
        {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
        {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
        {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    for (const auto& r : ranges)
        if (c >= r[0] && c <= r[1]) return true;
    return false;
}

// Characters that look like one that code page 850 has, so that '";" gibt es in Codepage 850
// nicht' would name what the reader sees as there: those that Unicode maps onto such a
// character by a canonical singleton (U+037E GREEK QUESTION MARK is ";", U+212A KELVIN SIGN
// is "K"), the full-width forms of ASCII, and the dashes, dots and slashes that pass for
// "-", "." and "/". (A Greek or Cyrillic letter is shown as it is: among the other letters of
// its word it is seen for what it is.)
bool lookalike(char32_t c) {
    static const char32_t ranges[][2] = {
        {0x0340, 0x0341}, {0x0343, 0x0343}, {0x037E, 0x037E}, {0x0387, 0x0387}, {0x1FEF, 0x1FEF},
        {0x1FFD, 0x1FFD}, {0x2000, 0x2001}, {0x2010, 0x2011}, {0x2024, 0x2024}, {0x2212, 0x2212},
        {0x2215, 0x2215}, {0x212A, 0x212B}, {0xFF01, 0xFF5E},
    };
    for (const auto& r : ranges)
        if (c >= r[0] && c <= r[1]) return true;
    return false;
}

std::string named(char32_t c) {
    if (hidden(c) || lookalike(c)) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
        return buffer;
    }
    std::string s;
    append(s, c);
    return s;
}

std::string shown(std::string_view text) {
    std::string out;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (count++ == 60) {
            out += "…";
            break;
        }
        char32_t c = 0;
        const std::size_t n = decode(text, i, c);
        if (n == 0 || hidden(c))
            out += "\xEF\xBF\xBD";
        else
            out.append(text.substr(i, n));
        i += n == 0 ? 1 : n;
    }
    return out;
}

namespace {

// The letters code page 850 holds with an accent, as letter and accent.
struct Composition {
    char letter;
    char16_t accent, composed;
};
constexpr Composition kCompositions[] = {
    {'A', 0x0300, 0x00C0}, {'A', 0x0301, 0x00C1}, {'A', 0x0302, 0x00C2}, {'A', 0x0303, 0x00C3}, {'A', 0x0308, 0x00C4},
    {'A', 0x030A, 0x00C5}, {'C', 0x0327, 0x00C7}, {'E', 0x0300, 0x00C8}, {'E', 0x0301, 0x00C9}, {'E', 0x0302, 0x00CA},
    {'E', 0x0308, 0x00CB}, {'I', 0x0300, 0x00CC}, {'I', 0x0301, 0x00CD}, {'I', 0x0302, 0x00CE}, {'I', 0x0308, 0x00CF},
    {'N', 0x0303, 0x00D1}, {'O', 0x0300, 0x00D2}, {'O', 0x0301, 0x00D3}, {'O', 0x0302, 0x00D4}, {'O', 0x0303, 0x00D5},
    {'O', 0x0308, 0x00D6}, {'U', 0x0300, 0x00D9}, {'U', 0x0301, 0x00DA}, {'U', 0x0302, 0x00DB}, {'U', 0x0308, 0x00DC},
    {'Y', 0x0301, 0x00DD}, {'a', 0x0300, 0x00E0}, {'a', 0x0301, 0x00E1}, {'a', 0x0302, 0x00E2}, {'a', 0x0303, 0x00E3},
    {'a', 0x0308, 0x00E4}, {'a', 0x030A, 0x00E5}, {'c', 0x0327, 0x00E7}, {'e', 0x0300, 0x00E8}, {'e', 0x0301, 0x00E9},
    {'e', 0x0302, 0x00EA}, {'e', 0x0308, 0x00EB}, {'i', 0x0300, 0x00EC}, {'i', 0x0301, 0x00ED}, {'i', 0x0302, 0x00EE},
    {'i', 0x0308, 0x00EF}, {'n', 0x0303, 0x00F1}, {'o', 0x0300, 0x00F2}, {'o', 0x0301, 0x00F3}, {'o', 0x0302, 0x00F4},
    {'o', 0x0303, 0x00F5}, {'o', 0x0308, 0x00F6}, {'u', 0x0300, 0x00F9}, {'u', 0x0301, 0x00FA}, {'u', 0x0302, 0x00FB},
    {'u', 0x0308, 0x00FC}, {'y', 0x0301, 0x00FD}, {'y', 0x0308, 0x00FF},
};

// The one character for letter and accent, or 0.
char32_t compositionOf(char32_t letter, char32_t accent) {
    for (const Composition& c : kCompositions)
        if (static_cast<unsigned char>(c.letter) == letter && c.accent == accent) return c.composed;
    return 0;
}

}  // namespace

std::string composed(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t n = decode(text, i, c);
        if (n == 0) {
            out += text[i++];
            continue;
        }
        char32_t accent = 0;
        const std::size_t m = i + n < text.size() ? decode(text, i + n, accent) : 0;
        if (m > 0 && c < 0x80 && combining(accent)) {
            if (const char32_t one = compositionOf(c, accent)) {
                append(out, one);
                i += n + m;
                continue;
            }
        }
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

std::string namedIn(std::string_view text, std::size_t letter, std::size_t end, char32_t c) {
    if (!combining(c)) return named(c);
    if (letter == std::string_view::npos) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
        return buffer;
    }
    return shown(text.substr(letter, end - letter));
}

std::string accentNote(std::size_t count) {
    if (count == 0) return {};
    return count == 1 ? " (ein Buchstabe mit einem Akzent, den Codepage 850 nicht hat)"
                      : " (Buchstaben mit Akzenten, die Codepage 850 nicht hat)";
}

}  // namespace utf8

bool LooksLikeUtf8Line(std::string_view line) {
    const std::size_t high = Utf8LineTally::firstHighByte(line);
    return high != std::string_view::npos && LooksLikeUtf8Line(line, high);
}

bool LooksLikeUtf8Line(std::string_view line, std::size_t firstHigh) {
    char32_t c;
    if (utf8::decode(line, firstHigh, c) == 0) return false;
    // An entry: binary garbage has short lines that happen to be valid UTF-8, but hardly
    // ever with a separator and without a control character.
    if (line.find(';') == std::string_view::npos) return false;
    bool multiByte = false;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t n = utf8::decode(line, i, c);
        if (n == 0 || (c < 0x20 && c != '\t') || c == 0x7F) return false;
        multiByte = multiByte || n > 1;
        i += n;
    }
    return multiByte;
}

void Utf8LineTally::append(const Utf8LineTally& later) {
    if (count == 0 && later.count > 0) first = lines + later.first;
    count += later.count;
    lines += later.lines;
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    std::size_t shown = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // Counted and cut by characters: only where a UTF-8 character begins.
        if ((b & 0xC0) != 0x80 && shown++ >= 60) {
            out += "…";
            break;
        }
        out += text[i];
    }
    return out + "\"";
}

std::string ShellQuoted(const std::string& path) {
    const bool plain = !path.empty() && std::all_of(path.begin(), path.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
               std::string_view("/._-+,:@%").find(ch) != std::string_view::npos;
    });
    if (plain) return path;
    std::string out = "'";
    for (const char ch : path) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

std::string Utf8LinesWarning(const Utf8LineTally& tally, const std::string& fileOption) {
    if (tally.count == 0) return {};
    const bool one = tally.count == 1;
    std::string s = one ? "Zeile " + std::to_string(tally.first) + " der Datendatei sieht"
                        : std::to_string(tally.count) + " Zeilen der Datendatei sehen";
    s += " nach UTF-8-Text aus";
    if (!one) s += " (die erste ist Zeile " + std::to_string(tally.first) + ")";
    s += " und " + std::string(one ? "zeigt" : "zeigen") + " falsche Zeichen (\"J├╝rgen\" statt \"Jürgen\"). " +
         "Umwandeln nach Codepage 850: gedenkor-cli edit";
    if (!fileOption.empty()) s += " --file " + ShellQuoted(fileOption);
    return s;
}

bool Utf8ToCp850(std::string_view text, std::string& out, std::string& why) {
    out.clear();
    out.reserve(text.size());
    std::vector<std::string> missing;
    bool more = false;
    std::size_t accented = 0;
    std::size_t letter = std::string_view::npos;  // where the letter before an accent begins
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t n = utf8::decode(text, i, c);
        if (n == 0) {
            why = "ist kein gültiges UTF-8";
            return false;
        }
        if (!utf8::combining(c)) letter = i;
        i += n;
        const int byte = cp850::encodeChar(c);
        if (byte >= 0) {
            out += static_cast<char>(byte);
            continue;
        }
        const std::string name = utf8::namedIn(text, letter, i, c);
        if (std::find(missing.begin(), missing.end(), name) != missing.end()) continue;
        if (missing.size() == 8) {
            more = true;
            continue;
        }
        missing.push_back(name);
        accented += utf8::combining(c) && letter != std::string_view::npos;
    }
    if (missing.empty()) return true;
    why = "\"";
    for (std::size_t k = 0; k < missing.size(); ++k) why += (k ? "\", \"" : "") + missing[k];
    why += std::string("\"") + (more ? " und weitere" : "") + " gibt es in Codepage 850 nicht" +
           utf8::accentNote(accented);
    return false;
}
