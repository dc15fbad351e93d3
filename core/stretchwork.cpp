// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The stretches of a file and the threads that work them.
#include "core/stretchwork.h"

#include <algorithm>
#include <new>
#include <system_error>

std::size_t StretchCount(std::uint64_t work, std::uint64_t perStretch, std::size_t most) {
    const std::uint64_t wanted = std::min<std::uint64_t>(most, work / std::max<std::uint64_t>(perStretch, 1) + 1);
    if (wanted <= 1) return 1;
    // hardware_concurrency reads the system's processor list: not worth it for a small file.
    return static_cast<std::size_t>(std::min<std::uint64_t>(wanted, std::max(1u, std::thread::hardware_concurrency())));
}

std::vector<std::uint64_t> SplitIntoStretches(const EntryFile& file, std::size_t count) {
    const std::uint64_t size = file.size();
    std::vector<std::uint64_t> bounds{0};
    for (std::size_t k = 1; k < count; ++k)
        bounds.push_back(std::max(bounds.back(), file.lineStartFrom(size * k / count)));
    bounds.push_back(size);
    return bounds;
}

StretchThreads::StretchThreads(std::size_t count, Work work)
    : work_(std::move(work)),
      threads_(std::max<std::size_t>(count, 1)),
      errors_(threads_.size()),
      finished_(threads_.size(), false) {
    for (std::size_t k = 1; k < threads_.size(); ++k) {
        try {
            threads_[k] = std::thread([this, k] { this->work(k); });
        } catch (const std::system_error&) {
            // EAGAIN: the process limit (RLIMIT_NPROC) or the system's is reached; the
            // stretches left over are worked on the calling thread.
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
        ++started_;
    }
}

StretchThreads::~StretchThreads() {
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

void StretchThreads::work(std::size_t k) {
    try {
        work_(k);
    } catch (...) {
        errors_[k] = std::current_exception();
    }
}

void StretchThreads::finish(std::size_t k) {
    if (finished_[k]) return;
    finished_[k] = true;
    if (threads_[k].joinable())
        threads_[k].join();
    else
        work(k);
}

void StretchThreads::run() {
    for (std::size_t k = 0; k < count(); ++k) finish(k);
    for (const std::exception_ptr& e : errors_)
        if (e) std::rethrow_exception(e);
}
