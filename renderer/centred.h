// Shapes about a centre: whether the box of their half-axes meets the
// window at all, decided once a call before any walk.
#pragma once

#include <cstdint>

namespace renderer_detail {

// |v|, which holds 32 bits unsigned.
inline std::uint32_t magnitude(int v) {
  return v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
}

// Whether c - |r| .. c + |r| meets lo .. hi - 1, in 32 bits: when c lies in
// it, or at most |r| before lo, or less than |r| after hi - 1. One call for
// each axis of a box, with no argument on the stack.
[[gnu::noinline]] inline bool span_meets(int c, int r, int lo, int hi) {
  const std::uint32_t reach = magnitude(r);
  if (lo >= hi) return false;
  if (c < lo) return static_cast<std::uint32_t>(lo) - static_cast<std::uint32_t>(c) <= reach;
  if (c >= hi) return static_cast<std::uint32_t>(c) - static_cast<std::uint32_t>(hi) < reach;
  return true;
}

// Whether the box of half-axes |rx| and |ry| about (cx, cy) meets the
// window w (columns w.x0 .. w.x1 - 1, rows w.y0 .. w.y1 - 1).
template <class Window>
[[gnu::always_inline]] inline bool box_meets(const Window& w, int cx, int cy, int rx, int ry) {
  return span_meets(cx, rx, w.x0, w.x1) && span_meets(cy, ry, w.y0, w.y1);
}

}  // namespace renderer_detail
