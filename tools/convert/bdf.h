// Reading BDF fonts: into a 6 x 8 font table (parse_bdf), or as glyphs of
// any size for the proportional format (read_bdf).
//
// The 6 x 8 table.
// Each glyph of the characters 32 to 127 is placed in the cell by its own
// offsets: the glyph origin is the left edge of the cell, on a baseline
// `descent` rows above the bottom of the cell, where descent is the font's
// FONT_DESCENT, else minus the y offset of its FONTBOUNDINGBOX. A font with
// FONT_DESCENT 1 thus has rows 0 to 6 above the baseline and row 7 for
// descenders. The advance width is ignored: every character takes the cell.
// 127, DEL, is a control code rather than a character: its cell holds the
// font's glyph for it if there is one and is blank otherwise.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/convert/font_file.h"

namespace convert {

struct BdfFont {
  unsigned char glyphs[96][6] = {};  // column bytes, bit 0 the top row
  std::vector<int> missing;          // codes 32 to 126 the file has no glyph for
  int descent = 0;
};

// Empty on success, otherwise the cause: a file that is not BDF, a malformed
// glyph, no glyph for any of 32 to 127, or a glyph (named with its code)
// that does not fit the cell. Glyphs of other codes, up to U+10FFFF, and
// glyphs without one (ENCODING -1, or none) are skipped.
std::string parse_bdf(std::string_view text, BdfFont& font);

// The glyphs of the request's code points (and its default code point when
// given), each box and bitmap as the file has it and its advance from its
// DWIDTH (or the font's DWIDTH, which BDF 2.2 allows before the glyphs);
// the first glyph of a code point counts, glyphs of other codes and
// unencoded ones are skipped unread. Ascent and descent are FONT_ASCENT and
// FONT_DESCENT, else from the FONTBOUNDINGBOX; the line height is their
// sum; the size is PIXEL_SIZE, else the SIZE line's points at its
// resolution. COPYRIGHT and NOTICE are the notices. Empty on success,
// otherwise the cause, with the line it is on.
std::string read_bdf(std::string_view text, const FontRequest& request, LoadedFont& font);

// "glyph 65 'A'": a glyph named by its code, with the character when it is
// printable ASCII.
std::string glyph_label(long code);

// "32, 65-90, 126": codes as a short list of runs.
std::string code_ranges(const std::vector<int>& codes);

}  // namespace convert
