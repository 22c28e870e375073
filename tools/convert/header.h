// The C++ headers the converter writes, and reading them back for a preview.
// Their names: tools/convert/names.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "renderer/font_encode.h"

namespace convert {

// A header declaring `name` (the packed bytes), `name`_width and
// `name`_height. `note` is put in its first comment (source and settings).
std::string bitmap_header(const std::string& name, int width, int height,
                          const std::vector<std::uint8_t>& bytes, const std::string& note);
// The same followed by a second plane `name`_accent[] of the same layout, a
// picture for a three-colour panel: a set bit is the accent colour `colour`
// ("red" or "yellow"), which covers the first plane's pixel.
std::string two_plane_header(const std::string& name, int width, int height,
                             const std::vector<std::uint8_t>& black,
                             const std::vector<std::uint8_t>& accent, const std::string& colour,
                             const std::string& note);
// A header declaring `name` as a LowLevelRenderer::FontTable.
std::string font_header(const std::string& name, const unsigned char (&glyphs)[96][6],
                        const std::string& note);

// A header declaring the tables of a mono::Font `name` as the encoder's
// source() writes them. Each line of `comment` becomes a comment line, made
// safe by comment_lines.
std::string proportional_font_header(const std::string& name,
                                     const mono::font_encode::Encoded& encoded,
                                     const std::string& comment);

// Text as the lines of // comments that cannot end early or run on: line
// breaks (CR, LF, CR LF, U+2028, U+2029) start new lines and tabs become
// spaces; other control characters (C0, DEL, C1), the invisible marks
// that reorder text (bidirectional controls) and bytes that are not UTF-8
// are dropped or, for those bytes, become '?'; "*/" becomes "* /", so that
// the text may stand in a /* */ comment too; a backslash that would end a
// line, which would join the next line to the comment, becomes '/'. Lines
// are wrapped at blanks to at most `width` bytes where words allow; blank
// lines are kept, but never two in a row or at either end.
std::vector<std::string> comment_lines(std::string_view text, std::size_t width);

struct Header {
  bool font = false;          // a 6 x 8 FontTable
  bool proportional = false;  // a mono::Font
  std::string name;
  int width = 0;  // of a bitmap
  int height = 0;
  std::vector<std::uint8_t> bytes;   // the bitmap, or the 576 bytes of the font
  std::vector<std::uint8_t> accent;  // a bitmap's accent plane, when it has one
  // The tables and fields of a proportional font (its font() valid while
  // the header is).
  mono::font_encode::Encoded tables;
};

// Reads a header written by bitmap_header, two_plane_header, font_header or
// proportional_font_header; empty on success. The tables of a proportional
// font are checked to hold everything its fields and headers point at, so
// that drawing with them reads nothing outside them.
std::string parse_header(std::string_view text, Header& header);

// Glyph g's header fields as renderer/font.h lays them out.
struct GlyphFields {
  std::uint32_t offset = 0;
  int w = 0, h = 0, xo = 0, yo = 0, advance = 0;
  unsigned mode = 0;
};
GlyphFields glyph_fields(const mono::Font& font, unsigned g);

// Why the tables are not a font that drawing can read safely (fields out
// of their ranges, headers, bitmaps or ranges shorter than what they
// point at), or empty.
std::string check_font_tables(const mono::font_encode::Encoded& tables);

}  // namespace convert
