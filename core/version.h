// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The program's version, as the build names it (the project's VERSION in CMakeLists.txt).
// It lives in one generated source file, so that a new version recompiles that file alone.
#pragma once

// "1.1.0"
const char* GedenkorVersion();
