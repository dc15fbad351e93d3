// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Reading a descriptor to its end and writing all of some bytes to one: the loops around
// read(2) and write(2) that a short count or a signal (EINTR) must not end early.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Writes all of bytes to fd. 0, or the errno of the write that failed (EIO for a write that
// took nothing); what came before it is written.
int WriteAll(int fd, std::string_view bytes);

struct ReadAllResult {
    int error = 0;          // the errno of a read that failed
    bool tooLarge = false;  // more than `most` bytes came; out holds what was read so far
    bool ok() const { return error == 0 && !tooLarge; }
};

// Appends what fd gives until its end to out, in pieces of 64 KiB, and stops once out holds
// more than `most` bytes.
ReadAllResult ReadAll(int fd, std::string& out, std::size_t most = SIZE_MAX);
