// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The nearest spelling code page 850 has for a character it lacks ("Ł" → "L", "ő" → "o"),
// as iconv's CP850//TRANSLIT gives it, for the imports' option that stores such names.
#pragma once

#include <optional>
#include <string>

// The CP850 bytes iconv writes for c (one or more characters: "€" → "EUR"), read with the
// transliteration tables of the C.UTF-8 locale whatever the process's locale is, so that a
// name is spelt the same on every machine. None for a character that has no spelling there
// (iconv's "?"), for one a message would have to name by its number (controls, bidirectional
// marks, zero-width characters: they must not vanish silently) and for one CP850 already has.
std::optional<std::string> Cp850Spelling(char32_t c);
