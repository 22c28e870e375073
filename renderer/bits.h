// The writers of bits into bytes, the layer every shape ends in. In the
// packed layout bit p lies in byte p / 8 under the mask 0x80 >> (p % 8).
// Nothing here clips: callers pass bits that lie in the buffer, whose bit
// indices hold 32 bits.
//
// `color` true sets bits and false clears them. A writer ORs the mask in or
// ANDs its complement, a single instruction where the colour is a constant
// (loops made once a colour pass a std::bool_constant). Single bits and the
// desktop's short rows turn the colour into a flip, 0x00 or 0xFF, where the
// call is, and write (bits | mask) ^ (mask & flip), with no branch.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "renderer/config.h"
#include "renderer/low_level_renderer.h"

namespace renderer_detail {

// The bit where row y of the display starts in a buffer whose rows are
// `stride` bits long: y * stride + zero modulo 2^32, where `zero` is the
// bit of pixel (0, 0) - 0 in a buffer of the whole display, minus
// first_row * stride in a page that holds the rows from first_row on (its
// pixel (0, first_row) is its bit 0). Exact for the rows in the buffer,
// whose bit indices hold 32 bits. Every bit index that drawing finds from
// a row comes from here, so that shapes keep the display's coordinates.
[[gnu::always_inline]] constexpr std::uint32_t row_start(std::uint32_t y, std::uint32_t stride,
                                                         std::uint32_t zero) {
  return y * stride + zero;
}

}  // namespace renderer_detail

inline std::uint32_t LowLevelRenderer::row_bit(int y) const {
  return renderer_detail::row_start(static_cast<std::uint32_t>(y),
                                    static_cast<std::uint32_t>(width), zero);
}

namespace renderer_detail {

// `bits` with those of `mask` set or cleared; T is a byte or a word of
// them.
template <class T>
[[gnu::always_inline]] constexpr T coloured(T bits, T mask, bool color) {
  return static_cast<T>(color ? bits | mask : bits & ~mask);
}

// Sets or clears the bits of `mask` in the byte at p.
[[gnu::always_inline]] inline void write_mask(std::uint8_t* p, std::uint8_t mask, bool color) {
  *p = coloured(*p, mask, color);
}

// The same for the bytes of a 16- or 32-bit word from p on (any address),
// its mask in memory order.
template <class T>
[[gnu::always_inline]] inline void write_word(std::uint8_t* p, T mask, bool color) {
  T word;
  std::memcpy(&word, p, sizeof word);
  word = coloured(word, mask, color);
  std::memcpy(p, &word, sizeof word);
}

// A word's mask in memory order from the one whose top bit stands for the
// first bit of its first byte, and so on down.
template <class T>
constexpr T in_memory_order(T mask) {
  static_assert(sizeof(T) == 2 || sizeof(T) == 4);
  if constexpr (std::endian::native == std::endian::big) {
    return mask;
  } else if constexpr (sizeof(T) == 2) {
    return static_cast<T>(mask >> 8 | mask << 8);
  } else {
    return mask >> 24 | (mask >> 8 & 0xFF00u) | (mask << 8 & 0xFF0000u) | mask << 24;
  }
}

// Sets (flip 0x00) or clears (flip 0xFF) bit p without a branch, as
// (byte | mask) ^ (mask & flip), which is shorter than a choice on cores
// that choose by branching (Thumb-1): write_bit's body.
[[gnu::always_inline]] inline void write_bit_with_flip(std::uint8_t* bytes, std::uint32_t p,
                                                       std::uint8_t flip) {
  const auto mask = static_cast<std::uint8_t>(0x80u >> (p & 7));
  std::uint8_t& byte = bytes[p >> 3];
  byte = static_cast<std::uint8_t>((byte | mask) ^ (mask & flip));
}

// The one copy of it that builds for size call.
[[gnu::noinline]] inline void write_bit_called(std::uint8_t* bytes, std::uint32_t p,
                                               std::uint8_t flip) {
  write_bit_with_flip(bytes, p, flip);
}

// Sets or clears bit p: inlined on the desktop, called in builds for size.
// The flip is made where the call is, so that a loop makes it once.
[[gnu::always_inline]] inline void write_bit(std::uint8_t* bytes, std::uint32_t p, bool color) {
  const auto flip = static_cast<std::uint8_t>(color ? 0x00 : 0xFF);
  if constexpr (size_optimised) {
    write_bit_called(bytes, p, flip);
  } else {
    write_bit_with_flip(bytes, p, flip);
  }
}

// The ways of storing n whole bytes: three byte stores (that may fall on
// one byte), two words of 4 or of 8 bytes that may overlap, a loop of 8-byte
// words, or memset.
enum class Fill { bytes, two_words_4, two_words_8, words_8, memset };

// Calls with_fill(way) with the way for n whole bytes as a constant, none
// for n = 0: words up to `limit` bytes where words may be stored anywhere,
// else memset. One choice for a fill or for many of one size.
template <std::uint32_t limit, class WithFill>
[[gnu::always_inline]] inline void choose_fill(std::uint32_t n, WithFill with_fill) {
  using W = Fill;
  if (n > limit || (!unaligned_words && n > 3)) {
    with_fill(std::integral_constant<W, W::memset>{});
  } else if (n > 16) {
    with_fill(std::integral_constant<W, W::words_8>{});
  } else if (n >= 8) {
    with_fill(std::integral_constant<W, W::two_words_8>{});
  } else if (n >= 4) {
    with_fill(std::integral_constant<W, W::two_words_4>{});
  } else if (n > 0) {
    with_fill(std::integral_constant<W, W::bytes>{});
  }
}

// Sets (color true) or clears `n` (>= 1) whole bytes from `at` on in the
// way `fill`.
template <Fill fill>
[[gnu::always_inline]] inline void fill_bytes_as(std::uint8_t* at, std::uint32_t n, bool color) {
  const std::uint8_t ones = color ? 0xFF : 0x00;
  if constexpr (fill == Fill::memset) {
    std::memset(at, ones, n);
    return;
  }
  const std::uint64_t word = color ? ~std::uint64_t{0} : 0;
  if constexpr (fill == Fill::words_8) {
    std::uint8_t* const last = at + n - 8;
    for (; at < last; at += 8) std::memcpy(at, &word, 8);
    std::memcpy(last, &word, 8);
  } else if constexpr (fill == Fill::two_words_8) {
    std::memcpy(at, &word, 8);
    std::memcpy(at + n - 8, &word, 8);
  } else if constexpr (fill == Fill::two_words_4) {
    std::memcpy(at, &word, 4);
    std::memcpy(at + n - 4, &word, 4);
  } else if constexpr (fill == Fill::bytes) {
    at[0] = ones;
    at[n - 1] = ones;
    at[n / 2] = ones;
  }
}

// fill_bytes_as of the way it is called with.
struct FillBytesAs {
  std::uint8_t* at;
  std::uint32_t n;
  bool color;
  template <class Way>
  [[gnu::always_inline]] void operator()(Way) const {
    fill_bytes_as<Way::value>(at, n, color);
  }
};

// Sets or clears `n` whole bytes from `at` on: up to `limit` of them, where
// words may be stored anywhere, in stores of a word (or of its half, or up
// to three of a byte), the last one overlapping the one before, rather
// than in a call.
template <std::uint32_t limit>
inline void fill_bytes(std::uint8_t* at, std::uint32_t n, bool color) {
  choose_fill<limit>(n, FillBytesAs{at, n, color});
}

// The whole bytes of a row that write_bits stores itself, in words, rather
// than call memset: up to a few dozen on the device; the desktop's memset
// takes them all.
inline constexpr std::uint32_t row_fill_limit = size_optimised ? 64 : 0;

// Sets or clears bits first .. last of a row, both included. Whole bytes at
// either end join the middle's fill.
inline void write_bits(std::uint8_t* bytes, std::uint32_t first, std::uint32_t last, bool color) {
  const std::uint32_t first_byte = first >> 3;
  const std::uint32_t last_byte = last >> 3;
  const std::uint32_t head = 0xFFu >> (first & 7);
  const std::uint32_t tail = (0xFF00u >> ((last & 7) + 1)) & 0xFFu;
  std::uint8_t* const at = bytes + first_byte;
  if (first_byte == last_byte) {
    write_mask(at, static_cast<std::uint8_t>(head & tail), color);
    return;
  }
  std::uint32_t from = first_byte;
  std::uint32_t to = last_byte + 1;
  if (head != 0xFFu) {
    write_mask(at, static_cast<std::uint8_t>(head), color);
    ++from;
  }
  if (tail != 0xFFu) {
    write_mask(bytes + last_byte, static_cast<std::uint8_t>(tail), color);
    --to;
  }
  fill_bytes<row_fill_limit>(bytes + from, to - from, color);
}

// The same for loops over short rows (filled circles, triangles): builds
// for size call write_bits; the desktop inlines a writer of its own, which
// writes both end bytes whatever they hold, with the flip of write_bit (a
// loop makes it once), and the whole bytes between in words that may
// overlap, rather than call memset.
[[gnu::always_inline]] inline void write_row(std::uint8_t* bytes, std::uint32_t first,
                                             std::uint32_t last, bool color) {
  if constexpr (size_optimised) {
    write_bits(bytes, first, last, color);
    return;
  }
  const auto flip = static_cast<std::uint8_t>(color ? 0x00 : 0xFF);
  std::uint8_t* p = bytes + (first >> 3);
  std::uint8_t* const end = bytes + (last >> 3);
  auto head = static_cast<std::uint8_t>(0xFFu >> (first & 7));
  const auto tail = static_cast<std::uint8_t>(0xFFu << (7 - (last & 7)));
  if (p == end) head = static_cast<std::uint8_t>(head & tail);
  *p = static_cast<std::uint8_t>((*p | head) ^ (head & flip));
  if (p == end) return;
  *end = static_cast<std::uint8_t>((*end | tail) ^ (tail & flip));
  const auto fill = static_cast<std::uint8_t>(~flip);
  const std::ptrdiff_t whole = end - ++p;
  if (whole >= 4) {
    const std::uint32_t word = 0x01010101u * fill;
    for (; p + 4 < end; p += 4) std::memcpy(p, &word, 4);
    std::memcpy(end - 4, &word, 4);
  } else if (whole > 0) {
    p[0] = fill;
    p[whole - 1] = fill;
    p[whole / 2] = fill;
  }
}

// Sets or clears the `count` (>= 1) bits from bit `first` on: short runs
// inside one byte with a single store, longer ones as by write_bits.
[[gnu::always_inline]] inline void write_run(std::uint8_t* bytes, std::uint32_t first,
                                             std::uint32_t count, bool color) {
  const std::uint32_t offset = first & 7;
  if (offset + count > 8) {
    write_bits(bytes, first, first + count - 1, color);
    return;
  }
  write_mask(bytes + (first >> 3),
             static_cast<std::uint8_t>((0xFFu >> offset) & ~(0xFFu >> (offset + count))), color);
}

// Bits first .. last (first <= last) of a row, written in the two rows
// row_a and row_b bytes on from it: where they lie within the 16 bits from
// first's byte on, as one 16-bit word a row, so the byte after first's must
// lie in the buffer in both rows.
[[gnu::always_inline]] inline void write_row_pair(std::uint8_t* bytes, std::uint32_t first,
                                                  std::uint32_t last, std::ptrdiff_t row_a,
                                                  std::ptrdiff_t row_b, bool color) {
  std::uint8_t* p = bytes + (first >> 3);
  const std::uint32_t from = first & 7;
  const std::uint32_t to = last - (first & ~7u);
  if (to < 16) {
    const auto mask =
        in_memory_order(static_cast<std::uint16_t>((0xFFFFu >> from) & (0xFFFFu << (15 - to))));
    for (const std::ptrdiff_t row : {row_a, row_b}) write_word(p + row, mask, color);
    return;
  }
  std::uint8_t* const end = bytes + (last >> 3);
  const auto head = static_cast<std::uint8_t>(0xFFu >> from);
  const auto tail = static_cast<std::uint8_t>(0xFFu << (7 - (last & 7)));
  for (const std::ptrdiff_t row : {row_a, row_b}) {
    write_mask(p + row, head, color);
    write_mask(end + row, tail, color);
    for (std::uint8_t* q = p + 1; q < end; ++q) write_mask(q + row, 0xFF, color);
  }
}

// Bits a .. b (a <= b < 32) of a 32-bit mask whose bit 31 - k stands for
// the k-th bit from its first byte's first.
[[gnu::always_inline]] inline std::uint32_t bits_32(std::uint32_t a, std::uint32_t b) {
  return (0xFFFFFFFFu >> a) & (0xFFFFFFFFu << (31 - b));
}

// `mask` (as bits_32 counts) written at the four bytes from p, in the rows
// row_a and row_b bytes on, where all four must lie in the buffer.
[[gnu::always_inline]] inline void write_row_pair_32(std::uint8_t* p, std::uint32_t mask,
                                                     std::ptrdiff_t row_a, std::ptrdiff_t row_b,
                                                     bool color) {
  const std::uint32_t word_mask = in_memory_order(mask);
  for (const std::ptrdiff_t row : {row_a, row_b}) write_word(p + row, word_mask, color);
}

// Writes runs of bits given in increasing order, joining each run that
// starts right after the previous one (rows that span the whole buffer
// width, one after another) into a single write.
class RunWriter {
 public:
  RunWriter(std::uint8_t* bytes, bool color) : bytes(bytes), color(color) {}
  RunWriter(const RunWriter&) = delete;
  RunWriter& operator=(const RunWriter&) = delete;
  ~RunWriter() { flush(); }

  void add(std::uint32_t first, std::uint32_t last) {
    if (pending && first == end + 1) {
      end = last;
      return;
    }
    flush();
    begin = first;
    end = last;
    pending = true;
  }
  void flush() {
    if (pending) write_bits(bytes, begin, end, color);
    pending = false;
  }

 private:
  std::uint8_t* bytes;
  bool color;
  bool pending = false;
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

// Sets or clears `count` (>= 1) pixels down one column from bit `first`,
// each `stride` bits after the one before.
void write_column(std::uint8_t* bytes, std::uint32_t stride, std::uint32_t first,
                  std::uint32_t count, bool color);

// Sets or clears `rows` (>= 1) rows of 1 + extra pixels each, the first from
// bit `first` on, each `stride` bits after the one before.
void write_block(std::uint8_t* bytes, std::uint32_t stride, std::uint32_t first,
                 std::uint32_t extra, std::uint32_t rows, bool color);

// ORs `count` (>= 1) bits of `source` from bit `from` (0 to 7) of its first
// byte on into `dest` from bit `to` on, complemented first when `invert`.
// Reads only source bytes that hold some of those bits.
void or_bits(std::uint8_t* dest, std::uint32_t to, const std::uint8_t* source, unsigned from,
             std::uint32_t count, bool invert);

}  // namespace renderer_detail
