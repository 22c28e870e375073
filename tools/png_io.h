// Reading and writing 8-bit grey-scale PNG files, and reading RGB ones.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace png_io {

struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row-major, one byte per pixel
};

// A packed one-bit picture as grey pixels: set bits 255, clear bits 0.
std::vector<std::uint8_t> grey_from_bits(const std::uint8_t* bits, int width, int height);
// The same as an image, each pixel a `scale` x `scale` block.
GreyImage from_bits(const std::uint8_t* bits, int width, int height, int scale = 1);

// Writes `image` whole under a temporary name, then gives it `path` (see
// preview/output_file.h); false when it cannot be written.
bool write_grey(const std::string& path, const GreyImage& image);
// Writes `image` to an open file; false when it cannot be encoded.
bool write_grey(std::FILE* file, const GreyImage& image);
// Reads any PNG, converted to 8-bit grey; false when it cannot be read.
bool read_grey(const std::string& path, GreyImage& image);

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row-major, red, green, blue
};

// Reads any PNG, converted to 8-bit RGB; false when it cannot be read.
bool read_rgb(const std::string& path, RgbImage& image);

}  // namespace png_io
