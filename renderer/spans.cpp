// The writers that every shape ends in: the visible window, single pixels,
// runs of bits along a row, columns and blocks. Everything here clips once
// and then writes bytes without further tests.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "renderer/bits.h"
#include "renderer/config.h"
#include "renderer/low_level_renderer.h"

using renderer_detail::fill_bytes;
using renderer_detail::write_bits;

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
  const int y0 = std::max(clip_y, 0);
  const std::int64_t x1 = std::min<std::int64_t>(width, std::int64_t{clip_x} + clip_w);
  const std::int64_t y1 = std::min<std::int64_t>(height, std::int64_t{clip_y} + clip_h);
  if (x1 <= x0 || y1 <= y0) {
    window = {0, 0, 0, 0};
  } else {
    window = {x0, y0, static_cast<int>(x1), static_cast<int>(y1)};
  }
}

void LowLevelRenderer::row_run(int y, int xa, int xb, bool color) {
  const IntWindow w = int_window();
  if (y < w.y0 || y >= w.y1 || !clip_run(xa, xb, w.x0, w.x1)) return;
  const std::uint32_t row = static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(width);
  write_bits(buffer, row + static_cast<std::uint32_t>(xa), row + static_cast<std::uint32_t>(xb),
             color);
}

void LowLevelRenderer::column_run(int x, int ya, int yb, bool color) {
  const IntWindow w = int_window();
  if (x < w.x0 || x >= w.x1 || !clip_run(ya, yb, w.y0, w.y1)) return;
  run_down(static_cast<std::uint32_t>(ya) * static_cast<std::uint32_t>(width) +
               static_cast<std::uint32_t>(x),
           static_cast<std::uint32_t>(yb - ya) + 1, color);
}

void LowLevelRenderer::block_run(int xa, int ya, int xb, int yb, bool color) {
  const IntWindow w = int_window();
  if (!clip_run(xa, xb, w.x0, w.x1) || !clip_run(ya, yb, w.y0, w.y1)) return;
  fill_block(static_cast<std::uint32_t>(ya) * static_cast<std::uint32_t>(width) +
                 static_cast<std::uint32_t>(xa),
             static_cast<std::uint32_t>(xb - xa), static_cast<std::uint32_t>(yb - ya) + 1, color);
}

void LowLevelRenderer::run_down(std::uint32_t first, std::uint32_t count, bool color) {
  const auto stride = static_cast<std::uint32_t>(width);
  std::uint8_t* const bytes = buffer;
  if ((stride & 7) == 0) {
    // Every row starts on a byte: one mask, a fixed step per row, two rows
    // a pass.
    std::uint32_t at = first >> 3;
    const std::uint32_t step = stride >> 3;
    const auto mask = static_cast<std::uint8_t>(0x80u >> (first & 7));
    const auto keep = static_cast<std::uint8_t>(~mask);
    if (color) {
      if (count & 1) {
        bytes[at] = static_cast<std::uint8_t>(bytes[at] | mask);
        at += step;
      }
      for (count >>= 1; count != 0; --count, at += 2 * step) {
        bytes[at] = static_cast<std::uint8_t>(bytes[at] | mask);
        bytes[at + step] = static_cast<std::uint8_t>(bytes[at + step] | mask);
      }
      return;
    }
    if (count & 1) {
      bytes[at] = static_cast<std::uint8_t>(bytes[at] & keep);
      at += step;
    }
    for (count >>= 1; count != 0; --count, at += 2 * step) {
      bytes[at] = static_cast<std::uint8_t>(bytes[at] & keep);
      bytes[at + step] = static_cast<std::uint8_t>(bytes[at + step] & keep);
    }
    return;
  }
  for (std::uint32_t i = 0; i < count; ++i, first += stride) {
    const auto mask = static_cast<std::uint8_t>(0x80u >> (first & 7));
    std::uint8_t& b = bytes[first >> 3];
    b = color ? static_cast<std::uint8_t>(b | mask) : static_cast<std::uint8_t>(b & ~mask);
  }
}

void LowLevelRenderer::fill_block(std::uint32_t first, std::uint32_t extra, std::uint32_t rows,
                                  bool color) {
  const auto stride = static_cast<std::uint32_t>(width);
  if (extra + 1 == stride) {
    // Whole rows lie back to back: one run for all of them.
    write_bits(buffer, first, first + rows * stride - 1, color);
    return;
  }
  // Where registers are 64 bits wide, rows that start on bytes share their
  // first and last byte's masks and the whole bytes between, found once;
  // 32-bit devices keep the smaller code, a run per row.
  if (!renderer_detail::wide_registers || (stride & 7) != 0 || rows == 1) {
    for (std::uint32_t i = 0; i < rows; ++i, first += stride) {
      write_bits(buffer, first, first + extra, color);
    }
    return;
  }
  const std::uint32_t last = first + extra;
  const std::uint32_t span = (last >> 3) - (first >> 3);  // bytes after the first
  std::uint32_t head = 0xFFu >> (first & 7);
  const std::uint32_t tail = (0xFF00u >> ((last & 7) + 1)) & 0xFFu;
  if (span == 0) head &= tail;
  const std::uint32_t row_bytes = stride >> 3;
  std::uint8_t* at = buffer + (first >> 3);
  auto rows_of = [&](auto paint) {
    for (std::uint32_t i = 0; i < rows; ++i, at += row_bytes) {
      paint(at[0], head);
      if (span == 0) continue;
      if (span > 1) fill_bytes<16>(at + 1, span - 1, color);
      paint(at[span], tail);
    }
  };
  if (color) {
    rows_of([](std::uint8_t& b, std::uint32_t mask) { b = static_cast<std::uint8_t>(b | mask); });
  } else {
    rows_of([](std::uint8_t& b, std::uint32_t mask) { b = static_cast<std::uint8_t>(b & ~mask); });
  }
}
