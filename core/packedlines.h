// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// A list of many short byte strings (the lines of a data file, the texts of a list) held
// packed: their bytes one after another in large blocks, and 8 bytes a string for where it is.
//
// The blocks only ever grow, and copies of a list share them: a copy costs its 8 bytes a
// string, not the bytes again, which is what lets the editor keep the lists as they were at
// the last save beside the lists it changes. A string replaced or removed leaves its bytes
// in the blocks until every list that shares them is cleared or gone. Lists that share
// blocks are for one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class PackedLines {
public:
    // The longest string a list holds (std::length_error beyond it).
    static constexpr std::size_t MaxLength = (std::size_t{1} << 20) - 1;

    PackedLines() = default;
    // Lets a list of std::string take the place of a packed one.
    PackedLines(const std::vector<std::string>& lines);  // NOLINT(google-explicit-constructor)

    std::size_t size() const { return places_.size(); }
    bool empty() const { return places_.empty(); }
    std::string_view operator[](std::size_t i) const { return view(places_[i]); }
    // Throws std::out_of_range for an index past the end.
    std::string_view at(std::size_t i) const;

    // Strong guarantee: when memory runs out (std::bad_alloc) the list is as it was.
    void push_back(std::string_view line) { push_back(line, {}); }
    void set(std::size_t i, std::string_view line) { set(i, line, {}); }
    // The same for a string made of two pieces, stored as one.
    void push_back(std::string_view head, std::string_view tail);
    void set(std::size_t i, std::string_view head, std::string_view tail);
    // Appends string i of from: only its place when the two lists share their bytes (one is a
    // copy of the other, or sharingBytes() of it), else its bytes.
    void append(const PackedLines& from, std::size_t i);
    // An empty list that shares this one's bytes: append() from this list then costs 8
    // bytes a string (a list of a million lines read back mostly as they were).
    PackedLines sharingBytes() const;
    void erase(std::size_t i);
    void clear();  // gives the memory back, as far as no copy shares it
    void reserve(std::size_t n) { places_.reserve(n); }
    // Ascending byte order; lines in order already cost one look at each.
    void sort();
    // Keeps the strings whose keep[i] is true, in their order; their bytes are not copied.
    void keepOnly(const std::vector<bool>& keep);

    std::vector<std::string> toVector() const;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;
        const_iterator(const PackedLines* lines, std::size_t i) : lines_(lines), i_(i) {}
        std::string_view operator*() const { return (*lines_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) { return {lines_, i_++}; }
        const_iterator& operator--() {
            --i_;
            return *this;
        }
        const_iterator& operator+=(difference_type n) {
            i_ = static_cast<std::size_t>(static_cast<difference_type>(i_) + n);
            return *this;
        }
        const_iterator operator+(difference_type n) const { return const_iterator(*this) += n; }
        difference_type operator-(const const_iterator& o) const {
            return static_cast<difference_type>(i_) - static_cast<difference_type>(o.i_);
        }
        std::string_view operator[](difference_type n) const { return *(*this + n); }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }
        bool operator!=(const const_iterator& o) const { return i_ != o.i_; }
        bool operator<(const const_iterator& o) const { return i_ < o.i_; }

    private:
        const PackedLines* lines_;
        std::size_t i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    bool operator==(const PackedLines& o) const;
    bool operator!=(const PackedLines& o) const { return !(*this == o); }
    friend bool operator==(const std::vector<std::string>& a, const PackedLines& b);
    friend bool operator==(const PackedLines& a, const std::vector<std::string>& b) { return b == a; }
    friend bool operator!=(const std::vector<std::string>& a, const PackedLines& b) { return !(a == b); }
    friend bool operator!=(const PackedLines& a, const std::vector<std::string>& b) { return !(b == a); }

private:
    // Where a string is: its block (24 bits), its offset in the block (20 bits) and its
    // length (20 bits).
    using Place = std::uint64_t;
    static constexpr std::size_t BlockSize = std::size_t{1} << 20;
    struct Blocks {
        std::vector<std::unique_ptr<char[]>> blocks;
        std::size_t used = 0;  // of the last block
    };

    std::string_view view(Place p) const {
        const std::size_t length = p & 0xFFFFF;
        if (length == 0) return {};
        return std::string_view(blocks_->blocks[p >> 40].get() + ((p >> 20) & 0xFFFFF), length);
    }
    // Copies the bytes into the blocks; the place they got.
    Place store(std::string_view head, std::string_view tail);

    std::shared_ptr<Blocks> blocks_;
    std::vector<Place> places_;
};

// The same as SortEntryLines for a packed list: ascending byte order.
inline void SortEntryLines(PackedLines& lines) { lines.sort(); }

class DataFileLock;
struct SaveNotes;
// WriteEntryLines for a packed list: the lines in ascending byte order, each followed by
// CR LF, written by SaveFileAtomically as they go, without a copy of the file in memory.
// For a writer that holds the lock. Throws FileError.
SaveNotes WriteEntryLines(const DataFileLock& held, const PackedLines& lines);

// ReadEntryLines into a packed list: the file's lines in its order, cut as ReadEntryLines
// cuts them. False (and lines empty) when there is no file. Throws FileError.
bool ReadEntryLines(const std::string& path, PackedLines& lines);
// The same for a writer that holds the lock: the file of the lock's walk, read without a
// further lookup by path, so that what is read is what the save replaces.
bool ReadEntryLines(const DataFileLock& held, PackedLines& lines);
