// Compile-time conversion of ASCII-art glyph sheets into font tables.
//
// A sheet is written as bands of glyphs laid side by side. Each band is a
// run of exactly eight pixel lines, one per glyph row from the top; on a
// pixel line every glyph is a token of exactly six characters, '#' for ink
// and '.' for clear, and tokens are separated by white space. Any other line
// (typically a label line naming the characters, such as  'A'    'B') is
// ignored, so labels must contain at least one character that is neither
// '.', '#' nor white space. The glyphs of all bands, read left to right and
// band after band, are the characters 32 to 127 in order.
//
// A malformed sheet does not compile: parse() is consteval and calls the
// non-constexpr sheet_error() at the first fault, which the compiler reports
// together with the line that reached it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace glyph_art {

inline constexpr int glyph_count = 96;
inline constexpr int glyph_columns = 6;
inline constexpr int glyph_rows = 8;

struct Glyphs {
  unsigned char columns[glyph_count][glyph_columns] = {};
};

// Deliberately not constexpr: reaching it stops constant evaluation.
inline void sheet_error(const char* /*what*/) {}

namespace detail {

constexpr bool is_pixel(char c) { return c == '.' || c == '#'; }
constexpr bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A pixel line holds only pixels and blanks, and at least one pixel.
constexpr bool is_pixel_line(std::string_view line) {
  bool any = false;
  for (char c : line) {
    if (is_pixel(c)) {
      any = true;
    } else if (!is_blank(c)) {
      return false;
    }
  }
  return any;
}

constexpr std::string_view next_line(std::string_view text, std::size_t& pos) {
  std::size_t end = text.find('\n', pos);
  if (end == std::string_view::npos) end = text.size();
  std::string_view line = text.substr(pos, end - pos);
  pos = end < text.size() ? end + 1 : end;
  return line;
}

}  // namespace detail

consteval Glyphs parse(std::string_view sheet) {
  Glyphs out;
  int band_start = 0;    // index of the first glyph of the current band
  int band_glyphs = -1;  // glyphs per line in the current band, -1 outside a band
  int row = 0;           // row of the current band that the next pixel line fills
  std::size_t pos = 0;
  while (pos < sheet.size()) {
    std::string_view line = detail::next_line(sheet, pos);
    if (!detail::is_pixel_line(line)) {
      if (row != 0) sheet_error("a band ends before its eighth pixel line");
      continue;
    }
    int glyph = 0;
    std::size_t i = 0;
    while (i < line.size()) {
      if (detail::is_blank(line[i])) {
        ++i;
        continue;
      }
      std::size_t start = i;
      while (i < line.size() && detail::is_pixel(line[i])) ++i;
      if (i - start != glyph_columns) sheet_error("a glyph token is not six pixels wide");
      if (band_start + glyph >= glyph_count) sheet_error("more than 96 glyphs");
      for (int col = 0; col < glyph_columns; ++col) {
        if (line[start + static_cast<std::size_t>(col)] == '#') {
          out.columns[band_start + glyph][col] |= static_cast<unsigned char>(1u << row);
        }
      }
      ++glyph;
    }
    if (row == 0) {
      band_glyphs = glyph;
    } else if (glyph != band_glyphs) {
      sheet_error("the pixel lines of a band hold different numbers of glyphs");
    }
    if (++row == glyph_rows) {
      band_start += band_glyphs;
      row = 0;
    }
  }
  if (row != 0) sheet_error("the last band has fewer than eight pixel lines");
  if (band_start != glyph_count) sheet_error("fewer than 96 glyphs");
  return out;
}

// The rows of every glyph of a column table from the top, one byte each
// with column 0 in the most significant bit, for fonts that keep them beside
// their columns so text need not turn columns into rows when drawn; and how
// many rows from the top hold all of the font's ink (the rest are blank in
// every glyph).
struct RowTable {
  std::uint8_t glyphs[glyph_count][glyph_rows];
  int ink_rows;
};

constexpr RowTable rows_of(const Glyphs& glyphs) {
  RowTable out{};
  for (int g = 0; g < glyph_count; ++g) {
    for (int row = 0; row < glyph_rows; ++row) {
      unsigned bits = 0;
      for (int col = 0; col < glyph_columns; ++col) {
        if ((glyphs.columns[g][col] >> row) & 1u) bits |= 0x80u >> col;
      }
      out.glyphs[g][row] = static_cast<std::uint8_t>(bits);
      if (bits != 0 && row >= out.ink_rows) out.ink_rows = row + 1;
    }
  }
  return out;
}

}  // namespace glyph_art

// The rows of the default font's glyphs (see rows_of), of which only the
// top seven hold ink (its source checks that). Builds that define
// MONO_RENDERER_COMPACT_TEXT, such as the small devices, do not define it
// (772 bytes) and never use it: their text converts columns to rows as it
// draws.
extern const glyph_art::RowTable font_acme_5_outlines_rows;
inline constexpr int font_acme_5_outlines_ink_rows = 7;

// Expands a glyph_art::Glyphs constant into the brace initializer of a plain
// `const unsigned char name[96][6]` table, so fonts stay ordinary arrays.
#define GLYPH_ART_G(s, g)                                                                \
  {                                                                                      \
    s.columns[g][0], s.columns[g][1], s.columns[g][2], s.columns[g][3], s.columns[g][4], \
        s.columns[g][5]                                                                  \
  }
#define GLYPH_ART_8(s, g)                                                                 \
  GLYPH_ART_G(s, g), GLYPH_ART_G(s, g + 1), GLYPH_ART_G(s, g + 2), GLYPH_ART_G(s, g + 3), \
      GLYPH_ART_G(s, g + 4), GLYPH_ART_G(s, g + 5), GLYPH_ART_G(s, g + 6), GLYPH_ART_G(s, g + 7)
#define GLYPH_ART_TABLE(s)                                                              \
  {                                                                                     \
    GLYPH_ART_8(s, 0), GLYPH_ART_8(s, 8), GLYPH_ART_8(s, 16), GLYPH_ART_8(s, 24),       \
        GLYPH_ART_8(s, 32), GLYPH_ART_8(s, 40), GLYPH_ART_8(s, 48), GLYPH_ART_8(s, 56), \
        GLYPH_ART_8(s, 64), GLYPH_ART_8(s, 72), GLYPH_ART_8(s, 80), GLYPH_ART_8(s, 88)  \
  }
