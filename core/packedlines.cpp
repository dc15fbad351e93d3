// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The packed list: blocks of 1 MiB that never move, filled from the front; a string that
// does not fit in what is left of the last block starts a new one.
#include "core/packedlines.h"

#include <algorithm>
#include <stdexcept>

#include "core/atomicsave.h"
#include "core/datafilelock.h"
#include "core/entrylines.h"
#include "core/entryupdate.h"

// Keeps many strings as 64-bit places into shared memory blocks, and moves the lines of a data
// file in and out in that form. Strings added or replaced go through store(), which copies the
// bytes and returns their place; erasing, sorting and filtering then move places alone. Lists that
// share blocks also share the fill mark of the last one, so a string added to one list lands
// behind the bytes of the others. Writing sorts a copy, which leaves the caller's order as it was.
PackedLines::PackedLines(const std::vector<std::string>& lines) {
    places_.reserve(lines.size());
    for (const std::string& line : lines) push_back(line);
}

std::string_view PackedLines::at(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("PackedLines::at");
    return (*this)[i];
}

PackedLines::Place PackedLines::store(std::string_view head, std::string_view tail) {
    const std::size_t length = head.size() + tail.size();
    if (length > MaxLength) throw std::length_error("PackedLines: string too long");
    // The empty string takes no room and needs no block: view() answers length 0 before it looks
    // at blocks_.
    if (length == 0) return 0;
    if (!blocks_) blocks_ = std::make_shared<Blocks>();
    Blocks& b = *blocks_;
    // With 1048570 of 1048576 bytes used, a string of 10 opens a new block and the last 6 bytes
    // stay unused. A full block ends here too, so an offset stays below 2^20 and fits its 20 bits.
    if (b.blocks.empty() || b.used + length > BlockSize) {
        b.blocks.reserve(b.blocks.size() + 1);  // so that the push below cannot throw
        b.blocks.push_back(std::make_unique<char[]>(BlockSize));
        b.used = 0;
    }
    const std::size_t block = b.blocks.size() - 1;
    char* const at = b.blocks.back().get() + b.used;
    std::copy(tail.begin(), tail.end(), std::copy(head.begin(), head.end(), at));
    const Place p = (static_cast<Place>(block) << 40) | (static_cast<Place>(b.used) << 20) | length;
    b.used += length;
    return p;
}

// When the place cannot be kept for want of memory, the bytes stored before are only lost
// room: no place names them.
void PackedLines::push_back(std::string_view head, std::string_view tail) {
    const Place p = store(head, tail);
    places_.push_back(p);
}

void PackedLines::set(std::size_t i, std::string_view head, std::string_view tail) {
    if (i >= size()) throw std::out_of_range("PackedLines::set");
    places_[i] = store(head, tail);
}

void PackedLines::append(const PackedLines& from, std::size_t i) {
    if (i >= from.size()) throw std::out_of_range("PackedLines::append");
    if (blocks_ && blocks_ == from.blocks_)
        places_.push_back(from.places_[i]);
    else
        push_back(from[i]);
}

PackedLines PackedLines::sharingBytes() const {
    PackedLines out;
    // A list that has no blocks yet hands on a null pointer: both lists then make their own
    // blocks, and append() between them copies bytes.
    out.blocks_ = blocks_;
    return out;
}

void PackedLines::erase(std::size_t i) {
    if (i >= size()) throw std::out_of_range("PackedLines::erase");
    places_.erase(places_.begin() + static_cast<std::ptrdiff_t>(i));
}

void PackedLines::clear() {
    // The swap frees the capacity as well, which places_.clear() would keep.
    std::vector<Place>().swap(places_);
    blocks_.reset();
}

void PackedLines::sort() {
    // string_view compares chars as unsigned bytes, so 0x84 sorts after 'z' whether or not char is
    // signed.
    const auto less = [this](Place a, Place b) { return view(a) < view(b); };
    if (std::is_sorted(places_.begin(), places_.end(), less)) return;
    std::stable_sort(places_.begin(), places_.end(), less);
}

void PackedLines::keepOnly(const std::vector<bool>& keep) {
    std::size_t to = 0;
    // Strings past the end of keep are dropped: four strings with keep {true, false, true} leave
    // the first and the third. to never passes i, so no place is overwritten before it is read.
    for (std::size_t i = 0; i < places_.size(); ++i)
        if (i < keep.size() && keep[i]) places_[to++] = places_[i];
    places_.resize(to);
    places_.shrink_to_fit();
}

std::vector<std::string> PackedLines::toVector() const {
    std::vector<std::string> out;
    out.reserve(size());
    for (std::string_view line : *this) out.emplace_back(line);
    return out;
}

bool PackedLines::operator==(const PackedLines& o) const {
    if (size() != o.size()) return false;
    // Equal places in the same blocks need no look at the bytes. Different places can still hold
    // equal strings, so those are compared below.
    if (blocks_ == o.blocks_ && places_ == o.places_) return true;
    return std::equal(begin(), end(), o.begin());
}

bool operator==(const std::vector<std::string>& a, const PackedLines& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::string_view(a[i]) != b[i]) return false;
    return true;
}

SaveNotes WriteEntryLines(const DataFileLock& held, const PackedLines& lines) {
    PackedLines sorted = lines;  // the places only: the bytes are shared
    sorted.sort();
    return SaveFileAtomically(held.walked(), [&sorted](const ByteWriter& write) {
        // In pieces of about 64 KiB: few writes, and no copy of the whole file.
        std::string piece;
        piece.reserve(std::size_t{1} << 16);
        for (std::string_view line : sorted) {
            piece.append(line);
            piece.append("\r\n");
            // Below this mark of 65024 bytes, a line of up to 511 bytes and its CR LF still fit
            // the reserved 65536; a longer one only makes piece grow.
            if (piece.size() >= (std::size_t{1} << 16) - 512) {
                if (!write(piece)) return;
                piece.clear();
            }
        }
        if (!piece.empty()) write(piece);
    });
}

bool ReadEntryLines(const std::string& path, PackedLines& lines) {
    lines.clear();
    return ForEachEntryLine(path, [&lines](std::string_view line) { lines.push_back(line); });
}

bool ReadEntryLines(const DataFileLock& held, PackedLines& lines) {
    lines.clear();
    const EntryFile file(held.walked());
    if (!file.found()) return false;
    EntryLineSplitter splitter([&lines](std::string_view line) { lines.push_back(line); });
    file.read(0, UINT64_MAX, splitter);
    return true;
}
