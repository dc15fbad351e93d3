// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// What every fuzz target checks its properties with: REQUIRE(cond) ends the run with the
// condition's text when it does not hold, so that libFuzzer keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

}  // namespace fuzz

#define REQUIRE(cond) ((cond) ? void(0) : ::fuzz::fail(#cond))
