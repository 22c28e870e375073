// Arcs: the pixels of a circle whose angle lies between two whole degrees.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "renderer/bits.h"
#include "renderer/centred.h"
#include "renderer/low_level_renderer.h"
#include "renderer/octant_walk.h"
#include "renderer/wide.h"

using renderer_detail::box_meets;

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
// window: those whose oy puts a row cy +- oy or a column cx +- oy inside. A
// call of its own, whose frame is gone while the walk runs.
[[gnu::noinline]] void visible_circle_steps(int r, const CentredWindow& w, Ranges& steps) {
  // The rows below and above the centre, then the columns right and left.
  steps.count = 0;
  for (int side = 0; side < 4; ++side) {
    const bool rows = side < 2;
    const int lo = rows ? w.y0 : w.x0;
    renderer_detail::Axis axis;
    renderer_detail::find_axis(rows ? w.cy : w.cx, -lo, (rows ? w.y1 : w.x1) - lo, r,
                               (side & 1) == 0, axis);
    steps.add(axis.lo, axis.hi);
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
  std::uint32_t zero;  // the bit of pixel (0, 0), renderer_detail::row_start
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
  const std::uint32_t p = renderer_detail::row_start(
                              static_cast<std::uint32_t>(pen.w.cy) + static_cast<std::uint32_t>(dy),
                              static_cast<std::uint32_t>(pen.stride), pen.zero) +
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
             zero,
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
