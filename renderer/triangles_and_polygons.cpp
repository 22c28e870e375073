// Triangles and polygons.
//
// The fills follow their edges in IEEE 754 single precision, one rounded
// addition per row, and the pixels depend on that arithmetic exactly. It must
// not be carried out in wider precision or rewritten by the compiler.
#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <utility>

#include "renderer/float_steps.h"
#include "renderer/low_level_renderer.h"
#include "renderer/walks.h"

#if defined(__FAST_MATH__)
#error "the triangle fills need exact IEEE arithmetic: build without -ffast-math"
#endif
static_assert(FLT_EVAL_METHOD == 0, "single-precision steps must not run in wider precision");

void LowLevelRenderer::draw_triangle(int x0, int y0, int x1, int y1, int x2, int y2, bool color) {
  draw_line(x0, y0, x1, y1, color);
  draw_line(x1, y1, x2, y2, color);
  draw_line(x2, y2, x0, y0, color);
}

void LowLevelRenderer::draw_filled_triangle(int x0, int y0, int x1, int y1, int x2, int y2,
                                            bool color) {
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  if (y0 > y2) {
    std::swap(x0, x2);
    std::swap(y0, y2);
  }
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const Window w = visible();
  if (w.empty() || y2 < w.y0 || y0 >= w.y1) return;
  if (y1 == y2) {
    fill_bottom_flat_triangle(w, x0, y0, x1, y1, x2, y2, color);
  } else if (y0 == y1) {
    fill_top_flat_triangle(w, x0, y0, x1, y1, x2, y2, color);
  } else {
    // Where the long edge P0-P2 crosses row y1, rounded toward x0.
    const std::int64_t x3 = static_cast<std::int64_t>(x0 + (renderer_detail::wide{y1} - y0) *
                                                               (renderer_detail::wide{x2} - x0) /
                                                               (std::int64_t{y2} - y0));
    fill_bottom_flat_triangle(w, x0, y0, x1, y1, x3, y1, color);
    fill_top_flat_triangle(w, x1, y1, x3, y1, x2, y2, color);
  }
}

namespace {

// A running position truncated toward zero. Positions beyond +-2^62 lie far
// outside any window and are held there.
std::int64_t truncate(float c) {
  constexpr float far = 0x1p62f;
  if (c >= far) return INT64_C(1) << 62;
  if (c <= -far) return -(INT64_C(1) << 62);
  return static_cast<std::int64_t>(c);
}

}  // namespace

// Rows outside the window are not drawn. The rows before it still change the
// running positions by one rounded step each, so those steps are taken in
// one jump that gives exactly their result; the rows after it are skipped.
void LowLevelRenderer::fill_bottom_flat_triangle(const Window& w, std::int64_t x0, std::int64_t y0,
                                                 std::int64_t x1, std::int64_t y1, std::int64_t x2,
                                                 std::int64_t y2, bool color) {
  if (y1 == y0) {
    // All three vertices on one row: the one row drawn from the starting
    // positions is the single pixel (x0, y0). The slopes would divide by
    // zero and are never used.
    span(w, y0, x0, x0, color);
    return;
  }
  const float s1 = static_cast<float>(x1 - x0) / static_cast<float>(y1 - y0);
  const float s2 = static_cast<float>(x2 - x0) / static_cast<float>(y2 - y0);
  float c1 = static_cast<float>(x0);
  float c2 = c1;
  std::int64_t y = y0;
  if (y < w.y0) {
    const std::int64_t skip = std::min(w.y0, y1 + 1) - y;
    c1 = renderer_detail::add_repeatedly(c1, s1, skip);
    c2 = renderer_detail::add_repeatedly(c2, s2, skip);
    y += skip;
  }
  const std::int64_t last = std::min<std::int64_t>(y1, w.y1 - 1);
  for (; y <= last; ++y) {
    span(w, y, truncate(c1), truncate(c2), color);
    c1 += s1;
    c2 += s2;
  }
}

void LowLevelRenderer::fill_top_flat_triangle(const Window& w, std::int64_t x0, std::int64_t y0,
                                              std::int64_t x1, std::int64_t y1, std::int64_t x2,
                                              std::int64_t y2, bool color) {
  const float s1 = static_cast<float>(x2 - x0) / static_cast<float>(y2 - y0);
  const float s2 = static_cast<float>(x2 - x1) / static_cast<float>(y2 - y1);
  float c1 = static_cast<float>(x2);
  float c2 = c1;
  std::int64_t y = y2;
  if (y >= w.y1) {
    // Rows y2 down to the window's bottom row + 1 (or to y0 + 1).
    const std::int64_t skip = y - std::max(w.y1 - 1, y0);
    c1 = renderer_detail::add_repeatedly(c1, -s1, skip);
    c2 = renderer_detail::add_repeatedly(c2, -s2, skip);
    y -= skip;
  }
  const std::int64_t last = std::max<std::int64_t>(y0, w.y0 - 1);
  for (; y > last; --y) {
    span(w, y, truncate(c1), truncate(c2), color);
    c1 -= s1;
    c2 -= s2;
  }
}

void LowLevelRenderer::draw_polygon(const std::vector<std::pair<int, int>>& points, bool color) {
  const std::size_t n = points.size();
  if (n < 3) return;
  for (std::size_t i = 0; i < n; ++i) {
    const auto& [xa, ya] = points[i];
    const auto& [xb, yb] = points[(i + 1) % n];
    draw_line(xa, ya, xb, yb, color);
  }
}

void LowLevelRenderer::draw_filled_polygon(const std::vector<std::pair<int, int>>& points,
                                           bool color) {
  const std::size_t n = points.size();
  if (n < 3) return;
  const auto& [x0, y0] = points[0];
  for (std::size_t i = 1; i + 1 < n; ++i) {
    draw_filled_triangle(x0, y0, points[i].first, points[i].second, points[i + 1].first,
                         points[i + 1].second, color);
  }
}
