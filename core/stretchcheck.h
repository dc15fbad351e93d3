// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The check of a whole file as text, on several processors for a large one, and out in the
// order a check from the first line to the last gives: for gedenkor-cli check and --json.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/entrylines.h"
#include "core/evaluation.h"
#include "core/utf8text.h"

// What the check's hits become: exactly one of line and hit is set. line appends the text
// of a result line, hit the text of a whole hit, to out; either is called from several
// threads at once and must touch nothing shared. separator goes before the text of every
// hit but the first of the whole file (for a list such as JSON's). write gets the texts in
// file order, in pieces of about 64 KiB, and is never called from two threads at once.
struct CheckText {
    std::function<void(const ResultLine& line, std::string& out)> line;
    std::function<void(const CheckHit& hit, std::string& out)> hit;
    std::string separator;
    std::function<void(std::string_view piece)> write;
};

struct CheckedFile {
    bool anyHit = false;      // the notice for none is the caller's
    Utf8LineTally utf8Lines;  // the lines that look like UTF-8
};

// Checks every line of the file (a large file in stretches, each with its own evaluation and
// clock from makeClock) and writes the texts of the hits. An error (FileError,
// DateConversionError) ends the check where it happened: everything before it has been
// written, nothing after it, and then it is thrown.
CheckedFile CheckFileAsText(const EntryFile& file, const std::function<TodayClock()>& makeClock, const CheckText& text);
