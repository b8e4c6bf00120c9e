// Byte searches of the configuration parse, 16 bytes at a time where SSE2 is
// there (every x86-64), a plain loop elsewhere.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace config_detail {

/// Bit i set where p[i], p[i + 1] are CR, LF, for the 64 positions from p;
/// the n bytes from p are all that exist (bytes past them count as absent).
inline uint64_t CrLfMask64(const char* p, size_t n) {
  alignas(16) char tail[80];
  if (n < 65) {
    std::memset(tail, 0, sizeof tail);
    std::memcpy(tail, p, n);
    p = tail;
  }
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  uint64_t m = 0;
  for (int k = 0; k < 4; ++k) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k + 1));
    __m128i both = _mm_and_si128(_mm_cmpeq_epi8(a, cr), _mm_cmpeq_epi8(b, lf));
    m |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(both))) << (16 * k);
  }
  return m;
#else
  uint64_t m = 0;
  for (size_t i = 0; i < 64; ++i) m |= static_cast<uint64_t>(p[i] == '\r' && p[i + 1] == '\n') << i;
  return m;
#endif
}

/// Number of bytes equal to c.
inline size_t CountByte(std::string_view s, char c) {
  size_t count = 0, i = 0;
#if defined(__SSE2__)
  const __m128i cc = _mm_set1_epi8(c), zero = _mm_setzero_si128();
  while (s.size() - i >= 16) {
    // Byte lanes count up to 255 matches before they are summed.
    __m128i acc = zero;
    for (int k = 0; k < 255 && s.size() - i >= 16; ++k, i += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
      acc = _mm_sub_epi8(acc, _mm_cmpeq_epi8(v, cc));
    }
    __m128i sum = _mm_sad_epu8(acc, zero);
    count += static_cast<size_t>(_mm_cvtsi128_si32(sum)) + static_cast<size_t>(_mm_extract_epi16(sum, 4));
  }
#endif
  for (; i < s.size(); ++i) count += s[i] == c;
  return count;
}

/// A cell of 1 to 9 plain ASCII digits as its value (it fits an int32);
/// false for anything else, which the full number rules then read.
inline bool PlainDigits9(std::string_view s, int32_t* out) {
  if (s.empty() || s.size() > 9) return false;
  uint32_t v = 0;
  for (char ch : s) {
    uint32_t d = static_cast<uint32_t>(static_cast<unsigned char>(ch)) - '0';
    if (d > 9) return false;
    v = v * 10 + d;
  }
  *out = static_cast<int32_t>(v);
  return true;
}

}  // namespace config_detail
