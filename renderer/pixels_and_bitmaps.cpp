// Construction, clipping, single pixels, whole-buffer operations and bitmaps.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "assets/fonts.h"
#include "renderer/bits.h"
#include "renderer/low_level_renderer.h"

namespace {

// Number of bytes that hold width * height pixels; 0 when either size is not
// positive. Computed in 64 bits so that no size can overflow it.
std::int64_t buffer_bytes(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  std::int64_t pixels = std::int64_t{width} * height;
  return pixels > 0 ? (pixels + 7) / 8 : 0;
}

}  // namespace

LowLevelRenderer::LowLevelRenderer(std::uint8_t* buffer, int width, int height)
    : buffer(buffer),
      width(width),
      height(height),
      font(&font_acme_5_outlines),
      clip_enabled(false),
      clip_x(0),
      clip_y(0),
      clip_w(width),
      clip_h(height) {}

void LowLevelRenderer::set_font(const FontTable* font) {
  if (font != nullptr) this->font = font;
}

void LowLevelRenderer::set_clip_rect(int x, int y, int w, int h) {
  clip_x = x;
  clip_y = y;
  clip_w = w;
  clip_h = h;
  clip_enabled = true;
}

void LowLevelRenderer::reset_clip_rect() {
  clip_x = 0;
  clip_y = 0;
  clip_w = width;
  clip_h = height;
  clip_enabled = false;
}

bool LowLevelRenderer::is_clipping_enabled() const { return clip_enabled; }

bool LowLevelRenderer::is_point_in_clip_rect(int x, int y) {
  if (!clip_enabled) return true;
  return x >= clip_x && std::int64_t{x} < std::int64_t{clip_x} + clip_w && y >= clip_y &&
         std::int64_t{y} < std::int64_t{clip_y} + clip_h;
}

void LowLevelRenderer::invert_buffer() {
  const std::int64_t n = buffer_bytes(width, height);
  std::int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, buffer + i, 8);
    word = ~word;
    std::memcpy(buffer + i, &word, 8);
  }
  for (; i < n; ++i) buffer[i] = static_cast<std::uint8_t>(~buffer[i]);
}

void LowLevelRenderer::clear_buffer() {
  const std::int64_t n = buffer_bytes(width, height);
  if (n > 0) std::memset(buffer, 0, static_cast<std::size_t>(n));
}

void LowLevelRenderer::set_pixel(int x, int y, bool color) {
  if (x < 0 || x >= width || y < 0 || y >= height) return;
  if (!is_point_in_clip_rect(x, y)) return;
  plot(x, y, color);
}

void LowLevelRenderer::draw_bitmap(const std::uint8_t* bitmap, int x, int y, int w, int h,
                                   bool invert) {
  if (bitmap == nullptr || w <= 0 || h <= 0) return;
  const Window win = visible();
  // The source rows and columns that land in the window.
  const std::int64_t i0 = std::max<std::int64_t>(0, win.y0 - y);
  const std::int64_t i1 = std::min<std::int64_t>(h, win.y1 - y);
  const std::int64_t j0 = std::max<std::int64_t>(0, win.x0 - x);
  const std::int64_t j1 = std::min<std::int64_t>(w, win.x1 - x);
  if (i0 >= i1 || j0 >= j1) return;
  if (j0 == 0 && j1 == w && w == width && x == 0) {
    // Source and buffer rows are the same length: one run for all rows.
    renderer_detail::or_bits(buffer, (y + i0) * width, bitmap, i0 * w, (i1 - i0) * w, invert);
    return;
  }
  for (std::int64_t i = i0; i < i1; ++i) {
    renderer_detail::or_bits(buffer, (y + i) * width + x + j0, bitmap, i * w + j0, j1 - j0, invert);
  }
}
