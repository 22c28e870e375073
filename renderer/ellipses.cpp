// Ellipses and filled ellipses.
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "renderer/bits.h"
#include "renderer/centred.h"
#include "renderer/config.h"
#include "renderer/ellipse_walk.h"
#include "renderer/low_level_renderer.h"
#include "renderer/wide.h"

using renderer_detail::box_meets;
using renderer_detail::magnitude;

namespace {

// The four mirror images (cx +- ox, cy +- oy) of each offset of an ellipse,
// those in the window (columns w.x0 .. w.x1 - 1, rows w.y0 .. w.y1 - 1),
// written into a buffer of rows `stride` bits long whose pixel (0, 0) is
// bit `zero` (renderer_detail::row_start). One small object, passed by
// reference to the walks, so that their frames stay small; the window comes
// first, of the renderer's own type, so that it is made in place.
template <class Window>
struct EllipsePen {
  Window w;
  int cx, cy;
  int rx, ry;
  int stride;
  std::uint32_t zero;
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
  void plot(Offset ox, Offset oy) const {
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
      const std::uint32_t row = renderer_detail::row_start(
          static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(stride), zero);
      if (a_in) renderer_detail::write_bit(bytes, row + column_a, color);
      if (b_in) renderer_detail::write_bit(bytes, row + column_b, color);
    }
  }
};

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
  const EllipsePen<IntWindow> pen{int_window(), cx, cy, rx, ry, width, zero, buffer, color};
  walk_ellipse(pen);
}

namespace {

// A filled ellipse about (cx, cy) in a buffer of rows `stride` bits long
// whose pixel (0, 0) is bit `zero`, and the window, columns w.x0 .. w.x1 - 1
// and rows w.y0 .. w.y1 - 1; the window comes first, of the renderer's own
// type, so that it is made in place.
template <class Window>
struct FilledEllipse {
  Window w;
  int cx, cy, rx, ry;
  int stride;
  std::uint32_t zero;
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
  const std::uint32_t row = renderer_detail::row_start(
      static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(e.stride), e.zero);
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
void fill_searched_ellipse(const Ellipse& e, renderer_detail::RunWriter& runs) {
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
  const FilledEllipse<IntWindow> e{int_window(), cx, cy, rx, ry, width, zero};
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
