// Circles, filled circles, ellipses, filled ellipses, arcs and corner arcs.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "renderer/bits.h"
#include "renderer/low_level_renderer.h"
#include "renderer/walks.h"

using renderer_detail::isqrt;

namespace {

// The colour as the flip of renderer_detail::paint_bit.
std::uint8_t flip_of(bool color) { return color ? 0x00 : 0xFF; }

}  // namespace

void LowLevelRenderer::draw_circle(int cx, int cy, int r, bool color) {
  const Window w = visible();
  if (r < 0 || std::int64_t{cx} + r < w.x0 || std::int64_t{cx} - r >= w.x1 ||
      std::int64_t{cy} + r < w.y0 || std::int64_t{cy} - r >= w.y1) {
    return;
  }
  const std::int64_t x = cx;
  const std::int64_t y = cy;
  if (x - r >= w.x0 && x + r < w.x1 && y - r >= w.y0 && y + r < w.y1 &&
      renderer_detail::bits_fit_32(width, height)) {
    // Wholly visible: no point needs a test, and 32 bits hold everything.
    std::uint8_t* const bytes = buffer;
    const std::uint8_t flip = flip_of(color);
    const auto c = static_cast<std::uint32_t>(y * width + x);
    renderer_detail::walk_small_circle_octant(
        r, static_cast<std::uint32_t>(width),
        [&](std::uint32_t ox, std::uint32_t oy, std::uint32_t ox_rows, std::uint32_t oy_rows) {
          renderer_detail::paint_bit(bytes, c + oy_rows + ox, flip);
          renderer_detail::paint_bit(bytes, c + ox_rows + oy, flip);
          renderer_detail::paint_bit(bytes, c + ox_rows - oy, flip);
          renderer_detail::paint_bit(bytes, c + oy_rows - ox, flip);
          renderer_detail::paint_bit(bytes, c - oy_rows - ox, flip);
          renderer_detail::paint_bit(bytes, c - ox_rows - oy, flip);
          renderer_detail::paint_bit(bytes, c - ox_rows + oy, flip);
          renderer_detail::paint_bit(bytes, c - oy_rows + ox, flip);
        });
    return;
  }
  auto put = [&](std::int64_t px, std::int64_t py) {
    if (w.contains(px, py)) plot(px, py, color);
  };
  renderer_detail::walk_visible_circle_octant(r, x, y, w.x0, w.y0, w.x1, w.y1,
                                              [&](std::int64_t ox, std::int64_t oy) {
                                                put(x + ox, y + oy);
                                                put(x + oy, y + ox);
                                                put(x - oy, y + ox);
                                                put(x - ox, y + oy);
                                                put(x - ox, y - oy);
                                                put(x - oy, y - ox);
                                                put(x + oy, y - ox);
                                                put(x + ox, y - oy);
                                              });
}

// Row dy holds the columns dx with dx^2 + dy^2 <= r^2: |dx| up to the integer
// square root of r^2 - dy^2. Only the rows in the window are visited; the
// band of rows that cover the window's whole width is one block. Up to
// r = 46340 (r^2 < 2^31) each row's width is stepped from the previous row's
// in 32 bits, which over all rows moves at most 2 r; larger circles take a
// square root per visible row.
void LowLevelRenderer::draw_filled_circle(int cx, int cy, int r, bool color) {
  const Window w = visible();
  if (r < 0 || w.empty()) return;
  if (std::int64_t{cx} + r < w.x0 || std::int64_t{cx} - r >= w.x1) return;
  const std::int64_t dy0 = std::max<std::int64_t>(-r, w.y0 - cy);
  const std::int64_t dy1 = std::min<std::int64_t>(r, w.y1 - 1 - cy);
  if (dy0 > dy1) return;
  const std::int64_t rr = std::int64_t{r} * r;
  // Rows with |dy| <= band reach past both sides of the window.
  const std::int64_t reach = std::max<std::int64_t>(cx - w.x0, w.x1 - 1 - cx);
  const std::int64_t band = reach <= r ? isqrt(rr - reach * reach) : -1;
  const bool small = r <= 46340;
  std::int32_t hw = 0;  // the last row's half-width, while small
  std::uint32_t hw_squared = 0;
  bool started = false;
  auto half_width = [&](std::int64_t dy) -> std::int64_t {
    if (!small) return isqrt(rr - dy * dy);
    const auto room = static_cast<std::uint32_t>(rr - dy * dy);
    if (!started) {
      hw = static_cast<std::int32_t>(renderer_detail::isqrt_digits(room));
      hw_squared = static_cast<std::uint32_t>(hw) * static_cast<std::uint32_t>(hw);
      started = true;
      return hw;
    }
    while (hw_squared > room) {
      hw_squared -= 2 * static_cast<std::uint32_t>(hw) - 1;
      --hw;
    }
    while (hw_squared + 2 * static_cast<std::uint32_t>(hw) + 1 <= room) {
      hw_squared += 2 * static_cast<std::uint32_t>(hw) + 1;
      ++hw;
    }
    return hw;
  };
  const std::int64_t x = cx;
  const std::int64_t y = cy;
  // Rows by 32-bit bit index where the buffer allows.
  const bool fits = renderer_detail::bits_fit_32(width, height);
  std::uint8_t* const bytes = buffer;
  const std::uint8_t flip = flip_of(color);
  auto row = [&](std::int64_t dy, std::int64_t h) {
    if (!fits) {
      span(w, y + dy, x - h, x + h, color);
      return;
    }
    const std::int64_t a = std::max(x - h, w.x0);
    const std::int64_t b = std::min(x + h, w.x1 - 1);
    if (a > b) return;
    const auto start = static_cast<std::uint32_t>((y + dy) * width);
    renderer_detail::paint_run(bytes, start + static_cast<std::uint32_t>(a),
                               start + static_cast<std::uint32_t>(b), flip);
  };
  std::int64_t dy = dy0;
  for (; dy <= dy1 && dy < -band; ++dy) row(dy, half_width(dy));
  if (dy <= dy1 && dy <= band) {
    const std::int64_t last = std::min(band, dy1);
    block(w, w.x0, y + dy, w.x1 - 1, y + last, color);
    dy = last + 1;
  }
  for (; dy <= dy1; ++dy) row(dy, half_width(dy));
}

namespace {

// The four mirror images (cx +- ox, cy +- oy) of each offset of an ellipse,
// those in the window, written into a buffer of rows `stride` bits long. One
// small object, passed by reference to the walks, so that their frames stay
// small.
struct EllipsePen {
  renderer_detail::CentredWindow w;
  int stride;
  std::uint8_t* bytes;
  bool color;

  [[gnu::noinline]] void operator()(std::int64_t ox, std::int64_t oy) const {
    const std::int64_t xa = w.cx + ox;
    const std::int64_t xb = w.cx - ox;
    const bool a_in = xa >= w.x0 && xa < w.x1;
    const bool b_in = xb >= w.x0 && xb < w.x1;
    if (!a_in && !b_in) return;
    for (int j = 0; j < 2; ++j) {
      const std::int64_t y = j == 0 ? w.cy + oy : w.cy - oy;
      if (y < w.y0 || y >= w.y1) continue;
      const std::int64_t row = y * stride;
      if (a_in) set(row + xa);
      if (b_in) set(row + xb);
    }
  }
  [[gnu::always_inline]] void set(std::int64_t p) const {
    const auto mask = static_cast<std::uint8_t>(0x80u >> (p & 7));
    std::uint8_t& byte = bytes[p >> 3];
    byte = static_cast<std::uint8_t>(color ? byte | mask : byte & ~mask);
  }
};

// Whether the box of half-axes |rx| and |ry| about the centre meets the
// window.
[[gnu::noinline]] bool ellipse_box_meets(const renderer_detail::CentredWindow& w, int rx, int ry) {
  const std::int64_t ax = rx < 0 ? -std::int64_t{rx} : rx;
  const std::int64_t ay = ry < 0 ? -std::int64_t{ry} : ry;
  return w.x0 < w.x1 && w.y0 < w.y1 && w.cx + ax >= w.x0 && w.cx - ax < w.x1 && w.cy + ay >= w.y0 &&
         w.cy - ay < w.y1;
}

// The ellipse of half-axes rx and ry about the pen's centre. Radii up to
// 1024 walk whole in 64 bits; larger ones walk only the visible steps.
void walk_ellipse(const EllipsePen& pen, int rx, int ry) {
  if (!ellipse_box_meets(pen.w, rx, ry)) return;
  if (rx == 0 && ry == 0) {
    // The walk would never leave its first region.
    pen(0, 0);
  } else if (rx >= -1024 && rx <= 1024 && ry >= -1024 && ry <= 1024) {
    renderer_detail::walk_small_ellipse(rx, ry, pen);
  } else {
    renderer_detail::walk_visible_ellipse(rx, ry, pen.w, pen);
  }
}

}  // namespace

void LowLevelRenderer::draw_ellipse(int cx, int cy, int rx, int ry, bool color) {
  const IntWindow w = int_window();
  walk_ellipse({{cx, cy, w.x0, w.y0, w.x1, w.y1}, width, buffer, color}, rx, ry);
}

namespace {

// A filled ellipse about (cx, cy) and the window columns x0 .. x1 - 1 and
// rows y0 .. y1 - 1 of a buffer whose bit indices fit 32 bits.
struct FilledEllipse {
  std::uint8_t* bytes;
  int stride;
  int x0, y0, x1, y1;
  int cx, cy, rx, ry;
  bool color;
};

// Row y from column xa to column xb, both included, in either order, those
// of its pixels in the window.
void add_row(const FilledEllipse& e, renderer_detail::RunWriter& runs, std::int64_t y,
             std::int64_t xa, std::int64_t xb) {
  if (y < e.y0 || y >= e.y1) return;
  if (xa > xb) std::swap(xa, xb);
  xa = std::max<std::int64_t>(xa, e.x0);
  xb = std::min<std::int64_t>(xb, e.x1 - 1);
  if (xa > xb) return;
  const std::uint32_t row = static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(e.stride);
  runs.add(row + static_cast<std::uint32_t>(xa), row + static_cast<std::uint32_t>(xb));
}

// Whether x^2 B <= area.
[[gnu::always_inline]] inline bool row_fits(const renderer_detail::Wide& area, std::int64_t b,
                                            std::int64_t x) {
  return !area.unsigned_less(renderer_detail::Wide::unsigned_product(
      static_cast<std::uint64_t>(x * x), static_cast<std::uint64_t>(b)));
}

// Row dy's half-width: the largest x in [0, m] with x^2 B <= A (B - dy^2),
// m = |rx|, A = m^2 and B = ry^2 > 0, |dy| <= ry, searched from `guess`: a
// few exact 128-bit comparisons. Called, not inlined, so that they stay out of the row loop's
// frame.
[[gnu::noinline]] std::int64_t ellipse_half_width(const FilledEllipse& e, std::int64_t dy,
                                                  std::int64_t guess) {
  const std::int64_t m = e.rx < 0 ? -std::int64_t{e.rx} : e.rx;
  const std::int64_t b = std::int64_t{e.ry} * e.ry;
  const renderer_detail::Wide area = renderer_detail::Wide::unsigned_product(
      static_cast<std::uint64_t>(m * m), static_cast<std::uint64_t>(b - dy * dy));
  // The answer lies in [lo, hi], and x^2 B <= area for x = lo. The probes
  // go up (or down) from the guess in steps that double until they pass
  // the answer, then halve what is left.
  std::int64_t lo = 0;
  std::int64_t hi = m;
  std::int64_t x = guess;
  std::int64_t step = 1;
  int way = 0;  // 1 up, -1 down, 2 halving
  for (;;) {
    const bool fits = row_fits(area, b, x);
    if (fits) {
      lo = x;
    } else {
      hi = x - 1;
    }
    if (lo >= hi) return lo;
    if (way == 0) way = fits ? 1 : -1;
    if (way == (fits ? -1 : 1)) way = 2;
    if (way == 1) {
      x = std::min(hi, lo + step);
    } else if (way == -1) {
      x = std::max(lo, hi - step);
    } else {
      x = lo + (hi - lo + 1) / 2;
    }
    step *= 2;
  }
}

// The rows of a small ellipse with a negative rx, followed as the search
// from row to row goes.
[[gnu::noinline]] void fill_searched_ellipse(const FilledEllipse& e,
                                             renderer_detail::RunWriter& runs) {
  const std::int64_t rx2 = std::int64_t{e.rx} * e.rx;
  const std::int64_t ry2 = std::int64_t{e.ry} * e.ry;
  const std::int64_t limit = rx2 * ry2;
  std::int64_t hw = e.rx;
  std::int64_t dhw = 0;
  for (std::int64_t y = 1; y <= e.ry; ++y) {
    std::int64_t x = hw - (dhw - 1);
    const std::int64_t row_term = y * y * rx2;
    while (x > 0) {
      if (x * x * ry2 + row_term <= limit) break;
      --x;
    }
    dhw = hw - x;
    hw = x;
    add_row(e, runs, e.cy - y, e.cx - hw, e.cx + hw);
    add_row(e, runs, e.cy + y, e.cx - hw, e.cx + hw);
  }
}

// For rx, ry >= 0 each row's half-width is the largest x >= 0 with
// x^2 ry^2 + y^2 rx^2 <= rx^2 ry^2, which the row-to-row search always finds,
// so visible rows are computed directly, each from the row before's. A
// negative rx makes the search wander, and its rows are followed step by step
// as the search goes, as long as the ellipse is small enough for that
// search's 32-bit arithmetic (ry^2 ((|rx| + 1)^2 + rx^2) < 2^31, at most some
// 24 000 steps); a larger one is drawn as for |rx|.
[[gnu::noinline]] void fill_ellipse(const FilledEllipse& e) {
  renderer_detail::RunWriter runs(e.bytes, e.color);
  add_row(e, runs, e.cy, std::int64_t{e.cx} - e.rx, std::int64_t{e.cx} + e.rx);
  if (e.ry <= 0 || e.x0 >= e.x1 || e.y0 >= e.y1) return;
  const std::int64_t m = e.rx < 0 ? -std::int64_t{e.rx} : e.rx;
  const std::int64_t rx2 = m * m;
  const std::int64_t ry2 = std::int64_t{e.ry} * e.ry;
  // Beyond 32767 either radius alone breaks the search's limit.
  const bool searched =
      e.rx < 0 && m < 32768 && e.ry < 32768 && ry2 * ((m + 1) * (m + 1) + rx2) <= INT32_MAX;
  if (!searched) {
    // The rows cy - ry .. cy + ry that lie in the window, top to bottom.
    const std::int64_t dy1 = std::min<std::int64_t>(e.ry, std::int64_t{e.y1} - 1 - e.cy);
    std::int64_t hw = 0;
    for (std::int64_t dy = std::max<std::int64_t>(-e.ry, std::int64_t{e.y0} - e.cy); dy <= dy1;
         ++dy) {
      if (dy == 0) continue;  // the centre row is drawn
      hw = ellipse_half_width(e, dy, hw);
      add_row(e, runs, e.cy + dy, e.cx - hw, e.cx + hw);
    }
    return;
  }
  fill_searched_ellipse(e, runs);
}

}  // namespace

void LowLevelRenderer::draw_filled_ellipse(int cx, int cy, int rx, int ry, bool color) {
  const IntWindow w = int_window();
  fill_ellipse({buffer, width, w.x0, w.y0, w.x1, w.y1, cx, cy, rx, ry, color});
}

namespace {

constexpr double pi = 3.141592653589793;
constexpr double two_pi = 6.283185307179586;

int reduce_degrees(int angle) {
  int reduced = angle % 360;
  return reduced < 0 ? reduced + 360 : reduced;
}

// sin(k degrees) * 2^30 for k = 0 .. 90, rounded, worked out by the compiler
// from its Taylor series (accurate far below the rounding).
constexpr auto sines = [] {
  std::array<std::int32_t, 91> table{};
  for (int k = 0; k <= 90; ++k) {
    const double x = k * pi / 180.0;
    double term = x;
    double sum = 0;
    for (int n = 1; n < 40; n += 2) {
      sum += term;
      term *= -x * x / ((n + 1) * (n + 2));
    }
    table[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(sum * 0x1p30 + 0.5);
  }
  return table;
}();

// How the angle of the offset (dx, dy), taken in [0, 360) degrees as the
// arc's angles are, compares with the whole-degree boundary b in 0 .. 359:
// -1 below, +1 above, 0 when it is too close to tell from the table. Points
// in different half turns ([0, 180) and [180, 360)) compare by their halves;
// in one half turn the sign of the cross product of b's direction and the
// offset tells. The table's rounding moves that product by at most
// (|dx| + |dy|) / 2, so a larger product has the exact sign; and the angle
// then lies more than 2^-31 radians from b, far beyond the rounding of the
// floating-point angle test, which therefore agrees.
int compare_angle(std::int64_t dx, std::int64_t dy, int b) {
  const int point_half = dy > 0 || (dy == 0 && dx >= 0) ? 0 : 1;
  const int boundary_half = b < 180 ? 0 : 1;
  if (point_half != boundary_half) return point_half < boundary_half ? -1 : 1;
  const int k = b % 90;
  const std::int64_t c = sines[static_cast<std::size_t>(90 - k)];
  const std::int64_t s = sines[static_cast<std::size_t>(k)];
  std::int64_t ux = c, uy = s;  // b's direction, turned by its quarter
  switch (b / 90) {
    case 1:
      ux = -s, uy = c;
      break;
    case 2:
      ux = -c, uy = -s;
      break;
    case 3:
      ux = s, uy = -c;
      break;
    default:
      break;
  }
  const std::int64_t cross = ux * dy - uy * dx;
  const std::int64_t bound = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
  if (cross > bound) return 1;
  if (cross < -bound) return -1;
  return 0;
}

}  // namespace

void LowLevelRenderer::draw_arc(int cx, int cy, int r, int start_angle, int end_angle, bool color) {
  const Window w = visible();
  if (r < 0 || std::int64_t{cx} + r < w.x0 || std::int64_t{cx} - r >= w.x1 ||
      std::int64_t{cy} + r < w.y0 || std::int64_t{cy} - r >= w.y1) {
    return;
  }
  const int start = reduce_degrees(start_angle);
  const int end = reduce_degrees(end_angle);

  // One pass over the whole circle walk, keeping the points whose angle lies
  // in [b0, b1] degrees, for points in the window: two passes, [start, 360]
  // and [0, end], when the arc runs through 0. The integer comparison
  // decides nearly every point; the few within its margin of a boundary
  // (on the axes and diagonals among them) take the floating-point angle.
  int b0 = start;
  int b1 = start > end ? 360 : end;
  auto plot_in_range = [&](std::int64_t dx, std::int64_t dy) {
    const std::int64_t px = std::int64_t{cx} + dx;
    const std::int64_t py = std::int64_t{cy} + dy;
    if (!w.contains(px, py)) return;
    const int above_start = b0 == 0 ? 1 : compare_angle(dx, dy, b0);
    const int below_end = b1 == 360 ? 1 : -compare_angle(dx, dy, b1);
    if (above_start < 0 || below_end < 0) return;
    if (above_start == 0 || below_end == 0) {
      double angle = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
      if (angle < 0) angle += two_pi;
      const double lo = static_cast<double>(b0) * pi / 180.0;
      const double hi = static_cast<double>(b1) * pi / 180.0;
      if (!(lo <= angle && angle <= hi)) return;
    }
    plot(px, py, color);
  };
  for (int passes = start > end ? 2 : 1; passes > 0; --passes) {
    // The eight mirror images (ox, oy), (oy, ox), (-oy, ox), (-ox, oy),
    // (-ox, -oy), (-oy, -ox), (oy, -ox), (ox, -oy).
    renderer_detail::walk_visible_circle_octant(
        r, cx, cy, w.x0, w.y0, w.x1, w.y1, [&](std::int64_t ox, std::int64_t oy) {
          for (int i = 0; i < 8; ++i) {
            const bool swapped = ((i + 1) & 2) != 0;
            const std::int64_t dx = swapped ? oy : ox;
            const std::int64_t dy = swapped ? ox : oy;
            plot_in_range(i >= 2 && i <= 5 ? -dx : dx, i >= 4 ? -dy : dy);
          }
        });
    b0 = 0;
    b1 = end;
  }
}

void LowLevelRenderer::draw_corner_arc(int cx, int cy, int r, int corner, bool color) {
  corner_arc(visible(), cx, cy, r, corner, color);
}

void LowLevelRenderer::corner_arc(const Window& w, std::int64_t cx, std::int64_t cy, std::int64_t r,
                                  int corner, bool color) {
  // Signs of the x and y offsets of each quarter, by corner code.
  static constexpr signed char signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  if (corner < 0 || corner > 3 || r < 0) return;
  const int sx = signs[corner][0];
  const int sy = signs[corner][1];
  // The quarter's bounding box against the window.
  const std::int64_t qx0 = sx > 0 ? cx : cx - r;
  const std::int64_t qx1 = sx > 0 ? cx + r : cx;
  const std::int64_t qy0 = sy > 0 ? cy : cy - r;
  const std::int64_t qy1 = sy > 0 ? cy + r : cy;
  if (qx1 < w.x0 || qx0 >= w.x1 || qy1 < w.y0 || qy0 >= w.y1) return;
  if (qx0 >= w.x0 && qx1 < w.x1 && qy0 >= w.y0 && qy1 < w.y1 &&
      renderer_detail::bits_fit_32(width, height)) {
    // Wholly visible: 32-bit offsets, negated for the quarters that go left
    // or up.
    std::uint8_t* const bytes = buffer;
    const std::uint8_t flip = flip_of(color);
    const auto c = static_cast<std::uint32_t>(cy * width + cx);
    const std::uint32_t x_sign = sx > 0 ? 1u : ~0u;
    const std::uint32_t y_sign = sy > 0 ? 1u : ~0u;
    renderer_detail::walk_small_circle_octant(
        static_cast<std::int32_t>(r), static_cast<std::uint32_t>(width),
        [&](std::uint32_t ox, std::uint32_t oy, std::uint32_t ox_rows, std::uint32_t oy_rows) {
          renderer_detail::paint_bit(bytes, c + y_sign * oy_rows + x_sign * ox, flip);
          renderer_detail::paint_bit(bytes, c + y_sign * ox_rows + x_sign * oy, flip);
        });
    return;
  }
  renderer_detail::walk_visible_circle_octant(r, cx, cy, w.x0, w.y0, w.x1, w.y1,
                                              [&](std::int64_t ox, std::int64_t oy) {
                                                const std::int64_t ax = cx + sx * ox;
                                                const std::int64_t ay = cy + sy * oy;
                                                const std::int64_t bx = cx + sx * oy;
                                                const std::int64_t by = cy + sy * ox;
                                                if (w.contains(ax, ay)) plot(ax, ay, color);
                                                if (w.contains(bx, by)) plot(bx, by, color);
                                              });
}
