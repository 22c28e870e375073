// Circles, filled circles, ellipses, filled ellipses and arcs.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "renderer/bits.h"
#include "renderer/low_level_renderer.h"
#include "renderer/walks.h"

using renderer_detail::isqrt;
using renderer_detail::Ranges;
using renderer_detail::wide;

void LowLevelRenderer::draw_circle(int cx, int cy, int r, bool color) {
  const Window w = visible();
  if (r < 0 || std::int64_t{cx} + r < w.x0 || std::int64_t{cx} - r >= w.x1 ||
      std::int64_t{cy} + r < w.y0 || std::int64_t{cy} - r >= w.y1) {
    return;
  }
  const std::int64_t x = cx;
  const std::int64_t y = cy;
  if (x - r >= w.x0 && x + r < w.x1 && y - r >= w.y0 && y + r < w.y1) {
    // Wholly visible: no point needs a test.
    renderer_detail::walk_circle_octant(r, [&](std::int64_t ox, std::int64_t oy) {
      const std::int64_t below_near = (y + oy) * width + x;
      const std::int64_t below_far = (y + ox) * width + x;
      const std::int64_t above_near = (y - oy) * width + x;
      const std::int64_t above_far = (y - ox) * width + x;
      put_bit(below_near + ox, color);
      put_bit(below_far + oy, color);
      put_bit(below_far - oy, color);
      put_bit(below_near - ox, color);
      put_bit(above_near - ox, color);
      put_bit(above_far - oy, color);
      put_bit(above_far + oy, color);
      put_bit(above_near + ox, color);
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
// square root of r^2 - dy^2. Only the rows in the window are visited, and
// the band of rows that cover the window's whole width is written at once.
void LowLevelRenderer::draw_filled_circle(int cx, int cy, int r, bool color) {
  const Window w = visible();
  if (r < 0 || w.empty()) return;
  const std::int64_t rr = std::int64_t{r} * r;
  const std::int64_t dy0 = std::max<std::int64_t>(-r, w.y0 - cy);
  const std::int64_t dy1 = std::min<std::int64_t>(r, w.y1 - 1 - cy);
  // Rows with |dy| <= band reach past both sides of the window.
  const std::int64_t reach = std::max<std::int64_t>(cx - w.x0, w.x1 - 1 - cx);
  const std::int64_t band =
      wide{reach} * reach <= rr ? isqrt(static_cast<std::int64_t>(rr - wide{reach} * reach)) : -1;
  const bool whole_rows = w.x0 == 0 && w.x1 == width;
  renderer_detail::RunWriter runs(buffer, color);
  for (std::int64_t dy = dy0; dy <= dy1; ++dy) {
    const bool in_band = dy >= -band && dy <= band;
    if (in_band && whole_rows) {
      // Whole buffer rows lie back to back: the visible part of the band is
      // one run.
      const std::int64_t last_dy = std::min(band, dy1);
      runs.add((cy + dy) * width, (cy + last_dy + 1) * width - 1);
      dy = last_dy;
      continue;
    }
    const std::int64_t hw = in_band ? reach : isqrt(rr - dy * dy);
    std::int64_t first;
    std::int64_t last;
    if (span_bits(w, cy + dy, cx - hw, cx + hw, first, last)) runs.add(first, last);
  }
}

void LowLevelRenderer::draw_ellipse(int cx, int cy, int rx, int ry, bool color) {
  const Window w = visible();
  auto put = [&](std::int64_t px, std::int64_t py) {
    if (w.contains(px, py)) plot(px, py, color);
  };
  if (rx == 0 && ry == 0) {
    // The walk below would never leave its first region.
    put(cx, cy);
    return;
  }
  const std::int64_t ax = rx < 0 ? -std::int64_t{rx} : rx;
  const std::int64_t ay = ry < 0 ? -std::int64_t{ry} : ry;
  if (std::int64_t{cx} + ax < w.x0 || std::int64_t{cx} - ax >= w.x1 ||
      std::int64_t{cy} + ay < w.y0 || std::int64_t{cy} - ay >= w.y1) {
    return;
  }
  const wide a = wide{rx} * rx;
  const wide b = wide{ry} * ry;
  auto plot4 = [&](std::int64_t ox, std::int64_t oy) {
    put(cx + ox, cy + oy);
    put(cx - ox, cy + oy);
    put(cx + ox, cy - oy);
    put(cx - ox, cy - oy);
  };
  // The first region steps one column at a time, the second one row at a
  // time: only the steps whose column (row) can be visible are walked.
  Ranges columns;
  renderer_detail::add_mirrored(columns, cx, w.x0, w.x1);
  columns.normalise(0);
  for (int i = 0; i < columns.count; ++i) {
    renderer_detail::walk_ellipse_region(a, b, ry, columns.lo[i], columns.hi[i],
                                         [&](std::int64_t ox, std::int64_t oy) { plot4(ox, oy); });
  }
  Ranges rows;
  renderer_detail::add_mirrored(rows, cy, w.y0, w.y1);
  rows.normalise(0);
  for (int i = 0; i < rows.count; ++i) {
    renderer_detail::walk_ellipse_region(b, a, rx, rows.lo[i], rows.hi[i],
                                         [&](std::int64_t oy, std::int64_t ox) { plot4(ox, oy); });
  }
}

// For rx, ry >= 0 each row's half-width is the largest x >= 0 with
// x^2 ry^2 + y^2 rx^2 <= rx^2 ry^2, which the row-to-row search always finds,
// so visible rows are computed directly. A negative rx makes the search
// wander, and its rows are followed step by step as the search goes, as long
// as the ellipse is small enough for that search's 32-bit arithmetic
// (ry^2 ((|rx| + 1)^2 + rx^2) < 2^31, at most some 24 000 steps); a larger one
// is drawn as for |rx|.
void LowLevelRenderer::draw_filled_ellipse(int cx, int cy, int rx, int ry, bool color) {
  const Window w = visible();
  span(w, cy, std::int64_t{cx} - rx, std::int64_t{cx} + rx, color);
  if (ry <= 0) return;
  const std::int64_t m = rx < 0 ? -std::int64_t{rx} : rx;
  const wide rx2 = wide{m} * m;
  const wide ry2 = wide{ry} * ry;
  const bool searched = rx < 0 && ry2 * ((m + 1) * (m + 1) + rx2) <= INT32_MAX;
  if (!searched) {
    // The rows cy - ry .. cy + ry that lie in the window, top to bottom.
    const std::int64_t dy0 = std::max<std::int64_t>(-ry, w.y0 - cy);
    const std::int64_t dy1 = std::min<std::int64_t>(ry, w.y1 - 1 - cy);
    renderer_detail::RunWriter runs(buffer, color);
    for (std::int64_t dy = dy0; dy <= dy1; ++dy) {
      if (dy == 0) continue;  // the centre row is drawn
      const std::int64_t hw = isqrt(static_cast<std::int64_t>(rx2 * (ry2 - dy * dy) / ry2));
      std::int64_t first;
      std::int64_t last;
      if (span_bits(w, cy + dy, cx - hw, cx + hw, first, last)) runs.add(first, last);
    }
    return;
  }
  const std::int64_t limit = static_cast<std::int64_t>(rx2 * ry2);
  const auto rx2_64 = static_cast<std::int64_t>(rx2);
  const auto ry2_64 = static_cast<std::int64_t>(ry2);
  std::int64_t hw = rx;
  std::int64_t dhw = 0;
  for (std::int64_t y = 1; y <= ry; ++y) {
    std::int64_t x = hw - (dhw - 1);
    const std::int64_t row_term = y * y * rx2_64;
    while (x > 0) {
      if (x * x * ry2_64 + row_term <= limit) break;
      --x;
    }
    dhw = hw - x;
    hw = x;
    span(w, cy - y, cx - hw, cx + hw, color);
    span(w, cy + y, cx - hw, cx + hw, color);
  }
}

namespace {

constexpr double pi = 3.141592653589793;
constexpr double two_pi = 6.283185307179586;

int reduce_degrees(int angle) {
  int reduced = angle % 360;
  return reduced < 0 ? reduced + 360 : reduced;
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
  // in [b0, b1] degrees. The angle is only worked out for points in the
  // window.
  auto pass = [&](int b0, int b1) {
    const double lo = static_cast<double>(b0) * pi / 180.0;
    const double hi = static_cast<double>(b1) * pi / 180.0;
    auto plot_in_range = [&](std::int64_t dx, std::int64_t dy) {
      const std::int64_t px = std::int64_t{cx} + dx;
      const std::int64_t py = std::int64_t{cy} + dy;
      if (!w.contains(px, py)) return;
      double angle = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
      if (angle < 0) angle += two_pi;
      if (lo <= angle && angle <= hi) plot(px, py, color);
    };
    renderer_detail::walk_visible_circle_octant(r, cx, cy, w.x0, w.y0, w.x1, w.y1,
                                                [&](std::int64_t ox, std::int64_t oy) {
                                                  plot_in_range(ox, oy);
                                                  plot_in_range(oy, ox);
                                                  plot_in_range(-oy, ox);
                                                  plot_in_range(-ox, oy);
                                                  plot_in_range(-ox, -oy);
                                                  plot_in_range(-oy, -ox);
                                                  plot_in_range(oy, -ox);
                                                  plot_in_range(ox, -oy);
                                                });
  };

  if (start > end) {
    pass(start, 360);
    pass(0, end);
  } else {
    pass(start, end);
  }
}
