// Reading a BDF font into a 6 x 8 font table.
//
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

// "32, 65-90, 126": codes as a short list of runs.
std::string code_ranges(const std::vector<int>& codes);

}  // namespace convert
