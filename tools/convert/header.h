// The C++ headers the converter writes, and reading them back for a preview.
// Their names: tools/convert/names.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace convert {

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
