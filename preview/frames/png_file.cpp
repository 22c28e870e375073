/*
 * Encodes packed one-bit frames and RGBA pixels as PNG through libpng's row interface, and decodes
 * PNG bytes back into ink and ground. The frame writers differ only in pixel format, row callback
 * and Extras; write_png owns the output file and the libpng structs, while write_rows makes the
 * calls that may long-jump. In the other direction, read_ink loads the file into memory once,
 * checks its size, then classifies pixels by ink record, theme or grey level. The whole-picture
 * grey and RGB functions go through libpng's simplified png_image interface instead.
 */
#include "preview/frames/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "preview/frames/output_file.h"

namespace preview::png {

namespace {

// Fills row `y` of the image into `row`.
using RowFill = void (*)(const void* source, int width, int y, std::uint8_t* row);

// Lives in write_png's frame, so the text is still there after the long jump has left write_rows.
struct WriteError {
  char message[200];
};

// libpng requires that an error handler never returns; the jump lands at the setjmp in write_rows.
// The message is copied first, cut to 199 characters if longer.
[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<WriteError*>(png_get_error_ptr(png));
  std::snprintf(error->message, sizeof error->message, "%s", message);
  png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print warnings to stderr.
void on_warning(png_structp, png_const_charp) {}

// The ink record's text: "#rrggbb on #rrggbb" and the terminating zero.
using InkText = char[19];

void format_ink(Rgb ink, Rgb ground, InkText& text) {
  // Seven characters, " on " and seven more make 18, plus the zero: exactly the 19 of InkText.
  // White on black gives "#ffffff on #000000"; parse_ink accepts no other length.
  std::snprintf(text, sizeof text, "#%02x%02x%02x on #%02x%02x%02x", ink.r, ink.g, ink.b, ground.r,
                ground.g, ground.b);
}

// What a picture carries besides its pixels: a palette and the ink record.
struct Extras {
  // Borrowed, so the array must outlive the write_png call; null means no palette chunk.
  const png_color* palette = nullptr;
  int palette_size = 0;
  bool record_ink = false;
  Rgb ink;
  Rgb ground;
  Existing existing = Existing::replace;  // what becomes of a file that has the name
};

// libpng reports errors by a long jump back here; nothing in this function
// has a destructor.
bool write_rows(png_structp png, png_infop info, std::FILE* file, int width, int height,
                int bit_depth, int colour_type, std::uint8_t* row, const void* source, RowFill fill,
                const Extras& extras) {
  // An error in any libpng call below resumes here with a non-zero value. No local changed after
  // this point is read on that path, so none has to be volatile.
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               bit_depth, colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The header must be set before the palette, because libpng checks the palette against the
  // colour type and bit depth.
  if (extras.palette != nullptr) png_set_PLTE(png, info, extras.palette, extras.palette_size);
  if (extras.record_ink) {
    // libpng copies the text; its fields are not const.
    char keyword[] = "Ink";
    InkText ink;
    format_ink(extras.ink, extras.ground, ink);
    png_text text{};
    // Uncompressed text is stored as a tEXt chunk, the one type find_ink_record looks at.
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = keyword;
    text.text = ink;
    text.text_length = std::strlen(ink);
    png_set_text(png, info, &text, 1);
  }
  // Frames are few-coloured and written by the thousand: the fastest
  // compression keeps them small enough.
  png_set_compression_level(png, 1);
  // The Up filter stores each byte as its difference from the byte above, so a row equal to the
  // previous one turns into zeros, which even level 1 packs tightly.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // One buffer serves the whole picture: png_write_row has taken the row's data by the time it
    // returns, so the next fill may overwrite it.
    fill(source, width, y, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

bool write_png(const std::string& path, int width, int height, int bit_depth, int colour_type,
               std::size_t row_bytes, const void* source, RowFill fill, const Extras& extras,
               std::string& error) {
  // Tested before the output is opened, so an empty picture never touches the disk.
  if (width <= 0 || height <= 0) {
    error = "cannot write " + path + ": empty picture";
    return false;
  }
  OutputFile output;
  if (!output.open(path, error)) return false;
  std::FILE* file = output.stream();
  std::vector<std::uint8_t> row(row_bytes);
  WriteError write_error{};
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &write_error, on_error, on_warning);
  // Either creation can fail and give null; a null info stands for both cases below.
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info != nullptr) {
    ok = write_rows(png, info, file, width, height, bit_depth, colour_type, row.data(), source,
                    fill, extras);
  } else {
    std::snprintf(write_error.message, sizeof write_error.message, "out of memory");
  }
  // Reached after success, after a long jump and after a failed creation alike, since write_rows
  // turns the jump into a plain return; null structs are accepted.
  png_destroy_write_struct(&png, &info);
  if (!ok) {
    // A failed write is told by its cause rather than libpng's words.
    const int cause = output.write_errno();
    error =
        "cannot write " + path + ": " + (cause != 0 ? std::strerror(cause) : write_error.message);
    return false;  // the output is removed
  }
  return output.commit(error, extras.existing);
}

// Handed to write_png as an untyped pointer. The cast in fill_bits_row is unchecked, so this
// source and that callback must be passed together.
struct BitsSource {
  const std::uint8_t* bits;
  bool invert;
};

void fill_bits_row(const void* source, int width, int y, std::uint8_t* row) {
  const auto& from = *static_cast<const BitsSource*>(source);
  const std::size_t row_bytes = (static_cast<std::size_t>(width) + 7) / 8;
  // The loop only ever sets bits, so the row has to start at zero; this also clears the padding
  // bits after the last pixel.
  std::memset(row, 0, row_bytes);
  // The frame has no padding between rows, whereas each PNG row starts on a new byte, so p counts
  // bits from the start of the frame. With width 10, row 1 starts at p = 10: byte 1, shifted right
  // by 5.
  std::size_t p = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
  for (int x = 0; x < width; ++x, ++p) {
    const bool set = ((from.bits[p / 8] >> (7 - p % 8)) & 1) != 0;
    // With invert, clear bits become ones and set bits zeros. Pixel x = 10 goes to byte 1 under
    // the mask 0x80 >> 2 = 0x20.
    if (set != from.invert) row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
  }
}

void fill_rgb_row(const void* source, int width, int y, std::uint8_t* row) {
  const std::uint8_t* from = static_cast<const std::uint8_t*>(source) +
                             static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
  // Steps four bytes in and three out, which drops the alpha.
  for (int x = 0; x < width; ++x, from += 4, row += 3) std::memcpy(row, from, 3);
}

std::size_t bits_row_bytes(int width) {
  // Rounds up to whole bytes: width 10 takes 2. The callers evaluate this before write_png rejects
  // empty sizes, so a negative width counts as 0 instead of wrapping to a huge size.
  return (static_cast<std::size_t>(width > 0 ? width : 0) + 7) / 8;
}

std::size_t rgb_row_bytes(int width) { return static_cast<std::size_t>(width > 0 ? width : 0) * 3; }

}  // namespace

bool write_bits(const std::string& path, const std::uint8_t* bits, int width, int height,
                bool set_is_white, std::string& error, Existing existing) {
  // In a 1-bit grey PNG, 1 is white.
  const BitsSource source{bits, !set_is_white};
  const Rgb white{255, 255, 255};
  const Rgb black{0, 0, 0};
  Extras extras;
  extras.existing = existing;
  // Without the record a black and white file would be read by darkness, and a frame whose set
  // bits are white would come back inverted.
  extras.record_ink = true;
  extras.ink = set_is_white ? white : black;
  extras.ground = set_is_white ? black : white;
  return write_png(path, width, height, 1, PNG_COLOR_TYPE_GRAY, bits_row_bytes(width), &source,
                   fill_bits_row, extras, error);
}

bool write_palette(const std::string& path, const std::uint8_t* bits, int width, int height,
                   Rgb ink, Rgb ground, std::string& error, Existing existing) {
  // Entry 0 the ground, 1 the ink: the frame's bits are the indices.
  const png_color palette[2] = {{ground.r, ground.g, ground.b}, {ink.r, ink.g, ink.b}};
  // No inversion here: a set bit has to stay index 1 to pick the ink.
  const BitsSource source{bits, false};
  Extras extras;
  extras.existing = existing;
  extras.palette = palette;
  extras.palette_size = 2;
  extras.record_ink = true;
  extras.ink = ink;
  extras.ground = ground;
  return write_png(path, width, height, 1, PNG_COLOR_TYPE_PALETTE, bits_row_bytes(width), &source,
                   fill_bits_row, extras, error);
}

bool write_rgb(const std::string& path, const std::uint8_t* rgba, int width, int height,
               std::string& error, Existing existing) {
  // record_ink stays false, so read_ink must judge such a file by its theme colours or its grey
  // level.
  Extras extras;
  extras.existing = existing;
  return write_png(path, width, height, 8, PNG_COLOR_TYPE_RGB, rgb_row_bytes(width), rgba,
                   fill_rgb_row, extras, error);
}

bool write_rgb(const std::string& path, const std::uint8_t* rgba, int width, int height, Rgb ink,
               Rgb ground, std::string& error, Existing existing) {
  Extras extras;
  extras.existing = existing;
  // The record names only two colours; read_ink assigns any other, such as that of a grid line, to
  // the nearer one.
  extras.record_ink = true;
  extras.ink = ink;
  extras.ground = ground;
  return write_png(path, width, height, 8, PNG_COLOR_TYPE_RGB, rgb_row_bytes(width), rgba,
                   fill_rgb_row, extras, error);
}

namespace {

std::uint32_t big_endian(const std::uint8_t* p) {
  // Each byte is widened before the shift: as a plain int, a first byte of 128 or more would be
  // shifted into the sign bit.
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// The CRC that closes every PNG chunk, over its type and data.
std::uint32_t chunk_crc(const std::uint8_t* bytes, std::size_t count) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied only for a set bit, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#rrggbb" at the start of `text`.
bool parse_colour(std::string_view text, Rgb& colour) {
  if (text.size() < 7 || text[0] != '#') return false;
  // Collected apart, so that `colour` changes only when all six digits are valid. "#ff8000" gives
  // 15 * 16 + 15 = 255, then 8 * 16 + 0 = 128, then 0.
  std::uint8_t parts[3];
  for (int i = 0; i < 3; ++i) {
    const int high = hex_digit(text[static_cast<std::size_t>(1 + 2 * i)]);
    const int low = hex_digit(text[static_cast<std::size_t>(2 + 2 * i)]);
    if (high < 0 || low < 0) return false;
    parts[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  colour = {parts[0], parts[1], parts[2]};
  return true;
}

// "#rrggbb on #rrggbb" with two different colours.
bool parse_ink(std::string_view text, Rgb& ink, Rgb& ground) {
  // The length is tested first, which keeps both substr calls in range. Equal colours are refused
  // because every pixel would be equally far from both. `ink` may already be overwritten when this
  // returns false, so use the colours only on true.
  return text.size() == 18 && text.substr(7, 4) == " on " && parse_colour(text, ink) &&
         parse_colour(text.substr(11), ground) && !(ink == ground);
}

// The ink record of a PNG file's bytes, from its tEXt chunks; false when
// there is none, or it is damaged or says nothing that can be read.
bool find_ink_record(const std::vector<std::uint8_t>& file, Rgb& ink, Rgb& ground) {
  static const std::uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (file.size() < 8 || std::memcmp(file.data(), signature, 8) != 0) return false;
  // Each chunk: length, type, data of that length, CRC.
  std::size_t at = 8;
  // `at` never passes the end of the file, so the subtraction cannot wrap. Twelve bytes are the
  // smallest chunk: length, type and CRC of four each, with no data.
  while (file.size() - at >= 12) {
    const std::uint8_t* chunk = file.data() + at;
    const std::size_t length = big_endian(chunk);
    // Compares with what is left rather than adding to `at`, so a huge length cannot overflow.
    // With 22 bytes left, a length up to 10 passes, and the whole chunk then lies inside the file.
    if (length > file.size() - at - 12) return false;
    const std::string_view type(reinterpret_cast<const char*>(chunk + 4), 4);
    if (type == "IEND") return false;
    // The CRC covers the four type bytes as well as the data, hence length + 4, and is stored
    // right behind the data. A text chunk that fails it is skipped and the search goes on.
    if (type == "tEXt" && big_endian(chunk + 8 + length) == chunk_crc(chunk + 4, length + 4)) {
      const std::string_view data(reinterpret_cast<const char*>(chunk + 8), length);
      // A zero byte parts keyword and text: "Ink", the zero and 18 characters make 22 bytes of
      // data.
      const std::size_t end = data.find('\0');
      if (end != std::string_view::npos && data.substr(0, end) == "Ink" &&
          parse_ink(data.substr(end + 1), ink, ground))
        return true;
    }
    at += 12 + length;
  }
  return false;
}

// "PATH is a FIFO, not a file" for anything of `mode` but a regular file.
std::string described(const std::string& path, mode_t mode) {
  if (S_ISREG(mode)) return {};
  const char* kind = S_ISFIFO(mode)                   ? "a FIFO"
                     : S_ISDIR(mode)                  ? "a folder"
                     : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                     : S_ISSOCK(mode)                 ? "a socket"
                                                      : "something else";
  return path + " is " + kind + ", not a file";
}

// The whole file, read through one descriptor. Opening does not wait for a
// FIFO's writer; what is not a regular file is refused before any read.
ReadFailure read_file(const std::string& path, std::vector<std::uint8_t>& bytes,
                      std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return ReadFailure::cannot_open;
  }
  struct stat file {};
  // Asks the open descriptor, not the path, so the type checked belongs to the very file that is
  // read, even if the name is replaced meanwhile.
  if (fstat(fd, &file) != 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    close(fd);
    return ReadFailure::cannot_read;
  }
  if (!S_ISREG(file.st_mode)) {
    error = described(path, file.st_mode);
    close(fd);
    return ReadFailure::not_a_file;
  }
  // The size as it stands is a guess: the file may still grow or shrink.
  constexpr off_t guess_at_most = off_t{64} << 20;
  // Caps the reservation at 64 MiB whatever size is reported; a longer file still fits, as insert
  // grows the vector.
  bytes.reserve(static_cast<std::size_t>(std::min(file.st_size, guess_at_most)));
  std::uint8_t block[8192];
  int cause = 0;
  for (;;) {
    const ssize_t got = read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    // Kept at once, since close may change errno. Zero bytes means the end of the file and leaves
    // cause at 0.
    if (got < 0) cause = errno;
    if (got <= 0) break;
    bytes.insert(bytes.end(), block, block + got);
  }
  close(fd);
  if (cause == 0) return ReadFailure::none;
  error = "cannot read " + path + ": " + std::strerror(cause);
  return ReadFailure::cannot_read;
}

// Decodes the whole picture in `format` (8 bits a channel, no alpha),
// transparency composited over white.
bool decode(const std::vector<std::uint8_t>& bytes, png_uint_32 format,
            std::vector<std::uint8_t>& pixels, std::string& message) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
    message = image.message;
    png_image_free(&image);
    return false;
  }
  image.format = format;
  // The size depends on the format, which must be set first: 100 x 50 pixels take 15000 bytes as
  // RGB and 5000 as grey.
  pixels.resize(PNG_IMAGE_SIZE(image));
  const png_color paper{255, 255, 255};
  const bool ok = png_image_finish_read(&image, &paper, pixels.data(), 0, nullptr) != 0;
  if (!ok) message = image.message;
  png_image_free(&image);
  return ok;
}

// Both ways round count, because the pixels alone cannot tell which of the two was the ink.
bool black_and_white(const Theme& theme) {
  const Rgb white{255, 255, 255};
  const Rgb black{0, 0, 0};
  return (theme.set == white && theme.clear == black) ||
         (theme.set == black && theme.clear == white);
}

Rgb pixel(const std::vector<std::uint8_t>& rgb, std::size_t p) {
  return {rgb[3 * p], rgb[3 * p + 1], rgb[3 * p + 2]};
}

// The squared distance is enough, as it is only compared; with 8-bit channels it is at most 3 *
// 255 * 255 = 195075.
int distance(Rgb a, Rgb b) {
  const int r = a.r - b.r;
  const int g = a.g - b.g;
  const int bl = a.b - b.b;
  return r * r + g * g + bl * bl;
}

// The theme all of whose pixels are its set or clear colour, or nullptr.
const Theme* theme_of(const std::vector<std::uint8_t>& rgb, std::size_t count) {
  // The first match in the order of themes() wins. A picture in just one of a theme's colours
  // matches too, so themes sharing that colour are told apart by order alone.
  for (const Theme& theme : themes()) {
    if (black_and_white(theme)) continue;  // as plain as ink on paper: read as that
    std::size_t p = 0;
    for (; p < count; ++p) {
      const Rgb c = pixel(rgb, p);
      if (!(c == theme.set) && !(c == theme.clear)) break;
    }
    if (p == count) return &theme;
  }
  return nullptr;
}

}  // namespace

std::string not_a_file(const std::string& path) {
  struct stat file {};
  // A path that cannot be examined gives an empty string, the same as a regular file.
  return stat(path.c_str(), &file) == 0 ? described(path, file.st_mode) : std::string();
}

bool read_ink(const std::string& path, Size expected, Size& size, std::vector<std::uint8_t>& ink,
              std::string& error, ReadFailure* failure) {
  ReadFailure ignored;
  ReadFailure& why = failure != nullptr ? *failure : ignored;
  ink.clear();
  size = {};
  std::vector<std::uint8_t> bytes;
  why = read_file(path, bytes, error);
  if (why != ReadFailure::none) return false;
  // Stands for every failure from here on; the two successful returns set it back to none.
  why = ReadFailure::cannot_read;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // Only the header is needed for the size, so a picture of the wrong size costs no decoding.
  // decode starts afresh from the same bytes.
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
    error = "cannot read " + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  const Size found{static_cast<int>(image.width), static_cast<int>(image.height)};
  png_image_free(&image);
  // A different size is a success, not an error: the caller has to compare `size` with what it
  // expected before using `ink`.
  if (found.width != expected.width || found.height != expected.height) {
    size = found;
    why = ReadFailure::none;
    return true;
  }

  std::vector<std::uint8_t> rgb;
  std::string message;
  if (!decode(bytes, PNG_FORMAT_RGB, rgb, message)) {
    error = "cannot read " + path + ": " + message;
    return false;
  }
  const std::size_t count = rgb.size() / 3;
  ink.resize(count);
  Rgb ink_colour;
  Rgb ground_colour;
  if (find_ink_record(bytes, ink_colour, ground_colour)) {
    for (std::size_t p = 0; p < count; ++p) {
      const Rgb c = pixel(rgb, p);
      // A tie goes to the ground. With white ink on black, grey 128 is ink (48387 against 49152)
      // and grey 127 is ground.
      ink[p] = distance(c, ink_colour) < distance(c, ground_colour) ? 1 : 0;
    }
  } else if (const Theme* theme = theme_of(rgb, count)) {
    // theme_of has checked every pixel, so whatever is not the set colour is the clear one.
    for (std::size_t p = 0; p < count; ++p) ink[p] = pixel(rgb, p) == theme->set ? 1 : 0;
  } else {
    // libpng's own grey, as ink on paper has always been read.
    std::vector<std::uint8_t> grey;
    if (!decode(bytes, PNG_FORMAT_GRAY, grey, message)) {
      // Already resized above, so it is emptied again to leave no false pixels behind a failure.
      ink.clear();
      error = "cannot read " + path + ": " + message;
      return false;
    }
    // Dark is ink: 127 gives 1 and 128 gives 0.
    for (std::size_t p = 0; p < count; ++p) ink[p] = grey[p] < 128 ? 1 : 0;
  }
  size = found;
  why = ReadFailure::none;
  return true;
}

GreyImage grey_from_bits(const std::uint8_t* bits, int width, int height, int scale) {
  GreyImage image{width * scale, height * scale, {}};
  image.pixels.resize(static_cast<std::size_t>(image.width) *
                      static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Integer division maps each output pixel back to its source pixel. At scale 3 and width 10,
      // x = 7 and y = 4 come from column 2 of row 1: p = 12, bit 3 of byte 1.
      const std::size_t p = static_cast<std::size_t>((y / scale) * width + x / scale);
      image.pixels[static_cast<std::size_t>(y * image.width + x)] =
          ((bits[p / 8] >> (7 - p % 8)) & 1) != 0 ? 255 : 0;
    }
  }
  return image;
}

bool write_grey(std::FILE* file, const GreyImage& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_GRAY;
  // The row stride counts components, which for grey equals the width, so `pixels` must hold width
  // * height bytes. The stream is left open for the caller.
  const bool ok =
      png_image_write_to_stdio(&png, file, 0, image.pixels.data(), image.width, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

bool write_grey(const std::string& path, const GreyImage& image) {
  OutputFile file;
  std::string error;
  // Runs in this order and stops at the first failure, so a picture that failed to encode is never
  // committed. The reason is dropped; callers get only false.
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
  png.format = format;
  width = static_cast<int>(png.width);
  height = static_cast<int>(png.height);
  // With no background given, libpng composites transparent pixels onto what the buffer holds, so
  // the zeros make them black, where decode shows white paper.
  pixels.assign(PNG_IMAGE_SIZE(png), 0);
  if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0) {
    png_image_free(&png);
    return false;
  }
  return true;
}

}  // namespace

// The fields are filled in place, so after a failure `image` may hold a new size without valid
// pixels.
bool read_grey(const std::string& path, GreyImage& image) {
  return read_as(path, PNG_FORMAT_GRAY, image.width, image.height, image.pixels);
}

bool read_rgb(const std::string& path, RgbImage& image) {
  return read_as(path, PNG_FORMAT_RGB, image.width, image.height, image.pixels);
}

}  // namespace preview::png
