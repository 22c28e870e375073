// Characters and strings in the current 6 x 8 font.
#include <algorithm>
#include <cstdint>
#include <string>

#include "renderer/low_level_renderer.h"
#include "renderer/walks.h"

namespace {

constexpr int cell_width = 6;
constexpr int cell_height = 8;

// The glyph index of c, or -1 for characters outside 32 to 127 (whether
// char is signed or not).
int glyph_index(char c) {
  const unsigned char code = static_cast<unsigned char>(c);
  return code >= 32 && code <= 127 ? code - 32 : -1;
}

// Row j of a glyph as six bits, column 0 in bit 5.
unsigned glyph_row(const unsigned char* columns, int j) {
  unsigned row = 0;
  for (int i = 0; i < cell_width; ++i) row |= ((columns[i] >> j) & 1u) << (cell_width - 1 - i);
  return row;
}

// The position of cell i of a string: start + i * step, held at +-2^62 when
// it lies beyond, where no cell can be visible.
std::int64_t cell_position(std::int64_t start, std::int64_t i, std::int64_t step) {
  using renderer_detail::wide;
  constexpr wide far = wide{1} << 62;
  const wide p = start + wide{i} * step;
  return static_cast<std::int64_t>(p > far ? far : p < -far ? -far : p);
}

}  // namespace

void LowLevelRenderer::draw_char_vcol(int x, int y, char c) { glyph(visible(), x, y, c); }

void LowLevelRenderer::glyph(const Window& w, std::int64_t x, std::int64_t y, char c) {
  const int g = glyph_index(c);
  if (g < 0) return;
  if (x >= w.x1 || x + cell_width <= w.x0 || y >= w.y1 || y + cell_height <= w.y0) return;
  const unsigned char* columns = (*font)[g];
  if (x >= w.x0 && x + cell_width <= w.x1 && y >= w.y0 && y + cell_height <= w.y1) {
    // The whole cell is visible: each glyph row is ORed in as one run of six
    // bits, which covers at most two bytes.
    for (int j = 0; j < cell_height; ++j) {
      const unsigned row = glyph_row(columns, j);
      if (row == 0) continue;
      const std::int64_t p = (y + j) * width + x;
      const int offset = static_cast<int>(p & 7);
      const unsigned bits = row << (16 - cell_width - offset);  // 16-bit window at byte p / 8
      buffer[p >> 3] = static_cast<std::uint8_t>(buffer[p >> 3] | (bits >> 8));
      if ((bits & 0xFFu) != 0) {
        buffer[(p >> 3) + 1] = static_cast<std::uint8_t>(buffer[(p >> 3) + 1] | (bits & 0xFFu));
      }
    }
    return;
  }
  for (int i = 0; i < cell_width; ++i) {
    for (int j = 0; j < cell_height; ++j) {
      const std::int64_t px = x + i;
      const std::int64_t py = y + j;
      if (((columns[i] >> j) & 1) && w.contains(px, py)) plot(px, py, true);
    }
  }
}

void LowLevelRenderer::draw_string(int x, int y, const std::string& text, int spacing) {
  const Window w = visible();
  const std::int64_t step = cell_width + std::int64_t{spacing};
  for (std::size_t i = 0; i < text.size(); ++i) {
    glyph(w, cell_position(x, static_cast<std::int64_t>(i), step), y, text[i]);
  }
}

// Each run of set pixels along a glyph row becomes one block of
// run length x scale columns and scale rows.
void LowLevelRenderer::draw_char_scaled(int x, int y, char c, int scale) {
  glyph_scaled(visible(), x, y, c, scale);
}

void LowLevelRenderer::glyph_scaled(const Window& w, std::int64_t x, std::int64_t y, char c,
                                    std::int64_t scale) {
  const int g = glyph_index(c);
  if (g < 0) return;
  const std::int64_t s = scale < 1 ? 1 : scale;
  if (x >= w.x1 || x + cell_width * s <= w.x0 || y >= w.y1 || y + cell_height * s <= w.y0) return;
  const unsigned char* columns = (*font)[g];
  for (int j = 0; j < cell_height; ++j) {
    const std::int64_t top = y + j * s;
    if (top >= w.y1 || top + s <= w.y0) continue;
    const unsigned row = glyph_row(columns, j);
    for (int i = 0; i < cell_width;) {
      if (((row >> (cell_width - 1 - i)) & 1u) == 0) {
        ++i;
        continue;
      }
      int end = i;
      while (end + 1 < cell_width && ((row >> (cell_width - 2 - end)) & 1u)) ++end;
      block(w, x + i * s, top, x + (end + 1) * s - 1, top + s - 1, true);
      i = end + 1;
    }
  }
}

void LowLevelRenderer::draw_string_scaled(int x, int y, const char* text, int scale, int spacing) {
  if (text == nullptr) return;
  const Window w = visible();
  const std::int64_t step = (cell_width + std::int64_t{spacing}) * scale;
  for (std::int64_t i = 0; text[i] != '\0'; ++i) {
    glyph_scaled(w, cell_position(x, i, step), y, text[i], scale);
  }
}
