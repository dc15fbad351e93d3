// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The "gedenkor-cli: ..." line on stderr.
#include "cli/errorline.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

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
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}
