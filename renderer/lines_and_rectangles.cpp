// Lines, outlined, filled and rounded rectangles.
#include <algorithm>
#include <cstdint>

#include "renderer/low_level_renderer.h"
#include "renderer/walks.h"

namespace {

using renderer_detail::wide;

// Rounded quotients for b > 0, in 64 bits when both operands fit there
// (128-bit division is many times slower).
wide floor_div(wide a, wide b) {
  if (a >= INT64_MIN && a <= INT64_MAX && b <= INT64_MAX) {
    const auto a64 = static_cast<std::int64_t>(a);
    const auto b64 = static_cast<std::int64_t>(b);
    const std::int64_t q = a64 / b64;
    return (a64 % b64 != 0 && a64 < 0) ? q - 1 : q;
  }
  const wide q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
wide ceil_div(wide a, wide b) { return -floor_div(-a, b); }

}  // namespace

// The Bresenham walk from (x0, y0) visits, at step k = 0 .. n with
// n = max(|dx|, |dy|), the major coordinate m0 + sm * k and the minor one
// n0 + sn * floor((2 * a * k + b) / (2 * b)), where b is the major and a the
// minor absolute difference (on a tie, x counts as major). So the steps that
// land in the window can be found directly, and only those are walked.
void LowLevelRenderer::draw_line(int x0, int y0, int x1, int y1, bool color) {
  const Window w = visible();
  if (w.empty()) return;
  if (y0 == y1) {
    span(w, y0, x0, x1, color);
    return;
  }
  if (x0 == x1) {
    column(w, x0, y0, y1, color);
    return;
  }
  const std::int64_t ax = x1 > x0 ? std::int64_t{x1} - x0 : std::int64_t{x0} - x1;
  const std::int64_t ay = y1 > y0 ? std::int64_t{y1} - y0 : std::int64_t{y0} - y1;
  const bool x_major = ax >= ay;
  const std::int64_t b = x_major ? ax : ay;  // major difference, > 0
  const std::int64_t a = x_major ? ay : ax;  // minor difference, > 0
  const std::int64_t m0 = x_major ? x0 : y0;
  const std::int64_t n0 = x_major ? y0 : x0;
  const int sm = (x_major ? x0 < x1 : y0 < y1) ? 1 : -1;
  const int sn = (x_major ? y0 < y1 : x0 < x1) ? 1 : -1;
  const std::int64_t m_lo = x_major ? w.x0 : w.y0;
  const std::int64_t m_hi = (x_major ? w.x1 : w.y1) - 1;
  const std::int64_t n_lo = x_major ? w.y0 : w.x0;
  const std::int64_t n_hi = (x_major ? w.y1 : w.x1) - 1;

  // Steps whose major coordinate lies in the window.
  wide k0 = 0;
  wide k1 = b;
  if (sm > 0) {
    k0 = std::max<wide>(k0, m_lo - m0);
    k1 = std::min<wide>(k1, m_hi - m0);
  } else {
    k0 = std::max<wide>(k0, m0 - m_hi);
    k1 = std::min<wide>(k1, m0 - m_lo);
  }
  // Steps whose minor offset t = floor((2ak + b) / 2b) lies in [t_lo, t_hi].
  const wide t_lo = sn > 0 ? n_lo - n0 : n0 - n_hi;
  const wide t_hi = sn > 0 ? n_hi - n0 : n0 - n_lo;
  k0 = std::max(k0, ceil_div(2 * wide{b} * t_lo - b, 2 * wide{a}));
  k1 = std::min(k1, ceil_div(2 * wide{b} * (t_hi + 1) - b, 2 * wide{a}) - 1);
  if (k0 > k1) return;

  // Walk the visible steps, carrying the minor offset as quotient and
  // remainder of (2ak + b) / 2b, and the pixel as its bit index.
  const wide start = 2 * wide{a} * k0 + b;
  const auto t = static_cast<std::int64_t>(floor_div(start, 2 * wide{b}));
  auto rem = static_cast<std::int64_t>(start - wide{t} * 2 * b);
  const std::int64_t m = m0 + sm * static_cast<std::int64_t>(k0);
  const std::int64_t n = n0 + sn * t;
  std::int64_t p = x_major ? n * width + m : m * width + n;
  const std::int64_t major_step = x_major ? sm : sm * std::int64_t{width};
  const std::int64_t minor_step = x_major ? sn * std::int64_t{width} : sn;
  const auto steps = static_cast<std::int64_t>(k1 - k0);
  const std::int64_t two_a = 2 * a;
  const std::int64_t two_b = 2 * b;
  for (std::int64_t k = 0; k <= steps; ++k) {
    put_bit(p, color);
    p += major_step;
    rem += two_a;
    if (rem >= two_b) {
      rem -= two_b;
      p += minor_step;
    }
  }
}

void LowLevelRenderer::draw_rectangle(int x, int y, int w, int h, bool color) {
  const Window win = visible();
  const std::int64_t right = std::int64_t{x} + w - 1;
  const std::int64_t bottom = std::int64_t{y} + h - 1;
  span(win, y, x, right, color);
  span(win, bottom, x, right, color);
  column(win, x, y, bottom, color);
  column(win, right, y, bottom, color);
}

void LowLevelRenderer::draw_filled_rectangle(int x, int y, int w, int h, bool color) {
  if (h <= 0) return;
  const std::int64_t right = std::int64_t{x} + w - 1;
  block(visible(), std::min<std::int64_t>(x, right), y, std::max<std::int64_t>(x, right),
        std::int64_t{y} + h - 1, color);
}

void LowLevelRenderer::draw_rounded_rectangle(int x, int y, int w, int h, int r, bool color) {
  const int half = (w < h ? w : h) / 2;
  if (r > half) r = half;
  if (r < 0) r = 0;
  const Window win = visible();
  const std::int64_t right = std::int64_t{x} + w - 1;
  const std::int64_t bottom = std::int64_t{y} + h - 1;
  if (w > 2 * std::int64_t{r}) {
    span(win, y, std::int64_t{x} + r, right - r, color);
    span(win, bottom, std::int64_t{x} + r, right - r, color);
  }
  if (h > 2 * std::int64_t{r}) {
    column(win, x, std::int64_t{y} + r, bottom - r, color);
    column(win, right, std::int64_t{y} + r, bottom - r, color);
  }
  if (r > 0) {
    const std::int64_t left = std::int64_t{x} + r;
    const std::int64_t top = std::int64_t{y} + r;
    corner_arc(win, left, top, r, 2, color);
    corner_arc(win, right - r, top, r, 1, color);
    corner_arc(win, left, bottom - r, r, 3, color);
    corner_arc(win, right - r, bottom - r, r, 0, color);
  }
}
