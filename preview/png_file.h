// Frames as PNG files: packed one-bit frames written as 1-bit grey-scale,
// shown frames written as 8-bit RGB, and any PNG read back as dark and light
// pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "preview/output_file.h"

namespace preview::png {

// Writes a packed one-bit frame (rows back to back, first pixel in the most
// significant bit) as a 1-bit grey-scale PNG. With `set_is_white` a set bit
// is a white pixel, otherwise a black one. False, with `error` set, when the
// file cannot be written. The file is written whole under a temporary name
// and then given `path` (see output_file.h), over a file that has it or,
// with Existing::keep, only when none does.
bool write_bits(const std::string& path, const std::uint8_t* bits, int width, int height,
                bool set_is_white, std::string& error, Existing existing = Existing::replace);

// Writes width x height pixels of four bytes (red, green, blue and an
// alpha that is ignored), row-major, as an 8-bit RGB PNG, as write_bits does.
bool write_rgb(const std::string& path, const std::uint8_t* rgba, int width, int height,
               std::string& error, Existing existing = Existing::replace);

struct Size {
  int width = 0;
  int height = 0;
};

// Reads any PNG that libpng reads (1-bit, grey-scale, RGB, palette, with or
// without alpha) and gives one byte per pixel, row-major: 1 where the pixel
// is dark (grey below one half, transparency showing white paper), 0 where
// it is light. Files whose size differs from `expected` are not decoded:
// `size` tells the size and `dark` stays empty. False, with `error` set,
// when the file is missing or cannot be decoded.
bool read_dark(const std::string& path, Size expected, Size& size, std::vector<std::uint8_t>& dark,
               std::string& error);

}  // namespace preview::png
