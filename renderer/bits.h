// Runs of bits in the packed layout: bit p is in byte p / 8 under the mask
// 0x80 >> (p % 8).
#pragma once

#include <cstdint>
#include <cstring>

#include "renderer/config.h"

namespace renderer_detail {

// Sets (color true) or clears `n` whole bytes from `at` on: up to `limit`
// of them, where words may be stored anywhere, in stores of a word (or of
// its half, or up to three of a byte), the last one overlapping the one
// before, rather than in a call.
template <std::uint32_t limit>
inline void fill_bytes(std::uint8_t* at, std::uint32_t n, bool color) {
  const std::uint8_t fill = color ? 0xFF : 0x00;
  if (n > limit || (!unaligned_words && n > 3)) {
    std::memset(at, fill, n);
    return;
  }
  const std::uint64_t word = color ? ~std::uint64_t{0} : 0;
  if (n > 16) {
    std::uint8_t* const last = at + n - 8;
    for (; at < last; at += 8) std::memcpy(at, &word, 8);
    std::memcpy(last, &word, 8);
  } else if (n >= 8) {
    std::memcpy(at, &word, 8);
    std::memcpy(at + n - 8, &word, 8);
  } else if (n >= 4) {
    std::memcpy(at, &word, 4);
    std::memcpy(at + n - 4, &word, 4);
  } else if (n > 0) {
    at[0] = fill;
    at[n - 1] = fill;
    at[n / 2] = fill;
  }
}

// The whole bytes of a row that write_bits stores itself: in a build for
// size (the device) a loop of words beats the call up to a few dozen; the
// desktop's memset takes them all.
inline constexpr std::uint32_t row_fill_limit = size_optimised ? 64 : 0;

// Sets (color true) or clears bit p.
inline void write_bit(std::uint8_t* bytes, std::uint32_t p, bool color) {
  const auto mask = static_cast<std::uint8_t>(0x80u >> (p & 7));
  std::uint8_t& byte = bytes[p >> 3];
  byte = static_cast<std::uint8_t>(color ? byte | mask : byte & ~mask);
}

// The same with the colour as a flip: 0 sets bit p, 0xFF clears it.
inline void paint_bit(std::uint8_t* bytes, std::uint32_t p, std::uint8_t flip) {
  const auto mask = static_cast<std::uint8_t>(0x80u >> (p & 7));
  std::uint8_t& byte = bytes[p >> 3];
  byte = static_cast<std::uint8_t>((byte | mask) ^ (mask & flip));
}

// Sets (color true) or clears bits first .. last, both included; bit
// indices of a buffer hold 32 bits.
inline void write_bits(std::uint8_t* bytes, std::uint32_t first, std::uint32_t last, bool color) {
  const std::uint32_t first_byte = first >> 3;
  const std::uint32_t last_byte = last >> 3;
  const std::uint32_t head = 0xFFu >> (first & 7);
  const std::uint32_t tail = (0xFF00u >> ((last & 7) + 1)) & 0xFFu;
  std::uint8_t* const at = bytes + first_byte;
  if (first_byte == last_byte) {
    const std::uint32_t mask = head & tail;
    *at = color ? static_cast<std::uint8_t>(*at | mask) : static_cast<std::uint8_t>(*at & ~mask);
    return;
  }
  // Whole bytes at either end join the middle's fill.
  std::uint32_t from = first_byte;
  std::uint32_t to = last_byte + 1;
  if (head != 0xFFu) {
    *at = color ? static_cast<std::uint8_t>(*at | head) : static_cast<std::uint8_t>(*at & ~head);
    ++from;
  }
  if (tail != 0xFFu) {
    std::uint8_t* const end = bytes + last_byte;
    *end = color ? static_cast<std::uint8_t>(*end | tail) : static_cast<std::uint8_t>(*end & ~tail);
    --to;
  }
  fill_bytes<row_fill_limit>(bytes + from, to - from, color);
}

// Sets or clears the `count` (>= 1) bits from bit `first` on: short runs
// inside one byte with a single store, longer ones as by write_bits.
inline void write_run(std::uint8_t* bytes, std::uint32_t first, std::uint32_t count, bool color) {
  const std::uint32_t offset = first & 7;
  if (offset + count > 8) {
    write_bits(bytes, first, first + count - 1, color);
    return;
  }
  std::uint8_t* byte = bytes + (first >> 3);
  const auto mask = static_cast<std::uint8_t>((0xFFu >> offset) & ~(0xFFu >> (offset + count)));
  *byte =
      color ? static_cast<std::uint8_t>(*byte | mask) : static_cast<std::uint8_t>(*byte & ~mask);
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

// ORs `count` (>= 1) bits of `source` from bit `from` (0 to 7) of its first
// byte on into `dest` from bit `to` on, complemented first when `invert`.
// Reads only source bytes that hold some of those bits.
void or_bits(std::uint8_t* dest, std::uint32_t to, const std::uint8_t* source, unsigned from,
             std::uint32_t count, bool invert);

}  // namespace renderer_detail
