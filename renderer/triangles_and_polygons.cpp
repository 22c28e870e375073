// Triangles and polygons.
//
// The fills follow their edges in IEEE 754 single precision, one rounded
// addition per row, and the pixels depend on that arithmetic exactly. It must
// not be carried out in wider precision or rewritten by the compiler.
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

// n / d truncated, for n < d * 2^32 (the quotient fits 32 bits) and d > 0:
// divided in 32 bits while n fits there, else bit by bit, without a 64-bit
// division helper.
std::uint32_t quotient(std::uint64_t n, std::uint32_t d) {
  auto high = static_cast<std::uint32_t>(n >> 32);
  auto low = static_cast<std::uint32_t>(n);
  if (high == 0) return low / d;
  // high < d throughout; the quotient's bits come in at the bottom of low.
  for (int bit = 0; bit < 32; ++bit) {
    const bool carry = (high >> 31) != 0;
    high = (high << 1) | (low >> 31);
    low <<= 1;
    if (carry || high >= d) {
      high -= d;
      low |= 1;
    }
  }
  return low;
}

// The edge from column x toward column to over dy rows (0 when dy is 0,
// where only the starting row is drawn): its step per row.
float slope(int x, int to, std::uint32_t dy) {
  if (dy == 0) return 0.0f;
  return renderer_detail::float_difference(to, x) / static_cast<float>(dy);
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
  const IntWindow w = int_window();
  if (w.empty() || y2 < w.y0 || y0 >= w.y1) return;
  // The rows from y0 down to y1 between the edges toward x1 and toward the
  // long edge's crossing of row y1, then the rows from y2 up to y1 + 1
  // between the edges toward x1 and that crossing; a flat top has no first
  // part, a flat bottom is all first part.
  const auto upper = static_cast<std::uint32_t>(y1) - static_cast<std::uint32_t>(y0);
  const auto lower = static_cast<std::uint32_t>(y2) - static_cast<std::uint32_t>(y1);
  int x3 = upper == 0 ? x0 : x2;
  if (upper != 0 && lower != 0) {
    // Where the long edge crosses row y1, rounded toward x0.
    const bool left = x2 < x0;
    const std::uint32_t dx = left ? static_cast<std::uint32_t>(x0) - static_cast<std::uint32_t>(x2)
                                  : static_cast<std::uint32_t>(x2) - static_cast<std::uint32_t>(x0);
    const std::uint32_t q = quotient(std::uint64_t{upper} * dx, upper + lower);
    x3 = static_cast<int>(left ? static_cast<std::uint32_t>(x0) - q
                               : static_cast<std::uint32_t>(x0) + q);
  }
  if (lower == 0 || upper != 0) {
    fill_rows(x0, y0, slope(x0, x1, upper), slope(x0, x3, upper), upper, true, color);
  }
  if (lower != 0) {
    fill_rows(x2, y2, slope(x2, x1, lower), slope(x2, x3, lower), lower - 1, false, color);
  }
}

// Rows outside the window are not drawn. The rows before it still change the
// running positions by one rounded step each, so those steps are taken in
// one jump that gives exactly their result; the rows after it are skipped.
void LowLevelRenderer::fill_rows(int x, int y, float step1, float step2, std::uint32_t rows,
                                 bool down, bool color) {
  const IntWindow w = int_window();
  // The rows i = 0 .. rows (row y + i going down, y - i going up) that lie
  // in the window.
  std::int64_t first = down ? std::int64_t{w.y0} - y : std::int64_t{y} - (w.y1 - 1);
  std::int64_t last = down ? std::int64_t{w.y1} - 1 - y : std::int64_t{y} - w.y0;
  if (first < 0) first = 0;
  if (last > std::int64_t{rows}) last = rows;
  if (first > last) return;
  const float start = static_cast<float>(x);
  renderer_detail::SingleSteps c1(start, step1);
  renderer_detail::SingleSteps c2(start, step2);
  c1.advance(first);
  c2.advance(first);
  // Bit indices of the buffer hold 32 bits.
  const auto stride = static_cast<std::uint32_t>(width);
  const auto top = static_cast<std::uint32_t>(down ? y + first : y - first);
  std::uint32_t row = top * stride;
  const std::uint32_t next = down ? stride : 0u - stride;
  const std::uint8_t flip = color ? 0x00 : 0xFF;
  std::uint8_t* const bytes = buffer;
  for (auto count = static_cast<std::uint32_t>(last - first) + 1; count != 0; --count) {
    std::int32_t a = c1.truncated();
    std::int32_t b = c2.truncated();
    if (a > b) std::swap(a, b);
    if (a < w.x0) a = w.x0;
    if (b >= w.x1) b = w.x1 - 1;
    if (a <= b) {
      renderer_detail::paint_run(bytes, row + static_cast<std::uint32_t>(a),
                                 row + static_cast<std::uint32_t>(b), flip);
    }
    c1.step();
    c2.step();
    row += next;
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
