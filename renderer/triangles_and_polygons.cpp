// Triangles and polygons.
//
// The fills follow their edges in IEEE 754 single precision, one rounded
// addition per row, and the pixels depend on that arithmetic exactly. It must
// not be carried out in wider precision or rewritten by the compiler.
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "renderer/bits.h"
#include "renderer/float_steps.h"
#include "renderer/low_level_renderer.h"
#include "renderer/wide.h"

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

// The edge from column x toward column `to` over dy rows (a step of 0 when
// dy is 0, where only the starting row is drawn), at its row `first`: the
// rows before still change the running position by one rounded step each,
// and those steps are taken in one jump that gives exactly their result.
// One call for both edges of a part.
renderer_detail::SingleSteps edge_at(int x, int to, std::uint32_t dy, std::uint32_t first) {
  const float step =
      dy == 0 ? 0.0f
              : renderer_detail::single_quotient(renderer_detail::float_difference(to, x),
                                                 renderer_detail::single_of_unsigned(dy));
  renderer_detail::SingleSteps edge(renderer_detail::single_of_int(x), step);
  edge.advance(first);
  return edge;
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
  const auto upper = static_cast<std::uint32_t>(y1) - static_cast<std::uint32_t>(y0);
  const auto lower = static_cast<std::uint32_t>(y2) - static_cast<std::uint32_t>(y1);
  // Where the long edge crosses row y1, rounded toward x0.
  int x3 = upper == 0 ? x0 : x2;
  if (upper != 0 && lower != 0) {
    const bool leftward = x2 < x0;
    const std::uint32_t dx = leftward
                                 ? static_cast<std::uint32_t>(x0) - static_cast<std::uint32_t>(x2)
                                 : static_cast<std::uint32_t>(x2) - static_cast<std::uint32_t>(x0);
    const std::uint32_t q =
        renderer_detail::divide(renderer_detail::wide_product(upper, dx), upper + lower).quotient;
    x3 = static_cast<int>(leftward ? static_cast<std::uint32_t>(x0) - q
                                   : static_cast<std::uint32_t>(x0) + q);
  }
  // Two parts, each between two edges that start at one vertex (x, y) and
  // end on row y1 at x1 and at x3, dy rows away: the rows from y0 down to y1,
  // then the rows from y2 up to y1 + 1. A flat top has only the second, a
  // flat bottom only the first. The edge toward the smaller end has the
  // smaller step, and rounding keeps it at or left of the other on every
  // row.
  const int end_left = x1 < x3 ? x1 : x3;
  const int end_right = x1 < x3 ? x3 : x1;
  bool down = upper != 0 || lower == 0;
  int x = down ? x0 : x2;
  int y = down ? y0 : y2;
  std::uint32_t dy = down ? upper : lower;
  for (;;) {
    // The rows i = 0 .. last (row y + i going down, y - i going up) that
    // lie in the window; the window's far edge lies at or beyond row y.
    const int near = down ? w.y0 : w.y1 - 1;
    const auto distance = [down](int from, int to) {
      return down ? static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from)
                  : static_cast<std::uint32_t>(from) - static_cast<std::uint32_t>(to);
    };
    const std::uint32_t first = (down ? y < near : y > near) ? distance(y, near) : 0;
    std::uint32_t last = distance(y, down ? w.y1 - 1 : w.y0);
    const std::uint32_t rows = down ? dy : dy - 1;
    if (last > rows) last = rows;
    if (first <= last) {
      renderer_detail::SingleSteps left = edge_at(x, end_left, dy, first);
      renderer_detail::SingleSteps right = edge_at(x, end_right, dy, first);
      // Read after the calls above, so that they need not keep them.
      std::uint8_t* const bytes = buffer;
      const auto stride = static_cast<std::uint32_t>(width);
      // Bit indices of the buffer hold 32 bits.
      std::uint32_t row = renderer_detail::row_start(
          down ? static_cast<std::uint32_t>(y) + first : static_cast<std::uint32_t>(y) - first,
          stride, zero);
      const std::uint32_t next = down ? stride : 0u - stride;
      for (std::uint32_t count = last - first + 1; count != 0; --count, row += next) {
        // Columns left of 0 read as -1: the window starts at 0 or right of it.
        std::int32_t a = left.column();
        std::int32_t b = right.column();
        if (a < w.x0) a = w.x0;
        if (b >= w.x1) b = w.x1 - 1;
        if (a <= b) {
          renderer_detail::write_row(bytes, row + static_cast<std::uint32_t>(a),
                                     row + static_cast<std::uint32_t>(b), color);
        }
        left.step();
        right.step();
      }
    }
    if (!down || lower == 0) return;
    down = false;
    x = x2;
    y = y2;
    dy = lower;
  }
}

void LowLevelRenderer::draw_polygon(const std::pair<int, int>* points, std::size_t count,
                                    bool color) {
  if (count < 3) return;
  // The last point back to the first, then each point to the next (all
  // in one colour, so the order does not show).
  const std::pair<int, int>* const last = points + count - 1;
  draw_line(last->first, last->second, points->first, points->second, color);
  for (const std::pair<int, int>* p = points; p != last; ++p) {
    draw_line(p[0].first, p[0].second, p[1].first, p[1].second, color);
  }
}

void LowLevelRenderer::draw_filled_polygon(const std::pair<int, int>* points, std::size_t count,
                                           bool color) {
  if (count < 3) return;
  // The first point read again for each triangle: one register less across
  // the calls.
  const std::pair<int, int>* const last = points + count - 1;
  for (const std::pair<int, int>* p = points + 1; p != last; ++p) {
    draw_filled_triangle(points->first, points->second, p[0].first, p[0].second, p[1].first,
                         p[1].second, color);
  }
}
