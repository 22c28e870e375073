// The ellipse's rule: the integer walk over the two regions of a quarter of
// the ellipse, able to start at any step of a region, as every state has a
// closed form, so that a walk over a huge ellipse visits only the steps
// that can land in the visible window.
#pragma once

#include <algorithm>
#include <cstdint>

#include "renderer/config.h"
#include "renderer/wide.h"

namespace renderer_detail {

// One region of the ellipse walk, in the frame where the region's index u
// grows by one each step from 0 and v starts at v0 and shrinks: while
// B u <= A v (there is room), visit (u, v); then if d >= 0, v shrinks; then
// u grows. The first region is (A, B, v0) = (rx^2, ry^2, ry) with
// (u, v) = (ox, oy); the second (ry^2, rx^2, rx) with (u, v) = (oy, ox).
// d = 2B (u + 1)^2 + 2A v^2 - 2A v + A - 2AB, so that as u grows d grows by
// B (4 u + 6), and as v shrinks by 4 A (1 - v); and v at step k >= 1 is the
// smaller of v0 and the largest v with d(k - 1, v) < 0.
//
// walk_region states that rule over a region's state, which answers
// more() (room, and for a walk of part of a region, u within its end) and
// d_nonnegative(), and takes step_v() and step_u(): SmallRegion keeps d
// as it goes in 32 bits, ExactRegion decides both from the closed forms at
// each step, for any size. transposed passes (v, u) instead of (u, v).
template <class Region, class Visit>
[[gnu::always_inline]] inline void walk_region(Region& s, bool transposed, Visit& visit) {
  while (s.more()) {
    if (transposed) {
      visit(s.v, s.u);
    } else {
      visit(s.u, s.v);
    }
    if (s.d_nonnegative()) s.step_v();
    s.step_u();
  }
}

// A whole region for |rx|, |ry| <= 1024. While it runs, v >= -1 (a
// negative v ends it unless A = 0, and then it ends after u = 0) and
// B u <= A v0 + B, so A v and B u lie within 2^30 + 2^20 of 0. It keeps A v,
// B u and, instead of d, which needs more than 32 bits,
// w = d - B (4 u + 2) + 2 A v: A at u = 0 and d(u - 1, v) + 2 A v later. As
// v is the smaller of v0 and the largest v with d(u - 1, v) < 0, and
// d(u - 1, v + 1) = d(u - 1, v) + 4 A v, w lies in [-2 A v0, 2 A v0) at
// every step, within 32 bits. Between steps it may leave that range, so it
// is kept modulo 2^32. d >= 0 when w >= 2 A v - B (4 u + 2), that is when
// floor(w / 2) >= A v - 2 B u - B.
struct SmallRegion {
  SmallRegion(std::int32_t a, std::int32_t b, std::int32_t v0)
      : a(a), b(b), v(v0), av(a * v0), w(static_cast<std::uint32_t>(a)) {}
  bool more() const { return bu <= av; }
  bool d_nonnegative() const { return static_cast<std::int32_t>(w) >> 1 >= av - bu - bu - b; }
  void step_v() {
    w += 2 * static_cast<std::uint32_t>(a) - 4 * static_cast<std::uint32_t>(av);
    av -= a;
    --v;
  }
  void step_u() {
    w += 4 * static_cast<std::uint32_t>(bu) + 2 * static_cast<std::uint32_t>(b);
    bu += b;
    ++u;
  }

  std::int32_t a, b;
  std::int32_t u = 0;
  std::int32_t v;
  std::int32_t av;      // A v
  std::int32_t bu = 0;  // B u
  std::uint32_t w;
};

// The whole region (A, B, v0) of an ellipse with |rx|, |ry| <= 1024.
template <class Visit>
[[gnu::always_inline]] inline void walk_small_region(std::int32_t a, std::int32_t b,
                                                     std::int32_t v0, bool transposed,
                                                     Visit& visit) {
  SmallRegion s(a, b, v0);
  walk_region(s, transposed, visit);
}

// Both regions whole of the pen's ellipse of half-axes pen.rx and pen.ry,
// |rx|, |ry| <= 1024.
template <class Pen>
void walk_small_ellipse(Pen& pen) {
  for (int region = 0; region < 2; ++region) {
    const std::int32_t v0 = region == 0 ? pen.ry : pen.rx;
    const std::int32_t other = region == 0 ? pen.rx : pen.ry;
    walk_small_region(other * other, v0 * v0, v0, region == 1, pen);
  }
}

// A step of a region of any size: A and B = v0^2 (|v0| <= 2^31), and
// (u, v) with 0 <= u < 2^34, |v| <= 2^31 + 1.
struct EllipseStep {
  std::int64_t a, b, u, v;
};

// Whether A v - B u >= 0 (room), or whether d(u, v) >= 0 (not room), exactly.
// With P = (u + 1)^2 - A and Q = 2 v (v - 1) + 1 >= 1, d = 2B P + A Q, which
// is >= 0 when P >= 0; otherwise, as A v - B u for v >= 0, the test compares
// two products of unsigned 64-bit values. P < 0 needs A > 0, and the walks
// ask then only about steps with 0 <= v <= 2^31, so (u + 1)^2 and v (v - 1)
// are products of 32-bit values.
inline bool ellipse_test(const EllipseStep& s, bool room) {
  std::uint64_t x = static_cast<std::uint64_t>(s.v);
  std::uint64_t y = static_cast<std::uint64_t>(s.u);
  if (room) {
    if (s.v < 0) return s.a == 0 && (s.b == 0 || s.u == 0);
  } else {
    if (s.u + 1 >= (std::int64_t{1} << 31)) return true;  // (u + 1)^2 >= 2^62 >= A
    // With 64-bit registers the 64-bit products are as cheap.
    const auto next = static_cast<std::uint32_t>(s.u + 1);
    const std::int64_t p =
        (wide_registers ? (s.u + 1) * (s.u + 1)
                        : static_cast<std::int64_t>(unsigned_product_32(next, next))) -
        s.a;
    if (p >= 0) return true;
    const auto v = static_cast<std::uint32_t>(s.v);
    x = 2 * (wide_registers ? static_cast<std::uint64_t>(s.v * (s.v - 1))
                            : unsigned_product_32(v, v - 1)) +
        1;  // v (v - 1) is 0 at v = 0
    y = (0 - static_cast<std::uint64_t>(p)) << 1;
  }
  return !Wide::unsigned_product(static_cast<std::uint64_t>(s.a), x)
              .unsigned_less(Wide::unsigned_product(static_cast<std::uint64_t>(s.b), y));
}
inline bool ellipse_room(const EllipseStep& s) { return ellipse_test(s, true); }
inline bool ellipse_d_nonnegative(const EllipseStep& s) { return ellipse_test(s, false); }

// Moves a step (u, v0) with u = lo > 0 to the region's v there: the
// smaller of v0 and the largest v with d(lo - 1, v) < 0, which exists when
// d(lo - 1, 1) < 0, the least d of that step (Q is least, 1, at v = 0 and 1,
// and grows with |v - 1/2|). False when the region ends before u = lo.
[[gnu::always_inline]] inline bool start_ellipse_step(EllipseStep& s) {
  if (s.a <= 0) return false;  // then the region ends after its first step
  const std::int64_t v0 = s.v;
  --s.u;
  s.v = 1;
  if (ellipse_d_nonnegative(s)) return false;
  s.v = v0;
  if (v0 > 1 && ellipse_d_nonnegative(s)) {
    // 1 < v0 <= 2^31: the search holds 32 bits.
    std::uint32_t low = 1;  // d(lo - 1, low) < 0 <= d(lo - 1, high)
    auto high = static_cast<std::uint32_t>(v0);
    while (high - low > 1) {
      const std::uint32_t middle = low + (high - low) / 2;
      s.v = middle;
      if (ellipse_d_nonnegative(s)) {
        high = middle;
      } else {
        low = middle;
      }
    }
    s.v = low;
  }
  ++s.u;
  return true;
}

// A region of any size from a step s while u <= hi. Each step decides by
// the closed forms, so the walk keeps only (u, v): no 128-bit value lives
// across its visits.
struct ExactRegion : EllipseStep {
  std::int64_t hi;
  bool more() const { return u <= hi && ellipse_room(*this); }
  bool d_nonnegative() const { return ellipse_d_nonnegative(*this); }
  void step_v() { --v; }
  void step_u() { ++u; }
};

// The steps of a region of any size whose u lies in [lo, hi] (0 <= lo,
// u < 2^33, |v0| <= 2^31).
template <class Visit>
void walk_exact_region(std::int64_t a, std::int64_t b, std::int64_t v0, std::int64_t lo,
                       std::int64_t hi, bool transposed, Visit& visit) {
  ExactRegion s{{a, b, lo, v0}, hi};
  if (lo > hi || (lo > 0 && !start_ellipse_step(s))) return;
  walk_region(s, transposed, visit);
}

// The steps of region 0 (columns) or 1 (rows) of the ellipse of half-axes
// rx and ry about the pen's centre (cx, cy) that can be visible in its
// window w: those whose column (row) offset t has cx + t or cx - t (cy + t or
// cy - t) in the window. Sets the region's A, B, first (u, v0) and last u.
template <class Pen>
[[gnu::noinline]] void visible_ellipse_steps(const Pen& pen, int region, ExactRegion& steps) {
  const int rx = pen.rx;
  const int ry = pen.ry;
  const std::int64_t c = region == 0 ? pen.cx : pen.cy;
  const std::int64_t p = (region == 0 ? pen.w.x0 : pen.w.y0) - c;
  const std::int64_t q = (region == 0 ? pen.w.x1 : pen.w.y1) - 1 - c;
  // The offsets t >= 0 with p <= t <= q or p <= -t <= q are one range.
  steps.hi = p > 0 ? q : q < 0 ? -p : std::max(-p, q);
  const int v0 = region == 0 ? ry : rx;
  const int other = region == 0 ? rx : ry;
  steps.a = product_32(other, other);
  steps.b = product_32(v0, v0);
  steps.u = p > 0 ? p : q < 0 ? -q : 0;
  steps.v = v0;
}

// The ellipse walk of any size about the pen's window's centre, plotting by
// pen(ox, oy): the first region steps one column at a time, the second one
// row at a time, and only the steps whose column (row) can meet the window's
// columns (rows) are walked.
template <class Pen>
[[gnu::always_inline]] inline void walk_visible_ellipse(Pen& pen) {
  ExactRegion steps;
  for (int region = 0; region < 2; ++region) {
    visible_ellipse_steps(pen, region, steps);
    if (steps.u == 0 || start_ellipse_step(steps)) walk_region(steps, region == 1, pen);
  }
}

}  // namespace renderer_detail
