// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The list as a text for a text editor (UTF-8, LF, a few comment lines on top) and the text
// the editor leaves back as lines of the data file, with every line that the file cannot hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/packedlines.h"

// The text handed to the editor, and what is needed to read its answer.
struct EditText {
    std::string text;  // UTF-8 with LF line ends
    // Lines of the file that the text cannot show as themselves (empty ones and those that
    // begin with "#", which the text reads as blank or comment lines): they stay as they are.
    std::vector<std::string> kept;
    // The lines of the file as read, sorted (sharing their bytes with the list they came
    // from), and of those shown otherwise than as their bytes (code page 850 letters) a hash
    // of the shown form beside the number of the line in asRead, in the hashes' order: a line
    // that comes back as it was shown is written back byte for byte, whatever a conversion
    // would make of it. Lean, since the list may hold a million lines: 12 bytes a line more.
    PackedLines asRead;
    struct Shown {
        std::uint64_t hash;
        std::uint32_t line;
        bool operator<(const Shown& o) const { return hash < o.hash || (hash == o.hash && line < o.line); }
    };
    std::vector<Shown> shownOtherwise;
    // Lines shown as the UTF-8 text they hold (convertUtf8): that text and the line's bytes.
    std::multimap<std::string, std::string> converted;

    // The number in asRead of a line the text showed as shown, if it showed one so.
    std::optional<std::size_t> untouched(std::string_view shown) const;
};

// fileLines: the lines of the data file as they stand (none cut). convertUtf8: lines that
// look like UTF-8 (LooksLikeUtf8Line) are shown as that text, so that saving converts them
// to code page 850; otherwise every line is shown as code page 850, as the program reads it.
// where: the path of the file, for the comment on top (bytes, shown as UTF-8 where they are).
EditText MakeEditText(const PackedLines& fileLines, bool convertUtf8, const std::string& where);

struct EditFault {
    std::size_t line = 0;  // in the edited text, from 1
    std::string shown;     // the start of the line, safe for a terminal
    std::string reason;    // German
};

struct EditedLines {
    PackedLines lines;              // the data file's lines (CP850), the kept ones included
    std::vector<EditFault> faults;  // when not empty, lines is not to be saved
    // Lines converted from UTF-8 and otherwise unchanged: the line as it was, and as it is now.
    std::vector<std::pair<std::string, std::string>> conversions;
};

// Reads the text the editor left: lines end as the data file's do (LF, CR, CR LF, 0x1A; a byte
// order mark at the start is dropped); blank lines and those beginning with "#" are no
// entries. A line byte for byte as the editor was given it, wherever it stands now, is
// untouched: it is saved as the file had it and never checked. Every other line must be
// UTF-8 that code page 850 can hold, at most 255 characters, with at most eight fields, and
// read back by the file's own splitting as it was written (after the surname at most 200
// characters); and, unless it is a line converted from UTF-8 and otherwise unchanged, an
// entry that add would take (EntryLineRefusal).
EditedLines ReadEditedText(const std::string& edited, const EditText& given);

// What an edit did to the list: lines added, removed, and changed (a line gone and one come
// for the same surname, first name and kind). before and after sorted.
struct EditChanges {
    std::size_t added = 0, changed = 0, removed = 0;
};
EditChanges CountEditChanges(const PackedLines& before, const PackedLines& after);

// The question before saving an edit that removes every entry shown, or more entries than it
// keeps when it removes at least three; "" when the edit needs none. shown: the entries the
// text showed (the file's lines less the kept ones).
std::string RemovalQuestion(const EditChanges& changes, std::size_t shown);

// "Zeile 7 (\"A;B;C;D;E;F;G;H;I\"): mehr als acht Felder (9)".
std::string DescribeEditFault(const EditFault& fault);
