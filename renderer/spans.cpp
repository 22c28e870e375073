// The clip layer: the visible window, and the runs along a row, a column or
// a block that shapes give in int coordinates, each cut to the window once
// and then handed to the byte writers of bits.h, which test nothing.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "renderer/bits.h"
#include "renderer/low_level_renderer.h"

using renderer_detail::write_bits;
using renderer_detail::write_block;
using renderer_detail::write_column;

namespace {

// Puts the run from a to b (either order) in order and cuts it to
// [lo, hi); false when nothing is left (also when hi <= lo, as for a buffer
// of no positive size).
[[gnu::always_inline]] inline bool clip_run(int& a, int& b, int lo, int hi) {
  if (hi <= lo) return false;
  if (a > b) std::swap(a, b);
  a = std::max(a, lo);
  b = std::min(b, hi - 1);
  return a <= b;
}

}  // namespace

void LowLevelRenderer::find_clipped_window() {
  // The clip rectangle's ends may pass the int range, the window's never do.
  const int x0 = std::max(clip_x, 0);
  const int y0 = std::max(clip_y, top_row);
  const std::int64_t x1 = std::min<std::int64_t>(width, std::int64_t{clip_x} + clip_w);
  const std::int64_t y1 = std::min<std::int64_t>(end_row, std::int64_t{clip_y} + clip_h);
  if (x1 <= x0 || y1 <= y0) {
    window = {0, 0, 0, 0};
  } else {
    window = {x0, y0, static_cast<int>(x1), static_cast<int>(y1)};
  }
}

void LowLevelRenderer::row_run(int y, int xa, int xb, bool color) {
  const IntWindow w = int_window();
  if (y < w.y0 || y >= w.y1 || !clip_run(xa, xb, w.x0, w.x1)) return;
  const std::uint32_t row = row_bit(y);
  write_bits(buffer, row + static_cast<std::uint32_t>(xa), row + static_cast<std::uint32_t>(xb),
             color);
}

void LowLevelRenderer::column_run(int x, int ya, int yb, bool color) {
  const IntWindow w = int_window();
  if (x < w.x0 || x >= w.x1 || !clip_run(ya, yb, w.y0, w.y1)) return;
  write_column(buffer, static_cast<std::uint32_t>(width),
               row_bit(ya) + static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(yb - ya) + 1,
               color);
}

void LowLevelRenderer::block_run(int xa, int ya, int xb, int yb, bool color) {
  const IntWindow w = int_window();
  if (!clip_run(xa, xb, w.x0, w.x1) || !clip_run(ya, yb, w.y0, w.y1)) return;
  write_block(buffer, static_cast<std::uint32_t>(width),
              row_bit(ya) + static_cast<std::uint32_t>(xa), static_cast<std::uint32_t>(xb - xa),
              static_cast<std::uint32_t>(yb - ya) + 1, color);
}
