// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The lists that the save tests write over each other: generation g is a list whose every
// line names g, so a file that mixes two saves, or holds a cut one, is told apart at once.
#pragma once

#include <string>
#include <vector>

// Even generations hold `lines` entries, odd ones a quarter more, so that the old and
// the new file also differ in length. Every entry is due on 13 March, ahead 3.
inline int GenerationSize(int generation, int lines) { return generation % 2 == 0 ? lines : lines + lines / 4; }

inline std::vector<std::string> GenerationLines(int generation, int lines) {
    std::vector<std::string> out;
    const int n = GenerationSize(generation, lines);
    out.reserve(static_cast<std::size_t>(n));
    // Written in descending order, so that every save has to sort.
    for (int i = n - 1; i >= 0; --i) {
        std::string number = std::to_string(i);
        number.insert(0, 7 - number.size(), '0');
        out.push_back("G" + std::to_string(generation) + ";" + number + ";Geburtstag;13;03;1960;3;1");
    }
    return out;
}

// The bytes of the file that WriteEntryLines makes of generation g.
inline std::string GenerationFile(int generation, int lines) {
    std::vector<std::string> l = GenerationLines(generation, lines);
    std::string bytes;
    for (auto it = l.rbegin(); it != l.rend(); ++it) bytes += *it + "\r\n";
    return bytes;
}
