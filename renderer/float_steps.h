// Repeated single-precision addition, c = c + s taken n times with rounding
// to nearest after each step, computed without taking every step.
//
// Inside one binade of c (one power-of-two interval, one spacing u) a step
// adds s rounded to a multiple of u, the same amount every time, except that
// on a tie the rounding goes to the even multiple, which depends on c; after
// one step inside the binade c is even and the amount is settled. So the walk
// takes single steps until a step has started and ended in the binade where
// the step before it ended, then jumps to the last step that stays inside
// that binade. Each binade is crossed once, so any n costs a few hundred
// steps.
#pragma once

#include <cmath>
#include <cstdint>

namespace renderer_detail {

inline float add_repeatedly(float c, float s, std::int64_t n) {
  bool settled = false;  // the last step started and ended in one binade
  while (n > 0) {
    const float next = c + s;
    --n;
    if (next == c) return c;  // a fixed point stays put
    const bool inside = c != 0.0f && std::fabs(c) >= 0x1p-100f &&
                        std::ilogb(c) == std::ilogb(next) && std::signbit(c) == std::signbit(next);
    const double step = static_cast<double>(next) - static_cast<double>(c);
    c = next;
    if (!inside) {
      settled = false;
      continue;
    }
    if (!settled) {
      settled = true;
      continue;
    }
    // In units of the binade's spacing u: |c| = m u, each step changes |c|
    // by d u, and m stays in [2^23, 2^24) inside the binade. Going down, a
    // step must also not start at the lower edge itself: its exact sum would
    // lie below the edge, where the spacing is finer.
    const double unit = std::ldexp(1.0, std::ilogb(c) - 23);
    const auto m = static_cast<std::int64_t>(std::fabs(static_cast<double>(c)) / unit);
    const auto d = static_cast<std::int64_t>((std::signbit(c) ? -step : step) / unit);
    const std::int64_t room =
        d > 0 ? ((std::int64_t{1} << 24) - 1 - m) / d : (m - (std::int64_t{1} << 23) - 1) / -d;
    const std::int64_t jump = room < 0 ? 0 : room < n ? room : n;
    c = static_cast<float>(static_cast<double>(c) + static_cast<double>(jump) * step);
    n -= jump;
  }
  return c;
}

}  // namespace renderer_detail
