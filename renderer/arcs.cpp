// Arcs: the pixels of a circle whose angle lies between two whole degrees.
#include <algorithm>
#include <array>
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

int reduce_degrees(int angle) {
  int reduced = angle % 360;
  return reduced < 0 ? reduced + 360 : reduced;
}

// The walk's offsets lie in -N .. N with N = 2^31 - 1. For each whole degree
// e from 0 to 45, a direction (u, v) of whole numbers that sorts every
// offset of that box as the true direction (cos e, sin e) does: an offset
// lies on its left, on its right or on it exactly when it lies so of the
// true one. For 0 and 45 degrees these are the directions themselves. For
// the others v / u is the fraction with the smallest denominator between
// the two neighbours of tan e among the fractions whose denominators are at
// most N (from the continued fraction of tan e: tools/arc_directions.py).
// No offset of the box lies on (u, v), as u > N and the fraction is in
// lowest terms, and none between it and the true direction, where its
// slope would be a fraction between those neighbours with a denominator of
// at most N; the true direction holds no offset either, as tan e is
// irrational. So the sign of the cross product with (u, v), exact in 64
// bits, is the sign with the true direction.
struct WholeDirection {
  std::uint32_t u, v;
};
constexpr WholeDirection whole_directions[46] = {{1, 0},
                                                 {2151633761u, 37556907u},
                                                 {2244095853u, 78365554u},
                                                 {2740624025u, 143630019u},
                                                 {2518218393u, 176090984u},
                                                 {2897911624u, 253534415u},
                                                 {3074720949u, 323166194u},
                                                 {2515573609u, 308873601u},
                                                 {3226317269u, 453429322u},
                                                 {2627641643u, 416177551u},
                                                 {2195759069u, 387171567u},
                                                 {2301216440u, 447311163u},
                                                 {2209376287u, 469617427u},
                                                 {3494815163u, 806841655u},
                                                 {2629258148u, 655547683u},
                                                 {2642885282u, 708158977u},
                                                 {2649860506u, 759835273u},
                                                 {2306288527u, 705103163u},
                                                 {2369841813u, 770008282u},
                                                 {2695098947u, 927996988u},
                                                 {2456065639u, 893934786u},
                                                 {2483396815u, 953286722u},
                                                 {2631488057u, 1063190188u},
                                                 {2860574674u, 1214241909u},
                                                 {2290329376u, 1019720337u},
                                                 {2410977749u, 1124257388u},
                                                 {2621211506u, 1278450273u},
                                                 {2598684767u, 1324096024u},
                                                 {2152067411u, 1144274540u},
                                                 {2681883850u, 1486592493u},
                                                 {2642885282u, 1525870529u},
                                                 {2195439956u, 1319153411u},
                                                 {2150828409u, 1343986754u},
                                                 {2358298882u, 1531497201u},
                                                 {2151763715u, 1451382952u},
                                                 {2231538475u, 1562540062u},
                                                 {2903949902u, 2109843103u},
                                                 {2834012242u, 2135581403u},
                                                 {2526746643u, 1974110834u},
                                                 {2362920172u, 1913455027u},
                                                 {3151446039u, 2644377209u},
                                                 {3628424875u, 3154141623u},
                                                 {2206616217u, 1986846166u},
                                                 {2210741460u, 2061549763u},
                                                 {3552446213u, 3430557431u},
                                                 {1, 1}};

// The direction of a boundary b in 0 .. 359 of an arc: the whole direction
// of b - 90 turns, with 0 <= b - 90 turns < 90, turned by that many quarter
// turns (from 45 degrees on, the direction of 90 - e with its coordinates
// swapped).
struct Direction {
  std::uint32_t u, v;
  int turns;
};

Direction direction(int b) {
  int turns = 0;
  for (; b >= 90; b -= 90) ++turns;
  const bool steep = b > 45;
  const WholeDirection d = whole_directions[steep ? 90 - b : b];
  return steep ? Direction{d.v, d.u, turns} : Direction{d.u, d.v, turns};
}

// a * b exactly, for a < 2^32 and |b| < 2^31.
std::int64_t scaled(std::uint32_t a, std::int32_t b) {
  const auto m = static_cast<std::int64_t>(
      renderer_detail::unsigned_product_32(a, renderer_detail::magnitude(b)));
  return b < 0 ? -m : m;
}

// How the angle of the offset (dx, dy), taken in [0, 360) degrees as the
// arc's angles are, compares with the boundary b of direction d: -1 below,
// 0 equal, +1 above. Points in different half turns ([0, 180) and
// [180, 360)) compare by their halves; in one half turn the sign of the
// cross product of b's direction and the offset tells, taken with the
// offset turned back by the direction's quarter turns (x, y to y, -x).
// The centre itself counts as lying at angle 0.
int compare_angle(std::int32_t dx, std::int32_t dy, int b, const Direction& d) {
  if (dx == 0 && dy == 0) dx = 1;  // the centre, of a circle of radius 0, at angle 0
  const int point_half = dy > 0 || (dy == 0 && dx >= 0) ? 0 : 1;
  const int boundary_half = b < 180 ? 0 : 1;
  if (point_half != boundary_half) return point_half < boundary_half ? -1 : 1;
  for (int k = 0; k < d.turns; ++k) {
    const std::int32_t t = dx;
    dx = dy;
    dy = -t;
  }
  const std::int64_t left = scaled(d.u, dy);
  const std::int64_t right = scaled(d.v, dx);
  return left > right ? 1 : left < right ? -1 : 0;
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

// Sets or clears the point at offset (dx, dy) from the centre when the pen
// keeps it. The walk's offsets lie in 0 .. r, so theirs and their negations
// hold 32 bits.
[[gnu::noinline]] void arc_point(const ArcPen& pen, std::int32_t dx, std::int32_t dy) {
  const std::int64_t px = std::int64_t{pen.w.cx} + dx;
  const std::int64_t py = std::int64_t{pen.w.cy} + dy;
  if (px < pen.w.x0 || px >= pen.w.x1 || py < pen.w.y0 || py >= pen.w.y1) return;
  if (pen.b0 != 0 && compare_angle(dx, dy, pen.b0, pen.start) < 0) return;
  if (pen.b1 != 360 && compare_angle(dx, dy, pen.b1, pen.end) > 0) return;
  put_arc_point(pen, dx, dy);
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
      arc_point(pen, x, y);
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
