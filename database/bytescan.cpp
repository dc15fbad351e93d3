// SSE2 is part of every x86-64 processor; elsewhere the plain loops do the same work.
#include "database/bytescan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bytescan {
namespace {

#if defined(__SSE2__)
// Loads up to 16 bytes without reading past p[n-1]; missing bytes are zero.
inline __m128i load(const char* p, std::size_t n) {
    if (n >= 16) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    alignas(16) char tmp[16] = {};
    std::memcpy(tmp, p, n);
    return _mm_load_si128(reinterpret_cast<const __m128i*>(tmp));
}

inline std::uint32_t valid(std::size_t n) { return n >= 16 ? 0xFFFFu : ((1u << n) - 1u); }
#endif

inline int lowestBit(std::uint32_t m) { return __builtin_ctz(m); }

}  // namespace

std::uint32_t LineEndMask(const char* p, std::size_t n) {
#if defined(__SSE2__)
    const __m128i v = load(p, n);
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                                                  _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))),
                                     _mm_cmpeq_epi8(v, _mm_set1_epi8('\x1A')));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(hit)) & valid(n);
#else
    std::uint32_t m = 0;
    for (std::size_t i = 0; i < n && i < 16; ++i)
        if (p[i] == '\n' || p[i] == '\r' || p[i] == '\x1A') m |= 1u << i;
    return m;
#endif
}

int FindSeparators(const char* p, std::size_t n, std::uint32_t* positions, int max) {
    int count = 0;
    for (std::size_t off = 0; off < n && count < max; off += 16) {
        const std::size_t len = n - off < 16 ? n - off : 16;
#if defined(__SSE2__)
        std::uint32_t m = static_cast<std::uint32_t>(
                              _mm_movemask_epi8(_mm_cmpeq_epi8(load(p + off, len), _mm_set1_epi8(';')))) &
                          valid(len);
#else
        std::uint32_t m = 0;
        for (std::size_t i = 0; i < len; ++i)
            if (p[off + i] == ';') m |= 1u << i;
#endif
        while (m && count < max) {
            positions[count++] = static_cast<std::uint32_t>(off) + static_cast<std::uint32_t>(lowestBit(m));
            m &= m - 1;
        }
    }
    return count;
}

}  // namespace bytescan
