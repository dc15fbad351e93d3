// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// A number of seconds set in an environment variable: the settings through which tests (and
// users who need it) shorten or lengthen a wait, read and refused the same way everywhere.
#pragma once

#include <string>

// Reads the environment variable `name` as a whole number of seconds from 1 to `most`.
// Unset or empty: true, and `seconds` keeps what it holds (the caller's default).
// A number in range: true, `seconds` is it. Anything else (a sign, a unit, a space, 0, more
// digits than `most` has, a number above it): false, `seconds` unchanged, and why is
// NAME muss eine Zahl von Sekunden zwischen 1 und MOST sein, nicht "VALUE".
// (the value quoted as Quoted does, cut after about 60 characters).
bool ReadEnvSeconds(const char* name, long most, long& seconds, std::string& why);
