// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Work on a large file in stretches of whole lines, one thread a stretch: a thread that
// cannot be had (a process limit) only means the caller works that stretch itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

#include "core/entrylines.h"

// How many stretches work of this size is worth: one per perStretch begun, at most `most`
// and at most the processors there are (asked only when there is more than one stretch).
std::size_t StretchCount(std::uint64_t work, std::uint64_t perStretch, std::size_t most);

// count + 1 offsets into the file: stretch k is [bounds[k], bounds[k + 1]), each beginning
// where a line begins (EntryFile::lineStartFrom), the first at 0 and the last ending at the
// file's size. Reading the stretches one after the other gives the lines of the whole file;
// a stretch may be empty.
std::vector<std::uint64_t> SplitIntoStretches(const EntryFile& file, std::size_t count);

// Runs work(k) for the stretches k = 0 .. count - 1: stretch 0 and every stretch that gets
// no thread on the calling thread, the others each on a thread started at construction.
// Once a thread cannot be made no more are tried, and the stretches left over are worked
// by finish(). An exception out of work is kept for its stretch (error()); the destructor
// joins every thread still running, so a caller that leaves early must first make sure
// that no stretch waits for it.
class StretchThreads {
public:
    using Work = std::function<void(std::size_t stretch)>;
    StretchThreads(std::size_t count, Work work);
    ~StretchThreads();
    StretchThreads(const StretchThreads&) = delete;
    StretchThreads& operator=(const StretchThreads&) = delete;

    std::size_t count() const { return errors_.size(); }
    // The threads that could be had (at most count() - 1).
    std::size_t threads() const { return started_; }
    // Stretch k is done once this returns: its thread joined, or the stretch worked here
    // when it had none. Stretch 0 is always worked here. A second call does nothing.
    void finish(std::size_t k);
    // What work threw for stretch k; empty when it ran through (or has not run).
    std::exception_ptr error(std::size_t k) const { return errors_[k]; }
    // Finishes every stretch in order, then rethrows the error of the first one that failed.
    void run();

private:
    void work(std::size_t k);
    Work work_;
    std::vector<std::thread> threads_;  // threads_[k] for stretch k; not joinable: none
    std::vector<std::exception_ptr> errors_;
    std::vector<bool> finished_;
    std::size_t started_ = 0;
};
