// Reading fonts for the proportional format (renderer/font.h): BDF through
// our own reader (tools/convert/bdf.h), PCF (gzipped too), TrueType,
// OpenType and the other formats FreeType reads through FreeType, scalable
// fonts rendered at a pixel height to one bit with hinting for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "renderer/font_encode.h"

namespace convert {

// Code points first .. last.
struct CodeRange {
  char32_t first = 0;
  char32_t last = 0;
};

// What to read: the code points, the pixel height (0: the font's own,
// which a scalable font has not) and the code point drawn for missing
// ones (explicit: it must be in the font, and is read even when the
// ranges leave it out).
struct FontRequest {
  std::vector<CodeRange> ranges = {{32, 126}};
  int size = 0;
  char32_t default_code_point = U'?';
  bool default_given = false;
};

// A font as read: its glyphs in code point order, one each, with their ink
// boxes and advances (mono::font_encode::Glyph), its line metrics, and what
// its header comment tells about it.
struct LoadedFont {
  std::string format;  // "BDF", "PCF", "TrueType", "CFF", ...
  std::string name;    // the font's own name (BDF FONT, or family and style)
  int size = 0;        // its pixel height
  int ascent = 0;
  int descent = 0;
  int line_height = 0;
  std::vector<std::string> notices;  // copyright and licence, as the font gives them
  std::vector<mono::font_encode::Glyph> glyphs;
  // The code points of the request the font has no glyph for, as ranges.
  std::vector<CodeRange> missing;
};

// "32-126,0xA0-0xFF,0x20AC": code points and ranges of them, decimal or 0x
// hexadecimal, separated by commas (blanks around items allowed), into
// sorted ranges that neither overlap nor touch. Empty on success, else the
// cause.
std::string parse_ranges(std::string_view text, std::vector<CodeRange>& ranges);
// One code point, decimal or 0x hexadecimal, 0 to 0x10FFFF.
bool parse_code_point(std::string_view text, char32_t& code);
// Whether c is in the sorted ranges.
bool in_ranges(const std::vector<CodeRange>& ranges, char32_t c);
// "32-126, 160-255": ranges as the command line takes them, decimal.
std::string range_text(const std::vector<CodeRange>& ranges);

// Reads the font in `data` (its format told by its contents). Empty on
// success, else the cause in one line.
std::string read_font(std::string_view data, const FontRequest& request, LoadedFont& font);

// Sets font.missing: the code points of the request's ranges (surrogates
// left out) that no glyph has. The glyphs must be sorted.
void find_missing(const FontRequest& request, LoadedFont& font);

}  // namespace convert
