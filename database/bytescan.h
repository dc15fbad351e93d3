// Finding line ends and field separators in data file text, sixteen bytes at a time.
// The data file can hold a million lines; these scans are what reading it costs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bytescan {

// A bit per byte of p[0..n) (n <= 16): set where the byte is LF, CR or 0x1A.
std::uint32_t LineEndMask(const char* p, std::size_t n);

// The positions of the first max ";" in p[0..n), ascending; returns how many were found.
int FindSeparators(const char* p, std::size_t n, std::uint32_t* positions, int max);

}  // namespace bytescan
