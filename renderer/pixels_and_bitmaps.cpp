// Construction, clipping, single pixels, whole-buffer operations and bitmaps.
#include <cstdint>
#include <cstring>

#include "assets/fonts.h"
#include "renderer/low_level_renderer.h"

namespace {

// Number of bytes that hold width * height pixels; 0 for empty or negative
// products. Computed in 64 bits so that no size can overflow it.
std::int64_t buffer_bytes(int width, int height) {
  std::int64_t pixels = std::int64_t{width} * height;
  return pixels > 0 ? (pixels + 7) / 8 : 0;
}

constexpr std::uint8_t bit_mask(std::int64_t index) {
  return static_cast<std::uint8_t>(0x80u >> (index & 7));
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

void LowLevelRenderer::set_font(const FontTable* font) { this->font = font; }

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
  std::int64_t n = buffer_bytes(width, height);
  for (std::int64_t i = 0; i < n; ++i) buffer[i] = static_cast<std::uint8_t>(~buffer[i]);
}

void LowLevelRenderer::clear_buffer() {
  std::int64_t n = buffer_bytes(width, height);
  if (n > 0) std::memset(buffer, 0, static_cast<std::size_t>(n));
}

void LowLevelRenderer::set_pixel(int x, int y, bool color) {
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

void LowLevelRenderer::draw_bitmap(const std::uint8_t* bitmap, int x, int y, int w, int h,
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
