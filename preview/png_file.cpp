/*
 * Writes pictures to PNG files row by row, and reads them back as dark or light pixels. write_bits
 * and write_rgb choose the format and a fill function; write_png owns the output and the libpng
 * structs, and write_rows sends each row through one reused buffer. The output is committed only
 * once the whole picture is written. read_dark uses libpng's simplified interface instead and
 * compares the size before decoding any pixels.
 */
#include "preview/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "preview/output_file.h"

namespace preview::png {

namespace {

// Fills row `y` of the image into `row`.
using RowFill = void (*)(const void* source, int width, int y, std::uint8_t* row);

struct WriteError {
  char message[200];
};

// libpng must not get control back from here. The text is copied first, cut to 199 characters,
// because the jump abandons the stack frames that may hold it.
[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<WriteError*>(png_get_error_ptr(png));
  std::snprintf(error->message, sizeof error->message, "%s", message);
  png_longjmp(png, 1);
}

// Replaces libpng's own handler, which prints to standard error.
void on_warning(png_structp, png_const_charp) {}

// libpng reports errors by a long jump back here; nothing in this function
// has a destructor.
bool write_rows(png_structp png, png_infop info, std::FILE* file, int width, int height,
                int bit_depth, int colour_type, std::uint8_t* row, const void* source,
                RowFill fill) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               bit_depth, colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Frames are few-coloured and written by the thousand: the fastest
  // compression keeps them small enough.
  png_set_compression_level(png, 1);
  // Each row is stored as its difference from the one above, so repeated rows become zeros that
  // compress well.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    fill(source, width, y, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

bool write_png(const std::string& path, int width, int height, int bit_depth, int colour_type,
               std::size_t row_bytes, const void* source, RowFill fill, std::string& error,
               Existing existing) {
  if (width <= 0 || height <= 0) {
    error = "cannot write " + path + ": empty picture";
    return false;
  }
  OutputFile output;
  if (!output.open(path, error)) return false;
  std::FILE* file = output.stream();
  // Held here rather than in write_rows, where a jump would skip its destructor.
  std::vector<std::uint8_t> row(row_bytes);
  WriteError write_error{};
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &write_error, on_error, on_warning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info != nullptr) {
    ok = write_rows(png, info, file, width, height, bit_depth, colour_type, row.data(), source,
                    fill);
  } else {
    std::snprintf(write_error.message, sizeof write_error.message, "out of memory");
  }
  // Runs after success, a jump and a failed set-up alike; either pointer may be null.
  png_destroy_write_struct(&png, &info);
  if (!ok) {
    // A failed write is told by its cause rather than libpng's words.
    const int cause = output.write_errno();
    error =
        "cannot write " + path + ": " + (cause != 0 ? std::strerror(cause) : write_error.message);
    return false;  // the output is removed
  }
  return output.commit(error, existing);
}

struct BitsSource {
  const std::uint8_t* bits;
  bool invert;
};

// Source bits run on from row to row, while a PNG row starts on a new byte. With width 10, row 1
// starts at bit 10, which is byte 1 shifted right by 5, and lands in the top bit of row[0]. The
// buffer is zeroed because the loop only sets bits and the buffer still holds the row before.
void fill_bits_row(const void* source, int width, int y, std::uint8_t* row) {
  const auto& from = *static_cast<const BitsSource*>(source);
  const std::size_t row_bytes = (static_cast<std::size_t>(width) + 7) / 8;
  std::memset(row, 0, row_bytes);
  std::size_t p = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
  for (int x = 0; x < width; ++x, ++p) {
    const bool set = ((from.bits[p / 8] >> (7 - p % 8)) & 1) != 0;
    if (set != from.invert) row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
  }
}

// The fourth byte of each pixel is skipped, without blending.
void fill_rgb_row(const void* source, int width, int y, std::uint8_t* row) {
  const std::uint8_t* from = static_cast<const std::uint8_t*>(source) +
                             static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
  for (int x = 0; x < width; ++x, from += 4, row += 3) std::memcpy(row, from, 3);
}

}  // namespace

bool write_bits(const std::string& path, const std::uint8_t* bits, int width, int height,
                bool set_is_white, std::string& error, Existing existing) {
  // In a 1-bit grey PNG, 1 is white.
  const BitsSource source{bits, !set_is_white};
  return write_png(path, width, height, 1, PNG_COLOR_TYPE_GRAY,
                   (static_cast<std::size_t>(width > 0 ? width : 0) + 7) / 8, &source,
                   fill_bits_row, error, existing);
}

bool write_rgb(const std::string& path, const std::uint8_t* rgba, int width, int height,
               std::string& error, Existing existing) {
  return write_png(path, width, height, 8, PNG_COLOR_TYPE_RGB,
                   static_cast<std::size_t>(width > 0 ? width : 0) * 3, rgba, fill_rgb_row, error,
                   existing);
}

namespace {

bool read_dark_from(std::FILE* file, const std::string& path, png_image& image, Size expected,
                    Size& size, std::vector<std::uint8_t>& dark, std::string& error) {
  if (png_image_begin_read_from_stdio(&image, file) == 0) {
    error = "cannot read " + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  size = {static_cast<int>(image.width), static_cast<int>(image.height)};
  // Another size is not a failure: the caller gets true, the real size and an empty `dark`, so it
  // must compare sizes before using the pixels.
  if (size.width != expected.width || size.height != expected.height) {
    png_image_free(&image);
    return true;
  }
  image.format = PNG_FORMAT_GRAY;
  std::vector<std::uint8_t> grey(PNG_IMAGE_SIZE(image));
  // Transparent pixels are laid over white and so count as light.
  png_color paper{255, 255, 255};
  if (png_image_finish_read(&image, &paper, grey.data(), 0, nullptr) == 0) {
    error = "cannot read " + path + ": " + image.message;
    png_image_free(&image);
    // A failed decode reports no size, as a failed open does.
    size = {};
    return false;
  }
  dark.resize(grey.size());
  // One byte per pixel: grey 127 gives 1, 128 gives 0.
  for (std::size_t i = 0; i < grey.size(); ++i) dark[i] = grey[i] < 128 ? 1 : 0;
  return true;
}

}  // namespace

bool read_dark(const std::string& path, Size expected, Size& size, std::vector<std::uint8_t>& dark,
               std::string& error) {
  dark.clear();
  size = {};
  png_image image;
  std::memset(&image, 0, sizeof image);
  // libpng's simplified reader needs the struct zeroed and its version set before the first call.
  image.version = PNG_IMAGE_VERSION;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool ok = read_dark_from(file, path, image, expected, size, dark, error);
  std::fclose(file);
  return ok;
}

}  // namespace preview::png
