// The C++ headers the converter writes, the names they declare, and reading
// them back for a preview.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace convert {

// Whether `name` can name a variable: an identifier that is no keyword and
// none of the names reserved to the compiler (leading underscore, "__").
bool is_valid_name(std::string_view name);

// A name from a file's name: its stem with every other character turned
// into '_'. Bitmaps get "image_" in front when the stem does not start with
// a letter or is a keyword; fonts always start with "font_".
std::string default_name(std::string_view path, bool font);

// A header declaring `name` (the packed bytes), `name`_width and
// `name`_height. `note` is put in its first comment (source and settings).
std::string bitmap_header(const std::string& name, int width, int height,
                          const std::vector<std::uint8_t>& bytes, const std::string& note);
// A header declaring `name` as a LowLevelRenderer::FontTable.
std::string font_header(const std::string& name, const unsigned char (&glyphs)[96][6],
                        const std::string& note);

struct Header {
  bool font = false;
  std::string name;
  int width = 0;  // of a bitmap
  int height = 0;
  std::vector<std::uint8_t> bytes;  // the bitmap, or the 576 bytes of the font
};

// Reads a header written by bitmap_header or font_header; empty on success.
std::string parse_header(std::string_view text, Header& header);

}  // namespace convert
