/*
 * Turns packed one-bit pictures into grey images and moves images to and from PNG files through
 * libpng's simplified API. Bits are first widened to bytes and then enlarged; writing to a path
 * goes through the stream writer. Both readers share one helper and differ only in the pixel
 * format they ask for.
 */
#include "tools/png_io.h"

#include <png.h>

#include <cstring>

#include "preview/output_file.h"

namespace png_io {

std::vector<std::uint8_t> grey_from_bits(const std::uint8_t* bits, int width, int height) {
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) *
                                 static_cast<std::size_t>(height));
  for (std::size_t p = 0; p < grey.size(); ++p) {
    // Rows follow each other without padding, first pixel in the top bit: p = 10 reads bit 5 of
    // byte 1.
    grey[p] = ((bits[p / 8] >> (7 - p % 8)) & 1) != 0 ? 255 : 0;
  }
  return grey;
}

GreyImage from_bits(const std::uint8_t* bits, int width, int height, int scale) {
  std::vector<std::uint8_t> grey = grey_from_bits(bits, width, height);
  GreyImage image{width * scale, height * scale, {}};
  image.pixels.resize(static_cast<std::size_t>(image.width) *
                      static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Integer division repeats each source pixel: with width 4 and scale 2, output (5, 3) reads
      // source (2, 1), index 6.
      image.pixels[static_cast<std::size_t>(y * image.width + x)] =
          grey[static_cast<std::size_t>((y / scale) * width + x / scale)];
    }
  }
  return image;
}

bool write_grey(std::FILE* file, const GreyImage& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  // libpng refuses the structure unless it is zeroed and carries this version.
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_GRAY;
  const bool ok =
      png_image_write_to_stdio(&png, file, 0, image.pixels.data(), image.width, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

bool write_grey(const std::string& path, const GreyImage& image) {
  preview::OutputFile file;
  std::string error;
  // The chain stops at the first failure, so a picture that could not be encoded is never
  // committed.
  return file.open(path, error) && write_grey(file.stream(), image) && file.commit(error);
}

namespace {

// Reads any PNG in `format` into `pixels`.
bool read_as(const std::string& path, png_uint_32 format, int& width, int& height,
             std::vector<std::uint8_t>& pixels) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return false;
  // Set only after the header is read, which fills in the file's own format, and before
  // PNG_IMAGE_SIZE, which depends on it.
  png.format = format;
  width = static_cast<int>(png.width);
  height = static_cast<int>(png.height);
  // The zero fill matters: with no background given, libpng blends transparent pixels onto the
  // buffer, so they come out over black.
  pixels.assign(PNG_IMAGE_SIZE(png), 0);
  if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0) {
    png_image_free(&png);
    return false;
  }
  return true;
}

}  // namespace

bool read_grey(const std::string& path, GreyImage& image) {
  return read_as(path, PNG_FORMAT_GRAY, image.width, image.height, image.pixels);
}

bool read_rgb(const std::string& path, RgbImage& image) {
  return read_as(path, PNG_FORMAT_RGB, image.width, image.height, image.pixels);
}

}  // namespace png_io
