// Circles, filled circles, ellipses, filled ellipses and arcs.
#include <cmath>
#include <cstdint>

#include "renderer/circle_walk.h"
#include "renderer/low_level_renderer.h"

void LowLevelRenderer::draw_circle(int cx, int cy, int r, bool color) {
  renderer_detail::walk_circle_octant(r, [&](int ox, int oy) {
    set_pixel(cx + ox, cy + oy, color);
    set_pixel(cx + oy, cy + ox, color);
    set_pixel(cx - oy, cy + ox, color);
    set_pixel(cx - ox, cy + oy, color);
    set_pixel(cx - ox, cy - oy, color);
    set_pixel(cx - oy, cy - ox, color);
    set_pixel(cx + oy, cy - ox, color);
    set_pixel(cx + ox, cy - oy, color);
  });
}

void LowLevelRenderer::draw_filled_circle(int cx, int cy, int r, bool color) {
  const std::int64_t rr = std::int64_t{r} * r;
  for (int dy = -r; dy <= r; ++dy) {
    for (int dx = -r; dx <= r; ++dx) {
      if (std::int64_t{dx} * dx + std::int64_t{dy} * dy <= rr) set_pixel(cx + dx, cy + dy, color);
    }
  }
}

void LowLevelRenderer::draw_ellipse(int cx, int cy, int rx, int ry, bool color) {
  if (rx == 0 && ry == 0) {
    // The walk below would never leave its first region.
    set_pixel(cx, cy, color);
    return;
  }
  const std::int64_t a = std::int64_t{rx} * rx;
  const std::int64_t b = std::int64_t{ry} * ry;
  auto plot4 = [&](int ox, int oy) {
    set_pixel(cx + ox, cy + oy, color);
    set_pixel(cx - ox, cy + oy, color);
    set_pixel(cx + ox, cy - oy, color);
    set_pixel(cx - ox, cy - oy, color);
  };

  int ox = 0;
  int oy = ry;
  std::int64_t d = 2 * b + a * (1 - 2 * std::int64_t{ry});
  while (b * ox <= a * oy) {
    plot4(ox, oy);
    if (d >= 0) {
      d += 4 * a * (1 - std::int64_t{oy});
      --oy;
    }
    d += b * (4 * std::int64_t{ox} + 6);
    ++ox;
  }

  ox = rx;
  oy = 0;
  d = 2 * a + b * (1 - 2 * std::int64_t{rx});
  while (a * oy <= b * ox) {
    plot4(ox, oy);
    if (d >= 0) {
      d += 4 * b * (1 - std::int64_t{ox});
      --ox;
    }
    d += a * (4 * std::int64_t{oy} + 6);
    ++oy;
  }
}

void LowLevelRenderer::draw_filled_ellipse(int cx, int cy, int rx, int ry, bool color) {
  const std::int64_t rx2 = std::int64_t{rx} * rx;
  const std::int64_t ry2 = std::int64_t{ry} * ry;
  const std::int64_t limit = rx2 * ry2;
  int hw = rx;
  int dhw = 0;
  draw_line(cx - rx, cy, cx + rx, cy, color);
  for (int y = 1; y <= ry; ++y) {
    // Search down from an estimate that continues the last change of width.
    int x = hw - (dhw - 1);
    const std::int64_t row_term = std::int64_t{y} * y * rx2;
    while (x > 0) {
      if (std::int64_t{x} * x * ry2 + row_term <= limit) break;
      --x;
    }
    dhw = hw - x;
    hw = x;
    draw_line(cx - hw, cy - y, cx + hw, cy - y, color);
    draw_line(cx - hw, cy + y, cx + hw, cy + y, color);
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
  const int start = reduce_degrees(start_angle);
  const int end = reduce_degrees(end_angle);

  // One pass over the whole circle walk, keeping the points whose angle lies
  // in [b0, b1] degrees.
  auto pass = [&](int b0, int b1) {
    const double lo = static_cast<double>(b0) * pi / 180.0;
    const double hi = static_cast<double>(b1) * pi / 180.0;
    auto plot_in_range = [&](int dx, int dy) {
      double angle = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
      if (angle < 0) angle += two_pi;
      if (lo <= angle && angle <= hi) set_pixel(cx + dx, cy + dy, color);
    };
    renderer_detail::walk_circle_octant(r, [&](int ox, int oy) {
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
