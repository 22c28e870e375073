// The bytes of a panel's RAM, made from the frame as they are sent, as
// many at a time as the chunk has room for. Along the display's rows the
// frame is read in whole bytes; down its columns pixel by pixel, but for
// page bytes across the display's rows, which are made eight columns at a
// time from eight row bytes turned about their diagonal.
//
// Stack: the sink is called from the caller's frame, which holds the chunk
// and the walk; fill, and below it one of the two readers, return before
// that.
#include "renderer/panel_output.h"

#include "renderer/wide.h"

namespace mono::panel::detail {

namespace {

// The least room that fill leaves a step: a memory LCD line's number and
// trailer and a byte of pixels, or a block of 8 page bytes.
constexpr unsigned least_room = 8;

// A bit of the frame: its byte, and the bit in it from the most
// significant (0) down.
struct Cursor {
  const std::uint8_t* at;
  unsigned bit;
};

// The bit of display pixel (x, y), which must be in the display. The
// index is taken in 64 bits, since a frame of 512 MiB or more has indices
// past 32 bits, its product built from 16-bit halves where a 64-bit product
// would be a runtime call.
[[gnu::always_inline]] inline Cursor cursor_at(const Walk& w, int x, int y) {
  const std::uint64_t index = renderer_detail::unsigned_product_32(static_cast<unsigned>(y),
                                                                   static_cast<unsigned>(w.width)) +
                              static_cast<unsigned>(x);
  return {w.frame + static_cast<std::size_t>(index >> 3), static_cast<unsigned>(index & 7)};
}

// The same column of the next row down or up, which must be in the
// display.
[[gnu::always_inline]] inline void step_row(Cursor& c, unsigned width, bool up) {
  if (up) {
    c.at -= width >> 3;
    if (c.bit < (width & 7)) {
      c.bit += 8;
      --c.at;
    }
    c.bit -= width & 7;
  } else {
    c.at += width >> 3;
    c.bit += width & 7;
    if (c.bit >= 8) {
      c.bit -= 8;
      ++c.at;
    }
  }
}

// The 8 pixels of the row that starts at `row` from column x on
// (-7 <= x < width), column x the most significant bit; columns outside
// the row are ground (0). Reads only bytes that hold some of the row.
[[gnu::always_inline]] inline unsigned row_byte(Cursor row, int width, int x) {
  unsigned right = 0;
  if (x < 0) {
    right = static_cast<unsigned>(-x);
    x = 0;
  }
  const auto left = static_cast<unsigned>(width - x);
  const unsigned count = left < 8 ? left : 8;
  const std::uint32_t p = row.bit + static_cast<unsigned>(x);
  const std::uint8_t* const at = row.at + (p >> 3);
  const unsigned shift = p & 7;
  unsigned bits = static_cast<unsigned>(at[0]) << shift;
  if (shift + count > 8) bits |= static_cast<unsigned>(at[1]) >> (8 - shift);
  return (bits & (0xFF00u >> count) & 0xFFu) >> right;
}

// A byte with its bits in the other order, a nibble at a time.
unsigned reversed(unsigned b) {
  static constexpr std::uint8_t nibbles[16] = {0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE,
                                               0x1, 0x9, 0x5, 0xD, 0x3, 0xB, 0x7, 0xF};
  return static_cast<unsigned>(nibbles[b & 15u] << 4 | nibbles[b >> 4 & 15u]);
}

// Turns 8 rows of 8 pixels (most significant bit first) about the
// diagonal: afterwards byte i holds what was column i, row 0 its most
// significant bit.
[[gnu::always_inline]] inline void transpose(std::uint8_t* m) {
  auto word = [m](int i) {
    return std::uint32_t{m[i]} << 24 | std::uint32_t{m[i + 1]} << 16 |
           std::uint32_t{m[i + 2]} << 8 | std::uint32_t{m[i + 3]};
  };
  std::uint32_t a = word(0), b = word(4), t;
  t = (a ^ (a >> 7)) & 0x00AA00AAu;
  a ^= t ^ (t << 7);
  t = (b ^ (b >> 7)) & 0x00AA00AAu;
  b ^= t ^ (t << 7);
  t = (a ^ (a >> 14)) & 0x0000CCCCu;
  a ^= t ^ (t << 14);
  t = (b ^ (b >> 14)) & 0x0000CCCCu;
  b ^= t ^ (t << 14);
  t = (a & 0xF0F0F0F0u) | ((b >> 4) & 0x0F0F0F0Fu);
  b = ((a << 4) & 0xF0F0F0F0u) | (b & 0x0F0F0F0Fu);
  for (int i = 0; i < 4; ++i) {
    m[i] = static_cast<std::uint8_t>(t >> (24 - 8 * i));
    m[i + 4] = static_cast<std::uint8_t>(b >> (24 - 8 * i));
  }
}

// The two readers, which write `count` bytes of pixels at `to`, set bits
// ink: calls of their own, one at a time below the stream's frame, each
// finding its start in the frame itself (a cursor returned from a call
// would travel through memory).

// Bytes at .. at + count - 1 of panel row `line`, the leftmost pixel of
// each its most significant bit; returns whether that came out the other
// way round.
[[gnu::noinline]] bool row_bytes(const Walk& w, unsigned count, std::uint8_t* to) {
  const int width = w.width, height = w.height;
  const Rotation rotation = w.layout.rotation;
  // The first column: below the panel's width, so below 2^31.
  const auto start = static_cast<int>(w.at * 8);
  if (rotation == Rotation::none || rotation == Rotation::half_turn) {
    // Along a display row, in whole bytes; turned half, panel columns
    // u .. u + 7 are display columns width - 1 - u down.
    const bool half = rotation == Rotation::half_turn;
    const Cursor row = cursor_at(w, 0, half ? height - 1 - w.line : w.line);
    const int x = half ? width - 1 - start - 7 : start;
    const std::ptrdiff_t direction = half ? -1 : 1;
    // The bytes whose pixels all lie in the row, which come first: two
    // bytes of the frame each, or one where the bits line up.
    const unsigned inside = half ? (x < 0 ? 0u : static_cast<unsigned>(x) / 8 + 1)
                                 : static_cast<unsigned>(width - x) / 8;
    const unsigned whole = inside < count ? inside : count;
    if (whole != 0) {
      const std::uint32_t p = row.bit + static_cast<unsigned>(x);
      const std::uint8_t* const at = row.at + (p >> 3);
      const unsigned shift = p & 7;
      for (unsigned i = 0; i < whole; ++i) {
        const std::uint8_t* const q = at + direction * static_cast<std::ptrdiff_t>(i);
        to[i] = static_cast<std::uint8_t>(shift == 0 ? q[0] : q[0] << shift | q[1] >> (8 - shift));
      }
    }
    for (unsigned i = whole; i < count; ++i) {
      const auto offset = static_cast<int>(8 * i);
      to[i] = static_cast<std::uint8_t>(row_byte(row, width, half ? x - offset : x + offset));
    }
    return half;
  }
  // Up display column `line` from row height - 1 - start, or down column
  // width - 1 - line from row start, pixel by pixel: height - start of
  // them lie in the display, the rest are ground. A row down is `bytes`
  // bytes and `bits` bits on; a row up is 8 - bits bits on and bytes + 1
  // bytes back, the carry of the bits taking one of those back again.
  const bool up = rotation == Rotation::clockwise_90;
  const Cursor c = cursor_at(w, up ? w.line : width - 1 - w.line, up ? height - 1 - start : start);
  const auto bytes = static_cast<std::ptrdiff_t>(static_cast<unsigned>(width) >> 3);
  const unsigned bits = static_cast<unsigned>(width) & 7;
  const std::ptrdiff_t skip = up ? -bytes - 1 : bytes;
  const unsigned carry = up ? 8 - bits : bits;
  const std::uint8_t* at = c.at;
  unsigned bit = c.bit;
  auto real = static_cast<unsigned>(height - start);
  for (unsigned i = 0; i < count; ++i) {
    unsigned byte = 0, k = 0;
    while (k < 8 && real != 0) {
      byte = byte << 1 | (static_cast<unsigned>(*at >> (7 - bit)) & 1u);
      ++k;
      if (--real == 0) break;
      bit += carry;
      at += skip + static_cast<std::ptrdiff_t>(bit >> 3);
      bit &= 7;
    }
    to[i] = static_cast<std::uint8_t>(byte << (8 - k));
  }
  return false;
}

// The bytes of panel columns at .. at + count - 1 of page `line`, bit k
// the pixel of the page's row k, or with the result true bit 7 - k; writes
// whole blocks of 8 bytes.
[[gnu::noinline]] bool page_bytes(const Walk& w, unsigned count, std::uint8_t* to) {
  const int width = w.width, height = w.height;
  const Rotation rotation = w.layout.rotation;
  const int top = w.line * 8;
  const auto u = static_cast<int>(w.at);
  const auto row_bits = static_cast<unsigned>(width);
  if (rotation == Rotation::clockwise_90 || rotation == Rotation::clockwise_270) {
    // Panel column u is display row height - 1 - u (turned 90) or u, the
    // page's rows its columns top .. top + 7 or width - 1 - top down: a
    // byte of each row.
    const bool up = rotation == Rotation::clockwise_90;
    Cursor c = cursor_at(w, 0, up ? height - 1 - u : u);
    const int x = up ? top : width - 1 - top - 7;
    for (unsigned j = 0; j < count; ++j) {
      if (j != 0) step_row(c, row_bits, up);
      to[j] = static_cast<std::uint8_t>(row_byte(c, width, x));
    }
    return up;
  }
  // The page's rows are display rows top .. top + 7 or height - 1 - top
  // up, of which `rows` lie in the display; panel columns u .. u + 7 are
  // display columns u .. u + 7 or width - 1 - u down. Of each block of 8
  // columns a byte of each row, the bottom row first, turned into a byte
  // of each column.
  const bool half = rotation == Rotation::half_turn;
  const unsigned rows = height - top < 8 ? static_cast<unsigned>(height - top) : 8u;
  const Cursor first = cursor_at(w, 0, half ? height - 1 - top : top);
  for (unsigned done = 0; done < count; done += 8, to += 8) {
    const int x = half ? width - 1 - u - static_cast<int>(done) - 7 : u + static_cast<int>(done);
    Cursor c = first;
    for (unsigned k = 0; k < 8; ++k) {
      if (k != 0 && k < rows) step_row(c, row_bits, half);
      to[7 - k] = static_cast<std::uint8_t>(k < rows ? row_byte(c, width, x) : 0);
    }
    transpose(to);
    if (half) {
      for (int i = 0; i < 4; ++i) {
        const std::uint8_t t = to[i];
        to[i] = to[7 - i];
        to[7 - i] = t;
      }
    }
  }
  return false;
}

// Writes the stream's next bytes, at most `room` (least_room or more), from
// `to` on and returns how many; 0 at its end.
unsigned step(Walk& w, std::uint8_t* to, unsigned room) {
  if (w.line >= w.line_end) return 0;
  std::uint8_t* p = to;
  const Order order = w.layout.order;
  const bool lines = order == Order::memory_lcd;
  if (lines) {
    if (w.at == w.at_first) *p++ = static_cast<std::uint8_t>(w.line + 1);
    room -= 2;  // the line's number and trailer
  } else if (order == Order::pages) {
    room &= ~7u;  // whole blocks
  }
  const unsigned left = w.at_end - w.at;
  const unsigned count = left < room ? left : room;
  // Memory LCDs take bit 0 as the leftmost pixel.
  const bool reverse =
      order == Order::pages ? page_bytes(w, count, p) : row_bytes(w, count, p) != lines;
  const unsigned flip = w.layout.ink_is_one ? 0x00u : 0xFFu;
  for (unsigned i = 0; i < count; ++i) {
    p[i] = static_cast<std::uint8_t>((reverse ? reversed(p[i]) : p[i]) ^ flip);
  }
  p += count;
  w.at += count;
  if (w.at == w.at_end) {
    if (lines) *p++ = 0;
    w.at = w.at_first;
    ++w.line;
  }
  return static_cast<unsigned>(p - to);
}

// Columns start .. start + size - 1 cut to 0 .. limit - 1, as lo .. hi - 1;
// false when nothing is left.
bool clip(int start, int size, int limit, int& lo, int& hi) {
  if (size <= 0 || start >= limit) return false;
  const long long end = static_cast<long long>(start) + size;
  if (end <= 0) return false;
  lo = start < 0 ? 0 : start;
  hi = end < limit ? static_cast<int>(end) : limit;
  return true;
}

}  // namespace

bool start(Walk& walk, int x, int y, int w, int h) {
  const int width = walk.width, height = walk.height;
  if (walk.frame == nullptr || width <= 0 || height <= 0) return false;
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  if (!clip(x, w, width, x0, x1) || !clip(y, h, height, y0, y1)) return false;
  // The rectangle on the panel: columns u0 .. u1 - 1, rows v0 .. v1 - 1.
  int u0 = x0, u1 = x1, v0 = y0, v1 = y1, panel_width = width;
  switch (walk.layout.rotation) {
    case Rotation::none:
      break;
    case Rotation::clockwise_90:
      u0 = height - y1, u1 = height - y0, v0 = x0, v1 = x1, panel_width = height;
      break;
    case Rotation::half_turn:
      u0 = width - x1, u1 = width - x0, v0 = height - y1, v1 = height - y0;
      break;
    case Rotation::clockwise_270:
      u0 = y0, u1 = y1, v0 = width - x1, v1 = width - x0, panel_width = height;
      break;
    default:
      return false;
  }
  walk.line = v0;
  walk.line_end = v1;
  switch (walk.layout.order) {
    case Order::rows:
      walk.at_first = static_cast<unsigned>(u0) >> 3;
      walk.at_end = (static_cast<unsigned>(u1) + 7) >> 3;
      break;
    case Order::pages:
      walk.line = v0 >> 3;
      walk.line_end = ((v1 - 1) >> 3) + 1;
      walk.at_first = static_cast<unsigned>(u0);
      walk.at_end = static_cast<unsigned>(u1);
      break;
    case Order::memory_lcd:
      // Line numbers are one byte: the lines from 256 down are not sent.
      walk.line_end = v1 < 255 ? v1 : 255;
      walk.at_first = 0;
      walk.at_end = (static_cast<unsigned>(panel_width) + 7) >> 3;
      break;
    default:
      return false;
  }
  walk.at = walk.at_first;
  return walk.line < walk.line_end;
}

std::size_t fill(Walk& walk, std::uint8_t* bytes) {
  std::size_t count = 0;
  while (chunk_bytes - count >= least_room) {
    const unsigned n = step(walk, bytes + count, static_cast<unsigned>(chunk_bytes - count));
    if (n == 0) break;
    count += n;
  }
  return count;
}

}  // namespace mono::panel::detail
