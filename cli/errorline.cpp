// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The "gedenkor-cli: ..." line on stderr.
#include "cli/errorline.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/fdio.h"

void CliError(const std::string& message) {
    // A file name or a line of a file in a message must not act on the terminal.
    std::string line = "gedenkor-cli: ";
    for (const char c : message) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            static const char* const hex = "0123456789ABCDEF";
            line += "\\x";
            line += hex[b >> 4];
            line += hex[b & 15];
        } else {
            line += c;
        }
    }
    line += '\n';
    std::fflush(stderr);
    WriteAll(STDERR_FILENO, line);
}
