// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// UTF-8 text where it meets the code page 850 data file: read strictly, turned into code
// page 850 with a German reason for what cannot be, and told apart from CP850 in a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace utf8 {

// The character that begins at text[at]: its length (1 to 4) with c set, or 0 when the
// bytes there are no valid UTF-8 (a stray continuation byte, an overlong form, a surrogate,
// a value past U+10FFFF, a sequence cut short).
std::size_t decode(std::string_view text, std::size_t at, char32_t& c);
bool valid(std::string_view text);
// Appends the UTF-8 form of c.
void append(std::string& out, char32_t c);

// True when a message must show c by its number: control characters, bidirectional marks,
// zero-width and other invisible format characters, line and paragraph separators.
bool hidden(char32_t c);
// A character as a message names it: "Ł", or "U+202E" for one that would not show.
std::string named(char32_t c);
// A value inside a message: what hidden() names becomes U+FFFD (and bytes that are no UTF-8
// too), cut after 60 characters with "…", so that no value can act on the terminal.
std::string shown(std::string_view text);

// True for a combining accent (U+0300 to U+036F), which stands after the letter it marks.
inline bool combining(char32_t c) { return c >= 0x0300 && c <= 0x036F; }
// Text with each letter that is followed by its accent as a mark of its own (u and U+0308,
// as macOS and some address books write it) made into the one character code page 850 has
// for it (ü): grave, acute, circumflex, tilde, diaeresis, ring and cedilla on the letters
// that code page 850 holds with them. Every other character, and every byte that is no
// UTF-8, stays as it is, so a letter with an accent code page 850 lacks (n and U+0308)
// still shows as such when it is refused.
std::string composed(std::string_view text);
// The character c of text, which ends at end, as a refusal names it: named(c), or for a
// combining accent the letter it stands on with it ("n̈", text from letter on), or its
// number when it stands on nothing (letter npos).
std::string namedIn(std::string_view text, std::size_t letter, std::size_t end, char32_t c);
// What a refusal that names count such letters adds after "gibt es in Codepage 850 nicht":
// " (ein Buchstabe mit einem Akzent, den Codepage 850 nicht hat)"; "" for none.
std::string accentNote(std::size_t count);

}  // namespace utf8

// A line of the data file that holds UTF-8 text rather than code page 850: an entry (it has a
// ";" and no control character but the tab) with at least one multi-byte sequence, and every
// byte from 0x80 up belongs to a valid one. Code page 850
// text almost never passes: its letters ä, ö, ü are single bytes that UTF-8 only knows
// inside a sequence. Such a line shows "J├╝rgen" for "Jürgen" in every window.
bool LooksLikeUtf8Line(std::string_view line);
// The same for a line whose first byte from 0x80 up is at firstHigh: a code page 850 line
// is told at that byte, which UTF-8 hardly ever allows, without a look at the rest.
bool LooksLikeUtf8Line(std::string_view line, std::size_t firstHigh);

// The lines of a file that look like UTF-8, counted while it is read (in stretches, each
// with a tally of its own, joined in file order).
struct Utf8LineTally {
    std::uint64_t lines = 0;  // lines seen
    std::uint64_t count = 0;  // of them, looking like UTF-8
    std::uint64_t first = 0;  // the number of the first such line (from 1), 0 for none

    void add(std::string_view line) {
        ++lines;
        const std::size_t high = firstHighByte(line);
        if (high != std::string_view::npos && LooksLikeUtf8Line(line, high)) {
            if (count++ == 0) first = lines;
        }
    }
    // The tally of the stretch that follows this one.
    void append(const Utf8LineTally& later);

    // Most of every line is ASCII: eight bytes at a time.
    static std::size_t firstHighByte(std::string_view line) {
        std::size_t i = 0;
        for (; i + 8 <= line.size(); i += 8) {
            std::uint64_t w;
            std::memcpy(&w, line.data() + i, 8);
            if (w & 0x8080808080808080u) break;
        }
        for (; i < line.size(); ++i)
            if (static_cast<unsigned char>(line[i]) >= 0x80) return i;
        return std::string_view::npos;
    }
};

// The warning for such lines, for stderr (without "gedenkor-cli: "), or "" when there are
// none. fileOption: the path given with --file (then the repair command names it), or ""
// for the data file of the build.
std::string Utf8LinesWarning(const Utf8LineTally& tally, const std::string& fileOption);

// An argument as messages show it: in double quotes, cut after about 60 characters with "…"
// (a 100 MB argument must not become 100 MB of message); CliError escapes its control characters.
std::string Quoted(const std::string& text);

// A path for a command line to be typed again: in single quotes where it needs any.
std::string ShellQuoted(const std::string& path);

// UTF-8 text as code page 850. False, with why the German reason, for text that is not
// UTF-8 ("ist kein gültiges UTF-8") or holds characters code page 850 lacks ("\"Ł\" gibt
// es in Codepage 850 nicht"; up to eight are named, then "und weitere"). An accent written
// as a mark of its own is named with its letter ("n̈"), and the reason says that it is a
// letter with an accent code page 850 does not have; compose the text first (composed).
bool Utf8ToCp850(std::string_view text, std::string& out, std::string& why);
