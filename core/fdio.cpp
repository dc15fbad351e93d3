// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
#include "core/fdio.h"

#include <unistd.h>

#include <cerrno>

// Writes or reads in a loop until all bytes are through, advancing by the count the kernel
// reports, and hands a failure back as an errno value instead of throwing.
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

ReadAllResult ReadAll(int fd, std::string& out, std::size_t most) {
    ReadAllResult result;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.error = errno;
            return result;
        }
        if (n == 0) return result;
        out.append(buffer, static_cast<std::size_t>(n));
        // Tested after appending, so out may pass the limit by up to one buffer; what out held
        // before the call counts as well.
        if (out.size() > most) {
            result.tooLarge = true;
            return result;
        }
    }
}
