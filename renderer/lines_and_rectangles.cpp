// Lines, outlined, filled and rounded rectangles.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "renderer/bits.h"
#include "renderer/config.h"
#include "renderer/low_level_renderer.h"
#include "renderer/wide.h"

using renderer_detail::clamp_to_int;
using renderer_detail::divide;
using renderer_detail::Division;
using renderer_detail::wide_product;

namespace {

// The loops of their own for the middle runs of short row and column runs
// pay where registers are 64 bits wide; 32-bit cores keep the smaller code.
constexpr bool short_run_loops = renderer_detail::wide_registers;

using renderer_detail::write_mask;
using renderer_detail::write_word;

// Runs `loop` with the colour as a constant (a std::bool_constant, which
// its lambdas take as `color` in place of the argument): the loop is made
// once per colour.
template <class Loop>
[[gnu::always_inline]] inline void with_color(bool color, Loop loop) {
  if (color) {
    loop(std::true_type{});
  } else {
    loop(std::false_type{});
  }
}

// The line's run rule (see draw_line): after its first run each run is q =
// floor(b / a) steps, one more when the remainder `after` the run before
// is below b mod a; the remainder then grows by a - b mod a, else it shrinks
// by b mod a.
struct LineRuns {
  std::uint32_t q;
  std::uint32_t b_mod_a;
  std::uint32_t a;
  std::uint32_t after;  // the remainder after the last run decided

  // Decides the next run: whether it is the longer one. For loops that
  // branch on it, so that each length can have its own copy of the run: the
  // rule is a branch here too, as where the lengths repeat with the slope it
  // predicts well, and a select measured slower, its compare on the chain
  // from one run to the next.
  [[gnu::always_inline]] bool next_is_longer() {
    if (after < b_mod_a) {
      after += a - b_mod_a;
      return true;
    }
    after -= b_mod_a;
    return false;
  }
  // The length of the next run, by the same rule without a branch, which is
  // shorter where runs are long or few.
  [[gnu::always_inline]] std::uint32_t next_length() {
    const std::uint32_t longer = after < b_mod_a ? 1u : 0u;
    after = after + (a & (0u - longer)) - b_mod_a;
    return q + longer;
  }
};

// For each q below 8, the 16 bits of a run of q and of q + 1 pixels from
// each offset in a byte, in memory order.
struct RowRunTable {
  std::uint16_t masks[8][2][8];  // [q][longer][offset]
};
constexpr RowRunTable make_row_run_table() {
  RowRunTable table{};
  for (std::uint32_t q = 0; q < 8; ++q) {
    for (std::uint32_t longer = 0; longer < 2; ++longer) {
      const std::uint32_t top = (0xFFFF0000u >> (q + longer)) & 0xFFFFu;
      for (std::uint32_t offset = 0; offset < 8; ++offset) {
        const std::array<std::uint8_t, 2> pair = {static_cast<std::uint8_t>((top >> offset) >> 8),
                                                  static_cast<std::uint8_t>(top >> offset)};
        table.masks[q][longer][offset] = std::bit_cast<std::uint16_t>(pair);
      }
    }
  }
  return table;
}
constexpr RowRunTable row_run_table = make_row_run_table();

// The row runs of a line with q < 8 while more than q + 1 steps are left
// (so another run follows): each run of q or q + 1 pixels in the 16-bit
// window at its first byte, whose second byte is known to lie in the buffer.
// `bit` is where the next run starts, `left` the steps still to draw; each
// run steps on by its length and `minor_step`. The state lives in locals,
// which stores through `bytes` cannot change, and the masks come from the
// table above. Each side of the rule's branch has its own copy of the run,
// with its row of masks, its step and its count as constants, which
// optimisers do not always make by themselves, and its own test for the
// end, so that no block joins the two copies again.
template <class Color>
void short_row_runs(std::uint8_t* const bytes, std::uint32_t& bit, std::uint32_t& left,
                    LineRuns& line_runs, std::uint32_t minor_step, Color color) {
  LineRuns runs = line_runs;
  const std::uint32_t q = runs.q;
  const auto& masks = row_run_table.masks[q];
  const std::uint32_t steps[2] = {q + minor_step, q + 1 + minor_step};
  std::uint32_t at_bit = bit;
  // The steps left beyond q + 2: while not negative, another run follows.
  auto more = static_cast<std::int32_t>(left - (q + 2));
  const auto short_count = static_cast<std::int32_t>(q);
  // A run of q + longer pixels, written out in each branch below.
  const auto write_run = [&](std::uint32_t longer) {
    write_word(bytes + (at_bit >> 3), masks[longer][at_bit & 7], color);
    at_bit += steps[longer];
    more -= short_count + static_cast<std::int32_t>(longer);
  };
  if (more >= 0) {
    for (;;) {
      if (runs.next_is_longer()) {
        write_run(1);
        if (more < 0) break;
      } else {
        write_run(0);
        if (more < 0) break;
      }
    }
  }
  bit = at_bit;
  line_runs = runs;
  left = static_cast<std::uint32_t>(more) + q + 2;
}

// The column runs of a line with q < 8 steps a run, where every row starts
// on a byte, while more than q steps are left (so that the row below a
// run's q-th pixel belongs to the line): each run q or q + 1 pixels down one
// column. As with the row runs, each side of the rule's branch has its own
// copy of the run, which writes the last pixel only in the longer one; the loop over the first q
// has the same count in every run (none at all for the commonest counts, 1 and 2, which get a loop
// each). `bit` is where the next run starts, `left` the steps still to draw; each run steps on by
// its length in rows and `minor_step`.
template <std::uint32_t FixedQ, class Color>
void column_runs_of(std::uint8_t* const bytes, std::uint32_t& bit, std::uint32_t& left,
                    LineRuns& line_runs, std::uint32_t stride, std::uint32_t minor_step,
                    Color color) {
  LineRuns runs = line_runs;
  const std::uint32_t q = FixedQ != 0 ? FixedQ : runs.q;
  const std::uint32_t steps[2] = {q * stride + minor_step, (q + 1) * stride + minor_step};
  const std::size_t row_bytes = stride >> 3;
  std::uint32_t at_bit = bit;
  std::uint32_t steps_left = left;
  // A run of q + longer pixels, written out in each branch below.
  const auto write_run = [&](std::uint32_t longer) {
    std::uint8_t* at = bytes + (at_bit >> 3);
    const auto mask = static_cast<std::uint8_t>(0x80u >> (at_bit & 7));
    for (std::uint32_t i = 0; i < q; ++i, at += row_bytes) write_mask(at, mask, color);
    if (longer != 0) write_mask(at, mask, color);
    at_bit += steps[longer];
    steps_left -= q + longer;
  };
  while (steps_left > q) {
    if (runs.next_is_longer()) {
      write_run(1);
    } else {
      write_run(0);
    }
  }
  bit = at_bit;
  line_runs = runs;
  left = steps_left;
}

template <class Color>
void short_column_runs(std::uint8_t* const bytes, std::uint32_t& bit, std::uint32_t& left,
                       LineRuns& runs, std::uint32_t stride, std::uint32_t minor_step,
                       Color color) {
  switch (runs.q) {
    case 1:
      column_runs_of<1>(bytes, bit, left, runs, stride, minor_step, color);
      break;
    case 2:
      column_runs_of<2>(bytes, bit, left, runs, stride, minor_step, color);
      break;
    default:
      column_runs_of<0>(bytes, bit, left, runs, stride, minor_step, color);
      break;
  }
}

}  // namespace

// The Bresenham walk from (x0, y0) visits, at step k = 0 .. b, the major
// coordinate m0 + sm * k and the minor one n0 + sn * t(k) with
// t(k) = floor((2ak + b) / 2b), where b is the major and a the minor absolute
// difference (on a tie, x counts as major). Seen from the other end, the
// same pixels have minor offsets floor((2ak + b - 1) / 2b): so every line is
// walked with its major coordinate growing, from its start (c = b) or from
// its end (c = b - 1), t(k) = floor((2ak + c) / 2b) = floor((ak + h0) / b)
// with h0 = floor(c / 2), as 2ak is even. The steps that land in the window
// are found directly, once per call, and only those are walked, with the
// remainder h of (ak + h0) / b, which stays below b < 2^32. The minor
// coordinate stays the same for runs of floor(b / a) or one more steps
// (LineRuns); a row run is written as one span of bits, a column run with
// a pointer step.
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
  const std::uint32_t h0 = (forward ? b : b - 1) >> 1;
  const int m_lo = x_major ? wx0 : wy0;
  const int m_hi = (x_major ? wx1 : wy1) - 1;
  const int n_lo = x_major ? wy0 : wx0;
  const int n_hi = (x_major ? wy1 : wx1) - 1;

  // Steps whose major coordinate lies in the window.
  const std::int64_t first = std::int64_t{m_lo} - m0;
  const std::int64_t last = std::int64_t{m_hi} - m0;
  if (last < 0 || first > b) return;
  auto k0 = static_cast<std::uint32_t>(first > 0 ? first : 0);
  auto k1 = static_cast<std::uint32_t>(last < b ? last : b);
  // Steps whose minor offset t(k), which runs from 0 to a, lies in
  // [t_lo, t_hi]: from the first k with ak + h0 >= b t_lo to the last with
  // ak + h0 < b (t_hi + 1). The products stay below 2^64 and the quotients,
  // at most b, below 2^32.
  const std::int64_t t_lo = sn ? std::int64_t{n_lo} - n0 : std::int64_t{n0} - n_hi;
  const std::int64_t t_hi = sn ? std::int64_t{n_hi} - n0 : std::int64_t{n0} - n_lo;
  if (t_lo > a || t_hi < 0) return;
  if (t_lo > 0) {
    const std::uint64_t reach = wide_product(b, static_cast<std::uint32_t>(t_lo)) - h0;
    k0 = std::max(k0, divide(reach + a - 1, a).quotient);
  }
  if (t_hi < a) {
    const std::uint64_t reach = wide_product(b, static_cast<std::uint32_t>(t_hi + 1)) - h0;
    k1 = std::min(k1, divide(reach - 1, a).quotient);
  }
  if (k0 > k1) return;

  // The state at step k0: minor offset t and remainder h of (ak + h0) / b.
  const Division start = k0 > 0 ? divide(wide_product(a, k0) + h0, b) : Division{0, h0};
  const std::uint32_t m = static_cast<std::uint32_t>(m0) + k0;
  const std::uint32_t n = sn ? static_cast<std::uint32_t>(n0) + start.quotient
                             : static_cast<std::uint32_t>(n0) - start.quotient;
  const std::uint32_t minor_step = x_major ? (sn ? stride : 0u - stride) : (sn ? 1u : 0u - 1u);
  auto bit = x_major ? renderer_detail::row_start(n, stride, zero) + m
                     : renderer_detail::row_start(m, stride, zero) + n;
  std::uint32_t left = k1 - k0 + 1;

  // A run lasts while h + a j < b; after the first, each run is
  // q = floor(b / a) steps, one more when its starting remainder is below
  // b mod a.
  const Division runs_of = renderer_detail::divide_32(b, a);
  const std::uint32_t q = runs_of.quotient;
  const std::uint32_t b_mod_a = runs_of.remainder;
  const std::uint32_t h = start.remainder;
  // From the first step (h = h0) the first run is floor((b - h0 - 1) / a)
  // + 1 steps, which b = q a + b mod a gives without a division.
  std::uint32_t run = k0 > 0 ? renderer_detail::divide_32(b - h - 1, a).quotient + 1
                      : forward && b_mod_a == 0 ? ((q - 1) >> 1) + 1
                                                : (q >> 1) + 1;
  // The runs after it, from the remainder after it.
  LineRuns runs{q, b_mod_a, a, h + run * a - b};

  if (x_major && q < 8 && stride >= 8) {
    // Row runs of at most 8 pixels: each lies in the 16-bit window at its
    // first byte. Rows of 8 bits or more leave only a run on the last row
    // drawing reaches with that window's second byte possibly past the
    // buffer's end (the byte of the row's last bit, found here): on a
    // line going up that is the first run, on one going down one of the
    // last two, the runs that are written with a test.
    auto rows = [&](auto color) {
      // A copy of its own, which stores through `bytes` cannot change.
      LineRuns row_runs = runs;
      const std::uint32_t last_byte = (row_bit(end_row) - 1) >> 3;
      for (;;) {
        const std::uint32_t count = run < left ? run : left;
        const std::uint32_t offset = bit & 7;
        const std::uint32_t mask = (0xFFFFu >> offset) & ~(0xFFFFu >> (offset + count));
        std::uint8_t* byte = bytes + (bit >> 3);
        write_mask(byte, static_cast<std::uint8_t>(mask >> 8), color);
        if ((bit >> 3) < last_byte) write_mask(byte + 1, static_cast<std::uint8_t>(mask), color);
        left -= count;
        if (left == 0) return;
        bit += count + minor_step;
        // The runs between the first and the last two in a loop of their
        // own (it leaves at least one step).
        if constexpr (short_run_loops) {
          short_row_runs(bytes, bit, left, row_runs, minor_step, color);
        }
        run = row_runs.next_length();
      }
    };
    with_color(color, rows);
    return;
  }
  if (!x_major && (stride & 7) == 0) {
    // Column runs where every row starts on a byte: one mask per run, a
    // pointer step per row.
    auto columns = [&](auto color) {
      LineRuns column_runs = runs;
      const std::uint32_t row_bytes = stride >> 3;
      for (;;) {
        const std::uint32_t count = run < left ? run : left;
        std::uint8_t* at = bytes + (bit >> 3);
        const auto mask = static_cast<std::uint8_t>(0x80u >> (bit & 7));
        write_mask(at, mask, color);
        for (std::uint32_t i = 1; i < count; ++i) write_mask(at + i * row_bytes, mask, color);
        left -= count;
        if (left == 0) return;
        bit += count * stride + minor_step;
        if constexpr (short_run_loops) {
          if (q < 8) {
            short_column_runs(bytes, bit, left, column_runs, stride, minor_step, color);
            if (left == 0) return;
          }
        }
        run = column_runs.next_length();
      }
    };
    with_color(color, columns);
    return;
  }
  // Every other line: a span of bits or a column a run.
  for (;;) {
    const std::uint32_t count = run < left ? run : left;
    if (x_major) {
      renderer_detail::write_run(bytes, bit, count, color);
      bit += count + minor_step;
    } else {
      renderer_detail::write_column(bytes, stride, bit, count, color);
      bit += count * stride + minor_step;
    }
    left -= count;
    if (left == 0) return;
    run = runs.next_length();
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
