// Whether the reference transcription can follow a call: its arguments stay
// inside the range where the drawing steps' 32-bit arithmetic is exact (the
// range in which LowLevelRenderer promises the reference's pixels), and the
// reference's pixel-by-pixel cost stays small enough for fuzzing.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "testing/calls.h"

namespace fuzz_limits {

// Beyond this, false is returned for the whole call. Two values within it differ by at most 2^25,
// so the int subtractions further down cannot overflow.
inline constexpr std::int64_t coordinate_limit = 1 << 24;  // "well inside" the 32-bit range
inline constexpr std::int64_t cost_limit = 400000;         // reference pixel steps

// Takes 64 bits so that the most negative int can be negated without overflow.
inline std::int64_t magnitude(std::int64_t v) { return v < 0 ? -v : v; }

// Checks the range first and the cost last, since the per-kind formulas rely on the range. The
// formulas are estimates in 64 bits, and several kinds add limits of their own on products that a
// cheap call could still overflow.
inline bool reference_can_follow(const calls::Call& c, int width, int height) {
  using calls::Kind;
  const int* a = c.a;
  // The six numbers are checked whatever the kind, so one that the kind does not use can also turn
  // the call away.
  for (int i = 0; i < 6; ++i) {
    if (magnitude(a[i]) > coordinate_limit) return false;
  }
  for (const auto& [x, y] : c.points) {
    if (magnitude(x) > coordinate_limit || magnitude(y) > coordinate_limit) return false;
  }
  auto line_cost = [](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    return magnitude(x1 - x0) + magnitude(y1 - y0) + 1;
  };
  std::int64_t cost = 0;
  switch (c.kind) {
    case Kind::draw_bitmap:
      cost = std::int64_t{a[2]} * a[3];
      break;
    case Kind::draw_line:
      cost = line_cost(a[0], a[1], a[2], a[3]);
      break;
    case Kind::draw_rectangle:
    case Kind::draw_rounded_rectangle:
      cost = 2 * (magnitude(a[2]) + magnitude(a[3])) + 8 * magnitude(a[4]);
      break;
    case Kind::draw_filled_rectangle:
      // A height of zero or less has no rows and costs nothing, while a negative width counts by
      // its size.
      cost = magnitude(a[2]) * (a[3] > 0 ? a[3] : 0);
      break;
    case Kind::draw_corner_arc:
    case Kind::draw_circle:
      cost = 2 * magnitude(a[2]);
      break;
    case Kind::draw_arc:
      cost = 16 * magnitude(a[2]);
      break;
    case Kind::draw_filled_circle:
      // At 32767, twice the squared radius is 2147352578, just inside 32 bits. The cost is the
      // bounding square: radius 315 gives 631 * 631 = 398161 and passes, 316 gives 633 * 633 =
      // 400689 and does not.
      if (magnitude(a[2]) > 32767) return false;
      cost = (2 * magnitude(a[2]) + 1) * (2 * magnitude(a[2]) + 1);
      break;
    case Kind::draw_ellipse:
      // 46340 is the largest number whose square, 2147395600, fits in a signed 32-bit int.
      if (magnitude(a[2]) > 46340 || magnitude(a[3]) > 46340) return false;
      cost = 4 * (magnitude(a[2]) + magnitude(a[3]));
      break;
    case Kind::draw_filled_ellipse: {
      const std::int64_t rx = magnitude(a[2]);
      const std::int64_t ry = a[3] > 0 ? a[3] : 0;
      // Has to come before the product below, which at these caps is about 9.2228e18 and so still
      // fits in 64 bits.
      if (rx > 46340 || magnitude(a[3]) > 46340) return false;
      if (ry * ry * ((rx + 1) * (rx + 1) + rx * rx) > 2147483647) return false;
      cost = (2 * ry + 1) * (2 * rx + 1) + 30000;
      break;
    }
    case Kind::draw_triangle:
    case Kind::draw_filled_triangle: {
      // Edges, and for the fill its split product and every row's span.
      cost = line_cost(a[0], a[1], a[2], a[3]) + line_cost(a[2], a[3], a[4], a[5]) +
             line_cost(a[4], a[5], a[0], a[1]);
      if (c.kind == Kind::draw_filled_triangle) {
        // The products are taken in 64 bits and then held to the 32-bit maximum. They are tested
        // apart from the cost.
        if (magnitude(a[1] - a[3]) * magnitude(a[0] - a[4]) > 2147483647 ||
            magnitude(a[3] - a[5]) * magnitude(a[2] - a[0]) > 2147483647 ||
            magnitude(a[5] - a[1]) * magnitude(a[4] - a[2]) > 2147483647) {
          return false;
        }
        // Squared, the outline may cost at most 632 steps: 632 * 632 = 399424 passes, 633 * 633 =
        // 400689 does not.
        cost = cost * cost;
      }
      break;
    }
    case Kind::draw_polygon:
    case Kind::draw_filled_polygon:
      // The last point is joined to the first. With no points the body never runs, so there is no
      // remainder by zero and the cost stays 0; a single point is joined to itself at a cost of 1.
      for (std::size_t i = 0; i < c.points.size(); ++i) {
        const auto& p = c.points[i];
        const auto& q = c.points[(i + 1) % c.points.size()];
        cost += line_cost(p.first, p.second, q.first, q.second);
      }
      if (c.kind == Kind::draw_filled_polygon) cost = cost * cost;
      break;
    case Kind::draw_string:
      cost = static_cast<std::int64_t>(c.text.size()) * 48;
      // Bounds where the text ends: the start plus, for each byte, 6 and the size of a[2].
      if (magnitude(a[0]) + static_cast<std::int64_t>(c.text.size()) * (6 + magnitude(a[2])) >
          coordinate_limit) {
        return false;
      }
      break;
    case Kind::draw_char_scaled:
      // The cost grows with the square of the scale: 91 gives 397488 and passes, 92 gives 406272
      // and does not.
      cost = 48 * std::int64_t{a[3]} * a[3];
      if (magnitude(a[0]) + 6 * magnitude(a[3]) > coordinate_limit ||
          magnitude(a[1]) + 8 * magnitude(a[3]) > coordinate_limit) {
        return false;
      }
      break;
    case Kind::draw_string_scaled: {
      // Counts up to the first zero byte, unlike draw_string above, which takes the whole size of
      // the text.
      const std::int64_t n = static_cast<std::int64_t>(std::strlen(c.text.c_str()));
      cost = 48 * n * std::int64_t{a[2]} * a[2];
      if (magnitude(a[0]) + (n + 1) * (6 + magnitude(a[3])) * (magnitude(a[2]) + 1) >
              coordinate_limit ||
          magnitude(a[1]) + 8 * magnitude(a[2]) > coordinate_limit) {
        return false;
      }
      break;
    }
    case Kind::invert_buffer:
    case Kind::clear_buffer:
      cost = std::int64_t{width} * height / 8;
      break;
    default:
      cost = 1;
  }
  return cost <= cost_limit;
}

}  // namespace fuzz_limits
