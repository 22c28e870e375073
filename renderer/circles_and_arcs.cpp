// Circles, filled circles, ellipses, filled ellipses, arcs and corner arcs.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "renderer/bits.h"
#include "renderer/config.h"
#include "renderer/low_level_renderer.h"
#include "renderer/walks.h"

using renderer_detail::Axis;
using renderer_detail::bits_32;
using renderer_detail::find_axis;
using renderer_detail::isqrt;
using renderer_detail::write_row_pair;
using renderer_detail::write_row_pair_32;

namespace {

// Where and how the clipped walk writes: the buffer and the window.
struct QuarterWalk {
  std::uint8_t* bytes;
  std::uint32_t stride;         // the buffer's width
  std::uint32_t origin;         // the bit index of the window's first pixel
  std::uint32_t width, height;  // the window's
  bool color;
};

// The four quarters of a circle that lies wholly inside the buffer, whose
// bit indices hold 32 bits, as LowLevelRenderer::quarter_arcs draws them:
// the left and upper centres at bit index upper_left, the right ones
// `across` bits and the lower ones `down` bits further. Each step writes
// its eight points.
struct InsideQuarters {
  std::uint8_t* bytes;
  std::uint32_t stride;
  std::uint32_t upper_left, upper_right, lower_left, lower_right;
  bool color;
  std::uint32_t ox_rows = 0;  // ox * stride
  std::uint32_t oy_rows = 0;  // oy * stride

  void begin_run(std::int32_t ox) { ox_rows = static_cast<std::uint32_t>(ox) * stride; }
  void end_run(std::int32_t, std::int32_t, std::int32_t) {}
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

[[gnu::noinline]] void paint_quarters(std::uint8_t* bytes, std::uint32_t stride,
                                      std::uint32_t upper_left, std::uint32_t across,
                                      std::uint32_t down, std::int32_t r, bool color) {
  InsideQuarters paint;
  paint.bytes = bytes;
  paint.stride = stride;
  paint.upper_left = upper_left;
  paint.upper_right = upper_left + across;
  paint.lower_left = upper_left + down;
  paint.lower_right = paint.lower_left + across;
  paint.color = color;
  renderer_detail::walk_whole_octant(r, paint);
}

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

template <bool color>
[[gnu::noinline]] void paint_aligned_quarters(std::uint8_t* bytes, std::uint32_t row_bytes,
                                              std::uint32_t upper_left, std::uint32_t across,
                                              std::uint32_t down, std::int32_t r) {
  AlignedQuarters<color> paint;
  paint.bytes = bytes;
  paint.rows = static_cast<std::ptrdiff_t>(row_bytes);
  // down may stand for a negative distance (a stretch of -1).
  paint.lower = static_cast<std::int32_t>(down) / 8;
  paint.upper_left = upper_left;
  paint.right = upper_left + across;
  renderer_detail::walk_whole_octant(r, paint);
}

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
  const std::uint64_t rr = std::uint64_t{ur} * ur;
  const auto stride = static_cast<std::uint32_t>(width);
  // Rows with t <= band reach past both sides of the window.
  const std::uint32_t reach = across.far();
  if (reach <= ur) {
    const auto band = static_cast<std::uint32_t>(
        isqrt(static_cast<std::int64_t>(rr - std::uint64_t{reach} * reach)));
    if (band >= t) {
      const std::uint32_t m = std::min(band, last);
      const std::uint32_t top = rows.first(m);
      fill_block(top * stride + static_cast<std::uint32_t>(w.x0),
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
  std::uint32_t up = (static_cast<std::uint32_t>(cy) - t) * stride;
  std::uint32_t down = (static_cast<std::uint32_t>(cy) + t) * stride;
  for (; t <= last; ++t, up -= stride, down += stride) {
    if (small) {
      while (h_squared > room) {
        h_squared -= 2 * h - 1;
        --h;
      }
    } else {
      h = static_cast<std::uint32_t>(isqrt(static_cast<std::int64_t>(rr - std::uint64_t{t} * t)));
    }
    room -= 2 * t + 1;
    if (h < gap) return;
    const std::uint32_t a = across.first(h);
    const std::uint32_t b = across.last(h);
    if (t <= rows.before) renderer_detail::write_bits(bytes, up + a, up + b, color);
    if (t != 0 && t <= rows.after) renderer_detail::write_bits(bytes, down + a, down + b, color);
  }
}

namespace {

// The four mirror images (cx +- ox, cy +- oy) of each offset of an ellipse,
// those in the window (columns w.x0 .. w.x1 - 1, rows w.y0 .. w.y1 - 1),
// written into a buffer of rows `stride` bits long. One small object,
// passed by reference to the walks, so that their frames stay small; the
// window comes first, of the renderer's own type, so that it is made in
// place.
template <class Window>
struct EllipsePen {
  Window w;
  int cx, cy;
  int rx, ry;
  int stride;
  std::uint8_t* bytes;
  bool color;

  // The images depend on the offsets' sizes alone, which the walks keep
  // within the half-axes, so at most 2^31: 32-bit cores take those, in one
  // register each, and hosts with 64-bit registers the offsets as they are.
  using Offset = std::conditional_t<renderer_detail::wide_registers, std::int64_t, std::uint32_t>;
  [[gnu::always_inline]] void operator()(std::int64_t ox, std::int64_t oy) const {
    plot(offset(ox), offset(oy));
  }
  [[gnu::always_inline]] static Offset offset(std::int64_t v) {
    if constexpr (renderer_detail::wide_registers) return v;
    const auto low = static_cast<std::uint32_t>(v);
    return v < 0 ? 0u - low : low;
  }
  [[gnu::noinline]] void plot(Offset ox, Offset oy) const {
    const std::int64_t xa = std::int64_t{cx} + ox;
    const std::int64_t xb = std::int64_t{cx} - ox;
    const bool a_in = xa >= w.x0 && xa < w.x1;
    const bool b_in = xb >= w.x0 && xb < w.x1;
    if (!a_in && !b_in) return;
    // Inside the buffer, bit indices hold 32 bits.
    const auto column_a = static_cast<std::uint32_t>(xa);
    const auto column_b = static_cast<std::uint32_t>(xb);
    for (int j = 0; j < 2; ++j) {
      const std::int64_t y = j == 0 ? std::int64_t{cy} + oy : std::int64_t{cy} - oy;
      if (y < w.y0 || y >= w.y1) continue;
      const std::uint32_t row = static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(stride);
      if (a_in) renderer_detail::write_bit(bytes, row + column_a, color);
      if (b_in) renderer_detail::write_bit(bytes, row + column_b, color);
    }
  }
};

// |v|, which holds 32 bits unsigned.
std::uint32_t magnitude(int v) {
  return v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
}

// Whether c - |r| .. c + |r| meets lo .. hi - 1, in 32 bits: when c lies in
// it, or at most |r| before lo, or less than |r| after hi - 1. One call for
// each axis of every box below, with no argument on the stack.
[[gnu::noinline]] bool span_meets(int c, int r, int lo, int hi) {
  const std::uint32_t reach = magnitude(r);
  if (lo >= hi) return false;
  if (c < lo) return static_cast<std::uint32_t>(lo) - static_cast<std::uint32_t>(c) <= reach;
  if (c >= hi) return static_cast<std::uint32_t>(c) - static_cast<std::uint32_t>(hi) < reach;
  return true;
}

// Whether the box of half-axes |rx| and |ry| about (cx, cy) meets the
// window.
template <class Window>
[[gnu::always_inline]] inline bool box_meets(const Window& w, int cx, int cy, int rx, int ry) {
  return span_meets(cx, rx, w.x0, w.x1) && span_meets(cy, ry, w.y0, w.y1);
}

// The ellipse of half-axes rx and ry about the pen's centre. Radii up to
// 1024 walk whole in 32 bits; larger ones walk only the visible steps.
template <class Pen>
void walk_ellipse(const Pen& pen) {
  const int rx = pen.rx;
  const int ry = pen.ry;
  if (!box_meets(pen.w, pen.cx, pen.cy, rx, ry)) return;
  if (rx == 0 && ry == 0) {
    // The walk would never leave its first region.
    pen.plot(0, 0);
  } else if (rx >= -1024 && rx <= 1024 && ry >= -1024 && ry <= 1024) {
    renderer_detail::walk_small_ellipse(pen);
  } else {
    renderer_detail::walk_visible_ellipse(pen);
  }
}

}  // namespace

void LowLevelRenderer::draw_ellipse(int cx, int cy, int rx, int ry, bool color) {
  const EllipsePen<IntWindow> pen{int_window(), cx, cy, rx, ry, width, buffer, color};
  walk_ellipse(pen);
}

namespace {

// A filled ellipse about (cx, cy) in a buffer of rows `stride` bits long,
// and the window, columns w.x0 .. w.x1 - 1 and rows w.y0 .. w.y1 - 1; the
// window comes first, of the renderer's own type, so that it is made in
// place.
template <class Window>
struct FilledEllipse {
  Window w;
  int cx, cy, rx, ry;
  int stride;
};

// Row cy + dy from column cx - half to column cx + half, both included, in
// either order, those of its pixels in the window. A half-width of INT_MIN
// stands for 2^31, whose row is the same either way round.
template <class Ellipse>
void add_row(const Ellipse& e, renderer_detail::RunWriter& runs, int dy, int half) {
  const std::int64_t y = std::int64_t{e.cy} + dy;
  if (y < e.w.y0 || y >= e.w.y1) return;
  std::int64_t xa = std::int64_t{e.cx} - half;
  std::int64_t xb = std::int64_t{e.cx} + half;
  if (xa > xb) std::swap(xa, xb);
  xa = std::max<std::int64_t>(xa, e.w.x0);
  xb = std::min<std::int64_t>(xb, std::int64_t{e.w.x1} - 1);
  if (xa > xb) return;
  // Inside the buffer, bit indices hold 32 bits.
  const std::uint32_t row = static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(e.stride);
  runs.add(row + static_cast<std::uint32_t>(xa), row + static_cast<std::uint32_t>(xb));
}

// A row's area A (B - dy^2), m = |rx|, A = m^2 and B = ry^2 > 0, |dy| <= ry:
// when m and ry are below 2^16 each factor holds 32 bits and the product 64.
struct RowArea {
  bool small;
  std::uint64_t b;
  renderer_detail::Wide area;
};

// Hosts with 64-bit registers take the small calls below inline; 32-bit
// cores call them, so that their frames do not add up with the caller's.
using renderer_detail::wide_registers;

// Sets the area of row dy.
template <class Ellipse>
[[gnu::always_inline]] inline void row_area(const Ellipse& e, int dy, RowArea& row) {
  using renderer_detail::unsigned_product_32;
  const std::uint32_t m = magnitude(e.rx);
  const auto ry = static_cast<std::uint32_t>(e.ry);
  const std::uint32_t t = magnitude(dy);
  row.small = m <= 0xFFFF && ry <= 0xFFFF;
  row.b = unsigned_product_32(ry, ry);
  // B - dy^2 = (ry - |dy|) (ry + |dy|), and ry + |dy| < 2^32.
  if (row.small) {
    row.area = static_cast<std::int64_t>(unsigned_product_32(m * m, (ry - t) * (ry + t)));
  } else {
    row.area = renderer_detail::Wide::unsigned_product(unsigned_product_32(m, m),
                                                       unsigned_product_32(ry - t, ry + t));
  }
}

// The same in a call of its own.
template <class Ellipse>
[[gnu::noinline]] void row_area_apart(const Ellipse& e, int dy, RowArea& row) {
  row_area(e, dy, row);
}

// Whether x^2 B <= the row's area, for 0 <= x <= m: in 64 bits for a small
// row, in 128 for another.
[[gnu::always_inline]] inline bool small_row_fits(const RowArea& row, std::uint32_t x) {
  return renderer_detail::unsigned_product_32(x * x, static_cast<std::uint32_t>(row.b)) <=
         static_cast<std::uint64_t>(static_cast<std::int64_t>(row.area));
}
[[gnu::always_inline]] inline bool large_row_fits(const RowArea& row, std::uint32_t x) {
  return !row.area.unsigned_less(
      renderer_detail::Wide::unsigned_product(renderer_detail::unsigned_product_32(x, x), row.b));
}

// Either, in a call of its own.
template <class Row>
[[gnu::noinline]] bool row_fits_apart(const Row& row, std::uint32_t x) {
  return row.small ? small_row_fits(row, x) : large_row_fits(row, x);
}

// The rows of a small ellipse with a negative rx, followed as the search
// from row to row goes. Everything holds 32 bits: ry^2 ((m + 1)^2 + rx^2)
// < 2^31, and the search starts at m at most, as every x > m misses.
template <class Ellipse>
[[gnu::noinline]] void fill_searched_ellipse(const Ellipse& e, renderer_detail::RunWriter& runs) {
  const std::int32_t m = -e.rx;
  const std::uint32_t rx2 = static_cast<std::uint32_t>(m * m);
  const std::uint32_t ry2 = static_cast<std::uint32_t>(e.ry * e.ry);
  const std::uint32_t limit = rx2 * ry2;
  std::int32_t hw = e.rx;
  std::int32_t dhw = 0;
  for (std::int32_t y = 1; y <= e.ry; ++y) {
    std::int32_t x = std::min(hw - (dhw - 1), m);
    const std::uint32_t row_term = static_cast<std::uint32_t>(y * y) * rx2;
    while (x > 0) {
      if (static_cast<std::uint32_t>(x * x) * ry2 + row_term <= limit) break;
      --x;
    }
    dhw = hw - x;
    hw = x;
    add_row(e, runs, -y, hw);
    add_row(e, runs, y, hw);
  }
}

// Whether the rows of an ellipse with rx < 0 follow the search step by step:
// when ry^2 ((|rx| + 1)^2 + rx^2) < 2^31, so that its arithmetic holds 32
// bits (at most some 24 000 steps). Beyond 32767 either radius alone breaks
// that limit.
template <class Ellipse>
bool searched(const Ellipse& e) {
  const std::uint32_t m = magnitude(e.rx);
  return e.rx < 0 && m < 32768 && e.ry < 32768 &&
         renderer_detail::unsigned_product_32(static_cast<std::uint32_t>(e.ry * e.ry),
                                              (m + 1) * (m + 1) + m * m) <= INT32_MAX;
}

// The largest x in [0, m] that fits, searched from `guess` in a few exact
// comparisons: the probes go up (or down) from the guess in steps that
// double until they pass the answer, then halve what is left.
template <class Fits>
[[gnu::always_inline]] inline std::uint32_t search_half_width(std::uint32_t m, std::uint32_t guess,
                                                              const Fits& fits_at) {
  // The answer lies in [lo, hi], and x = lo fits.
  std::uint32_t lo = 0;
  std::uint32_t hi = m;
  std::uint32_t x = guess;
  std::uint32_t step = 1;
  int way = 0;  // 1 up, -1 down, 2 halving
  for (;;) {
    const bool fits = fits_at(x);
    if (fits) {
      lo = x;
    } else {
      hi = x - 1;
    }
    if (lo >= hi) return lo;
    if (way == 0) way = fits ? 1 : -1;
    if (way == (fits ? -1 : 1)) way = 2;
    if (way == 1) {
      x = hi - lo <= step ? hi : lo + step;
    } else if (way == -1) {
      x = hi - lo <= step ? lo : hi - step;
    } else {
      x = lo + (hi - lo + 1) / 2;
    }
    step *= 2;
  }
}

// Row dy's half-width: the largest x in [0, m] whose x^2 B fits the row's
// area, searched from `guess`. With 64-bit registers each width of the
// comparison has a search of its own.
template <class Ellipse>
[[gnu::noinline]] std::uint32_t ellipse_half_width(const Ellipse& e, int dy, std::uint32_t guess) {
  RowArea row;
  const std::uint32_t m = magnitude(e.rx);
  if constexpr (wide_registers) {
    row_area(e, dy, row);
    if (row.small) {
      return search_half_width(m, guess,
                               [&row](std::uint32_t x) { return small_row_fits(row, x); });
    }
    return search_half_width(m, guess, [&row](std::uint32_t x) { return large_row_fits(row, x); });
  } else {
    row_area_apart(e, dy, row);
    return search_half_width(m, guess, [&row](std::uint32_t x) { return row_fits_apart(row, x); });
  }
}

}  // namespace

// For rx, ry >= 0 each row's half-width is the largest x >= 0 with
// x^2 ry^2 + y^2 rx^2 <= rx^2 ry^2, which the row-to-row search always finds,
// so visible rows are computed directly, each from the row before's. A
// negative rx makes the search wander, and its rows are followed step by
// step as the search goes, as long as the ellipse is small enough for that;
// a larger one is drawn as for |rx|. The row loop and the writer live here,
// and each row's width and its writing are calls one after the other, so
// that their frames do not add up.
void LowLevelRenderer::draw_filled_ellipse(int cx, int cy, int rx, int ry, bool color) {
  const FilledEllipse<IntWindow> e{int_window(), cx, cy, rx, ry, width};
  renderer_detail::RunWriter runs(buffer, color);
  add_row(e, runs, 0, rx);
  if (ry <= 0 || e.w.empty()) return;
  if (searched(e)) {
    fill_searched_ellipse(e, runs);
    return;
  }
  // The rows cy - ry .. cy + ry that lie in the window, top to bottom.
  const std::int64_t first = std::max<std::int64_t>(-ry, std::int64_t{e.w.y0} - cy);
  const std::int64_t last = std::min<std::int64_t>(ry, std::int64_t{e.w.y1} - 1 - cy);
  std::uint32_t hw = 0;
  for (std::int64_t dy = first; dy <= last; ++dy) {
    if (dy == 0) continue;  // the centre row is drawn
    hw = ellipse_half_width(e, static_cast<int>(dy), hw);
    add_row(e, runs, static_cast<int>(dy), static_cast<int>(hw));
  }
}

namespace {

constexpr double pi = 3.141592653589793;
constexpr double two_pi = 6.283185307179586;

int reduce_degrees(int angle) {
  int reduced = angle % 360;
  return reduced < 0 ? reduced + 360 : reduced;
}

// sin(k degrees) * 2^30, rounded, worked out by the compiler from its
// Taylor series (accurate far below the rounding): for k = 0, 10, .., 90,
// then k = 0 .. 9, then cos(k degrees) * 2^30 for k = 0 .. 9.
constexpr auto sines = [] {
  std::array<std::int32_t, 30> table{};
  for (int i = 0; i < 30; ++i) {
    const int k = i < 10 ? 10 * i : i < 20 ? i - 10 : 90 - (i - 20);
    const double x = k * pi / 180.0;
    double term = x;
    double sum = 0;
    for (int n = 1; n < 40; n += 2) {
      sum += term;
      term *= -x * x / ((n + 1) * (n + 2));
    }
    table[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(sum * 0x1p30 + 0.5);
  }
  return table;
}();

// sin(m degrees) * 2^30 for m = 0 .. 449: the sign and k = 0 .. 90 of its
// half turn, then sin(10a) cos(b) + cos(10a) sin(b) with k = 10a + b. Each
// table value is off by at most 1/2, so each product by at most 1 (and a
// little) and the sum, rounded, by less than 3.
std::int32_t sine(int m) {
  if (m >= 360) m -= 360;
  const bool negative = m >= 180;
  if (negative) m -= 180;
  if (m > 90) m = 180 - m;
  const auto a = static_cast<unsigned>(m) / 10;
  const auto b = static_cast<unsigned>(m) % 10;
  const std::int64_t sum = renderer_detail::product_32(sines[a], sines[20 + b]) +
                           renderer_detail::product_32(sines[9 - a], sines[10 + b]);
  const auto v = static_cast<std::int32_t>((sum + (std::int64_t{1} << 29)) >> 30);
  return negative ? -v : v;
}

// The direction (cos b, sin b) * 2^30 of a whole-degree boundary b in
// 0 .. 359 of an arc, each off by less than 3.
struct Direction {
  std::int32_t ux, uy;
};

Direction direction(int b) { return {sine(b + 90), sine(b)}; }

// How the angle of the offset (dx, dy), taken in [0, 360) degrees as the
// arc's angles are, compares with the boundary b of direction u: -1 below,
// +1 above, 0 when it is too close to tell from u. Points in different half
// turns ([0, 180) and [180, 360)) compare by their halves; in one half turn
// the sign of the cross product of b's direction and the offset tells. The
// direction's error of less than 3 moves that product by less than
// 3 (|dx| + |dy|), so one beyond 4 (|dx| + |dy|) has the exact sign; and the
// angle then lies more than 2^-30 radians from b, far beyond the rounding of
// the floating-point angle test, which therefore agrees.
int compare_angle(std::int32_t dx, std::int32_t dy, int b, const Direction& u) {
  const int point_half = dy > 0 || (dy == 0 && dx >= 0) ? 0 : 1;
  const int boundary_half = b < 180 ? 0 : 1;
  if (point_half != boundary_half) return point_half < boundary_half ? -1 : 1;
  const std::int64_t cross =
      renderer_detail::product_32(u.ux, dy) - renderer_detail::product_32(u.uy, dx);
  const std::int64_t bound =
      4 * ((dx < 0 ? -std::int64_t{dx} : dx) + (dy < 0 ? -std::int64_t{dy} : dy));
  if (cross > bound) return 1;
  if (cross < -bound) return -1;
  return 0;
}

// A centre and the window about it: columns x0 .. x1 - 1, rows y0 .. y1 - 1.
struct CentredWindow {
  int cx, cy;
  int x0, y0, x1, y1;
};

// Up to four closed ranges [lo, hi] of the walk's oy, sorted and without
// overlaps.
struct Ranges {
  std::int32_t lo[4];
  std::int32_t hi[4];
  int count = 0;

  void add(std::int32_t a, std::int32_t b) {
    if (a > b) return;
    lo[count] = a;
    hi[count] = b;
    ++count;
  }
  void normalise() {
    for (int i = 1; i < count; ++i) {  // insertion sort by lo
      for (int j = i; j > 0 && lo[j] < lo[j - 1]; --j) {
        std::swap(lo[j], lo[j - 1]);
        std::swap(hi[j], hi[j - 1]);
      }
    }
    int n = 0;
    for (int i = 0; i < count; ++i) {
      if (n > 0 && lo[i] <= hi[n - 1] + 1) {
        hi[n - 1] = std::max(hi[n - 1], hi[i]);
      } else {
        lo[n] = lo[i];
        hi[n] = hi[i];
        ++n;
      }
    }
    count = n;
  }
};

// The ranges of oy of the steps of the octant walk of radius r about the
// window's centre that can put one of their eight mirrored points into the
// window: those whose oy puts a row cy +- oy or a column cx +- oy inside.
// Every difference of two ints that is not negative holds 32 bits
// unsigned. Called, not inlined, so that its frame is gone while the walk
// runs.
[[gnu::noinline]] void visible_circle_steps(int r, const CentredWindow& w, Ranges& steps) {
  // The rows below and above the centre, then the columns right and left.
  steps.count = 0;
  for (int side = 0; side < 4; ++side) {
    const bool rows = side < 2;
    const bool forwards = (side & 1) == 0;
    const int c = rows ? w.cy : w.cx;
    const int lo = rows ? w.y0 : w.x0;
    const int hi = rows ? w.y1 : w.x1;
    const auto uc = static_cast<std::uint32_t>(c);
    const auto ulo = static_cast<std::uint32_t>(lo);
    const auto uhi = static_cast<std::uint32_t>(hi);
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    if (forwards) {  // c + t in [lo, hi)
      if (hi <= c) continue;
      if (lo > c) a = ulo - uc;
      b = uhi - uc - 1;
    } else {  // c - t in [lo, hi)
      if (c < lo) continue;
      if (c >= hi) a = uc - uhi + 1;
      b = uc - ulo;
    }
    b = std::min(b, static_cast<std::uint32_t>(r));
    if (a <= b) steps.add(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b));
  }
  steps.normalise();
}

// The whole octant walk of a circle about the window's centre, but only the
// steps that can put one of their eight mirrored points into the window.
// Their number depends on the window, not on r.
template <class Painter>
void walk_visible_octant(int r, const CentredWindow& w, Painter&& paint) {
  Ranges steps;
  visible_circle_steps(r, w, steps);
  for (int i = 0; i < steps.count; ++i)
    renderer_detail::walk_octant(r, steps.lo[i], steps.hi[i], paint);
}

// Where an arc's points go and which of them it keeps: those in the window
// whose angle about the centre lies in [b0, b1] degrees, with the
// directions of b0 (when not 0) and b1 (when not 360). One small object,
// passed by reference, so that the walk's frame and the points' frames stay
// apart.
struct ArcPen {
  CentredWindow w;
  std::uint8_t* bytes;
  int stride;
  std::int16_t b0, b1;
  bool color;
  Direction start, end;  // of b0 and b1 where they are compared
};

// Whether the floating-point angle of (dx, dy), in [0, 2 pi), lies within
// [b0, b1] degrees: for the few points too close to a boundary for the
// integer test; its frame is arc_point_by_angle's, there only for them.
[[gnu::always_inline]] inline bool angle_within(std::int32_t dx, std::int32_t dy, int b0, int b1) {
  double angle = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
  if (angle < 0) angle += two_pi;
  const double lo = static_cast<double>(b0) * pi / 180.0;
  const double hi = static_cast<double>(b1) * pi / 180.0;
  return lo <= angle && angle <= hi;
}

// Sets or clears the point at offset (dx, dy) from the centre, in the
// window.
void put_arc_point(const ArcPen& pen, std::int32_t dx, std::int32_t dy) {
  // Inside the buffer, bit indices hold 32 bits.
  const std::uint32_t p = (static_cast<std::uint32_t>(pen.w.cy) + static_cast<std::uint32_t>(dy)) *
                              static_cast<std::uint32_t>(pen.stride) +
                          static_cast<std::uint32_t>(pen.w.cx) + static_cast<std::uint32_t>(dx);
  renderer_detail::write_bit(pen.bytes, p, pen.color);
}

// The point at offset (dx, dy) from the centre, when the pen keeps it. The
// walk's offsets lie in 0 .. r, so theirs and their negations hold 32 bits.
// The integer comparison decides nearly every point; true for the few
// within its margin of a boundary (on the axes and diagonals among them),
// in the window, which take the floating-point angle.
[[gnu::noinline]] bool arc_point(const ArcPen& pen, std::int32_t dx, std::int32_t dy) {
  const std::int64_t px = std::int64_t{pen.w.cx} + dx;
  const std::int64_t py = std::int64_t{pen.w.cy} + dy;
  if (px < pen.w.x0 || px >= pen.w.x1 || py < pen.w.y0 || py >= pen.w.y1) return false;
  const int above_start = pen.b0 == 0 ? 1 : compare_angle(dx, dy, pen.b0, pen.start);
  const int below_end = pen.b1 == 360 ? 1 : -compare_angle(dx, dy, pen.b1, pen.end);
  if (above_start < 0 || below_end < 0) return false;
  if (above_start == 0 || below_end == 0) return true;
  put_arc_point(pen, dx, dy);
  return false;
}

// The same for a point that needs the floating-point angle. Called from the
// walk, not from arc_point, so that arc_point's frame is not below it.
[[gnu::noinline]] void arc_point_by_angle(const ArcPen& pen, std::int32_t dx, std::int32_t dy) {
  if (angle_within(dx, dy, pen.b0, pen.b1)) put_arc_point(pen, dx, dy);
}

// The steps of the circle walk of radius r about the pen's centre that can
// land in its window, each as its eight mirror images.
void walk_arc(const ArcPen& pen, int r) {
  walk_visible_octant(r, pen.w, [&pen](std::int32_t ox, std::int32_t oy) {
    // The eight mirror images (ox, oy), (oy, ox), (-oy, ox), (-ox, oy),
    // (-ox, -oy), (-oy, -ox), (oy, -ox), (ox, -oy).
    for (int i = 0; i < 8; ++i) {
      const bool swapped = ((i + 1) & 2) != 0;
      const std::int32_t dx = swapped ? oy : ox;
      const std::int32_t dy = swapped ? ox : oy;
      const std::int32_t x = i >= 2 && i <= 5 ? -dx : dx;
      const std::int32_t y = i >= 4 ? -dy : dy;
      if (arc_point(pen, x, y)) arc_point_by_angle(pen, x, y);
    }
  });
}

}  // namespace

// One pass over the whole circle walk, keeping the points whose angle lies
// in [b0, b1] degrees, for points in the window: two passes, [start, 360]
// and [0, end], when the arc runs through 0.
void LowLevelRenderer::draw_arc(int cx, int cy, int r, int start_angle, int end_angle, bool color) {
  if (r < 0) return;
  const int start = reduce_degrees(start_angle);
  const int end = reduce_degrees(end_angle);
  const int first_end = start > end ? 360 : end;
  const IntWindow& w = int_window();
  if (!box_meets(w, cx, cy, r, r)) return;
  ArcPen pen{{cx, cy, w.x0, w.y0, w.x1, w.y1},
             buffer,
             width,
             static_cast<std::int16_t>(start),
             static_cast<std::int16_t>(first_end),
             color,
             direction(start),
             direction(end)};
  for (int passes = start > end ? 2 : 1; passes > 0; --passes) {
    walk_arc(pen, r);
    pen.b0 = 0;
    pen.b1 = static_cast<std::int16_t>(end);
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
  // A whole shape wholly inside the window, by bit index; single quarters
  // (draw_corner_arc alone) always go point by point.
  if (quarters == 0xF) {
    const std::int64_t left = cx - w.x0;
    const std::int64_t top = cy - w.y0;
    if (left - r >= 0 && left + stretch_x + r < wide && top - r >= 0 &&
        top + stretch_y + r < high) {
      const auto stride = static_cast<std::uint32_t>(width);
      const std::uint32_t upper_left =
          static_cast<std::uint32_t>(cy) * stride + static_cast<std::uint32_t>(cx);
      const auto across = static_cast<std::uint32_t>(stretch_x);
      const std::uint32_t down = static_cast<std::uint32_t>(stretch_y) * stride;
      // The aligned painter's words reach up to three bytes past the first
      // byte of a row run, which lie in the buffer while a row of at least
      // three bytes is left below the shape.
      if (!renderer_detail::size_optimised && stride % 8 == 0 && stride >= 24 &&
          cy + stretch_y + r + 1 < height) {
        const auto painter = color ? paint_aligned_quarters<true> : paint_aligned_quarters<false>;
        painter(buffer, stride >> 3, upper_left, across, down, r);
      } else {
        paint_quarters(buffer, stride, upper_left, across, down, r, color);
      }
      return;
    }
  }
  // Point by point, the steps whose row y +- oy, then those whose column
  // x +- oy, lies in the window: their number depends on the window, not on
  // r. Steps in both are walked twice, which changes nothing.
  QuarterWalk q{buffer,
                static_cast<std::uint32_t>(width),
                static_cast<std::uint32_t>(w.y0) * static_cast<std::uint32_t>(width) +
                    static_cast<std::uint32_t>(w.x0),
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
      renderer_detail::walk_octant(
          r, along.lo, along.hi, [&](std::int32_t step_x, std::int32_t step_y) {
            const auto ox = static_cast<std::uint32_t>(step_x);
            const auto oy = static_cast<std::uint32_t>(step_y);
            // (x + ox, y + oy), then (x + oy, y + ox), turned into the quarter.
            for (int point = 0; point < 2; ++point) {
              const std::uint32_t dx = point == 0 ? ox : oy;
              const std::uint32_t dy = point == 0 ? oy : ox;
              const std::uint32_t u = rightwards ? x.centre + dx : x.centre - dx;
              const std::uint32_t v = downwards ? y.centre + dy : y.centre - dy;
              if (u >= q.width || v >= q.height) continue;
              // Drawing stays within a buffer's first 2^32 bits.
              renderer_detail::write_bit(q.bytes, q.origin + v * q.stride + u, q.color);
            }
          });
    }
  }
}
