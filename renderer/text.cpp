// Characters and strings in the current 6 x 8 font.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "assets/fonts.h"
#include "assets/glyph_art.h"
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

// The eight rows of a glyph, one byte each with column 0 in the most
// significant bit: rows 0 to 3 in the bytes of `upper` from the lowest up,
// rows 4 to 7 likewise in `lower`. The column bytes, bit 0 on top, are an
// 8 x 8 bit matrix whose transpose, rows reversed, is the rows; three rounds
// of swapping blocks of bits transpose it in 32-bit words.
struct GlyphRows {
  std::uint32_t upper;
  std::uint32_t lower;
};
inline GlyphRows glyph_rows(const unsigned char* columns) {
  std::uint32_t x = (std::uint32_t{columns[0]} << 24) | (std::uint32_t{columns[1]} << 16) |
                    (std::uint32_t{columns[2]} << 8) | columns[3];
  std::uint32_t y = (std::uint32_t{columns[4]} << 24) | (std::uint32_t{columns[5]} << 16);
  std::uint32_t t = (x ^ (x >> 7)) & 0x00AA00AAu;
  x = x ^ t ^ (t << 7);
  t = (y ^ (y >> 7)) & 0x00AA00AAu;
  y = y ^ t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCCu;
  x = x ^ t ^ (t << 14);
  t = (y ^ (y >> 14)) & 0x0000CCCCu;
  y = y ^ t ^ (t << 14);
  t = (x & 0xF0F0F0F0u) | ((y >> 4) & 0x0F0F0F0Fu);
  y = ((x << 4) & 0xF0F0F0F0u) | (y & 0x0F0F0F0Fu);
  return {y, t};
}

// The rows of glyph g of `font`: read from the default font's row table
// where the build keeps one, else converted from the columns.
inline GlyphRows rows_of_glyph(const LowLevelRenderer::FontTable* font, int g) {
#ifndef MONO_RENDERER_COMPACT_TEXT
  if (font == &font_acme_5_outlines) {
    const glyph_art::RowWords& rows = font_acme_5_outlines_rows.glyphs[g];
    return {rows.upper, rows.lower};
  }
#endif
  return glyph_rows((*font)[g]);
}

// Row j (0 to 7) of a glyph, as above.
unsigned row_of(const GlyphRows& rows, int j) {
  return ((j < 4 ? rows.upper : rows.lower) >> (8 * (j & 3))) & 0xFFu;
}

// Calls visit(row) for rows 0 to 7 in order.
template <class Visit>
inline void for_each_row(const GlyphRows& rows, Visit visit) {
  visit(rows.upper & 0xFFu);
  visit((rows.upper >> 8) & 0xFFu);
  visit((rows.upper >> 16) & 0xFFu);
  visit(rows.upper >> 24);
  visit(rows.lower & 0xFFu);
  visit((rows.lower >> 8) & 0xFFu);
  visit((rows.lower >> 16) & 0xFFu);
  visit(rows.lower >> 24);
}

// ORs a glyph's rows into a cell that lies wholly inside the buffer, with
// its top left pixel at bit index `bit`: each row's six bits into the one or
// two bytes they cover.
inline void or_cell(std::uint8_t* bytes, std::uint32_t stride, std::uint32_t bit, GlyphRows rows) {
  if ((stride & 7) == 0) {
    // Rows start on a byte: every glyph row has the same offset.
    const std::uint32_t offset = bit & 7;
    const std::uint32_t step = stride >> 3;
    std::uint8_t* at = bytes + (bit >> 3);
    if (offset + cell_width <= 8) {
      for_each_row(rows, [&](unsigned row) {
        *at = static_cast<std::uint8_t>(*at | (row >> offset));
        at += step;
      });
    } else if constexpr (std::endian::native == std::endian::little) {
      // Two bytes per row as one 16-bit OR: rotated right by the offset,
      // the row's first bits land in the low byte and the rest at the top
      // of the high one.
      const auto turn = static_cast<int>(offset);
      for_each_row(rows, [&](unsigned row) {
        std::uint16_t word;
        std::memcpy(&word, at, 2);
        word = static_cast<std::uint16_t>(word | std::rotr(static_cast<std::uint16_t>(row), turn));
        std::memcpy(at, &word, 2);
        at += step;
      });
    } else {
      for_each_row(rows, [&](unsigned row) {
        at[0] = static_cast<std::uint8_t>(at[0] | (row >> offset));
        at[1] = static_cast<std::uint8_t>(at[1] | ((row << (8 - offset)) & 0xFFu));
        at += step;
      });
    }
    return;
  }
  for_each_row(rows, [&](unsigned row) {
    const std::uint32_t offset = bit & 7;
    std::uint8_t* at = bytes + (bit >> 3);
    at[0] = static_cast<std::uint8_t>(at[0] | (row >> offset));
    if (offset + cell_width > 8) {
      at[1] = static_cast<std::uint8_t>(at[1] | ((row << (8 - offset)) & 0xFFu));
    }
    bit += stride;
  });
}

}  // namespace

void LowLevelRenderer::draw_char_vcol(int x, int y, char c) {
#ifndef MONO_RENDERER_COMPACT_TEXT
  // Without a clip rectangle a cell inside the buffer needs one test.
  if (!clip_enabled && x >= 0 && y >= 0 && x <= std::int64_t{width} - cell_width &&
      y <= std::int64_t{height} - cell_height) {
    const int g = glyph_index(c);
    if (g < 0) return;
    const auto stride = static_cast<std::uint32_t>(width);
    or_cell(buffer, stride, static_cast<std::uint32_t>(y) * stride + static_cast<std::uint32_t>(x),
            rows_of_glyph(font, g));
    return;
  }
#endif
  glyph(int_window(), x, y, c);
}

void LowLevelRenderer::glyph(const IntWindow& w, std::int64_t x, int y, char c) {
  const int g = glyph_index(c);
  if (g < 0) return;
  if (x >= w.x1 || x + cell_width <= w.x0 || y >= w.y1 || std::int64_t{y} + cell_height <= w.y0)
    return;
  // The cell meets the window: from here on its corner is an int.
  const auto cx = static_cast<int>(x);
  const int cy = y;
  const int x0 = w.x0;
  const int y0 = w.y0;
  const int x1 = w.x1;
  const int y1 = w.y1;
  const GlyphRows rows = rows_of_glyph(font, g);
  std::uint8_t* const bytes = buffer;
  const auto stride = static_cast<std::uint32_t>(width);
  if (cx >= x0 && cx + cell_width <= x1 && cy >= y0 && cy + cell_height <= y1) {
    or_cell(bytes, stride, static_cast<std::uint32_t>(cy) * stride + static_cast<std::uint32_t>(cx),
            rows);
    return;
  }
  // Partly visible: pixel by pixel.
  for (int j = 0; j < cell_height; ++j) {
    const int py = cy + j;
    if (py < y0 || py >= y1) continue;
    const unsigned row = row_of(rows, j);
    for (int i = 0; i < cell_width; ++i) {
      const int px = cx + i;
      if (((row >> (7 - i)) & 1u) && px >= x0 && px < x1) {
        const std::uint32_t bit =
            static_cast<std::uint32_t>(py) * stride + static_cast<std::uint32_t>(px);
        bytes[bit >> 3] = static_cast<std::uint8_t>(bytes[bit >> 3] | (0x80u >> (bit & 7)));
      }
    }
  }
}

namespace {

// Calls draw(i, cell) for i = 0, 1, ... while more(i), with cell i at
// x + i * step. Cells move one way only: once one lies beyond the window on
// that side - at x1 or right of it, or at `gone` or left of it, where a cell
// ends before the window - so do all after it, and the walk ends there; so
// positions never leave 64 bits.
template <class More, class Draw>
void for_each_cell(int x1, std::int64_t gone, std::int64_t x, std::int64_t step, More more,
                   Draw draw) {
  std::int64_t cell = x;
  for (std::size_t i = 0; more(i); ++i, cell += step) {
    if (step > 0 ? cell >= x1 : step < 0 && cell <= gone) return;
    draw(i, cell);
  }
}

}  // namespace

void LowLevelRenderer::draw_string(int x, int y, const std::string& text, int spacing) {
  const IntWindow w = int_window();
  for_each_cell(
      w.x1, std::int64_t{w.x0} - cell_width, x, cell_width + std::int64_t{spacing},
      [&](std::size_t i) { return i < text.size(); },
      [&](std::size_t i, std::int64_t cell) { glyph(w, cell, y, text[i]); });
}

void LowLevelRenderer::draw_string(int x, int y, const char* text, int spacing) {
  if (text == nullptr) return;
  const IntWindow w = int_window();
  for_each_cell(
      w.x1, std::int64_t{w.x0} - cell_width, x, cell_width + std::int64_t{spacing},
      [&](std::size_t i) { return text[i] != '\0'; },
      [&](std::size_t i, std::int64_t cell) { glyph(w, cell, y, text[i]); });
}

// Each run of set pixels along a glyph row becomes one block of
// run length x scale columns and scale rows.
void LowLevelRenderer::draw_char_scaled(int x, int y, char c, int scale) {
  glyph_scaled(int_window(), x, y, c, scale);
}

void LowLevelRenderer::glyph_scaled(const IntWindow& w, std::int64_t x, int y, char c, int scale) {
  const int g = glyph_index(c);
  if (g < 0) return;
  const std::int64_t s = scale < 1 ? 1 : scale;
  if (x >= w.x1 || x + cell_width * s <= w.x0 || y >= w.y1 || y + cell_height * s <= w.y0) return;
  const GlyphRows rows = rows_of_glyph(font, g);
  const auto stride = static_cast<std::uint32_t>(width);
  // Block edges step by s from the cell's corner: no products of 64-bit
  // values.
  std::int64_t row_top = y;
  for (int j = 0; j < cell_height; ++j, row_top += s) {
    const std::int64_t top = std::max<std::int64_t>(row_top, w.y0);
    const std::int64_t bottom = std::min<std::int64_t>(row_top + s, w.y1) - 1;
    if (top > bottom) continue;
    const unsigned row = row_of(rows, j);
    std::int64_t run_left = x;
    for (int i = 0; i < cell_width;) {
      if (((row >> (7 - i)) & 1u) == 0) {
        ++i;
        run_left += s;
        continue;
      }
      std::int64_t run_end = run_left + s;
      for (++i; i < cell_width && ((row >> (7 - i)) & 1u); ++i) run_end += s;
      const std::int64_t left = std::max<std::int64_t>(run_left, w.x0);
      const std::int64_t right = std::min<std::int64_t>(run_end, w.x1) - 1;
      if (left <= right) {
        fill_block(static_cast<std::uint32_t>(top) * stride + static_cast<std::uint32_t>(left),
                   static_cast<std::uint32_t>(right - left),
                   static_cast<std::uint32_t>(bottom - top) + 1, true);
      }
      run_left = run_end;
    }
  }
}

void LowLevelRenderer::draw_string_scaled(int x, int y, const char* text, int scale, int spacing) {
  if (text == nullptr) return;
  const IntWindow w = int_window();
  for_each_cell(
      w.x1, w.x0 - cell_width * std::int64_t{scale < 1 ? 1 : scale}, x,
      (cell_width + std::int64_t{spacing}) * scale,
      [text](std::size_t i) { return text[i] != '\0'; },
      [&w, y, text, scale, this](std::size_t i, std::int64_t cell) {
        glyph_scaled(w, cell, y, text[i], scale);
      });
}
