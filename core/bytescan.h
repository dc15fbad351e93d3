// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Finding line ends and field separators in data file text, sixty-four bytes at a time.
// The data file can hold a million lines; this scan is most of what reading it costs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bytescan {

constexpr std::size_t BlockSize = 64;

// One bit per byte of p[0..n) (n <= 64): in ends where the byte is LF, CR or 0x1A,
// in separators where it is ";". Never reads past p[n-1].
inline void ScanBlock(const char* p, std::size_t n, std::uint64_t& ends, std::uint64_t& separators) {
#if defined(__SSE2__)
    alignas(16) char tail[BlockSize];
    if (n < BlockSize) {
        // A zero byte is neither an end nor a ";".
        std::memset(tail, 0, BlockSize);
        std::memcpy(tail, p, n);
        p = tail;
    }
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), eof = _mm_set1_epi8('\x1A'),
                  semi = _mm_set1_epi8(';');
    std::uint64_t e = 0, s = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const __m128i end =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, eof));
        e |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(end))} << (16 * i);
        s |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, semi)))} << (16 * i);
    }
    ends = e;
    separators = s;
#else
    std::uint64_t e = 0, s = 0;
    for (std::size_t i = 0; i < n && i < BlockSize; ++i) {
        const char c = p[i];
        if (c == '\n' || c == '\r' || c == '\x1A')
            e |= std::uint64_t{1} << i;
        else if (c == ';')
            s |= std::uint64_t{1} << i;
    }
    ends = e;
    separators = s;
#endif
}

}  // namespace bytescan
