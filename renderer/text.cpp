// Characters and strings in the current 6 x 8 font.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "assets/fonts.h"
#include "assets/glyph_art.h"
#include "renderer/bits.h"
#include "renderer/config.h"
#include "renderer/low_level_renderer.h"

using renderer_detail::compact_text;

namespace {

constexpr int cell_width = 6;
constexpr int cell_height = 8;
constexpr int glyph_count = 96;

// The glyph index of c: 0 to 95 for the characters 32 to 127 (whether char
// is signed or not), glyph_count or more for all others.
unsigned glyph_index(char c) { return static_cast<unsigned char>(c) - 32u; }

// The eight rows of a glyph, one byte each with column 0 in the most
// significant bit: rows 0 to 3 in the bytes of `upper` from the lowest up,
// rows 4 to 7 likewise in `lower`.
struct RowWords {
  std::uint32_t upper;
  std::uint32_t lower;
  unsigned row(unsigned j) const { return ((j < 4 ? upper : lower) >> (8 * (j & 3))) & 0xFFu; }
};

// The rows from the glyph's six column bytes. The column bytes, bit 0 on
// top, are an 8 x 8 bit matrix whose transpose, rows reversed, is the rows;
// three rounds of swapping blocks of bits transpose it in 32-bit words.
inline RowWords transposed(const unsigned char* columns) {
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
  return {((x << 4) & 0xF0F0F0F0u) | (y & 0x0F0F0F0Fu),
          (x & 0xF0F0F0F0u) | ((y >> 4) & 0x0F0F0F0Fu)};
}

// The same rows, top first, one byte each.
struct alignas(4) GlyphRows {
  std::uint8_t bytes[cell_height];
  unsigned row(unsigned j) const { return bytes[j]; }
};

// The rows of glyph g of `font`: the default font's from its row table
// where the build keeps one, else converted from the columns.
inline GlyphRows glyph_rows(const LowLevelRenderer::FontTable* font, unsigned g) {
  GlyphRows rows;
  if constexpr (!compact_text) {
    if (font == &font_acme_5_outlines) {
      std::memcpy(rows.bytes, font_acme_5_outlines_rows.glyphs[g], sizeof rows.bytes);
      return rows;
    }
  }
  const RowWords words = transposed((*font)[g]);
  for (int k = 0; k < 4; ++k) {
    rows.bytes[k] = static_cast<std::uint8_t>(words.upper >> (8 * k));
    rows.bytes[k + 4] = static_cast<std::uint8_t>(words.lower >> (8 * k));
  }
  return rows;
}

// The same rows in two words, which stay in registers. (Compact builds call
// neither this nor or_table_cell.)
[[maybe_unused]] inline RowWords row_words(const LowLevelRenderer::FontTable* font, unsigned g) {
  if constexpr (compact_text) return transposed((*font)[g]);
  if (font != &font_acme_5_outlines) return transposed((*font)[g]);
  const std::uint8_t* const bytes = font_acme_5_outlines_rows.glyphs[g];
  auto word = [bytes](int k) {
    return std::uint32_t{bytes[k]} | (std::uint32_t{bytes[k + 1]} << 8) |
           (std::uint32_t{bytes[k + 2]} << 16) | (std::uint32_t{bytes[k + 3]} << 24);
  };
  return {word(0), word(4)};
}

inline void or_byte(std::uint8_t* at, unsigned bits) {
  *at = static_cast<std::uint8_t>(*at | bits);
}

// ORs a row that starts at bit `offset` (3 to 7) of *at into that byte and
// the next.
inline void or_two_bytes(std::uint8_t* at, unsigned row, unsigned offset) {
  if constexpr (std::endian::native == std::endian::little) {
    // As one 16-bit OR: rotated right by the offset, the row's first bits
    // land in the low byte and the rest at the top of the high one.
    std::uint16_t word;
    std::memcpy(&word, at, 2);
    word = static_cast<std::uint16_t>(
        word | std::rotr(static_cast<std::uint16_t>(row), static_cast<int>(offset)));
    std::memcpy(at, &word, 2);
  } else {
    or_byte(at, row >> offset);
    or_byte(at + 1, (row << (8 - offset)) & 0xFFu);
  }
}

// ORs the rows J of a glyph, row(j) each, into a cell that lies wholly
// inside a buffer whose rows start on a byte: `at` is the byte of the cell's
// top-left pixel, `offset` that pixel's bit in it and `step` the bytes of a
// buffer row. Each row covers one byte or, from offset 3 on, two.
template <class Row, unsigned... J>
inline void or_cell(std::uint8_t* at, unsigned offset, std::uint32_t step, Row row,
                    std::integer_sequence<unsigned, J...>) {
  if (offset <= 8 - cell_width) {
    (or_byte(at + J * step, row(J) >> offset), ...);
  } else {
    (or_two_bytes(at + J * step, row(J), offset), ...);
  }
}

// The same for glyph g of the default font, from its row table; only the
// rows that hold ink in some glyph are written.
[[maybe_unused]] inline void or_table_cell(std::uint8_t* at, unsigned offset, std::uint32_t step,
                                           unsigned g) {
  const std::uint8_t* const rows = font_acme_5_outlines_rows.glyphs[g];
  or_cell(
      at, offset, step, [rows](unsigned j) { return unsigned{rows[j]}; },
      std::make_integer_sequence<unsigned, font_acme_5_outlines_ink_rows>());
}

}  // namespace

void LowLevelRenderer::draw_char_vcol(int x, int y, char c) {
  // The default font without a clip rectangle, in a cell inside a buffer
  // whose rows start on a byte, takes one test and the table's rows.
  if constexpr (!compact_text) {
    const unsigned g = glyph_index(c);
    if (font == &font_acme_5_outlines && !clip_enabled && (width & 7) == 0 && x >= 0 &&
        y >= top_row && x <= std::int64_t{width} - cell_width &&
        y <= std::int64_t{end_row} - cell_height && g < glyph_count) {
      // Rows start on bytes, so the cell's byte is its row's plus x / 8.
      const auto step = static_cast<std::uint32_t>(width) >> 3;
      or_table_cell(buffer + ((row_bit(y) + static_cast<std::uint32_t>(x)) >> 3),
                    static_cast<unsigned>(x) & 7u, step, g);
      return;
    }
  }
  visible_glyph(x, y, c);
}

void LowLevelRenderer::visible_glyph(int x, int y, char c) { glyph(int_window(), x, y, c); }

void LowLevelRenderer::glyph(const IntWindow& w, int x, int y, char c) {
  const unsigned g = glyph_index(c);
  if (g >= glyph_count) return;
  if (x >= w.x1 || x <= w.x0 - cell_width || y >= w.y1 || y <= w.y0 - cell_height) return;
  // The cell meets the window, so -5 <= x < x1 and -7 <= y < y1.
  const auto stride = static_cast<std::uint32_t>(width);
  if constexpr (!compact_text) {
    if ((stride & 7) == 0 && x >= w.x0 && x <= w.x1 - cell_width && y >= w.y0 &&
        y <= w.y1 - cell_height) {
      // A whole cell; rows converted from columns stay in registers.
      const std::uint32_t step = stride >> 3;
      std::uint8_t* const at = buffer + ((row_bit(y) + static_cast<std::uint32_t>(x)) >> 3);
      const unsigned offset = static_cast<unsigned>(x) & 7u;
      if (font == &font_acme_5_outlines) {
        or_table_cell(at, offset, step, g);
      } else {
        const RowWords words = transposed((*font)[g]);
        or_cell(
            at, offset, step, [words](unsigned j) { return words.row(j); },
            std::make_integer_sequence<unsigned, cell_height>());
      }
      return;
    }
  }
  const GlyphRows rows = glyph_rows(font, g);
  // The visible columns from `skip` up to `end` and rows from `top` up to
  // `bottom` of the cell; the differences below cannot overflow.
  const int skip = std::max(0, w.x0 - x);
  const unsigned end = std::min(static_cast<unsigned>(cell_width),
                                static_cast<unsigned>(w.x1) - static_cast<unsigned>(x));
  const int top = std::max(0, w.y0 - y);
  const unsigned bottom = std::min(static_cast<unsigned>(cell_height),
                                   static_cast<unsigned>(w.y1) - static_cast<unsigned>(y));
  const unsigned keep = (0xFFu >> skip) & (0xFF00u >> end);
  std::uint32_t bit = row_bit(y + top) + static_cast<std::uint32_t>(x + skip);
  std::uint8_t* const bytes = buffer;
  for (auto j = static_cast<unsigned>(top); j < bottom; ++j, bit += stride) {
    // The row's visible ink, its first visible column in the top bit.
    const unsigned ink = ((rows.bytes[j] & keep) << skip) & 0xFFu;
    if (ink == 0) continue;
    // The ink over the two bytes from the one that holds `bit`, high byte
    // first; the second is touched only when some ink falls in it.
    const unsigned both = ink << (8 - (bit & 7));
    std::uint8_t* const at = bytes + (bit >> 3);
    at[0] = static_cast<std::uint8_t>(at[0] | (both >> 8));
    if ((both & 0xFFu) != 0) at[1] = static_cast<std::uint8_t>(at[1] | (both & 0xFFu));
  }
}

namespace {

// Calls draw(i, cell) for i = 0, 1, ... while more(i), with cell i at
// x + i * step. Cells move one way only: once one lies beyond the window on
// that side - at x1 or right of it, or at `gone` or left of it, where a cell
// ends before the window - so do all after it, and the walk ends there; so
// positions never leave 64 bits, and each cell drawn lies between x and x1
// or between `gone` and x: in int when `gone` is.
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
  const IntWindow& w = int_window();
  for_each_cell(
      w.x1, std::int64_t{w.x0} - cell_width, x, cell_width + std::int64_t{spacing},
      [&](std::size_t i) { return i < text.size(); },
      [&](std::size_t i, std::int64_t cell) { glyph(w, static_cast<int>(cell), y, text[i]); });
}

void LowLevelRenderer::draw_string(int x, int y, const char* text, int spacing) {
  if (text == nullptr) return;
  const IntWindow& w = int_window();
  for_each_cell(
      w.x1, std::int64_t{w.x0} - cell_width, x, cell_width + std::int64_t{spacing},
      [&](std::size_t i) { return text[i] != '\0'; },
      [&](std::size_t i, std::int64_t cell) { glyph(w, static_cast<int>(cell), y, text[i]); });
}

// Each run of set pixels along a glyph row becomes one block of
// run length x scale columns and scale rows.
void LowLevelRenderer::draw_char_scaled(int x, int y, char c, int scale) {
  glyph_scaled(int_window(), x, y, c, scale);
}

namespace {

// The block edge after `edge` (<= end), s further on but no further than
// end, where no pixel of a window ending at `end` lies beyond: all in int.
[[gnu::always_inline]] inline int next_edge(int edge, std::uint32_t s, int end) {
  return edge + static_cast<int>(std::min(
                    s, static_cast<std::uint32_t>(end) - static_cast<std::uint32_t>(edge)));
}

}  // namespace

void LowLevelRenderer::glyph_scaled(const IntWindow& w, std::int64_t x, int y, char c, int scale) {
  const unsigned g = glyph_index(c);
  if (g >= glyph_count) return;
  const std::int64_t s = scale < 1 ? 1 : scale;
  // The columns that end before the window are passed over, so that the
  // first one kept, if any, starts after x0 - s and before x1: in int, as
  // the window's bounds are (x0 >= 0, s < 2^31). Block edges then step by s
  // from there and from y, each stopped at the window's far side; rows and
  // columns that end before the window draw nothing.
  int first = 0;
  for (; first < cell_width && x + s <= w.x0; x += s) ++first;
  if (first == cell_width || x >= w.x1) return;
  const std::conditional_t<compact_text, GlyphRows, RowWords> rows = [this, g] {
    if constexpr (compact_text) {
      return glyph_rows(font, g);
    } else {
      return row_words(font, g);
    }
  }();
  // The left edges of the kept columns and the right edge of the last,
  // found once for every row.
  const auto step = static_cast<std::uint32_t>(s);
  int edges[cell_width + 1];
  edges[first] = static_cast<int>(x);
  for (int i = first; i < cell_width; ++i) edges[i + 1] = next_edge(edges[i], step, w.x1);
  const auto stride = static_cast<std::uint32_t>(width);
  int row_top = y;
  for (int j = 0; j < cell_height && row_top < w.y1; ++j) {
    const int row_end = next_edge(row_top, step, w.y1);
    const int top = std::max(row_top, w.y0);
    row_top = row_end;
    if (top >= row_end) continue;
    const unsigned row = rows.row(static_cast<unsigned>(j));
    for (int i = first; i < cell_width;) {
      if (((row >> (7 - i)) & 1u) == 0) {
        ++i;
        continue;
      }
      const int left = std::max(edges[i], w.x0);
      for (++i; i < cell_width && ((row >> (7 - i)) & 1u); ++i) {
      }
      if (left < edges[i]) {
        renderer_detail::write_block(buffer, stride,
                                     row_bit(top) + static_cast<std::uint32_t>(left),
                                     static_cast<std::uint32_t>(edges[i] - 1 - left),
                                     static_cast<std::uint32_t>(row_end - top), true);
      }
    }
  }
}

template <class HasChar>
void LowLevelRenderer::draw_scaled_cells(int x, int y, const char* text, int scale, int spacing,
                                         HasChar has_char) {
  const IntWindow& w = int_window();
  for_each_cell(w.x1, w.x0 - cell_width * std::int64_t{scale < 1 ? 1 : scale}, x,
                std::int64_t{spacing} * scale + std::int64_t{cell_width} * scale, has_char,
                [&w, y, text, scale, this](std::size_t i, std::int64_t cell) {
                  glyph_scaled(w, cell, y, text[i], scale);
                });
}

void LowLevelRenderer::draw_string_scaled(int x, int y, const char* text, int scale, int spacing) {
  if (text == nullptr) return;
  draw_scaled_cells(x, y, text, scale, spacing, [text](std::size_t i) { return text[i] != '\0'; });
}

void LowLevelRenderer::draw_string_scaled(int x, int y, const std::string& text, int scale,
                                          int spacing) {
  const std::size_t size = text.size();
  draw_scaled_cells(x, y, text.data(), scale, spacing, [size](std::size_t i) { return i < size; });
}
