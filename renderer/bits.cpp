#include "renderer/bits.h"

namespace renderer_detail {

namespace {

// `n` (1 to 8) bits of `source` from bit `from` on, right-aligned.
inline unsigned read_bits(const std::uint8_t* source, std::int64_t from, int n) {
  const std::int64_t byte = from >> 3;
  const int offset = static_cast<int>(from & 7);
  unsigned window = source[byte];
  int available = 8 - offset;
  if (available < n) {
    window = (window << 8) | source[byte + 1];
    available += 8;
  }
  return (window >> (available - n)) & ((1u << n) - 1);
}

}  // namespace

void or_bits(std::uint8_t* dest, std::int64_t to, const std::uint8_t* source, std::int64_t from,
             std::int64_t count, bool invert) {
  const unsigned flip = invert ? 0xFFu : 0u;
  // Up to the next whole destination byte.
  while (count > 0 && ((to & 7) != 0 || count < 8)) {
    const int n = static_cast<int>(count < 8 - (to & 7) ? count : 8 - (to & 7));
    const unsigned bits = (read_bits(source, from, n) ^ flip) & ((1u << n) - 1);
    dest[to >> 3] = static_cast<std::uint8_t>(dest[to >> 3] | (bits << (8 - (to & 7) - n)));
    to += n;
    from += n;
    count -= n;
  }
  if (count == 0) return;
  std::uint8_t* d = dest + (to >> 3);
  const std::int64_t whole = count >> 3;
  const int shift = static_cast<int>(from & 7);
  const std::uint8_t* s = source + (from >> 3);
  if (shift == 0) {
    std::int64_t i = 0;
    if constexpr (sizeof(void*) >= 8) {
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
    // high bits of the next; the last one's second byte is read only when
    // it holds some of the bits.
    for (std::int64_t i = 0; i + 1 < whole; ++i) {
      const unsigned bits =
          ((unsigned{s[i]} << shift) | (unsigned{s[i + 1]} >> (8 - shift))) & 0xFFu;
      d[i] = static_cast<std::uint8_t>(d[i] | ((bits ^ flip) & 0xFFu));
    }
    const std::int64_t last = whole - 1;
    const unsigned bits = read_bits(source, from + last * 8, 8);
    d[last] = static_cast<std::uint8_t>(d[last] | ((bits ^ flip) & 0xFFu));
  }
  to += whole * 8;
  from += whole * 8;
  count -= whole * 8;
  if (count > 0) {
    const int n = static_cast<int>(count);
    const unsigned bits = (read_bits(source, from, n) ^ flip) & ((1u << n) - 1);
    dest[to >> 3] = static_cast<std::uint8_t>(dest[to >> 3] | (bits << (8 - n)));
  }
}

}  // namespace renderer_detail
