// Characters and strings in the current 6 x 8 font.
#include <cstdint>
#include <string>

#include "renderer/low_level_renderer.h"

namespace {

constexpr int cell_width = 6;
constexpr int cell_height = 8;

// The glyph index of c, or -1 for characters outside 32 to 127 (whether
// char is signed or not).
int glyph_index(char c) {
  const unsigned char code = static_cast<unsigned char>(c);
  return code >= 32 && code <= 127 ? code - 32 : -1;
}

}  // namespace

void LowLevelRenderer::draw_char_vcol(int x, int y, char c) {
  const int g = glyph_index(c);
  if (g < 0) return;
  const unsigned char* columns = (*font)[g];
  for (int i = 0; i < cell_width; ++i) {
    for (int j = 0; j < cell_height; ++j) {
      if ((columns[i] >> j) & 1) set_pixel(x + i, y + j, true);
    }
  }
}

void LowLevelRenderer::draw_string(int x, int y, const std::string& text, int spacing) {
  const std::int64_t step = cell_width + std::int64_t{spacing};
  for (std::size_t i = 0; i < text.size(); ++i) {
    draw_char_vcol(static_cast<int>(x + static_cast<std::int64_t>(i) * step), y, text[i]);
  }
}

void LowLevelRenderer::draw_char_scaled(int x, int y, char c, int scale) {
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

void LowLevelRenderer::draw_string_scaled(int x, int y, const char* text, int scale, int spacing) {
  const std::int64_t step = (cell_width + std::int64_t{spacing}) * scale;
  for (std::int64_t i = 0; text[i] != '\0'; ++i) {
    draw_char_scaled(static_cast<int>(x + i * step), y, text[i], scale);
  }
}
