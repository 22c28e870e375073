// Frames as PNG files: packed one-bit frames written as 1-bit grey-scale or
// 1-bit palette pictures, shown frames written as 8-bit RGB, and any PNG read
// back as ink and ground; and 8-bit grey pictures, written and read whole
// (the pictures of docs/, the converter's previews and inputs).
//
// Our writers record which colour is ink (a set bit) in a text chunk of
// keyword "Ink" whose text is "#rrggbb on #rrggbb": the ink colour, then the
// ground colour (a clear bit), in lower-case hexadecimal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "preview/frames/output_file.h"
#include "preview/scene/theme.h"

namespace preview::png {

// Writes a packed one-bit frame (rows back to back, first pixel in the most
// significant bit) as a 1-bit grey-scale PNG. With `set_is_white` a set bit
// is a white pixel, otherwise a black one; the ink record says which. False,
// with `error` set, when the file cannot be written.
// The file is written whole under a temporary name and then given `path`
// (see output_file.h), over a file that has it or, with Existing::keep, only
// when none does; so are all the writers below.
bool write_bits(const std::string& path, const std::uint8_t* bits, int width, int height,
                bool set_is_white, std::string& error, Existing existing = Existing::replace);

// The same as a 1-bit palette PNG of two colours: set bits `ink`, clear bits
// `ground`, with the ink record.
bool write_palette(const std::string& path, const std::uint8_t* bits, int width, int height,
                   Rgb ink, Rgb ground, std::string& error, Existing existing = Existing::replace);

// Writes width x height pixels of four bytes (red, green, blue and an
// alpha that is ignored), row-major, as an 8-bit RGB PNG, as write_bits does.
bool write_rgb(const std::string& path, const std::uint8_t* rgba, int width, int height,
               std::string& error, Existing existing = Existing::replace);

// The same with the ink record: the pixels show set bits `ink` and clear
// bits `ground` (and maybe other colours, such as grid lines).
bool write_rgb(const std::string& path, const std::uint8_t* rgba, int width, int height, Rgb ink,
               Rgb ground, std::string& error, Existing existing = Existing::replace);

struct Size {
  int width = 0;
  int height = 0;
};

// Reads any PNG that libpng reads (1-bit, grey-scale, RGB, palette, with or
// without alpha; transparency shows white paper) and gives one byte per
// pixel, row-major: 1 where the pixel is ink, 0 where it is ground. Which
// pixels are ink, by the first rule that applies:
//   - the file's ink record: a pixel nearer the ink colour than the ground;
//   - every pixel is one of a theme's two colours, and they are not plain
//     black and white: a pixel of the theme's `set` colour;
//   - otherwise ink on paper: a dark pixel (grey below one half).
// Files whose size differs from `expected` are not decoded: `size` tells
// the size and `ink` stays empty. False, with `error` set and `failure`
// (when given) saying which, when the file is missing, is not a regular file
// or cannot be decoded.
//
// The file is opened once, without waiting (a FIFO is refused, not waited
// on), and read whole before it is decoded: a file that another writer
// replaces meanwhile (by renaming) is read as it was or as it is, whole.
enum class ReadFailure { none, cannot_open, not_a_file, cannot_read };
bool read_ink(const std::string& path, Size expected, Size& size, std::vector<std::uint8_t>& ink,
              std::string& error, ReadFailure* failure = nullptr);

// "PATH is a FIFO, not a file" (or a folder, a device, a socket) when `path`
// names something, links followed, that is not a regular file; empty when
// it names a file or nothing.
std::string not_a_file(const std::string& path);

struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row-major, one byte per pixel
};

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row-major, red, green, blue
};

// A packed one-bit picture as grey pixels, set bits 255 and clear bits 0,
// each pixel a `scale` x `scale` block.
GreyImage grey_from_bits(const std::uint8_t* bits, int width, int height, int scale = 1);

// Writes `image` as an 8-bit grey PNG (libpng's default compression, no ink
// record) whole under a temporary name, then gives it `path` (see
// output_file.h); false when it cannot be written.
bool write_grey(const std::string& path, const GreyImage& image);
// Writes `image` so to an open file; false when it cannot be encoded.
bool write_grey(std::FILE* file, const GreyImage& image);
// Reads any PNG, converted to 8-bit grey; false when it cannot be read.
bool read_grey(const std::string& path, GreyImage& image);
// Reads any PNG, converted to 8-bit RGB; false when it cannot be read.
bool read_rgb(const std::string& path, RgbImage& image);

}  // namespace preview::png
