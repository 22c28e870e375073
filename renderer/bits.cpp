// The byte writers of bits.h that are called rather than inlined: source
// bitmaps, columns and blocks.
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "renderer/bits.h"
#include "renderer/config.h"

namespace renderer_detail {

namespace {

// ORs the k (1 to 8 - dbit) bits of `source` from bit `sbit` of *s on,
// complemented when `complement` is 0xFF, into *d from bit `dbit` on. Reads the
// second source byte only when some of the bits lie in it.
inline void or_few(std::uint8_t* d, unsigned dbit, const std::uint8_t* s, unsigned sbit, unsigned k,
                   unsigned complement) {
  unsigned window = unsigned{s[0]} << 8;
  if (sbit + k > 8) window |= s[1];
  // The bits left-aligned in a byte, the first k kept.
  const unsigned bits = (((window << sbit) >> 8) ^ complement) & (0xFF00u >> k) & 0xFFu;
  *d = static_cast<std::uint8_t>(*d | (bits >> dbit));
}

}  // namespace

void or_bits(std::uint8_t* dest, std::uint32_t to, const std::uint8_t* source, unsigned from,
             std::uint32_t count, bool invert) {
  const unsigned complement = invert ? 0xFFu : 0u;
  std::uint8_t* d = dest + (to >> 3);
  const std::uint8_t* s = source;
  const unsigned dbit = to & 7;
  unsigned sbit = from;
  std::uint32_t n = count;
  if constexpr (size_optimised) {
    // Only the general loop, byte by byte of the destination.
    for (unsigned at = dbit;; at = 0) {
      const unsigned k = n < 8 - at ? n : 8 - at;
      or_few(d, at, s, sbit, k, complement);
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
    or_few(d, dbit, s, sbit, k, complement);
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
      const std::uint64_t complement8 = invert ? ~std::uint64_t{0} : 0;
      for (; i + 8 <= whole; i += 8) {
        std::uint64_t to_word;
        std::uint64_t from_word;
        std::memcpy(&to_word, d + i, 8);
        std::memcpy(&from_word, s + i, 8);
        to_word |= from_word ^ complement8;
        std::memcpy(d + i, &to_word, 8);
      }
    }
    for (; i < whole; ++i) d[i] = static_cast<std::uint8_t>(d[i] | (s[i] ^ complement));
  } else {
    // Each destination byte takes the low bits of one source byte and the
    // high bits of the next.
    for (; i < whole; ++i) {
      const unsigned bits = (unsigned{s[i]} << sbit) | (unsigned{s[i + 1]} >> (8 - sbit));
      d[i] = static_cast<std::uint8_t>(d[i] | ((bits ^ complement) & 0xFFu));
    }
  }
  if ((n & 7) != 0) or_few(d + whole, 0, s + whole, sbit, n & 7, complement);
}

void write_column(std::uint8_t* bytes, std::uint32_t stride, std::uint32_t first,
                  std::uint32_t count, bool color) {
  if ((stride & 7) == 0) {
    // Every row starts on a byte: one mask, a fixed step per row, two rows
    // a pass.
    std::uint32_t at = first >> 3;
    const std::uint32_t step = stride >> 3;
    const auto mask = static_cast<std::uint8_t>(0x80u >> (first & 7));
    const auto keep = static_cast<std::uint8_t>(~mask);
    if (color) {
      if (count & 1) {
        bytes[at] = static_cast<std::uint8_t>(bytes[at] | mask);
        at += step;
      }
      for (count >>= 1; count != 0; --count, at += 2 * step) {
        bytes[at] = static_cast<std::uint8_t>(bytes[at] | mask);
        bytes[at + step] = static_cast<std::uint8_t>(bytes[at + step] | mask);
      }
      return;
    }
    if (count & 1) {
      bytes[at] = static_cast<std::uint8_t>(bytes[at] & keep);
      at += step;
    }
    for (count >>= 1; count != 0; --count, at += 2 * step) {
      bytes[at] = static_cast<std::uint8_t>(bytes[at] & keep);
      bytes[at + step] = static_cast<std::uint8_t>(bytes[at + step] & keep);
    }
    return;
  }
  for (std::uint32_t i = 0; i < count; ++i, first += stride) {
    const auto mask = static_cast<std::uint8_t>(0x80u >> (first & 7));
    std::uint8_t& b = bytes[first >> 3];
    b = color ? static_cast<std::uint8_t>(b | mask) : static_cast<std::uint8_t>(b & ~mask);
  }
}

void write_block(std::uint8_t* bytes, std::uint32_t stride, std::uint32_t first,
                 std::uint32_t extra, std::uint32_t rows, bool color) {
  if (extra + 1 == stride) {
    // Whole rows lie back to back: one run for all of them.
    write_bits(bytes, first, first + rows * stride - 1, color);
    return;
  }
  // Where registers are 64 bits wide, rows that start on bytes share their
  // first and last byte's masks and the whole bytes between, found once;
  // 32-bit devices keep the smaller code, a run per row.
  if (!renderer_detail::wide_registers || (stride & 7) != 0 || rows == 1) {
    for (std::uint32_t i = 0; i < rows; ++i, first += stride) {
      write_bits(bytes, first, first + extra, color);
    }
    return;
  }
  const std::uint32_t last = first + extra;
  const std::uint32_t span = (last >> 3) - (first >> 3);  // bytes after the first
  std::uint32_t head = 0xFFu >> (first & 7);
  const std::uint32_t tail = (0xFF00u >> ((last & 7) + 1)) & 0xFFu;
  if (span == 0) head &= tail;
  const std::uint32_t row_bytes = stride >> 3;
  std::uint8_t* at = bytes + (first >> 3);
  // Every row has as many whole bytes between its ends: the way to store
  // them is chosen once a block, and the row loop is made for each way and
  // each colour, so that it does not branch on them.
  const std::uint32_t middle = span > 1 ? span - 1 : 0;
  const auto rows_of = [&](auto fill, auto constant_color) {
    for (std::uint32_t i = 0; i < rows; ++i, at += row_bytes) {
      write_mask(at, static_cast<std::uint8_t>(head), constant_color);
      if (span == 0) continue;
      if constexpr (!std::is_same_v<decltype(fill), std::nullptr_t>) {
        fill_bytes_as<decltype(fill)::value>(at + 1, middle, constant_color);
      }
      write_mask(at + span, static_cast<std::uint8_t>(tail), constant_color);
    }
  };
  const auto with_fill = [&](auto fill) {
    if (color) {
      rows_of(fill, std::true_type{});
    } else {
      rows_of(fill, std::false_type{});
    }
  };
  if (middle == 0) {
    with_fill(nullptr);
  } else {
    choose_fill<16>(middle, with_fill);
  }
}

}  // namespace renderer_detail
