// Straight transcription of the drawing steps; see reference_renderer.h.
#include "tests/reference/reference_renderer.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "assets/fonts.h"

namespace {

// The midpoint walk over one octant, from (r, 0) towards the diagonal.
template <class Visit>
void walk_circle_octant(int r, Visit&& visit) {
  int ox = r;
  int oy = 0;
  int err = 0;
  while (ox >= oy) {
    visit(ox, oy);
    if (err <= 0) {
      ++oy;
      err += 2 * oy + 1;
    }
    if (err > 0) {
      --ox;
      err -= 2 * ox + 1;
    }
  }
}

}  // namespace

// Frame buffer, clipping, pixels and bitmaps.

namespace {

std::int64_t buffer_bytes(int width, int height) {
  std::int64_t pixels = std::int64_t{width} * height;
  return pixels > 0 ? (pixels + 7) / 8 : 0;
}

constexpr std::uint8_t bit_mask(std::int64_t index) {
  return static_cast<std::uint8_t>(0x80u >> (index & 7));
}

}  // namespace

ReferenceRenderer::ReferenceRenderer(std::uint8_t* buffer, int width, int height)
    : buffer(buffer),
      width(width),
      height(height),
      font(&font_acme_5_outlines),
      clip_enabled(false),
      clip_x(0),
      clip_y(0),
      clip_w(width),
      clip_h(height) {}

void ReferenceRenderer::set_font(const FontTable* font) { this->font = font; }

void ReferenceRenderer::set_clip_rect(int x, int y, int w, int h) {
  clip_x = x;
  clip_y = y;
  clip_w = w;
  clip_h = h;
  clip_enabled = true;
}

void ReferenceRenderer::reset_clip_rect() {
  clip_x = 0;
  clip_y = 0;
  clip_w = width;
  clip_h = height;
  clip_enabled = false;
}

bool ReferenceRenderer::is_clipping_enabled() const { return clip_enabled; }

bool ReferenceRenderer::is_point_in_clip_rect(int x, int y) {
  if (!clip_enabled) return true;
  return x >= clip_x && std::int64_t{x} < std::int64_t{clip_x} + clip_w && y >= clip_y &&
         std::int64_t{y} < std::int64_t{clip_y} + clip_h;
}

void ReferenceRenderer::invert_buffer() {
  std::int64_t n = buffer_bytes(width, height);
  for (std::int64_t i = 0; i < n; ++i) buffer[i] = static_cast<std::uint8_t>(~buffer[i]);
}

void ReferenceRenderer::clear_buffer() {
  std::int64_t n = buffer_bytes(width, height);
  if (n > 0) std::memset(buffer, 0, static_cast<std::size_t>(n));
}

void ReferenceRenderer::set_pixel(int x, int y, bool color) {
  if (x < 0 || x >= width || y < 0 || y >= height) return;
  if (!is_point_in_clip_rect(x, y)) return;
  std::int64_t p = std::int64_t{y} * width + x;
  std::uint8_t mask = bit_mask(p);
  if (color) {
    buffer[p >> 3] |= mask;
  } else {
    buffer[p >> 3] &= static_cast<std::uint8_t>(~mask);
  }
}

void ReferenceRenderer::draw_bitmap(const std::uint8_t* bitmap, int x, int y, int w, int h,
                                    bool invert) {
  for (std::int64_t i = 0; i < h; ++i) {
    for (std::int64_t j = 0; j < w; ++j) {
      std::int64_t p = i * w + j;
      bool bit = (bitmap[p >> 3] & bit_mask(p)) != 0;
      if (bit != invert) {
        set_pixel(static_cast<int>(x + j), static_cast<int>(y + i), true);
      }
    }
  }
}

// Lines and rectangles.

void ReferenceRenderer::draw_line(int x0, int y0, int x1, int y1, bool color) {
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

void ReferenceRenderer::draw_rectangle(int x, int y, int w, int h, bool color) {
  const int right = x + w - 1;
  const int bottom = y + h - 1;
  draw_line(x, y, right, y, color);
  draw_line(x, bottom, right, bottom, color);
  draw_line(x, y, x, bottom, color);
  draw_line(right, y, right, bottom, color);
}

void ReferenceRenderer::draw_filled_rectangle(int x, int y, int w, int h, bool color) {
  for (int i = 0; i < h; ++i) draw_line(x, y + i, x + w - 1, y + i, color);
}

void ReferenceRenderer::draw_rounded_rectangle(int x, int y, int w, int h, int r, bool color) {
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

void ReferenceRenderer::draw_corner_arc(int cx, int cy, int r, int corner, bool color) {
  // Signs of the x and y offsets of each quarter, by corner code.
  static constexpr int signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
  if (corner < 0 || corner > 3) return;
  const int sx = signs[corner][0];
  const int sy = signs[corner][1];
  walk_circle_octant(r, [&](int ox, int oy) {
    set_pixel(cx + sx * ox, cy + sy * oy, color);
    set_pixel(cx + sx * oy, cy + sy * ox, color);
  });
}

// Circles, ellipses and arcs.

void ReferenceRenderer::draw_circle(int cx, int cy, int r, bool color) {
  walk_circle_octant(r, [&](int ox, int oy) {
    set_pixel(cx + ox, cy + oy, color);
    set_pixel(cx + oy, cy + ox, color);
    set_pixel(cx - oy, cy + ox, color);
    set_pixel(cx - ox, cy + oy, color);
    set_pixel(cx - ox, cy - oy, color);
    set_pixel(cx - oy, cy - ox, color);
    set_pixel(cx + oy, cy - ox, color);
    set_pixel(cx + ox, cy - oy, color);
  });
}

void ReferenceRenderer::draw_filled_circle(int cx, int cy, int r, bool color) {
  const std::int64_t rr = std::int64_t{r} * r;
  for (int dy = -r; dy <= r; ++dy) {
    for (int dx = -r; dx <= r; ++dx) {
      if (std::int64_t{dx} * dx + std::int64_t{dy} * dy <= rr) set_pixel(cx + dx, cy + dy, color);
    }
  }
}

void ReferenceRenderer::draw_ellipse(int cx, int cy, int rx, int ry, bool color) {
  if (rx == 0 && ry == 0) {
    // The walk below would never leave its first region.
    set_pixel(cx, cy, color);
    return;
  }
  const std::int64_t a = std::int64_t{rx} * rx;
  const std::int64_t b = std::int64_t{ry} * ry;
  auto plot4 = [&](int ox, int oy) {
    set_pixel(cx + ox, cy + oy, color);
    set_pixel(cx - ox, cy + oy, color);
    set_pixel(cx + ox, cy - oy, color);
    set_pixel(cx - ox, cy - oy, color);
  };

  int ox = 0;
  int oy = ry;
  std::int64_t d = 2 * b + a * (1 - 2 * std::int64_t{ry});
  while (b * ox <= a * oy) {
    plot4(ox, oy);
    if (d >= 0) {
      d += 4 * a * (1 - std::int64_t{oy});
      --oy;
    }
    d += b * (4 * std::int64_t{ox} + 6);
    ++ox;
  }

  ox = rx;
  oy = 0;
  d = 2 * a + b * (1 - 2 * std::int64_t{rx});
  while (a * oy <= b * ox) {
    plot4(ox, oy);
    if (d >= 0) {
      d += 4 * b * (1 - std::int64_t{ox});
      --ox;
    }
    d += a * (4 * std::int64_t{oy} + 6);
    ++oy;
  }
}

void ReferenceRenderer::draw_filled_ellipse(int cx, int cy, int rx, int ry, bool color) {
  const std::int64_t rx2 = std::int64_t{rx} * rx;
  const std::int64_t ry2 = std::int64_t{ry} * ry;
  const std::int64_t limit = rx2 * ry2;
  int hw = rx;
  int dhw = 0;
  draw_line(cx - rx, cy, cx + rx, cy, color);
  for (int y = 1; y <= ry; ++y) {
    // Search down from an estimate that continues the last change of width.
    int x = hw - (dhw - 1);
    const std::int64_t row_term = std::int64_t{y} * y * rx2;
    while (x > 0) {
      if (std::int64_t{x} * x * ry2 + row_term <= limit) break;
      --x;
    }
    dhw = hw - x;
    hw = x;
    draw_line(cx - hw, cy - y, cx + hw, cy - y, color);
    draw_line(cx - hw, cy + y, cx + hw, cy + y, color);
  }
}

namespace {

constexpr double pi = 3.141592653589793;
constexpr double two_pi = 6.283185307179586;

int reduce_degrees(int angle) {
  int reduced = angle % 360;
  return reduced < 0 ? reduced + 360 : reduced;
}

}  // namespace

void ReferenceRenderer::draw_arc(int cx, int cy, int r, int start_angle, int end_angle,
                                 bool color) {
  const int start = reduce_degrees(start_angle);
  const int end = reduce_degrees(end_angle);

  // One pass over the whole circle walk, keeping the points whose angle lies
  // in [b0, b1] degrees.
  auto pass = [&](int b0, int b1) {
    const double lo = static_cast<double>(b0) * pi / 180.0;
    const double hi = static_cast<double>(b1) * pi / 180.0;
    auto plot_in_range = [&](int dx, int dy) {
      double angle = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
      if (angle < 0) angle += two_pi;
      if (lo <= angle && angle <= hi) set_pixel(cx + dx, cy + dy, color);
    };
    walk_circle_octant(r, [&](int ox, int oy) {
      plot_in_range(ox, oy);
      plot_in_range(oy, ox);
      plot_in_range(-oy, ox);
      plot_in_range(-ox, oy);
      plot_in_range(-ox, -oy);
      plot_in_range(-oy, -ox);
      plot_in_range(oy, -ox);
      plot_in_range(ox, -oy);
    });
  };

  if (start > end) {
    pass(start, 360);
    pass(0, end);
  } else {
    pass(start, end);
  }
}

// Triangles and polygons, in IEEE single precision as the renderer's build
// guarantees for the renderer itself.
static_assert(FLT_EVAL_METHOD == 0, "single-precision steps must not run in wider precision");

void ReferenceRenderer::draw_triangle(int x0, int y0, int x1, int y1, int x2, int y2, bool color) {
  draw_line(x0, y0, x1, y1, color);
  draw_line(x1, y1, x2, y2, color);
  draw_line(x2, y2, x0, y0, color);
}

void ReferenceRenderer::draw_filled_triangle(int x0, int y0, int x1, int y1, int x2, int y2,
                                             bool color) {
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  if (y0 > y2) {
    std::swap(x0, x2);
    std::swap(y0, y2);
  }
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (y1 == y2) {
    fill_bottom_flat_triangle(x0, y0, x1, y1, x2, y2, color);
  } else if (y0 == y1) {
    fill_top_flat_triangle(x0, y0, x1, y1, x2, y2, color);
  } else {
    // Where the long edge P0-P2 crosses row y1, rounded toward x0.
    const int x3 = static_cast<int>(x0 + (std::int64_t{y1 - y0} * (x2 - x0)) / (y2 - y0));
    fill_bottom_flat_triangle(x0, y0, x1, y1, x3, y1, color);
    fill_top_flat_triangle(x1, y1, x3, y1, x2, y2, color);
  }
}

void ReferenceRenderer::fill_bottom_flat_triangle(int x0, int y0, int x1, int y1, int x2, int y2,
                                                  bool color) {
  if (y1 == y0) {
    // All three vertices on one row: the one row drawn from the starting
    // positions is the single pixel (x0, y0). The slopes would divide by
    // zero and are never used.
    draw_line(x0, y0, x0, y0, color);
    return;
  }
  const float s1 = static_cast<float>(x1 - x0) / static_cast<float>(y1 - y0);
  const float s2 = static_cast<float>(x2 - x0) / static_cast<float>(y2 - y0);
  float c1 = static_cast<float>(x0);
  float c2 = c1;
  for (int y = y0; y <= y1; ++y) {
    draw_line(static_cast<int>(c1), y, static_cast<int>(c2), y, color);
    c1 += s1;
    c2 += s2;
  }
}

void ReferenceRenderer::fill_top_flat_triangle(int x0, int y0, int x1, int y1, int x2, int y2,
                                               bool color) {
  const float s1 = static_cast<float>(x2 - x0) / static_cast<float>(y2 - y0);
  const float s2 = static_cast<float>(x2 - x1) / static_cast<float>(y2 - y1);
  float c1 = static_cast<float>(x2);
  float c2 = c1;
  for (int y = y2; y > y0; --y) {
    draw_line(static_cast<int>(c1), y, static_cast<int>(c2), y, color);
    c1 -= s1;
    c2 -= s2;
  }
}

void ReferenceRenderer::draw_polygon(const std::vector<std::pair<int, int>>& points, bool color) {
  const std::size_t n = points.size();
  if (n < 3) return;
  for (std::size_t i = 0; i < n; ++i) {
    const auto& [xa, ya] = points[i];
    const auto& [xb, yb] = points[(i + 1) % n];
    draw_line(xa, ya, xb, yb, color);
  }
}

void ReferenceRenderer::draw_filled_polygon(const std::vector<std::pair<int, int>>& points,
                                            bool color) {
  const std::size_t n = points.size();
  if (n < 3) return;
  const auto& [x0, y0] = points[0];
  for (std::size_t i = 1; i + 1 < n; ++i) {
    draw_filled_triangle(x0, y0, points[i].first, points[i].second, points[i + 1].first,
                         points[i + 1].second, color);
  }
}

// Text.

namespace {

constexpr int cell_width = 6;
constexpr int cell_height = 8;

int glyph_index(char c) {
  const unsigned char code = static_cast<unsigned char>(c);
  return code >= 32 && code <= 127 ? code - 32 : -1;
}

}  // namespace

void ReferenceRenderer::draw_char_vcol(int x, int y, char c) {
  const int g = glyph_index(c);
  if (g < 0) return;
  const unsigned char* columns = (*font)[g];
  for (int i = 0; i < cell_width; ++i) {
    for (int j = 0; j < cell_height; ++j) {
      if ((columns[i] >> j) & 1) set_pixel(x + i, y + j, true);
    }
  }
}

void ReferenceRenderer::draw_string(int x, int y, const std::string& text, int spacing) {
  const std::int64_t step = cell_width + std::int64_t{spacing};
  for (std::size_t i = 0; i < text.size(); ++i) {
    draw_char_vcol(static_cast<int>(x + static_cast<std::int64_t>(i) * step), y, text[i]);
  }
}

void ReferenceRenderer::draw_string(int x, int y, const char* text, int spacing) {
  const std::int64_t step = cell_width + std::int64_t{spacing};
  for (std::int64_t i = 0; text[i] != '\0'; ++i) {
    draw_char_vcol(static_cast<int>(x + i * step), y, text[i]);
  }
}

void ReferenceRenderer::draw_char_scaled(int x, int y, char c, int scale) {
  const int g = glyph_index(c);
  if (g < 0) return;
  if (scale < 1) scale = 1;
  const unsigned char* columns = (*font)[g];
  for (int i = 0; i < cell_width; ++i) {
    for (int j = 0; j < cell_height; ++j) {
      if (((columns[i] >> j) & 1) == 0) continue;
      for (int k = 0; k < scale; ++k) {
        for (int l = 0; l < scale; ++l) set_pixel(x + i * scale + l, y + j * scale + k, true);
      }
    }
  }
}

void ReferenceRenderer::draw_string_scaled(int x, int y, const char* text, int scale, int spacing) {
  const std::int64_t step = (cell_width + std::int64_t{spacing}) * scale;
  for (std::int64_t i = 0; text[i] != '\0'; ++i) {
    draw_char_scaled(static_cast<int>(x + i * step), y, text[i], scale);
  }
}
