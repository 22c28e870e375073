// Lines, outlined, filled and rounded rectangles.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "renderer/bits.h"
#include "renderer/low_level_renderer.h"
#include "renderer/walks.h"

using renderer_detail::clamp_to_int;

namespace {

// floor((x * y + add) / d) for x, y, add below 2^35 and 0 < d < 2^35,
// exactly, when the quotient is below 2^64: in 32 bits when the dividend
// and d fit there, else bit by bit from a 128-bit dividend held in two
// halves, with nothing wider than 64 bits and no division helper.
std::uint64_t scaled_quotient(std::uint64_t x, std::uint64_t y, std::uint64_t add,
                              std::uint64_t d) {
  constexpr std::uint64_t low32 = 0xFFFFFFFFu;
  const std::uint64_t cross = (x >> 32) * (y & low32) + (x & low32) * (y >> 32);  // < 2^36
  const std::uint64_t low = (x & low32) * (y & low32);
  std::uint64_t lo = low + (cross << 32);
  std::uint64_t hi = (x >> 32) * (y >> 32) + (cross >> 32) + (lo < low ? 1 : 0);
  lo += add;
  if (lo < add) ++hi;
  if (hi == 0 && lo <= low32 && d <= low32) {
    return static_cast<std::uint32_t>(lo) / static_cast<std::uint32_t>(d);
  }
  std::uint64_t q = 0;
  std::uint64_t r = 0;
  const int top = hi != 0 ? 127 - std::countl_zero(hi) : 63 - std::countl_zero(lo);
  for (int i = top; i >= 0; --i) {
    const std::uint64_t digit = i >= 64 ? hi >> (i - 64) : lo >> i;
    r = (r << 1) | (digit & 1);
    q <<= 1;
    if (r >= d) {
      r -= d;
      q |= 1;
    }
  }
  return q;
}

// Writers of bits into a byte or a word, for loops that are made once per
// colour.
struct SetBits {
  template <class T>
  void operator()(T& bits, std::uint32_t mask) const {
    bits = static_cast<T>(bits | mask);
  }
};
struct ClearBits {
  template <class T>
  void operator()(T& bits, std::uint32_t mask) const {
    bits = static_cast<T>(bits & ~mask);
  }
};

// Runs `loop` with the writer of `color`: the loop is made once per colour.
template <class Loop>
[[gnu::always_inline]] inline void with_writer(bool color, Loop loop) {
  if (color) {
    loop(SetBits{});
  } else {
    loop(ClearBits{});
  }
}

// Writes the 16-bit `mask` into the two bytes at `at`, its high byte into
// the first: as one word where the byte order allows.
template <class Paint>
void paint_pair(std::uint8_t* at, std::uint32_t mask, Paint paint) {
  if constexpr (std::endian::native == std::endian::little ||
                std::endian::native == std::endian::big) {
    auto word_mask = static_cast<std::uint16_t>(mask);
    if constexpr (std::endian::native == std::endian::little) {
      word_mask = static_cast<std::uint16_t>((word_mask >> 8) | (word_mask << 8));
    }
    std::uint16_t word;
    std::memcpy(&word, at, 2);
    paint(word, word_mask);
    std::memcpy(at, &word, 2);
  } else {
    paint(at[0], mask >> 8);
    paint(at[1], mask & 0xFFu);
  }
}

// The row runs of a line with q = floor(b / a) < 8 while more than q + 1
// steps are left (so another run follows): each run is q or q + 1 pixels,
// the longer one when the remainder `after` the run before is below r, in
// the 16-bit window at its first byte, whose second byte is known to lie in
// the buffer. `bit` is where the next run starts, `left` the steps still to
// draw; each run steps on by its length and `minor_step`. The state lives
// in locals, which stores through `bytes` cannot change, and the next
// remainder is a select rather than a branch: the slope's digits defeat
// prediction.
template <class Paint>
void short_row_runs(std::uint8_t* const bytes, std::uint32_t& bit, std::uint32_t& left,
                    std::uint32_t& after, std::uint32_t q, std::uint32_t r, std::uint32_t two_a,
                    std::uint32_t minor_step, Paint paint) {
  struct Shape {
    std::uint32_t top;   // the run's bits at the top of 16
    std::uint32_t step;  // from its first bit to the next run's
  };
  const std::uint32_t short_top = (0xFFFF0000u >> q) & 0xFFFFu;
  const Shape shapes[2] = {{short_top, q + minor_step},
                           {short_top | (0x8000u >> q), q + 1 + minor_step}};
  const std::uint32_t up = two_a - r;
  std::uint32_t at_bit = bit;
  std::uint32_t rest = after;
  // The steps left beyond q + 2: while not negative, another run follows.
  auto more = static_cast<std::int32_t>(left - (q + 2));
  const auto short_count = static_cast<std::int32_t>(q);
  while (more >= 0) {
    const std::uint32_t after_short = rest - r;
    const std::uint32_t after_long = rest + up;
    const bool longer = rest < r;
    rest = longer ? after_long : after_short;
    const Shape& shape = shapes[longer];
    paint_pair(bytes + (at_bit >> 3), shape.top >> (at_bit & 7), paint);
    at_bit += shape.step;
    more -= short_count + longer;
  }
  bit = at_bit;
  after = rest;
  left = static_cast<std::uint32_t>(more) + q + 2;
}

}  // namespace

// The Bresenham walk from (x0, y0) visits, at step k = 0 .. b, the major
// coordinate m0 + sm * k and the minor one n0 + sn * t(k) with
// t(k) = floor((2ak + b) / 2b), where b is the major and a the minor absolute
// difference (on a tie, x counts as major). Seen from the other end, the
// same pixels have minor offsets floor((2ak + b - 1) / 2b): so every line is
// walked with its major coordinate growing, from its start (c = b) or from
// its end (c = b - 1), t(k) = floor((2ak + c) / 2b). The steps that land in
// the window are found directly, once per call, and only those are walked.
// The minor coordinate stays the same for runs of floor(b / a) or one more
// steps; a row run is written as one span of bits, a column run with a
// pointer step.
void LowLevelRenderer::draw_line(int x0, int y0, int x1, int y1, bool color) {
  if (y0 == y1) {
    row_run(y0, x0, x1, color);
    return;
  }
  if (x0 == x1) {
    column_run(x0, y0, y1, color);
    return;
  }
  const IntWindow w = int_window();
  if (w.empty()) return;
  const int wx0 = w.x0;
  const int wy0 = w.y0;
  const int wx1 = w.x1;
  const int wy1 = w.y1;
  const auto stride = static_cast<std::uint32_t>(width);
  std::uint8_t* const bytes = buffer;
  // Differences of ints hold 32 bits unsigned.
  const std::uint32_t ax = x1 > x0
                               ? static_cast<std::uint32_t>(x1) - static_cast<std::uint32_t>(x0)
                               : static_cast<std::uint32_t>(x0) - static_cast<std::uint32_t>(x1);
  const std::uint32_t ay = y1 > y0
                               ? static_cast<std::uint32_t>(y1) - static_cast<std::uint32_t>(y0)
                               : static_cast<std::uint32_t>(y0) - static_cast<std::uint32_t>(y1);
  const bool x_major = ax >= ay;
  const std::uint32_t b = x_major ? ax : ay;  // major difference, > 0
  const std::uint32_t a = x_major ? ay : ax;  // minor difference, 0 < a <= b
  const bool forward = x_major ? x0 < x1 : y0 < y1;
  // The end with the smaller major coordinate, and the rounding from there.
  const int m0 = x_major ? (forward ? x0 : x1) : (forward ? y0 : y1);
  const int n0 = x_major ? (forward ? y0 : y1) : (forward ? x0 : x1);
  const int n1 = x_major ? (forward ? y1 : y0) : (forward ? x1 : x0);
  const bool sn = n0 < n1;  // the minor coordinate grows
  const std::uint32_t c = forward ? b : b - 1;
  const int m_lo = x_major ? wx0 : wy0;
  const int m_hi = (x_major ? wx1 : wy1) - 1;
  const int n_lo = x_major ? wy0 : wx0;
  const int n_hi = (x_major ? wy1 : wx1) - 1;

  // Steps whose major coordinate lies in the window.
  const std::int64_t first = std::int64_t{m_lo} - m0;
  const std::int64_t last = std::int64_t{m_hi} - m0;
  if (last < 0 || first > b) return;
  std::uint64_t k0 = first > 0 ? static_cast<std::uint64_t>(first) : 0;
  std::uint64_t k1 = last < b ? static_cast<std::uint64_t>(last) : b;
  // Steps whose minor offset t(k), which runs from 0 to a, lies in
  // [t_lo, t_hi]: from the first k with 2ak + c >= 2b t_lo to the last with
  // 2ak + c < 2b (t_hi + 1).
  const std::int64_t t_lo = sn ? std::int64_t{n_lo} - n0 : std::int64_t{n0} - n_hi;
  const std::int64_t t_hi = sn ? std::int64_t{n_hi} - n0 : std::int64_t{n0} - n_lo;
  if (t_lo > a || t_hi < 0) return;
  const std::uint64_t two_a64 = 2 * std::uint64_t{a};
  const std::uint64_t two_b64 = 2 * std::uint64_t{b};
  if (t_lo > 0) {
    k0 = std::max(k0, scaled_quotient(two_b64, static_cast<std::uint64_t>(t_lo - 1),
                                      two_b64 - c + two_a64 - 1, two_a64));
  }
  if (t_hi < a) {
    k1 = std::min(
        k1, scaled_quotient(two_b64, static_cast<std::uint64_t>(t_hi), two_b64 - c - 1, two_a64));
  }
  if (k0 > k1) return;

  // The state at step k0: minor offset t and remainder rem of (2ak + c) / 2b;
  // rem < 2b, so arithmetic modulo 2^64 gives it exactly.
  std::uint64_t t = 0;
  std::uint64_t rem = c;
  if (k0 > 0) {
    t = scaled_quotient(two_a64, k0, c, two_b64);
    rem = two_a64 * k0 + c - two_b64 * t;
  }
  const auto m = static_cast<std::uint32_t>(m0 + static_cast<std::int64_t>(k0));
  const auto n = static_cast<std::uint32_t>(sn ? n0 + static_cast<std::int64_t>(t)
                                               : n0 - static_cast<std::int64_t>(t));
  const std::uint32_t minor_step = x_major ? (sn ? stride : 0u - stride) : (sn ? 1u : 0u - 1u);
  auto bit = x_major ? n * stride + m : m * stride + n;
  auto left = static_cast<std::uint32_t>(k1 - k0 + 1);

  if (b > INT32_MAX) {
    // Longer than 32-bit run arithmetic reaches: step by step.
    const std::uint32_t major_step = x_major ? 1u : stride;
    for (;;) {
      const auto mask = static_cast<std::uint8_t>(0x80u >> (bit & 7));
      std::uint8_t& byte = bytes[bit >> 3];
      byte =
          color ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
      if (--left == 0) return;
      bit += major_step;
      rem += two_a64;
      if (rem >= two_b64) {
        rem -= two_b64;
        bit += minor_step;
      }
    }
  }

  // Everything below fits 32 bits: 2b < 2^32. A run lasts while
  // rem + 2a * j < 2b; after the first, each run is q = floor(b / a) steps,
  // one more when its starting remainder is below r = 2b mod 2a.
  const std::uint32_t two_a = 2 * a;
  const std::uint32_t two_b = 2 * b;
  const std::uint32_t q = b / a;
  const std::uint32_t r = two_b - q * two_a;
  auto rest = static_cast<std::uint32_t>(rem);
  // From the first step (rem = c) the first run is floor((2b - c - 1) / 2a)
  // + 1 steps, which b = q a + r / 2 gives without a division.
  std::uint32_t run = k0 > 0              ? (two_b - rest - 1) / two_a + 1
                      : forward && r == 0 ? ((q - 1) >> 1) + 1
                                          : (q >> 1) + 1;

  if (x_major && q < 8 && stride >= 8) {
    // Row runs of at most 8 pixels: each lies in the 16-bit window at its
    // first byte. Rows of 8 bits or more leave only a run on the buffer's
    // last row with that window's second byte possibly past the end: on a
    // line going up that is the first run, on one going down one of the
    // last two, the runs that are written with a test.
    auto rows = [&](auto paint) {
      std::uint32_t after = rest + run * two_a - two_b;
      const auto last_byte = static_cast<std::uint32_t>((std::int64_t{width} * height - 1) >> 3);
      for (;;) {
        const std::uint32_t count = run < left ? run : left;
        const std::uint32_t offset = bit & 7;
        const std::uint32_t mask = (0xFFFFu >> offset) & ~(0xFFFFu >> (offset + count));
        std::uint8_t* byte = bytes + (bit >> 3);
        paint(byte[0], mask >> 8);
        if ((bit >> 3) < last_byte) paint(byte[1], mask & 0xFFu);
        left -= count;
        if (left == 0) return;
        bit += count + minor_step;
        // Where registers are 64 bits wide, the runs between the first and
        // the last two in a loop of their own (it leaves at least one step);
        // 32-bit devices keep the smaller code.
        if constexpr (sizeof(void*) >= 8) {
          short_row_runs(bytes, bit, left, after, q, r, two_a, minor_step, paint);
        }
        const std::uint32_t longer = after < r ? 1u : 0u;
        run = q + longer;
        after = after + (two_a & (0u - longer)) - r;
      }
    };
    with_writer(color, rows);
    return;
  }
  if (!x_major && (stride & 7) == 0) {
    // Column runs where every row starts on a byte: one mask per run, a
    // pointer step per row.
    auto columns = [&](auto paint) {
      std::uint32_t after = rest + run * two_a - two_b;
      const std::uint32_t row_bytes = stride >> 3;
      for (;;) {
        const std::uint32_t count = run < left ? run : left;
        std::uint8_t* at = bytes + (bit >> 3);
        const std::uint32_t mask = 0x80u >> (bit & 7);
        paint(*at, mask);
        for (std::uint32_t i = 1; i < count; ++i) paint(at[i * row_bytes], mask);
        left -= count;
        if (left == 0) return;
        bit += count * stride + minor_step;
        const std::uint32_t longer = after < r ? 1u : 0u;
        run = q + longer;
        after = after + (two_a & (0u - longer)) - r;
      }
    };
    with_writer(color, columns);
    return;
  }
  // Long runs: a span of bits or a column each.
  std::uint32_t after = rest + run * two_a - two_b;
  for (;;) {
    const std::uint32_t count = run < left ? run : left;
    if (x_major) {
      renderer_detail::write_run(bytes, bit, count, color);
      bit += count + minor_step;
    } else {
      run_down(bit, count, color);
      bit += count * stride + minor_step;
    }
    left -= count;
    if (left == 0) return;
    const std::uint32_t longer = after < r ? 1u : 0u;
    run = q + longer;
    after = after + (two_a & (0u - longer)) - r;
  }
}

void LowLevelRenderer::draw_rectangle(int x, int y, int w, int h, bool color) {
  rounded_edges(x, y, w, h, -1, color);
}

void LowLevelRenderer::draw_filled_rectangle(int x, int y, int w, int h, bool color) {
  if (h <= 0) return;
  // Far ends beyond the int range lie outside every buffer, as their clamps do.
  block_run(x, y, clamp_to_int(std::int64_t{x} + w - 1), clamp_to_int(std::int64_t{y} + h - 1),
            color);
}

void LowLevelRenderer::draw_rounded_rectangle(int x, int y, int w, int h, int r, bool color) {
  const int half = (w < h ? w : h) / 2;
  if (r > half) r = half;
  if (r < 0) r = 0;
  rounded_edges(x, y, w, h, r, color);
  if (r > 0) {
    quarter_arcs(w - 1 - 2 * r, h - 1 - 2 * r, r, std::int64_t{x} + r, std::int64_t{y} + r, 0xF,
                 color);
  }
}

// The far edges held in int: one beyond its range lies outside every
// window, and so does the end of the range it is moved to. A rounded
// rectangle's edges leave out what its corners cover and are drawn only
// where something is left (w > 2r, h > 2r): ends cut to the int range keep
// their order, or both lie at one end of it, outside every window.
void LowLevelRenderer::rounded_edges(int x, int y, int w, int h, int r, bool color) {
  const int right = clamp_to_int(std::int64_t{x} + w - 1);
  const int bottom = clamp_to_int(std::int64_t{y} + h - 1);
  int left_end = x;
  int right_end = right;
  int top_end = y;
  int bottom_end = bottom;
  if (r > 0) {
    left_end = clamp_to_int(std::int64_t{x} + r);
    right_end = clamp_to_int(std::int64_t{x} + w - 1 - r);
    top_end = clamp_to_int(std::int64_t{y} + r);
    bottom_end = clamp_to_int(std::int64_t{y} + h - 1 - r);
  }
  if (r < 0 || left_end <= right_end) {
    row_run(y, left_end, right_end, color);
    row_run(bottom, left_end, right_end, color);
  }
  if (r < 0 || top_end <= bottom_end) {
    column_run(x, top_end, bottom_end, color);
    column_run(right, top_end, bottom_end, color);
  }
}
