// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The UIDs of the exported events: a digest of who, what and which day, and a running number
// for entries that agree in all of those, counted in the order of their lines whatever the
// order of the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/entryfields.h"

namespace ics {

// Every UID of ours ends so; a calendar holding other events can tell ours apart.
inline constexpr const char* kUidDomain = "@gedenkor";

using Identity = std::array<unsigned char, 16>;

// The identity of an entry for its UID: who, what and which day. The year and the windows
// may change without making it another event.
Identity IdentityOf(const AnniversaryEntry& e, int day, int month);

std::string HexOf(const Identity& id);

// A quick 64-bit digest of the same fields, for the first round, where every entry is seen.
std::uint64_t QuickIdentityOf(const EntryFields& f, int day, int month);

// In a file in the order of its lines (as the program writes it), the entries of one
// surname, first name and kind stand together, and within them those of one day and month
// in the order of their lines: their running numbers need one counter per day and month of
// the current group, whatever the length of the list. That holds for lines whose first three
// fields are followed by their ";" ("plain" lines); the text up to it names the group.
std::size_t PlainGroupLength(std::string_view line, const EntryFields& f);

class SortedNumbers {
public:
    // 0 for the first entry of an identity, 1 for the second and so on.
    std::size_t next(std::string_view group, int day, int month) {
        if (group != group_) {
            group_.assign(group);
            taken_.fill(0);
        }
        return taken_[static_cast<std::size_t>(day * 13 + month)]++;
    }

private:
    std::string group_;
    std::array<std::uint32_t, 32 * 13> taken_{};
};

// The running numbers of the entries of any other file: counted in the order of their lines,
// so that they do not depend on the order of the file. Memory grows with the groups of entries
// that share an identity, not with the list:
class RunningNumbers {
public:
    explicit RunningNumbers(std::uint64_t expectedEntries) {
        std::size_t counters = 1024;
        while (counters < 16 * expectedEntries && counters < (std::size_t{1} << 27)) counters *= 2;
        words_.assign(counters / 32, 0);
        mask_ = counters - 1;
    }

    // Round 1.
    void count(std::uint64_t quick) {
        for (const std::size_t cell : cellsOf(quick)) {
            std::uint64_t& word = words_[cell / 32];
            const unsigned shift = 2 * (cell % 32);
            if (((word >> shift) & 3) < 2) word += std::uint64_t{1} << shift;
        }
    }
    bool maybeShared(std::uint64_t quick) const {
        for (const std::size_t cell : cellsOf(quick))
            if (((words_[cell / 32] >> (2 * (cell % 32))) & 3) < 2) return false;
        return true;
    }

    // Round 2, for the entries that are maybe shared, in file order.
    void note(const Identity& id, std::string_view line) {
        Group& g = groups_[id];
        if (g.count > 0 && line < g.last && g.inOrder) {
            g.inOrder = false;
            ++outOfOrder_;
        }
        ++g.count;
        if (g.inOrder) g.last.assign(line);
    }
    bool needsLines() const { return outOfOrder_ > 0; }

    // Round 3, only when needsLines(): the lines of the groups that came out of order.
    void hold(const Identity& id, std::string_view line) {
        const auto g = groups_.find(id);
        if (g == groups_.end() || g->second.inOrder) return;
        ++g->second.lines[std::string(line)].count;
    }
    void settle() {
        for (auto& [id, g] : groups_) {
            g.last = std::string();
            std::size_t before = 0;
            for (auto& [line, place] : g.lines) {
                place.before = before;
                before += place.count;
            }
        }
    }

    // Round 4: 0 for the first entry of an identity, 1 for the second and so on.
    std::size_t next(std::uint64_t quick, const Identity& id, std::string_view line) {
        if (!maybeShared(quick)) return 0;
        const auto g = groups_.find(id);
        if (g == groups_.end()) return 0;
        if (g->second.inOrder) return g->second.taken++;
        const auto place = g->second.lines.find(line);
        if (place == g->second.lines.end()) return 0;  // the file changed between the rounds
        return place->second.before + place->second.taken++;
    }

private:
    std::array<std::size_t, 4> cellsOf(std::uint64_t quick) const {
        const auto a = static_cast<std::uint32_t>(quick);
        const auto b = static_cast<std::uint32_t>(quick >> 32) | 1;
        std::array<std::size_t, 4> cells{};
        for (std::uint32_t k = 0; k < 4; ++k) cells[k] = (a + k * b) & mask_;
        return cells;
    }

    struct Place {
        std::size_t count = 0;   // lines of this text in the group
        std::size_t before = 0;  // lines of the group that sort before it
        std::size_t taken = 0;   // numbers handed out to it so far
    };
    struct Group {
        std::size_t count = 0;
        std::size_t taken = 0;
        bool inOrder = true;
        std::string last;                                 // while in order: the last line seen
        std::map<std::string, Place, std::less<>> lines;  // out of order only
    };
    std::vector<std::uint64_t> words_;  // 32 counters of two bits each; a counter stops at 2
    std::size_t mask_ = 0;
    std::map<Identity, Group> groups_;
    std::size_t outOfOrder_ = 0;
};

}  // namespace ics
