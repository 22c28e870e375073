// Proportional fonts: glyphs of any size up to 255 x 255 pixels for any set
// of Unicode code points, kept in constant tables, and text drawn with them
// from UTF-8.
//
// Geometry. The pen stands on the baseline. A glyph has an ink box of w x h
// pixels whose lower-left corner lies xo columns right of the pen and yo rows
// above it (y up, as in BDF), and an advance: drawn with the pen at (px, y),
// its top-left pixel is (px + xo, y - yo - h), and the pen then moves on to
// px + advance. The font has an ascent (rows above the baseline), a descent
// (rows below it) and a line height (from one baseline to the next).
//
// Tables. The bits of `headers` and `bitmaps` are numbered from the most
// significant bit of byte 0: bit i is (a[i / 8] >> (7 - i % 8)) & 1. A field
// of n bits at bit i is the unsigned number that bits i .. i + n - 1 write,
// the first one most significant; a field of 0 bits is 0.
//
// Glyph g, 0 <= g < glyph_count, has a header of header_bits() bits at bit
// g * header_bits() of `headers`, made of these fields in this order:
//   offset_bits    the bit of `bitmaps` where the glyph's bitmap starts
//   width_bits     w = min_width + field
//   height_bits    h = min_height + field
//   x_offset_bits  xo = min_x_offset + field
//   y_offset_bits  yo = min_y_offset + field
//   advance_bits   advance = min_advance + field
//   mode_bits      how the bitmap is written (0 when mode_bits is 0)
// A glyph with w or h 0 has no ink and no bitmap. The bitmap of any other
// glyph holds its w * h pixels in row-major order (rows from the top, each
// from the left), in one of these modes:
//   0 plain  w * h bits, 1 for ink.
//   1 rows   the top row as w bits; then for each further row one bit: 1
//            repeats the row above, 0 is followed by the row's own w bits.
//   2 runs   runs of clear and of ink pixels in turn, a clear run first,
//            until the w * h pixels are covered. Each run is a number n: the
//            first run's n is its length (0 when the first pixel is ink),
//            every later run's n is its length - 1. n is written as fields
//            of clear_run_bits bits for clear runs and of ink_run_bits bits
//            for ink runs: a field whose bits are all ones (2^b - 1) adds
//            2^b - 1 and another field follows, any other field adds its
//            value and ends n.
//   3        draws nothing.
// The encoder (renderer/font_encode.h) trims every box to its ink: each
// edge of a box that is not empty holds ink, so the box is the glyph's ink.
//
// Code points. `ranges` holds range_count records of four numbers: the
// upper 16 bits and the lower 16 bits of a first code point c, a count n and
// a first glyph g; code points c .. c + n - 1 are glyphs g .. g + n - 1. The
// records are sorted by c and do not overlap. A code point below 128 in the
// first range is found directly by index, any other one by binary search.
// default_glyph is the glyph drawn for a code point the font lacks; 0xFFFF
// (or any number not below glyph_count) is none.
//
// All tables are read byte by byte (and `ranges` as the 16-bit numbers it
// holds), so they may lie anywhere. Their contents must come from the
// encoder: drawing never writes outside the buffer whatever they hold, but
// it reads only where a well-formed font points.
#pragma once

#include <cstdint>

class LowLevelRenderer;

namespace mono {

struct Font {
  const std::uint8_t* headers;
  const std::uint8_t* bitmaps;
  const std::uint16_t* ranges;
  std::uint16_t glyph_count;
  std::uint16_t range_count;
  std::uint16_t default_glyph;
  std::int16_t ascent;
  std::int16_t descent;
  std::int16_t line_height;
  std::uint8_t offset_bits;     // 0 .. 32
  std::uint8_t width_bits;      // 0 .. 8
  std::uint8_t height_bits;     // 0 .. 8
  std::uint8_t x_offset_bits;   // 0 .. 16
  std::uint8_t y_offset_bits;   // 0 .. 16
  std::uint8_t advance_bits;    // 0 .. 16
  std::uint8_t mode_bits;       // 0 .. 2
  std::uint8_t clear_run_bits;  // 1 .. 16
  std::uint8_t ink_run_bits;    // 1 .. 16
  std::uint8_t min_width;
  std::uint8_t min_height;
  std::int16_t min_x_offset;
  std::int16_t min_y_offset;
  std::int16_t min_advance;

  constexpr unsigned header_bits() const {
    return unsigned{offset_bits} + width_bits + height_bits + x_offset_bits + y_offset_bits +
           advance_bits + mode_bits;
  }
};

// What a text takes, relative to the pen's starting column: the advance
// (where the pen ends), the leftmost inked column and the column after the
// rightmost one (both 0 when no glyph has ink), and the font's line metrics.
struct TextMetrics {
  int advance;
  int ink_left;
  int ink_right;
  int ascent;
  int descent;
  int line_height;
};

// Placement of lines in a box: start is left (or top), end right (or
// bottom).
enum class Align : std::uint8_t { start, middle, end };

// Text from UTF-8. Every code point draws its glyph; one the font lacks
// draws the default glyph, or nothing without one. Each ill-formed part of
// the text - a byte that cannot start a sequence, or the longest start of a
// sequence that cannot be completed (overlong, a surrogate, above U+10FFFF,
// cut short) - draws U+FFFD if the font has it, else nothing. Text ends at
// its NUL; a null text is empty. Positions and sums are computed without
// overflow; results outside the int range are cut to it.

// Draws the text with the left end of its baseline at (x, y) and returns
// the pen's column after the last glyph. Like every drawing operation it
// changes only pixels of the buffer inside the clip rectangle: color true
// sets the glyphs' ink, false clears exactly those pixels.
int draw_text(LowLevelRenderer& r, int x, int y, const char* utf8, const Font& font,
              bool color = true);

// What draw_text would take, without drawing.
TextMetrics measure_text(const char* utf8, const Font& font);

// Draws the text in the box of columns x .. x + w - 1 and rows
// y .. y + h - 1, clipped to it as well as to the renderer's clip rectangle
// (which it leaves as it is). Lines end at '\n' and are broken at spaces so
// that each line's advance fits w (a line's advance is counted in int, cut
// to its range); a word wider than the line is broken between code points,
// and each line holds at least one. The spaces a line is broken at are not
// drawn, nor are spaces that end a line; a final '\n' starts no line.
// Lines are line_height apart and a block of n lines takes
// (n - 1) * line_height + ascent + descent rows; only lines that fit the box
// whole are drawn. Each line is placed by `horizontal`, its advance without
// the spaces that end it against w, and the block by `vertical`; `middle`
// leaves an odd pixel to the right or below. Returns the number of bytes of
// the text laid out: all of them when every line fits, else those before
// the first line that does not (which is where the rest of the text can
// continue). A box with w or h not positive shows nothing and returns 0.
int draw_text_box(LowLevelRenderer& r, int x, int y, int w, int h, const char* utf8,
                  const Font& font, Align horizontal, Align vertical, bool color = true);

}  // namespace mono
