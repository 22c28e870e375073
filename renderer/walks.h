// The integer walks behind circles, arcs, corners and ellipses, able to start
// at any step: every state of a walk has a closed form, so a walk over a huge
// shape visits only the steps that can land in the visible window, and still
// visits exactly the states the plain walk would.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "renderer/bits.h"
#include "renderer/config.h"
#include "renderer/wide.h"

namespace renderer_detail {

using wide = Wide;

// The largest s >= 0 with s * s <= v, digit by digit: shifts, additions
// and comparisons only.
template <class Unsigned>
Unsigned isqrt_digits(Unsigned v) {
  Unsigned root = 0;
  Unsigned bit = Unsigned{1} << (sizeof(Unsigned) * 8 - 2);
  while (bit > v) bit >>= 2;
  while (bit != 0) {
    if (v >= root + bit) {
      v -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return root;
}

// The largest s >= 0 with s * s <= v, for 0 <= v < 2^63.
inline std::int64_t isqrt(std::int64_t v) {
  if (v <= INT32_MAX) return isqrt_digits(static_cast<std::uint32_t>(v));
  return static_cast<std::int64_t>(isqrt_digits(static_cast<std::uint64_t>(v)));
}

// v cut to the int range. Rows and columns beyond it lie outside every
// buffer, as the range's ends do, so a run cut there covers the same pixels.
inline int clamp_to_int(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Up to four closed ranges [lo, hi] of a walk's step index, sorted and
// without overlaps.
template <class T>
struct Ranges {
  T lo[4];
  T hi[4];
  int count = 0;

  void add(T a, T b) {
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

// Where the offsets 0 .. r from a centre, one way along a row or column,
// land in the window's extent along it: the offsets lo .. hi (none if
// lo > hi), and the centre from the window's start, modulo 2^32.
struct Axis {
  std::uint32_t centre;
  std::int32_t lo, hi;
};

// The axis of centre c + shift (with c + shift - start relative to a
// window `size` long), its offsets counted forwards (rightwards or down) or
// backwards. Wherever some offset lands in the window, the centre lies less
// than r before it or r after it, so the points' offsets from the window's
// start lie within r + 2^31 of 0 and are told apart modulo 2^32.
[[gnu::noinline]] inline void find_axis(std::int64_t c, int shift, int size, int r, bool forwards,
                                        Axis& axis) {
  const std::int64_t at = c + shift;
  axis.centre = static_cast<std::uint32_t>(at);
  const std::int64_t lo = std::max<std::int64_t>(forwards ? -at : at - (size - 1), 0);
  const std::int64_t hi = std::min<std::int64_t>(forwards ? size - 1 - at : at, r);
  // With none (lo > hi), lo may lie beyond r and the int range: the empty
  // axis is 0 .. -1. Otherwise 0 <= lo <= hi <= r, which hold 32 bits.
  const bool some = lo <= hi;
  axis.lo = some ? static_cast<std::int32_t>(lo) : 0;
  axis.hi = some ? static_cast<std::int32_t>(hi) : -1;
}

// The midpoint circle walk over one octant, from (r, 0) towards the
// diagonal: each step visits (ox, oy); if err <= 0, oy grows and err by
// 2 oy + 1; then, if err > 0, ox shrinks and err by 2 ox + 1. Its state obeys
// err = ox^2 + oy^2 + 2 oy - r^2, and the last ox of each oy = t is the
// largest m with m^2 <= r^2 - t^2 - 2t.
//
// The walk's state at its first step with oy = t, for 1 <= t <= r < 2^31:
// ox, and err as returned. The last ox of oy = t - 1 is the largest m with
// m^2 <= room = r^2 - t^2 + 1, which circle_octant_root finds; err at (m, t)
// is m^2 - room + 2t + 1, small (|err| <= 4 r + 2) though its terms are not,
// so they are added modulo 2^64. If it is positive, ox shrinks once more at
// t - 1. The two are called one after the other, so that the square root's
// frame never lies below the other's; their products are built from halves
// where the core has no 32 x 32 -> 64-bit multiply.
[[gnu::always_inline]] inline std::uint64_t circle_octant_room(std::uint32_t r, std::uint32_t t) {
  return unsigned_product_32(r - t, r + t) + 1;
}
[[gnu::noinline]] inline std::int32_t circle_octant_root(std::int32_t r, std::int32_t t) {
  const std::uint64_t room =
      circle_octant_room(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(t));
  return static_cast<std::int32_t>(isqrt(static_cast<std::int64_t>(room)));
}
// ox holds circle_octant_root(r, t) on the call.
[[gnu::noinline]] inline std::int64_t circle_octant_state(std::int32_t r, std::int32_t t,
                                                          std::int32_t& ox) {
  const auto ut = static_cast<std::uint32_t>(t);
  const std::uint64_t room = circle_octant_room(static_cast<std::uint32_t>(r), ut);
  auto m = static_cast<std::uint32_t>(ox);
  auto err =
      static_cast<std::int64_t>(unsigned_product_32(m, m) - room + 2 * std::uint64_t{ut} + 1);
  if (err > 0) {
    err -= 2 * std::int64_t{m} - 1;
    --m;
  }
  ox = static_cast<std::int32_t>(m);
  return err;
}

// The steps of the walk whose oy lies in [lo, hi], in walk order.
template <class Visit>
void walk_circle_octant(std::int64_t r, std::int64_t lo, std::int64_t hi, Visit&& visit) {
  if (r < 0 || lo > hi || lo > r) return;
  // The walk never passes oy = r, and r < 2^31: offsets hold 32 bits.
  const auto last = static_cast<std::int32_t>(std::min(hi, r));
  std::int32_t ox = static_cast<std::int32_t>(r);
  std::int32_t oy = 0;
  std::int64_t err = 0;
  if (lo > 0) {
    oy = static_cast<std::int32_t>(lo);
    ox = circle_octant_root(static_cast<std::int32_t>(r), oy);
    err = circle_octant_state(static_cast<std::int32_t>(r), oy, ox);
  }
  // err - 1 in two 32-bit halves, which 32-bit cores keep in registers:
  // err <= 0 exactly when the signed high half is negative. Each change of
  // err, 2 oy + 1 or 2 ox + 1, holds 32 bits unsigned while the walk goes on.
  const std::int64_t below = err - 1;
  auto low = static_cast<std::uint32_t>(below);
  auto high = static_cast<std::int32_t>(below >> 32);
  while (ox >= oy && oy <= last) {
    visit(ox, oy);
    if (high < 0) {
      ++oy;
      const std::uint32_t step = 2 * static_cast<std::uint32_t>(oy) + 1;
      low += step;
      if (low < step) ++high;
    }
    if (high >= 0) {
      --ox;
      const std::uint32_t step = 2 * static_cast<std::uint32_t>(ox) + 1;
      if (low < step) --high;
      low -= step;
    }
  }
}

// The whole octant walk of a circle that lies inside the buffer, in 32-bit
// arithmetic: r < 2^30, and every bit index of the buffer fits 32 bits.
// Besides each step's offsets it passes their multiples of the row stride.
template <class Visit>
void walk_small_circle_octant(std::int32_t r, std::uint32_t stride, Visit&& visit) {
  std::int32_t ox = r;
  std::int32_t oy = 0;
  std::int32_t err = 0;
  std::uint32_t ox_rows = static_cast<std::uint32_t>(r) * stride;
  std::uint32_t oy_rows = 0;
  while (ox >= oy) {
    visit(static_cast<std::uint32_t>(ox), static_cast<std::uint32_t>(oy), ox_rows, oy_rows);
    if (err <= 0) {
      ++oy;
      err += 2 * oy + 1;
      oy_rows += stride;
    }
    if (err > 0) {
      --ox;
      err -= 2 * ox + 1;
      ox_rows -= stride;
    }
  }
}

// Sets (flip 0) or clears (flip 0xFF) bits first .. last (first <= last) of
// one row: the whole bytes between its end bytes four at a time, in stores
// that may overlap, rather than in a call per row. Builds for size keep one
// row writer, write_bits.
inline void paint_run(std::uint8_t* bytes, std::uint32_t first, std::uint32_t last,
                      std::uint8_t flip) {
  if constexpr (size_optimised) {
    write_bits(bytes, first, last, flip == 0);
    return;
  }
  std::uint8_t* p = bytes + (first >> 3);
  std::uint8_t* const end = bytes + (last >> 3);
  auto head = static_cast<std::uint8_t>(0xFFu >> (first & 7));
  const auto tail = static_cast<std::uint8_t>(0xFFu << (7 - (last & 7)));
  if (p == end) head = static_cast<std::uint8_t>(head & tail);
  *p = static_cast<std::uint8_t>((*p | head) ^ (head & flip));
  if (p == end) return;
  *end = static_cast<std::uint8_t>((*end | tail) ^ (tail & flip));
  const auto fill = static_cast<std::uint8_t>(~flip);
  const std::ptrdiff_t whole = end - ++p;
  if (whole >= 4) {
    const std::uint32_t word = 0x01010101u * fill;
    for (; p + 4 < end; p += 4) std::memcpy(p, &word, 4);
    std::memcpy(end - 4, &word, 4);
  } else if (whole > 0) {
    p[0] = fill;
    p[whole - 1] = fill;
    p[whole / 2] = fill;
  }
}

// The whole octant walk.
template <class Visit>
void walk_circle_octant(std::int64_t r, Visit&& visit) {
  walk_circle_octant(r, 0, r, visit);
}

// A centre and the window about it: columns x0 .. x1 - 1, rows y0 .. y1 - 1.
struct CircleWindow {
  std::int64_t cx, cy;
  std::int64_t x0, y0, x1, y1;
};

// The ranges of oy of the steps of the octant walk of radius r about the
// window's centre that can put one of their eight mirrored points into the
// window: those whose oy puts a row cy +- oy or a column cx +- oy inside.
// Window is CircleWindow, CentredWindow or any type with the same members.
// Called, not inlined, so that its 64-bit temporaries are gone while the
// walk runs.
template <class Window>
[[gnu::noinline]] void visible_circle_steps(std::int64_t r, const Window& w,
                                            Ranges<std::int32_t>& steps) {
  // Offsets beyond r are never visited, so 32 bits hold the ranges. The
  // rows below and above the centre, then the columns right and left.
  steps.count = 0;
  for (int side = 0; side < 4; ++side) {
    const bool rows = side < 2;
    const bool forwards = (side & 1) == 0;
    if constexpr (std::is_same_v<decltype(w.cx), int>) {
      // With int members (and an int r) every difference of two of them
      // that is not negative holds 32 bits unsigned.
      const int c = rows ? w.cy : w.cx;
      const int lo = rows ? w.y0 : w.x0;
      const int hi = rows ? w.y1 : w.x1;
      const auto uc = static_cast<std::uint32_t>(c);
      const auto ulo = static_cast<std::uint32_t>(lo);
      const auto uhi = static_cast<std::uint32_t>(hi);
      std::uint32_t a = 0;
      std::uint32_t b = 0;
      if (forwards) {  // c + t in [lo, hi)
        if (hi <= c) continue;
        if (lo > c) a = ulo - uc;
        b = uhi - uc - 1;
      } else {  // c - t in [lo, hi)
        if (c < lo) continue;
        if (c >= hi) a = uc - uhi + 1;
        b = uc - ulo;
      }
      b = std::min(b, static_cast<std::uint32_t>(r));
      if (a <= b) steps.add(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b));
    } else {
      const std::int64_t c = rows ? w.cy : w.cx;
      const std::int64_t first = rows ? w.y0 : w.x0;
      const std::int64_t last = std::int64_t{rows ? w.y1 : w.x1} - 1;
      const std::int64_t a = std::max<std::int64_t>(forwards ? first - c : c - last, 0);
      const std::int64_t b = std::min<std::int64_t>(forwards ? last - c : c - first, r);
      if (a <= b) steps.add(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b));
    }
  }
  steps.normalise();
}

// The whole octant walk of a circle about the window's centre, but only the
// steps that can put one of their eight mirrored points into the window.
// Their number depends on the window, not on r.
template <class Window, class Visit>
void walk_visible_circle_octant(std::int64_t r, const Window& w, Visit&& visit) {
  Ranges<std::int32_t> steps;
  visible_circle_steps(r, w, steps);
  for (int i = 0; i < steps.count; ++i) {
    walk_circle_octant(r, steps.lo[i], steps.hi[i], visit);
  }
}

// The same about (cx, cy) and the window columns x0 .. x1 - 1 and rows
// y0 .. y1 - 1.
template <class Visit>
void walk_visible_circle_octant(std::int64_t r, std::int64_t cx, std::int64_t cy, std::int64_t x0,
                                std::int64_t y0, std::int64_t x1, std::int64_t y1, Visit&& visit) {
  walk_visible_circle_octant(r, CircleWindow{cx, cy, x0, y0, x1, y1}, visit);
}

// One region of the ellipse walk, in the frame where the region's index u
// grows by one each step from 0 and v starts at v0 and shrinks: while
// B u <= A v, visit (u, v); if d >= 0, d grows by 4 A (1 - v) and v shrinks;
// then d grows by B (4 u + 6) and u grows. The first region is (A, B, v0) =
// (rx^2, ry^2, ry) with (u, v) = (ox, oy); the second (ry^2, rx^2, rx) with
// (u, v) = (oy, ox). Its state obeys
// d = 2B (u + 1)^2 + 2A v^2 - 2A v + A - 2AB, and v at step k >= 1 is the
// smaller of v0 and the largest v with d(k - 1, v) < 0.

// The whole region for |rx|, |ry| <= 1024. While it runs, v >= -1 (a
// negative v ends it unless A = 0, and then it ends after u = 0) and
// B u <= A v0 + B, so A v and B u lie within 2^30 + 2^20 of 0, and no term of
// d reaches 2^62. With 64-bit registers the walk keeps d, A v - B u and the
// steps of d, 4 A (1 - v) and B (4 u + 6). Otherwise it keeps A v, B u and,
// instead of d, which needs more than 32 bits, w = d - B (4u + 2) + 2 A v:
// A at u = 0 and d(u - 1, v) + 2 A v later. As v is the smaller of v0 and
// the largest v with d(u - 1, v) < 0, and d(u - 1, v + 1) = d(u - 1, v) +
// 4 A v, w lies in [-2 A v0, 2 A v0) at every step, within 32 bits. Between
// steps it may leave that range, so it is kept modulo 2^32. d >= 0 when
// w >= 2 A v - B (4 u + 2), that is when floor(w / 2) >= A v - 2 B u - B.
// transposed passes (v, u) instead of (u, v).
template <class Visit>
[[gnu::always_inline]] inline void walk_small_ellipse_region(std::int64_t a64, std::int64_t b64,
                                                             std::int64_t v0, bool transposed,
                                                             Visit& visit) {
  const auto a = static_cast<std::int32_t>(a64);
  const auto b = static_cast<std::int32_t>(b64);
  std::int32_t u = 0;
  auto v = static_cast<std::int32_t>(v0);
  if constexpr (wide_registers) {
    std::int64_t d = 2 * b64 + a64 * (1 - 2 * v0);
    std::int64_t room = a64 * v0;              // A v - B u
    std::int64_t d_of_v = a64 * 4 * (1 - v0);  // 4 A (1 - v)
    std::int64_t d_of_u = 6 * b64;             // B (4 u + 6)
    while (room >= 0) {
      if (transposed) {
        visit(v, u);
      } else {
        visit(u, v);
      }
      if (d >= 0) {
        d += d_of_v;
        d_of_v += 4 * a;
        room -= a;
        --v;
      }
      d += d_of_u;
      d_of_u += 4 * b;
      room -= b;
      ++u;
    }
  } else {
    std::int32_t av = a * v;  // A v
    std::int32_t bu = 0;      // B u
    auto w = static_cast<std::uint32_t>(a);
    while (bu <= av) {
      if (transposed) {
        visit(v, u);
      } else {
        visit(u, v);
      }
      if (static_cast<std::int32_t>(w) >> 1 >= av - bu - bu - b) {
        w += 2 * static_cast<std::uint32_t>(a) - 4 * static_cast<std::uint32_t>(av);
        av -= a;
        --v;
      }
      w += 4 * static_cast<std::uint32_t>(bu) + 2 * static_cast<std::uint32_t>(b);
      bu += b;
      ++u;
    }
  }
}

// Both regions whole of the pen's ellipse of half-axes pen.rx and pen.ry,
// |rx|, |ry| <= 1024.
template <class Pen>
[[gnu::noinline]] void walk_small_ellipse(Pen& pen) {
  for (int region = 0; region < 2; ++region) {
    const std::int32_t v0 = region == 0 ? pen.ry : pen.rx;
    const std::int32_t other = region == 0 ? pen.rx : pen.ry;
    walk_small_ellipse_region(other * other, v0 * v0, v0, region == 1, pen);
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
// are products of 32-bit values. Called, not inlined, so that its 128-bit
// temporaries never share a frame with the walk's visits.
[[gnu::noinline]] inline bool ellipse_test(const EllipseStep& s, bool room) {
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

// The steps from s on while u <= hi. Each step decides by the closed form
// of d, so the walk keeps only (u, v): no 128-bit value lives across its
// visits. transposed passes (v, u) instead of (u, v).
template <class Visit>
[[gnu::always_inline]] inline void step_ellipse_region(EllipseStep& s, std::int64_t hi,
                                                       bool transposed, Visit& visit) {
  for (; s.u <= hi && ellipse_room(s); ++s.u) {
    if (transposed) {
      visit(s.v, s.u);
    } else {
      visit(s.u, s.v);
    }
    if (ellipse_d_nonnegative(s)) --s.v;
  }
}

// The steps of a region of any size whose u lies in [lo, hi] (0 <= lo,
// u < 2^33, |v0| <= 2^31).
template <class Visit>
void walk_ellipse_region(std::int64_t a, std::int64_t b, std::int64_t v0, std::int64_t lo,
                         std::int64_t hi, bool transposed, Visit& visit) {
  EllipseStep s{a, b, lo, v0};
  if (lo > hi || (lo > 0 && !start_ellipse_step(s))) return;
  step_ellipse_region(s, hi, transposed, visit);
}

// A centre and the window about it: columns x0 .. x1 - 1, rows y0 .. y1 - 1.
struct CentredWindow {
  int cx, cy;
  int x0, y0, x1, y1;
};

// The steps of a region that can be visible: from s on while u <= hi.
struct VisibleSteps {
  EllipseStep s;
  std::int64_t hi;
};

// The steps of region 0 (columns) or 1 (rows) of the ellipse of half-axes
// rx and ry about the pen's centre (cx, cy) that can be visible in its
// window w: those whose column (row) offset t has cx + t or cx - t (cy + t or
// cy - t) in the window. Sets s to the region's A, B and (u, v0).
template <class Pen>
[[gnu::noinline]] void visible_ellipse_steps(const Pen& pen, int region, VisibleSteps& steps) {
  const int rx = pen.rx;
  const int ry = pen.ry;
  const std::int64_t c = region == 0 ? pen.cx : pen.cy;
  const std::int64_t p = (region == 0 ? pen.w.x0 : pen.w.y0) - c;
  const std::int64_t q = (region == 0 ? pen.w.x1 : pen.w.y1) - 1 - c;
  // The offsets t >= 0 with p <= t <= q or p <= -t <= q are one range.
  steps.hi = p > 0 ? q : q < 0 ? -p : std::max(-p, q);
  const int v0 = region == 0 ? ry : rx;
  const int other = region == 0 ? rx : ry;
  steps.s = {product_32(other, other), product_32(v0, v0), p > 0 ? p : q < 0 ? -q : 0, v0};
}

// The ellipse walk of any size about the pen's window's centre, plotting by
// pen(ox, oy): the first region steps one column at a time, the second one
// row at a time, and only the steps whose column (row) can meet the window's
// columns (rows) are walked.
template <class Pen>
[[gnu::always_inline]] inline void walk_visible_ellipse(Pen& pen) {
  VisibleSteps steps;
  for (int region = 0; region < 2; ++region) {
    visible_ellipse_steps(pen, region, steps);
    if (steps.s.u == 0 || start_ellipse_step(steps.s)) {
      step_ellipse_region(steps.s, steps.hi, region == 1, pen);
    }
  }
}

}  // namespace renderer_detail
