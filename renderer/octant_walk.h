// The midpoint circle rule, stated once: the walk over one octant of the
// circle of radius r, from (r, 0) towards the diagonal. Circles, corner
// arcs, the corners of rounded rectangles and arcs all consume its steps;
// they differ only in how a painter writes each step's mirror images.
//
// Each step visits (ox, oy); then oy grows by one and err by 2 oy + 1, and
// if err > 0, ox shrinks by one and err by 2 ox + 1. The walk ends once
// ox < oy. Its state obeys err = ox^2 + oy^2 + 2 oy - r^2, and err is never
// positive at a visit, so the walk can start at any oy in closed form.
//
// The steps come in runs of one ox. A painter is called as paint(ox, oy) for
// each step; one that has them also sees begin_run(ox) before a run's steps
// and end_run(ox, first, last) after them, with the run's first and last
// oy.
#pragma once

#include <algorithm>
#include <cstdint>

#include "renderer/wide.h"

namespace renderer_detail {

// err as an int32, which holds it for r < 2^30 (|err| <= 2 r + 1).
struct NarrowError {
  std::int32_t err = 0;
  bool positive() const { return err > 0; }
  void add(std::uint32_t d) { err += static_cast<std::int32_t>(d); }
  void subtract(std::uint32_t d) { err -= static_cast<std::int32_t>(d); }
};

// err - 1 for any r < 2^31 in two 32-bit halves, which 32-bit cores keep in
// registers: err > 0 exactly when the signed high half is not negative.
// Each change of err, 2 oy + 1 or 2 ox + 1, holds 32 bits unsigned.
struct SplitError {
  explicit SplitError(std::int64_t err)
      : low(static_cast<std::uint32_t>(err - 1)),
        high(static_cast<std::int32_t>((err - 1) >> 32)) {}
  bool positive() const { return high >= 0; }
  void add(std::uint32_t d) {
    low += d;
    if (low < d) ++high;
  }
  void subtract(std::uint32_t d) {
    if (low < d) --high;
    low -= d;
  }
  std::uint32_t low;
  std::int32_t high;
};

// The steps from (ox, oy) with error term err while ox >= oy and, when
// `bounded`, oy <= last.
template <bool bounded, class Error, class Painter>
[[gnu::always_inline]] inline void walk_octant_from(std::int32_t ox, std::int32_t oy, Error err,
                                                    std::int32_t last, Painter& paint) {
  constexpr bool begins = requires { paint.begin_run(ox); };
  constexpr bool ends = requires { paint.end_run(ox, ox, ox); };
  if (ox < oy || (bounded && oy > last)) return;
  std::int32_t first = oy;
  if constexpr (begins) paint.begin_run(ox);
  for (;;) {
    paint(ox, oy);
    const std::int32_t run_ox = ox;
    ++oy;
    err.add(2 * static_cast<std::uint32_t>(oy) + 1);
    const bool moved = err.positive();
    if (moved) {
      --ox;
      err.subtract(2 * static_cast<std::uint32_t>(ox) + 1);
    }
    const bool more = ox >= oy && (!bounded || oy <= last);
    if constexpr (begins || ends) {
      if (moved || !more) {
        if constexpr (ends) paint.end_run(run_ox, first, oy - 1);
        first = oy;
        if constexpr (begins) {
          if (more) paint.begin_run(ox);
        }
      }
    }
    if (!more) return;
  }
}

// The walk's state at its first step with oy = t, for 1 <= t <= r < 2^31:
// ox, and err as returned. The last ox of oy = t - 1 is the largest m with
// m^2 <= room = r^2 - t^2 + 1, which octant_root finds; err at (m, t) is
// m^2 - room + 2t + 1, small (|err| <= 4 r + 2) though its terms are not,
// so they are added modulo 2^64. If it is positive, ox shrinks once more at
// t - 1. Two calls, one after the other, so that the square root's frame
// never lies below the other's.
// Their products, outside the walk's loop, are wide_product's: one called
// copy where products come from halves in builds for size.
[[gnu::always_inline]] inline std::uint64_t octant_room(std::uint32_t r, std::uint32_t t) {
  return wide_product(r - t, r + t) + 1;
}
[[gnu::noinline]] inline std::int32_t octant_root(std::int32_t r, std::int32_t t) {
  const std::uint64_t room =
      octant_room(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(t));
  return static_cast<std::int32_t>(isqrt(static_cast<std::int64_t>(room)));
}
// ox holds octant_root(r, t) on the call.
[[gnu::noinline]] inline std::int64_t octant_error(std::int32_t r, std::int32_t t,
                                                   std::int32_t& ox) {
  const auto ut = static_cast<std::uint32_t>(t);
  const std::uint64_t room = octant_room(static_cast<std::uint32_t>(r), ut);
  auto m = static_cast<std::uint32_t>(ox);
  auto err = static_cast<std::int64_t>(wide_product(m, m) - room + 2 * std::uint64_t{ut} + 1);
  if (err > 0) {
    err -= 2 * std::int64_t{m} - 1;
    --m;
  }
  ox = static_cast<std::int32_t>(m);
  return err;
}

// The steps whose oy lies in lo .. hi of the walk of radius r, for
// 0 <= r < 2^31: those before lo are not visited.
template <class Painter>
void walk_octant(std::int32_t r, std::int32_t lo, std::int32_t hi, Painter&& paint) {
  if (r < 0 || lo > hi || lo > r) return;
  std::int32_t ox = r;
  std::int32_t oy = 0;
  std::int64_t err = 0;
  if (lo > 0) {
    oy = lo;
    ox = octant_root(r, lo);
    err = octant_error(r, lo, ox);
  }
  walk_octant_from<true>(ox, oy, SplitError(err), std::min(hi, r), paint);
}

// Every step of the walk of radius r, 0 <= r < 2^30, in 32-bit arithmetic.
template <class Painter>
[[gnu::always_inline]] inline void walk_whole_octant(std::int32_t r, Painter&& paint) {
  walk_octant_from<false>(r, 0, NarrowError{}, r, paint);
}

// Where the walk of a shape whose edge crosses the window far from its
// centre starts and ends: the offsets 0 .. r from a centre, one way along a
// row or column, that land in the window's extent along it, lo .. hi (none
// if lo > hi), and the centre from the extent's start, modulo 2^32.
struct Axis {
  std::uint32_t centre;
  std::int32_t lo, hi;
};

// The axis of the centre at c + shift from the start of an extent `size`
// long, its offsets counted forwards (rightwards or down) or backwards.
// Wherever some offset lands in the extent, the centre lies less than r
// before it or r after it, so the points' offsets from the extent's start
// lie within r + 2^31 of 0 and are told apart modulo 2^32. One copy for the
// circles' quarters and the arc.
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

}  // namespace renderer_detail
