#include <cstddef>

#include "renderer/bits.h"
#include "renderer/config.h"

namespace renderer_detail {

namespace {

// ORs the k (1 to 8 - dbit) bits of `source` from bit `sbit` of *s on,
// complemented when `flip` is 0xFF, into *d from bit `dbit` on. Reads the
// second source byte only when some of the bits lie in it.
inline void or_few(std::uint8_t* d, unsigned dbit, const std::uint8_t* s, unsigned sbit, unsigned k,
                   unsigned flip) {
  unsigned window = unsigned{s[0]} << 8;
  if (sbit + k > 8) window |= s[1];
  // The bits left-aligned in a byte, the first k kept.
  const unsigned bits = (((window << sbit) >> 8) ^ flip) & (0xFF00u >> k) & 0xFFu;
  *d = static_cast<std::uint8_t>(*d | (bits >> dbit));
}

}  // namespace

void or_bits(std::uint8_t* dest, std::uint32_t to, const std::uint8_t* source, unsigned from,
             std::uint32_t count, bool invert) {
  const unsigned flip = invert ? 0xFFu : 0u;
  std::uint8_t* d = dest + (to >> 3);
  const std::uint8_t* s = source;
  const unsigned dbit = to & 7;
  unsigned sbit = from;
  std::uint32_t n = count;
  if constexpr (size_optimised) {
    // Only the general loop, byte by byte of the destination.
    for (unsigned at = dbit;; at = 0) {
      const unsigned k = n < 8 - at ? n : 8 - at;
      or_few(d, at, s, sbit, k, flip);
      n -= k;
      if (n == 0) return;
      sbit += k;
      s += sbit >> 3;
      sbit &= 7;
      ++d;
    }
  }
  if (dbit != 0) {
    // Up to the next whole destination byte.
    const unsigned k = n < 8 - dbit ? n : 8 - dbit;
    or_few(d, dbit, s, sbit, k, flip);
    n -= k;
    sbit += k;
    s += sbit >> 3;
    sbit &= 7;
    ++d;
  }
  const std::ptrdiff_t whole = n >> 3;
  std::ptrdiff_t i = 0;
  if (sbit == 0) {
    if constexpr (wide_registers) {
      // Eight bytes at a time where registers hold them.
      const std::uint64_t flip8 = invert ? ~std::uint64_t{0} : 0;
      for (; i + 8 <= whole; i += 8) {
        std::uint64_t to_word;
        std::uint64_t from_word;
        std::memcpy(&to_word, d + i, 8);
        std::memcpy(&from_word, s + i, 8);
        to_word |= from_word ^ flip8;
        std::memcpy(d + i, &to_word, 8);
      }
    }
    for (; i < whole; ++i) d[i] = static_cast<std::uint8_t>(d[i] | (s[i] ^ flip));
  } else {
    // Each destination byte takes the low bits of one source byte and the
    // high bits of the next.
    for (; i < whole; ++i) {
      const unsigned bits = (unsigned{s[i]} << sbit) | (unsigned{s[i + 1]} >> (8 - sbit));
      d[i] = static_cast<std::uint8_t>(d[i] | ((bits ^ flip) & 0xFFu));
    }
  }
  if ((n & 7) != 0) or_few(d + whole, 0, s + whole, sbit, n & 7, flip);
}

}  // namespace renderer_detail
