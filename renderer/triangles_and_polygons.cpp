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

namespace {

// dy * dx / span_y truncated toward zero, for 0 <= dy < 2^32,
// |dx| < 2^32 and 0 < span_y < 2^32: the product's magnitude fits 64 bits,
// and it is divided bit by bit, without a division helper.
std::int64_t scaled_offset(std::int64_t dy, std::int64_t dx, std::int64_t span_y) {
  const bool negative = dx < 0;
  std::uint64_t n =
      static_cast<std::uint64_t>(dy) * static_cast<std::uint64_t>(negative ? -dx : dx);
  const auto d = static_cast<std::uint64_t>(span_y);
  std::uint64_t q = 0;
  std::uint64_t r = 0;
  for (int bit = 0; bit < 64; ++bit) {
    r = (r << 1) | (n >> 63);
    n <<= 1;
    q <<= 1;
    if (r >= d) {
      r -= d;
      q |= 1;
    }
  }
  const auto magnitude = static_cast<std::int64_t>(q);
  return negative ? -magnitude : magnitude;
}

}  // namespace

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
    // Where the long edge P0-P2 crosses row y1, rounded toward x0: in 32
    // bits while the product fits there.
    const std::int64_t dy = std::int64_t{y1} - y0;
    const std::int64_t dx = std::int64_t{x2} - x0;
    const std::int64_t span_y = std::int64_t{y2} - y0;
    std::int64_t x3;
    if (dy < (1 << 15) && dx < (1 << 15) && dx > -(1 << 15) && span_y < (1 << 15)) {
      x3 = x0 + static_cast<std::int32_t>(dy) * static_cast<std::int32_t>(dx) /
                    static_cast<std::int32_t>(span_y);
    } else {
      x3 = x0 + scaled_offset(dy, dx, span_y);
    }
    fill_bottom_flat_triangle(w, x0, y0, x1, y1, x3, y1, color);
    fill_top_flat_triangle(w, x1, y1, x3, y1, x2, y2, color);
  }
}

namespace {

// `count` rows from bit index `row` on, the next one `step` bits on, each
// from one edge's truncated position to the other's within columns
// x0 .. x1 - 1; both edges step once per row. All in 32 bits: the rows lie
// in the window of a buffer whose bit indices fit 32 bits.
void fill_rows(std::uint8_t* bytes, std::uint32_t row, std::uint32_t step, std::int32_t count,
               std::int32_t x0, std::int32_t x1, renderer_detail::SingleSteps& c1,
               renderer_detail::SingleSteps& c2, std::uint8_t flip) {
  for (; count > 0; --count, row += step) {
    std::int32_t a = c1.truncated();
    std::int32_t b = c2.truncated();
    if (a > b) std::swap(a, b);
    if (a < x0) a = x0;
    if (b >= x1) b = x1 - 1;
    if (a <= b) {
      renderer_detail::paint_run(bytes, row + static_cast<std::uint32_t>(a),
                                 row + static_cast<std::uint32_t>(b), flip);
    }
    c1.step();
    c2.step();
  }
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
  const float start = renderer_detail::to_float(x0);
  renderer_detail::SingleSteps c1(
      start, renderer_detail::to_float(x1 - x0) / renderer_detail::to_float(y1 - y0));
  renderer_detail::SingleSteps c2(
      start, renderer_detail::to_float(x2 - x0) / renderer_detail::to_float(y2 - y0));
  std::int64_t y = y0;
  if (y < w.y0) {
    const std::int64_t skip = std::min(w.y0, y1 + 1) - y;
    c1.advance(skip);
    c2.advance(skip);
    y += skip;
  }
  const std::int64_t last = std::min<std::int64_t>(y1, w.y1 - 1);
  if (y <= last && renderer_detail::bits_fit_32(width, height)) {
    fill_rows(buffer, static_cast<std::uint32_t>(y * width), static_cast<std::uint32_t>(width),
              static_cast<std::int32_t>(last - y + 1), static_cast<std::int32_t>(w.x0),
              static_cast<std::int32_t>(w.x1), c1, c2, color ? 0x00 : 0xFF);
    return;
  }
  for (; y <= last; ++y) {
    span(w, y, c1.truncated(), c2.truncated(), color);
    c1.step();
    c2.step();
  }
}

void LowLevelRenderer::fill_top_flat_triangle(const Window& w, std::int64_t x0, std::int64_t y0,
                                              std::int64_t x1, std::int64_t y1, std::int64_t x2,
                                              std::int64_t y2, bool color) {
  // Stepped upwards: c = c - s is c + (-s), exactly.
  const float start = renderer_detail::to_float(x2);
  renderer_detail::SingleSteps c1(
      start, -(renderer_detail::to_float(x2 - x0) / renderer_detail::to_float(y2 - y0)));
  renderer_detail::SingleSteps c2(
      start, -(renderer_detail::to_float(x2 - x1) / renderer_detail::to_float(y2 - y1)));
  std::int64_t y = y2;
  if (y >= w.y1) {
    // Rows y2 down to the window's bottom row + 1 (or to y0 + 1).
    const std::int64_t skip = y - std::max(w.y1 - 1, y0);
    c1.advance(skip);
    c2.advance(skip);
    y -= skip;
  }
  const std::int64_t last = std::max<std::int64_t>(y0, w.y0 - 1);
  if (y > last && renderer_detail::bits_fit_32(width, height)) {
    fill_rows(buffer, static_cast<std::uint32_t>(y * width), 0u - static_cast<std::uint32_t>(width),
              static_cast<std::int32_t>(y - last), static_cast<std::int32_t>(w.x0),
              static_cast<std::int32_t>(w.x1), c1, c2, color ? 0x00 : 0xFF);
    return;
  }
  for (; y > last; --y) {
    span(w, y, c1.truncated(), c2.truncated(), color);
    c1.step();
    c2.step();
  }
}

void LowLevelRenderer::draw_polygon(const std::vector<std::pair<int, int>>& points, bool color) {
  draw_polygon(points.data(), points.size(), color);
}

void LowLevelRenderer::draw_filled_polygon(const std::vector<std::pair<int, int>>& points,
                                           bool color) {
  draw_filled_polygon(points.data(), points.size(), color);
}

void LowLevelRenderer::draw_polygon(const std::pair<int, int>* points, std::size_t count,
                                    bool color) {
  if (count < 3) return;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    draw_line(points[i].first, points[i].second, points[i + 1].first, points[i + 1].second, color);
  }
  draw_line(points[count - 1].first, points[count - 1].second, points[0].first, points[0].second,
            color);
}

void LowLevelRenderer::draw_filled_polygon(const std::pair<int, int>* points, std::size_t count,
                                           bool color) {
  if (count < 3) return;
  const auto [x0, y0] = points[0];
  for (std::size_t i = 1; i + 1 < count; ++i) {
    draw_filled_triangle(x0, y0, points[i].first, points[i].second, points[i + 1].first,
                         points[i + 1].second, color);
  }
}
