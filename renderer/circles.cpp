// Circles, filled circles, corner arcs and the corners of rounded
// rectangles.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "renderer/bits.h"
#include "renderer/config.h"
#include "renderer/low_level_renderer.h"
#include "renderer/octant_walk.h"
#include "renderer/wide.h"

using renderer_detail::Axis;
using renderer_detail::bits_32;
using renderer_detail::find_axis;
using renderer_detail::isqrt;
using renderer_detail::wide_product;
using renderer_detail::write_row_pair;
using renderer_detail::write_row_pair_32;

namespace {

// The painters of the octant walk's steps for LowLevelRenderer::quarter_arcs:
// the four quarters of a shape inside the window by bit index
// (InsideQuarters, and AlignedQuarters where rows are whole bytes), or one
// quarter point by point in the window (ClippedQuarter).

// The four quarters of a shape that lies wholly inside the window, whose bit
// indices hold 32 bits: the left and upper centres at bit index upper_left,
// the right ones `across` bits and the lower ones `down` bits further. Each
// step writes its eight points.
struct InsideQuarters {
  std::uint8_t* bytes;
  std::uint32_t stride;
  std::uint32_t upper_left, upper_right, lower_left, lower_right;
  bool color;
  std::uint32_t ox_rows = 0;  // ox * stride
  std::uint32_t oy_rows = 0;  // oy * stride

  InsideQuarters(std::uint8_t* bytes, std::uint32_t stride, std::uint32_t upper_left,
                 std::uint32_t across, std::uint32_t down, bool color)
      : bytes(bytes),
        stride(stride),
        upper_left(upper_left),
        upper_right(upper_left + across),
        lower_left(upper_left + down),
        lower_right(upper_left + down + across),
        color(color) {}
  void begin_run(std::int32_t ox) { ox_rows = static_cast<std::uint32_t>(ox) * stride; }
  void operator()(std::int32_t step_x, std::int32_t step_y) {
    using renderer_detail::write_bit;
    const auto ox = static_cast<std::uint32_t>(step_x);
    const auto oy = static_cast<std::uint32_t>(step_y);
    write_bit(bytes, lower_right + oy_rows + ox, color);
    write_bit(bytes, lower_right + ox_rows + oy, color);
    write_bit(bytes, upper_right - oy_rows + ox, color);
    write_bit(bytes, upper_right - ox_rows + oy, color);
    write_bit(bytes, upper_left - oy_rows - ox, color);
    write_bit(bytes, upper_left - ox_rows - oy, color);
    write_bit(bytes, lower_left + oy_rows - ox, color);
    write_bit(bytes, lower_left + ox_rows - oy, color);
    oy_rows += stride;
  }
};

// The same for rows that start on byte boundaries, `row_bytes` bytes long,
// where a column has the same byte and mask in every row. Through a run of
// one ox the two steep columns (cx +- ox) keep their bytes and masks and
// only their rows move, and the run's flat points (columns cx +- oy in rows
// cy +- ox) form one row run a side, written at the run's end rather than a
// point a step: those points share bytes, and each read-modify-write of one
// would wait on the store of the step before. Both sides' runs go as one
// 32-bit word a row where they lie within 32 bits (near the top and
// bottom), else as one 16-bit word a row a side (where a run fits one): a
// word read over part of a word just stored waits for that store to finish.
// One copy a colour: with the colour a constant each write is a single OR
// or AND into memory.
template <bool color>
struct AlignedQuarters {
  std::uint8_t* bytes;
  std::ptrdiff_t rows;   // bytes a row
  std::ptrdiff_t lower;  // bytes from the upper centres' rows to the lower ones'
  std::uint32_t upper_left, right;
  std::ptrdiff_t near = 0;  // oy rows
  std::ptrdiff_t far = 0;   // ox rows
  std::uint8_t* at_right = nullptr;
  std::uint8_t* at_left = nullptr;
  std::uint8_t right_mask = 0;
  std::uint8_t left_mask = 0;

  void begin_run(std::int32_t ox) {
    const auto uox = static_cast<std::uint32_t>(ox);
    far = ox * rows;
    at_right = bytes + ((right + uox) >> 3);
    at_left = bytes + ((upper_left - uox) >> 3);
    right_mask = static_cast<std::uint8_t>(0x80u >> ((right + uox) & 7));
    left_mask = static_cast<std::uint8_t>(0x80u >> ((upper_left - uox) & 7));
  }
  void operator()(std::int32_t, std::int32_t) {
    using renderer_detail::write_mask;
    write_mask(at_right + lower + near, right_mask, color);
    write_mask(at_right - near, right_mask, color);
    write_mask(at_left + lower + near, left_mask, color);
    write_mask(at_left - near, left_mask, color);
    near += rows;
  }
  void end_run(std::int32_t, std::int32_t first_y, std::int32_t last_y) {
    const auto first = static_cast<std::uint32_t>(first_y);
    const auto last = static_cast<std::uint32_t>(last_y);
    const std::uint32_t left_end = upper_left - first;
    const std::uint32_t left_start = upper_left - last;
    const std::uint32_t base = left_start & ~7u;
    if (right + last - base < 32) {
      write_row_pair_32(bytes + (base >> 3),
                        bits_32(left_start - base, left_end - base) |
                            bits_32(right + first - base, right + last - base),
                        lower + far, -far, color);
    } else {
      write_row_pair(bytes, right + first, right + last, lower + far, -far, color);
      write_row_pair(bytes, left_start, left_end, lower + far, -far, color);
    }
  }
};

// The whole walk of a shape inside the window with the aligned painter of
// `color`, rows `row_bytes` bytes long.
template <bool color>
void paint_aligned_quarters(std::uint8_t* bytes, std::uint32_t row_bytes, std::uint32_t upper_left,
                            std::uint32_t across, std::uint32_t down, std::int32_t r) {
  // down may stand for a negative distance (a stretch of -1).
  AlignedQuarters<color> paint{bytes, static_cast<std::ptrdiff_t>(row_bytes),
                               static_cast<std::int32_t>(down) / 8, upper_left,
                               upper_left + across};
  renderer_detail::walk_whole_octant(r, paint);
}

// Where and how ClippedQuarter writes: the buffer and the window.
struct ClippedWindow {
  std::uint8_t* bytes;
  std::uint32_t stride;         // the buffer's width
  std::uint32_t origin;         // the bit index of the window's first pixel
  std::uint32_t width, height;  // the window's
  bool color;
};

// One quarter of a shape about a centre seen from the window along each
// axis, point by point: only the points in the window are written.
struct ClippedQuarter {
  const ClippedWindow& w;
  const Axis& x;
  const Axis& y;
  bool rightwards, downwards;

  // (x + ox, y + oy), then (x + oy, y + ox), turned into the quarter.
  void operator()(std::int32_t step_x, std::int32_t step_y) const {
    const auto ox = static_cast<std::uint32_t>(step_x);
    const auto oy = static_cast<std::uint32_t>(step_y);
    for (int point = 0; point < 2; ++point) {
      const std::uint32_t dx = point == 0 ? ox : oy;
      const std::uint32_t dy = point == 0 ? oy : ox;
      const std::uint32_t u = rightwards ? x.centre + dx : x.centre - dx;
      const std::uint32_t v = downwards ? y.centre + dy : y.centre - dy;
      if (u >= w.width || v >= w.height) continue;
      // Drawing stays within a buffer's first 2^32 bits.
      renderer_detail::write_bit(w.bytes, w.origin + v * w.stride + u, w.color);
    }
  }
};

}  // namespace

void LowLevelRenderer::draw_circle(int cx, int cy, int r, bool color) {
  if (r >= 0) quarter_arcs(0, 0, r, cx, cy, 0xF, color);
}

namespace {

// A centre c seen from the window's extent lo .. hi along one axis: the
// offsets 0 .. h from c, both ways, meet the extent when h >= near(), and
// then cover low - min(h, before) .. high + min(h, after), where low and
// high are c moved into the extent from below and from above (c itself when
// it lies there). The extent's farthest point lies far() from c. Every
// distance holds 32 bits unsigned.
struct Reach {
  Reach(int c, int lo, int hi)
      : low(static_cast<std::uint32_t>(std::max(c, lo))),
        high(static_cast<std::uint32_t>(std::min(c, hi))),
        before(low - static_cast<std::uint32_t>(lo)),
        after(static_cast<std::uint32_t>(hi) - high) {}
  std::uint32_t near() const { return low - high; }
  std::uint32_t far() const { return std::max(before, after); }
  std::uint32_t first(std::uint32_t h) const { return low - std::min(h, before); }
  std::uint32_t last(std::uint32_t h) const { return high + std::min(h, after); }

  std::uint32_t low;
  std::uint32_t high;
  std::uint32_t before;
  std::uint32_t after;
};

}  // namespace

// Rows cy - t and cy + t hold the columns cx - h .. cx + h, h the integer
// square root of r^2 - t^2. Only the offsets t of rows in the window are
// visited, from the centre out, until h no longer reaches the window; the
// band of rows that cover the window's whole width is one block. Up to
// r = 46340 (r^2 < 2^31) each h is stepped from the last in 32 bits, which
// over all rows moves at most r; larger circles take a square root per
// visible row.
void LowLevelRenderer::draw_filled_circle(int cx, int cy, int r, bool color) {
  if (r < 0) return;
  const IntWindow w = int_window();
  if (w.empty()) return;
  const Reach across(cx, w.x0, w.x1 - 1);
  const Reach rows(cy, w.y0, w.y1 - 1);
  const auto ur = static_cast<std::uint32_t>(r);
  std::uint32_t t = rows.near();
  if (across.near() > ur || t > ur) return;
  // The upper row cy - t is in the window while t <= rows.before, the lower
  // one cy + t while t <= rows.after.
  const std::uint32_t last = std::min(ur, rows.far());
  const std::uint64_t rr = wide_product(ur, ur);
  const auto stride = static_cast<std::uint32_t>(width);
  // Rows with t <= band reach past both sides of the window.
  const std::uint32_t reach = across.far();
  if (reach <= ur) {
    const auto band = static_cast<std::uint32_t>(
        isqrt(static_cast<std::int64_t>(rr - wide_product(reach, reach))));
    if (band >= t) {
      const std::uint32_t m = std::min(band, last);
      const std::uint32_t top = rows.first(m);
      renderer_detail::write_block(
          buffer, stride,
          renderer_detail::row_start(top, stride, zero) + static_cast<std::uint32_t>(w.x0),
          static_cast<std::uint32_t>(w.x1 - w.x0 - 1), rows.last(m) - top + 1, color);
      t = m + 1;
    }
  }
  const bool small = r <= 46340;
  std::uint32_t room = 0;  // r^2 - t^2, while small
  std::uint32_t h = 0;
  std::uint32_t h_squared = 0;
  if (small && t <= last) {
    room = static_cast<std::uint32_t>(rr) - t * t;
    h = renderer_detail::isqrt_digits(room);
    h_squared = h * h;
  }
  // Both rows of an offset t share their columns, cut to the window once.
  // Their bit indices are kept modulo 2^32, exact for rows in the buffer.
  std::uint8_t* const bytes = buffer;
  const std::uint32_t gap = across.near();
  const std::uint32_t centre = row_bit(cy);
  std::uint32_t up = centre - t * stride;
  std::uint32_t down = centre + t * stride;
  for (; t <= last; ++t, up -= stride, down += stride) {
    if (small) {
      while (h_squared > room) {
        h_squared -= 2 * h - 1;
        --h;
      }
    } else {
      h = static_cast<std::uint32_t>(isqrt(static_cast<std::int64_t>(rr - wide_product(t, t))));
    }
    room -= 2 * t + 1;
    if (h < gap) return;
    const std::uint32_t a = across.first(h);
    const std::uint32_t b = across.last(h);
    if (t <= rows.before) renderer_detail::write_row(bytes, up + a, up + b, color);
    if (t != 0 && t <= rows.after) renderer_detail::write_row(bytes, down + a, down + b, color);
  }
}

void LowLevelRenderer::draw_corner_arc(int cx, int cy, int r, int corner, bool color) {
  if (corner >= 0 && corner <= 3 && r >= 0) {
    quarter_arcs(0, 0, r, cx, cy, 1u << corner, color);
  }
}

// Each step (ox, oy) of the octant walk gives two points per quarter:
// quarter 0 (right, below) (right + ox, bottom + oy) and
// (right + oy, bottom + ox), and the other quarters the same with the
// offsets negated that go left (quarters 2 and 3) or up (1 and 2).
void LowLevelRenderer::quarter_arcs(int stretch_x, int stretch_y, int r, std::int64_t cx,
                                    std::int64_t cy, unsigned quarters, bool color) {
  const IntWindow& w = int_window();
  if (w.empty()) return;
  const int wide = w.x1 - w.x0;
  const int high = w.y1 - w.y0;
  // The bit of the window's first pixel, which both ways below count from.
  const std::uint32_t origin = row_bit(w.y0) + static_cast<std::uint32_t>(w.x0);
  // A whole shape wholly inside the window, by bit index; single quarters
  // (draw_corner_arc alone) always go point by point.
  if (quarters == 0xF) {
    const std::int64_t left = cx - w.x0;
    const std::int64_t top = cy - w.y0;
    if (left - r >= 0 && left + stretch_x + r < wide && top - r >= 0 &&
        top + stretch_y + r < high) {
      const auto stride = static_cast<std::uint32_t>(width);
      const std::uint32_t upper_left =
          origin + static_cast<std::uint32_t>(top) * stride + static_cast<std::uint32_t>(left);
      const auto across = static_cast<std::uint32_t>(stretch_x);
      const std::uint32_t down = static_cast<std::uint32_t>(stretch_y) * stride;
      // The aligned painter's words reach up to three bytes past the first
      // byte of a row run, which lie in the buffer while a row of at least
      // three bytes is left below the shape.
      if (!renderer_detail::size_optimised && stride % 8 == 0 && stride >= 24 &&
          cy + stretch_y + r + 1 < end_row) {
        const auto painter = color ? paint_aligned_quarters<true> : paint_aligned_quarters<false>;
        painter(buffer, stride >> 3, upper_left, across, down, r);
      } else {
        renderer_detail::walk_whole_octant(
            r, InsideQuarters(buffer, stride, upper_left, across, down, color));
      }
      return;
    }
  }
  // Point by point, the steps whose row y +- oy, then those whose column
  // x +- oy, lies in the window: their number depends on the window, not on
  // r. Steps in both are walked twice, which changes nothing.
  const ClippedWindow window{buffer,
                             static_cast<std::uint32_t>(width),
                             origin,
                             static_cast<std::uint32_t>(wide),
                             static_cast<std::uint32_t>(high),
                             color};
  for (unsigned k = 0; k < 4; ++k) {
    if ((quarters >> k & 1) == 0) continue;
    const bool rightwards = k < 2;
    const bool downwards = k == 0 || k == 3;
    Axis x;
    Axis y;
    find_axis(cx, (rightwards ? stretch_x : 0) - w.x0, wide, r, rightwards, x);
    find_axis(cy, (downwards ? stretch_y : 0) - w.y0, high, r, downwards, y);
    if (x.lo > x.hi || y.lo > y.hi) continue;
    for (int pass = 0; pass < 2; ++pass) {
      const Axis& along = pass == 0 ? y : x;
      renderer_detail::walk_octant(r, along.lo, along.hi,
                                   ClippedQuarter{window, x, y, rightwards, downwards});
    }
  }
}
