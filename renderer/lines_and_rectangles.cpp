// Lines, outlined, filled and rounded rectangles, and corner arcs.
#include <cstdint>

#include "renderer/circle_walk.h"
#include "renderer/low_level_renderer.h"

void LowLevelRenderer::draw_line(int x0, int y0, int x1, int y1, bool color) {
  const std::int64_t dx = x1 > x0 ? std::int64_t{x1} - x0 : std::int64_t{x0} - x1;
  const std::int64_t dy = -(y1 > y0 ? std::int64_t{y1} - y0 : std::int64_t{y0} - y1);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  std::int64_t err = dx + dy;
  for (;;) {
    set_pixel(x0, y0, color);
    if (x0 == x1 && y0 == y1) return;
    const std::int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void LowLevelRenderer::draw_rectangle(int x, int y, int w, int h, bool color) {
  const int right = x + w - 1;
  const int bottom = y + h - 1;
  draw_line(x, y, right, y, color);
  draw_line(x, bottom, right, bottom, color);
  draw_line(x, y, x, bottom, color);
  draw_line(right, y, right, bottom, color);
}

void LowLevelRenderer::draw_filled_rectangle(int x, int y, int w, int h, bool color) {
  for (int i = 0; i < h; ++i) draw_line(x, y + i, x + w - 1, y + i, color);
}

void LowLevelRenderer::draw_rounded_rectangle(int x, int y, int w, int h, int r, bool color) {
  const int half = (w < h ? w : h) / 2;
  if (r > half) r = half;
  if (r < 0) r = 0;
  const int right = x + w - 1;
  const int bottom = y + h - 1;
  if (w > 2 * r) {
    draw_line(x + r, y, right - r, y, color);
    draw_line(x + r, bottom, right - r, bottom, color);
  }
  if (h > 2 * r) {
    draw_line(x, y + r, x, bottom - r, color);
    draw_line(right, y + r, right, bottom - r, color);
  }
  if (r > 0) {
    draw_corner_arc(x + r, y + r, r, 2, color);
    draw_corner_arc(right - r, y + r, r, 1, color);
    draw_corner_arc(x + r, bottom - r, r, 3, color);
    draw_corner_arc(right - r, bottom - r, r, 0, color);
  }
}

void LowLevelRenderer::draw_corner_arc(int cx, int cy, int r, int corner, bool color) {
  // Signs of the x and y offsets of each quarter, by corner code.
  static constexpr int signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  if (corner < 0 || corner > 3) return;
  const int sx = signs[corner][0];
  const int sy = signs[corner][1];
  renderer_detail::walk_circle_octant(r, [&](int ox, int oy) {
    set_pixel(cx + sx * ox, cy + sy * oy, color);
    set_pixel(cx + sx * oy, cy + sy * ox, color);
  });
}
