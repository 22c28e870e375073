/*
 * Turns packed one-bit frames into RGBA pixels in a theme's colours, either one pixel for each bit
 * or as scaled blocks with optional grid lines. Frame bits run on from row to row without padding,
 * highest bit of a byte first, and both expansions depend on that order. The caller provides the
 * output buffer at its full size.
 */
#include "preview/scene/theme.h"

#include <array>
#include <cstring>

namespace preview {

namespace {

using Pixel = std::array<std::uint8_t, 4>;

constexpr Pixel opaque(Rgb c) { return {c.r, c.g, c.b, 255}; }

// Bit 10 is in byte 1 at shift 7 - 2 = 5, the third bit from the left.
bool bit_at(const std::uint8_t* bits, long index) {
  return ((bits[index / 8] >> (7 - index % 8)) & 1) != 0;
}

}  // namespace

const Theme* find_theme(std::string_view name) {
  for (const Theme& theme : theme_table) {
    if (name == theme.name) return &theme;
  }
  return nullptr;
}

void expand_frame(const std::uint8_t* bits, int width, int height, const Theme& theme,
                  std::uint8_t* rgba) {
  // The 32 bytes of the eight pixels of every possible frame byte.
  std::array<std::array<Pixel, 8>, 256> table;
  const Pixel set = opaque(theme.set);
  const Pixel clear = opaque(theme.clear);
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned bit = 0; bit < 8; ++bit)
      table[byte][bit] = ((byte >> (7 - bit)) & 1) ? set : clear;
  }
  const long pixel_count = static_cast<long>(width) * height;
  const long whole_bytes = pixel_count / 8;
  for (long i = 0; i < whole_bytes; ++i) std::memcpy(rgba + 32 * i, table[bits[i]].data(), 32);
  // A 10 x 3 frame has 30 pixels: three whole bytes go through the table, and the last six pixels
  // are expanded one at a time.
  for (long p = whole_bytes * 8; p < pixel_count; ++p) {
    std::memcpy(rgba + 4 * p, bit_at(bits, p) ? set.data() : clear.data(), 4);
  }
}

void expand_frame_scaled(const std::uint8_t* bits, int width, int height, const Theme& theme,
                         int scale, bool grid, std::uint8_t* rgba) {
  const Pixel set = opaque(theme.set);
  const Pixel clear = opaque(theme.clear);
  const Pixel line = opaque(theme.grid);
  const bool with_grid = grid && scale >= grid_min_scale;
  const long out_width = static_cast<long>(width) * scale;
  for (int y = 0; y < height; ++y) {
    // One screen row of display row y, then its copies.
    std::uint8_t* first = rgba + 4 * out_width * (static_cast<long>(y) * scale);
    for (int x = 0; x < width; ++x) {
      const Pixel& colour = bit_at(bits, static_cast<long>(y) * width + x) ? set : clear;
      for (int i = 0; i < scale; ++i) {
        const bool on_line = with_grid && i == 0 && x > 0;
        std::memcpy(first + 4 * (static_cast<long>(x) * scale + i),
                    on_line ? line.data() : colour.data(), 4);
      }
    }
    for (int row = 1; row < scale; ++row) {
      std::memcpy(first + 4 * out_width * row, first, static_cast<std::size_t>(4 * out_width));
    }
    // Painted after the copies above: done earlier, the line would be copied into every row of the
    // block.
    if (with_grid && y > 0) {
      for (long sx = 0; sx < out_width; ++sx) std::memcpy(first + 4 * sx, line.data(), 4);
    }
  }
}

}  // namespace preview
