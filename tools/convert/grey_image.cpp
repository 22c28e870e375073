/*
 * Decodes PNG and PNM bytes into planes of floats and turns such planes into one-bit ink. One
 * template for each file format parses the data and hands the pixels to a sink, GreySink or
 * ColourSink, so grey and colour decoding share their checks and error texts. A plane gets its
 * memory once the size has passed size_ok(). From there a plane can be resampled by scale_area(),
 * judged pixel by pixel by to_ink() or accent_pixels(), and the bytes that come out packed by
 * pack_bits(). The steps share no state beyond the values they pass on.
 */
#include "tools/convert/grey_image.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace convert {

namespace {

// Takes wide integers so that an oversized width is reported as it was read, before any narrowing
// to int.
std::string size_error(long long width, long long height) {
  return "size " + std::to_string(width) + " x " + std::to_string(height) + " out of range (1 to " +
         std::to_string(max_input_side) + " per side, at most " + std::to_string(max_input_pixels) +
         " pixels)";
}

// The sides are tested before the product: PNM numbers can be as large as 2^40, and two of those
// would overflow when multiplied. The pixel limit is the tighter one for large pictures: 16384 x
// 4096 is exactly 2^26 and passes, 16384 x 4097 does not.
bool size_ok(long long width, long long height) {
  return width >= 1 && height >= 1 && width <= max_input_side && height <= max_input_side &&
         width * height <= max_input_pixels;
}

// Replaces whatever the image held with white. When a PNM decoder fails part-way, the pixels it
// did not reach stay white.
void allocate(GreyImage& image, int width, int height) {
  image.width = width;
  image.height = height;
  image.value.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 255.0f);
}

// Reads the tokens of a PNM file: numbers and single bits, with white space
// and '#' comments between them.
class PnmReader {
 public:
  // Keeps a view of the bytes, not a copy, so they must outlive the reader.
  explicit PnmReader(std::string_view data) : data_(data) {}

  // A comment is passed over up to its line end, which the next turn takes as white space.
  // number() calls this before its digits and not after them, so the one white space between a raw
  // header and its data is still there for take_one_space().
  void skip_space() {
    while (pos_ < data_.size()) {
      const char c = data_[pos_];
      if (c == '#') {
        while (pos_ < data_.size() && data_[pos_] != '\n' && data_[pos_] != '\r') ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
        ++pos_;
      } else {
        return;
      }
    }
  }

  // A decimal number, saturated at 2^40; false when there is none.
  bool number(long long& value) {
    skip_space();
    const std::size_t start = pos_;
    value = 0;
    while (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9') {
      // Saturating keeps the multiplication from overflowing while all the digits are still
      // consumed. 2^40 is above the limits for sides, maxval and samples, so a saturated number is
      // refused later.
      value = std::min(value * 10 + (data_[pos_] - '0'), 1LL << 40);
      ++pos_;
    }
    return pos_ > start;
  }

  // One '0' or '1' of a plain bitmap, which needs no space between bits.
  bool bit(bool& value) {
    skip_space();
    // The position stays at the character that did not fit, which lets at_end() tell short data
    // from wrong data.
    if (pos_ >= data_.size() || (data_[pos_] != '0' && data_[pos_] != '1')) return false;
    value = data_[pos_++] == '1';
    return true;
  }

  // Skips trailing blanks and comments first, so they count as the end. read_pnm() asks this after
  // a failed token to choose between its two messages.
  bool at_end() {
    skip_space();
    return pos_ >= data_.size();
  }
  // Takes a single character because raw samples may have the value of a blank or of '#';
  // skip_space() here would eat picture data.
  bool take_one_space() {
    if (pos_ >= data_.size()) return false;
    const char c = data_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') return false;
    ++pos_;
    return true;
  }
  std::string_view rest() const { return data_.substr(pos_); }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

// The weights add up to 1, so a grey keeps its value and white stays 255; pure red (255, 0, 0)
// becomes about 76.
float luma(float r, float g, float b) { return 0.299f * r + 0.587f * g + 0.114f * b; }

// Where the decoders put each pixel: its grey (the luma of a colour), or
// its colour. A PNM pixel comes as one grey sample or three colour samples,
// 0 to 255; a PNG pixel as its RGBA bytes, composited over white.
struct GreySink {
  // A reference, so the sinks can be passed by value and still write to the caller's image.
  GreyImage& image;
  void start(int width, int height) { allocate(image, width, height); }
  void pnm(std::size_t p, const float* sample, int channels) {
    image.value[p] = channels == 3 ? luma(sample[0], sample[1], sample[2]) : sample[0];
  }
  void png(std::size_t p, const std::uint8_t* px) {
    // Black at alpha 51 has weight 0.2 and becomes 0 * 0.2 + 255 * 0.8 = 204. Full transparency
    // gives white whatever the colour bytes hold.
    const float alpha = static_cast<float>(px[3]) / 255.0f;
    const float grey = luma(px[0], px[1], px[2]);
    image.value[p] = grey * alpha + 255.0f * (1.0f - alpha);
  }
};

// Gives the three planes the same size in start(), so one index p addresses the same pixel in all
// of them.
struct ColourSink {
  ColourImage& image;
  void start(int width, int height) {
    for (GreyImage* plane : {&image.red, &image.green, &image.blue}) {
      allocate(*plane, width, height);
    }
  }
  void pnm(std::size_t p, const float* sample, int channels) {
    image.red.value[p] = sample[0];
    // With one channel, sample may point to a single float, so indexes 1 and 2 must not be read
    // then.
    image.green.value[p] = sample[channels == 3 ? 1 : 0];
    image.blue.value[p] = sample[channels == 3 ? 2 : 0];
  }
  void png(std::size_t p, const std::uint8_t* px) {
    const float alpha = static_cast<float>(px[3]) / 255.0f;
    image.red.value[p] = static_cast<float>(px[0]) * alpha + 255.0f * (1.0f - alpha);
    image.green.value[p] = static_cast<float>(px[1]) * alpha + 255.0f * (1.0f - alpha);
    image.blue.value[p] = static_cast<float>(px[2]) * alpha + 255.0f * (1.0f - alpha);
  }
};

// Checks the header and the length of the data, then reads tokens (P1 to P3) or bytes (P4 to P6).
// A failure before sink.start() leaves the caller's image as it was; a later one leaves it partly
// filled.
template <class Sink>
std::string read_pnm(std::string_view data, Sink sink) {
  if (data.size() < 2 || data[0] != 'P' || data[1] < '1' || data[1] > '6') {
    return "not a PNM file";
  }
  const int kind = data[1] - '0';
  const bool bitmap = kind == 1 || kind == 4;
  const bool plain = kind <= 3;
  const int channels = (kind == 3 || kind == 6) ? 3 : 1;
  PnmReader in(data.substr(2));
  long long width = 0;
  long long height = 0;
  long long maxval = 1;
  if (!in.number(width) || !in.number(height)) {
    return "corrupt PNM header (no width and height)";
  }
  // A bitmap header has no maxval. Asking for one would swallow the first bits of a plain bitmap.
  if (!bitmap && !in.number(maxval)) return "corrupt PNM header (no maxval)";
  if (!bitmap && (maxval < 1 || maxval > 65535)) {
    return "corrupt PNM header (maxval " + std::to_string(maxval) + ", must be 1 to 65535)";
  }
  // Must come before the products and the casts to int below, which rely on the limits.
  if (!size_ok(width, height)) return size_error(width, height);
  // A file too short for its size fails before the picture is allocated:
  // raw data has a known length, plain data at least one character per
  // sample and one between samples.
  const std::size_t pixels = static_cast<std::size_t>(width * height);
  const std::size_t samples = pixels * static_cast<std::size_t>(channels);
  // A raw bitmap of 10 x 2 needs 2 bytes a row, 4 in all; plain colour data for 3 pixels has 9
  // samples and needs 17 characters. For raw data the white space before the samples is still
  // counted here, so the exact test follows once it is taken.
  const std::size_t least =
      bitmap
          ? (plain ? pixels
                   : static_cast<std::size_t>((width + 7) / 8) * static_cast<std::size_t>(height))
          : (plain ? 2 * samples - 1 : samples * (maxval > 255 ? 2 : 1));
  if (in.rest().size() < least) return "PNM data ends early";
  sink.start(static_cast<int>(width), static_cast<int>(height));
  // Stretches 0 to maxval over 0 to 255: with maxval 15, a sample of 5 becomes 85.
  const float scale = 255.0f / static_cast<float>(maxval);

  if (plain) {
    float sample[3] = {};
    for (std::size_t p = 0; p < pixels; ++p) {
      if (bitmap) {
        bool black = false;
        if (!in.bit(black)) {
          return in.at_end() ? "PNM data ends early" : "corrupt PNM data (not a 0 or 1)";
        }
        const float grey = black ? 0.0f : 255.0f;
        sink.pnm(p, &grey, 1);
        continue;
      }
      for (int c = 0; c < channels; ++c) {
        long long v = 0;
        if (!in.number(v)) {
          return in.at_end() ? "PNM data ends early" : "corrupt PNM data (not a number)";
        }
        // Keeps the scaled grey at 255 or less, and catches saturated numbers too.
        if (v > maxval) return "corrupt PNM data (sample above maxval)";
        sample[c] = static_cast<float>(v) * scale;
      }
      sink.pnm(p, sample, channels);
    }
    return "";
  }

  if (!in.take_one_space()) return "corrupt PNM header (no space before the data)";
  const std::string_view raw = in.rest();
  if (bitmap) {
    // Raw bitmap rows start on a byte boundary: a width of 10 takes 2 bytes, and the last 6 bits
    // of the row are passed over.
    const std::size_t row_bytes = static_cast<std::size_t>((width + 7) / 8);
    if (raw.size() < row_bytes * static_cast<std::size_t>(height)) return "PNM data ends early";
    for (long long y = 0; y < height; ++y) {
      for (long long x = 0; x < width; ++x) {
        const auto byte = static_cast<unsigned char>(
            raw[static_cast<std::size_t>(y) * row_bytes + static_cast<std::size_t>(x / 8)]);
        // The leftmost pixel is the most significant bit: x = 10 is in byte 1 of its row, shifted
        // down by 5.
        const float grey = ((byte >> (7 - x % 8)) & 1) != 0 ? 0.0f : 255.0f;
        sink.pnm(static_cast<std::size_t>(y * width + x), &grey, 1);
      }
    }
    return "";
  }
  const std::size_t sample_bytes = maxval > 255 ? 2 : 1;
  if (raw.size() < pixels * static_cast<std::size_t>(channels) * sample_bytes) {
    return "PNM data ends early";
  }
  std::size_t at = 0;
  for (std::size_t p = 0; p < pixels; ++p) {
    float sample[3] = {};
    for (int c = 0; c < channels; ++c) {
      long long v = static_cast<unsigned char>(raw[at++]);
      // Samples above one byte come high byte first: 1 then 2 gives 258.
      if (sample_bytes == 2) v = v * 256 + static_cast<unsigned char>(raw[at++]);
      if (v > maxval) return "corrupt PNM data (sample above maxval)";
      sample[c] = static_cast<float>(v) * scale;
    }
    sink.pnm(p, sample, channels);
  }
  return "";
}

// Uses libpng's simplified interface, which turns palettes, greys and 16-bit samples into 8-bit
// RGBA, so the sink has one pixel layout to deal with.
template <class Sink>
std::string read_png(std::string_view data, Sink sink) {
  png_image png;
  // libpng requires the structure zeroed and its version set before the first call.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&png, data.data(), data.size()) == 0) {
    return std::string("corrupt PNG (") + png.message + ")";
  }
  // Only the header has been read so far, so an oversized picture is refused before its pixel
  // buffer, 4 bytes a pixel, is made.
  if (!size_ok(png.width, png.height)) {
    // After a successful begin, libpng holds reader state that has to be released when the read is
    // not finished.
    png_image_free(&png);
    return size_error(png.width, png.height);
  }
  // Must be set before PNG_IMAGE_SIZE, which computes the buffer size from the format.
  png.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr) == 0) {
    // The text is copied before png_image_free() is called on the structure that holds it.
    std::string message = std::string("corrupt PNG (") + png.message + ")";
    png_image_free(&png);
    return message;
  }
  // Started after the whole decode has succeeded, so a corrupt PNG leaves the caller's image
  // untouched.
  sink.start(static_cast<int>(png.width), static_cast<int>(png.height));
  const std::size_t pixels = static_cast<std::size_t>(png.width) * png.height;
  for (std::size_t p = 0; p < pixels; ++p) sink.png(p, &rgba[p * 4]);
  return "";
}

template <class Sink>
std::string read_image(std::string_view data, Sink sink) {
  static constexpr char png_signature[] = "\x89PNG\r\n\x1a\n";
  // The explicit length 8 leaves out the literal's terminating zero. Data shorter than 8 bytes
  // gives a shorter view, which compares unequal.
  if (data.substr(0, 8) == std::string_view(png_signature, 8)) return read_png(data, sink);
  if (data.size() >= 2 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6') {
    return read_pnm(data, sink);
  }
  return "unsupported format (not a PNG, PBM, PGM or PPM file)";
}

}  // namespace

std::string decode_pnm(std::string_view data, GreyImage& image) {
  return read_pnm(data, GreySink{image});
}

std::string decode_png(std::string_view data, GreyImage& image) {
  return read_png(data, GreySink{image});
}

std::string decode_image(std::string_view data, GreyImage& image) {
  return read_image(data, GreySink{image});
}

std::string decode_colour_image(std::string_view data, ColourImage& image) {
  return read_image(data, ColourSink{image});
}

namespace {

// For each pixel of a line of `to` pixels, the pixels of a line of `from`
// pixels that it covers and how much of it each one covers.
struct Cover {
  // weight[k] belongs to old pixel first + k; the weights of one Cover add up to 1, apart from
  // rounding.
  int first = 0;
  std::vector<float> weight;
};

// From 5 pixels to 2, new pixel 0 spans 0 to 2.5 and gets weights 0.4, 0.4, 0.2; new pixel 1
// starts at old pixel 2 with 0.2, 0.4, 0.4. From 2 to 4, each new pixel lies within one old pixel
// and copies it.
std::vector<Cover> covers(int from, int to) {
  std::vector<Cover> result(static_cast<std::size_t>(to));
  for (int i = 0; i < to; ++i) {
    // The new pixel spans [begin, end) in old pixels; exact at integers.
    const double begin = static_cast<double>(i) * from / to;
    const double end = static_cast<double>(i + 1) * from / to;
    Cover& cover = result[static_cast<std::size_t>(i)];
    cover.first = static_cast<int>(std::floor(begin));
    const int last = std::min(from, static_cast<int>(std::ceil(end)));
    for (int k = cover.first; k < last; ++k) {
      const double overlap = std::min(end, k + 1.0) - std::max(begin, static_cast<double>(k));
      cover.weight.push_back(static_cast<float>(overlap / (end - begin)));
    }
  }
  return result;
}

}  // namespace

// Works in two passes, across and then down. The product of the two weights is the share of the
// new pixel's area that an old pixel fills, so the result equals a direct average over the
// rectangle at less work.
GreyImage scale_area(const GreyImage& image, int width, int height) {
  const std::vector<Cover> across = covers(image.width, width);
  const std::vector<Cover> down = covers(image.height, height);
  GreyImage wide;  // new width, old height
  allocate(wide, width, image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Cover& c = across[static_cast<std::size_t>(x)];
      float sum = 0;
      for (std::size_t k = 0; k < c.weight.size(); ++k) {
        sum += c.weight[k] * image.at(c.first + static_cast<int>(k), y);
      }
      wide.value[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)] = sum;
    }
  }
  GreyImage result;
  allocate(result, width, height);
  for (int y = 0; y < height; ++y) {
    const Cover& c = down[static_cast<std::size_t>(y)];
    for (int x = 0; x < width; ++x) {
      float sum = 0;
      for (std::size_t k = 0; k < c.weight.size(); ++k) {
        sum += c.weight[k] * wide.at(x, c.first + static_cast<int>(k));
      }
      // Rounded weights can add up to slightly more than 1, so the sum is held to the grey range.
      result.value[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] = std::clamp(sum, 0.0f, 255.0f);
    }
  }
  return result;
}

const char* accent_name(Accent accent) {
  switch (accent) {
    case Accent::red:
      return "red";
    case Accent::yellow:
      return "yellow";
    case Accent::none:
      break;
  }
  return nullptr;
}

// Tries just the accents that have a name, as a comparison with the null pointer for none would be
// undefined. `accent` keeps its value when nothing matches.
bool accent_from_name(std::string_view name, Accent& accent) {
  for (Accent a : {Accent::red, Accent::yellow}) {
    if (name == accent_name(a)) {
      accent = a;
      return true;
    }
  }
  return false;
}

// For (200, 30, 20) the chroma is 180 and the hue 60 * 10 / 180 = 3.3, so it is red. For (230,
// 200, 40) the hue is about 50.5, 9.5 from yellow. A hue of 30 is neither, as both accents reach
// only 20 degrees.
bool is_accent(float red, float green, float blue, Accent accent) {
  if (accent == Accent::none) return false;
  const float high = std::max({red, green, blue});
  const float chroma = high - std::min({red, green, blue});
  // A grey has chroma 0 and leaves here, so the divisions below never divide by zero.
  if (!(chroma >= accent_min_chroma)) return false;
  // The hue on the colour wheel, 0 to 360 degrees: red 0, yellow 60, green
  // 120, blue 240.
  float hue = 0;
  if (high == red) {
    hue = 60.0f * (green - blue) / chroma;
  } else if (high == green) {
    hue = 60.0f * (blue - red) / chroma + 120.0f;
  } else {
    hue = 60.0f * (red - green) / chroma + 240.0f;
  }
  // A red leaning to blue comes out negative: (200, 20, 60) gives -13.3, which becomes 346.7.
  if (hue < 0) hue += 360.0f;
  const float target = accent == Accent::red ? 0.0f : 60.0f;
  const float distance = std::fabs(hue - target);
  // The shorter way round the wheel counts: 346.7 is 13.3 from red, not 346.7.
  return std::min(distance, 360.0f - distance) <= accent_max_hue_distance;
}

// The three planes must be of one size. The result has the form that to_ink() returns, so
// pack_bits() takes either.
std::vector<std::uint8_t> accent_pixels(const ColourImage& image, Accent accent) {
  std::vector<std::uint8_t> out(image.red.value.size(), 0);
  for (std::size_t p = 0; p < out.size(); ++p) {
    out[p] =
        is_accent(image.red.value[p], image.green.value[p], image.blue.value[p], accent) ? 1 : 0;
  }
  return out;
}

const char* method_name(Method method) {
  switch (method) {
    case Method::floyd_steinberg:
      return "floyd-steinberg";
    case Method::atkinson:
      return "atkinson";
    case Method::ordered:
      return "ordered";
    case Method::threshold:
      break;
  }
  return nullptr;
}

// Leaves out Method::threshold, whose name is a null pointer; `method` is unchanged on failure.
bool method_from_name(std::string_view name, Method& method) {
  for (Method m : {Method::floyd_steinberg, Method::atkinson, Method::ordered}) {
    if (name == method_name(m)) {
      method = m;
      return true;
    }
  }
  return false;
}

namespace {

struct Spread {
  // Counted in the direction the row is read, so it is mirrored on rows that run leftwards.
  int dx;
  int dy;  // 0 this row, 1 and 2 the rows below
  float share;
};

// Error diffusion: each pixel becomes ink or paper, whichever is nearer to
// its grey plus the error carried to it, and hands the difference on to the
// neighbours it has not reached yet. Rows alternate direction, so that the
// error does not drift to one side.
std::vector<std::uint8_t> diffuse(const GreyImage& image, const Spread* spread, int count) {
  const int w = image.width;
  const int h = image.height;
  const std::size_t row = static_cast<std::size_t>(w);
  // Error carried to this row and the two below it.
  std::vector<float> error(row * 3, 0.0f);
  std::vector<std::uint8_t> ink(row * static_cast<std::size_t>(h), 0);
  for (int y = 0; y < h; ++y) {
    const bool leftwards = (y % 2) == 1;
    for (int i = 0; i < w; ++i) {
      const int x = leftwards ? w - 1 - i : i;
      // Not clamped, so error can push it outside 0 to 255. A grey of 100 becomes ink and leaves
      // 100; Floyd-Steinberg hands 43.75 to the next pixel, which at grey 100 then wants 143.75
      // and becomes paper.
      const float want = image.at(x, y) + error[static_cast<std::size_t>(x)];
      const bool dark = want < 127.5f;
      ink[static_cast<std::size_t>(y) * row + static_cast<std::size_t>(x)] = dark ? 1 : 0;
      const float rest = want - (dark ? 0.0f : 255.0f);
      for (int s = 0; s < count; ++s) {
        const int tx = leftwards ? x - spread[s].dx : x + spread[s].dx;
        // Shares that would land beside or below the picture are dropped, not given to other
        // pixels.
        if (tx < 0 || tx >= w || y + spread[s].dy >= h) continue;
        // dy picks one of the three rows, so it must not exceed 2. A share with dy 0 needs a
        // positive dx, or it would land on a pixel already decided.
        error[static_cast<std::size_t>(spread[s].dy) * row + static_cast<std::size_t>(tx)] +=
            rest * spread[s].share;
      }
    }
    // Move the rows of carried error up by one.
    std::copy(error.begin() + static_cast<std::ptrdiff_t>(row), error.end(), error.begin());
    // The last row now stands for a row that has received nothing yet; left uncleared, it would
    // hand its error on twice.
    std::fill(error.end() - static_cast<std::ptrdiff_t>(row), error.end(), 0.0f);
  }
  return ink;
}

// The shares add up to 1, so away from the borders the whole error is passed on.
constexpr Spread floyd_steinberg[] = {
    {1, 0, 7.0f / 16}, {-1, 1, 3.0f / 16}, {0, 1, 5.0f / 16}, {1, 1, 1.0f / 16}};
// Hands on only three quarters of the error: flat areas stay cleaner, at
// the cost of losing detail in the darkest and lightest parts.
constexpr Spread atkinson[] = {{1, 0, 1.0f / 8}, {2, 0, 1.0f / 8}, {-1, 1, 1.0f / 8},
                               {0, 1, 1.0f / 8}, {1, 1, 1.0f / 8}, {0, 2, 1.0f / 8}};

// The 8 x 8 Bayer matrix: every level 0 to 63 once, spread as evenly as possible.
constexpr std::uint8_t bayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

}  // namespace

std::vector<std::uint8_t> to_ink(const GreyImage& image, Method method, int threshold) {
  switch (method) {
    case Method::floyd_steinberg:
      // The count must equal the length of the table, here and for Atkinson below.
      return diffuse(image, floyd_steinberg, 4);
    case Method::atkinson:
      return diffuse(image, atkinson, 6);
    case Method::ordered:
    case Method::threshold:
      break;
  }
  std::vector<std::uint8_t> ink(image.value.size(), 0);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Ordered: the level of each cell of the matrix, centred in its 1/64 of
      // the grey range, is that pixel's threshold.
      const float limit = method == Method::ordered
                              ? (static_cast<float>(bayer[y % 8][x % 8]) + 0.5f) * 4.0f
                              : static_cast<float>(threshold);
      // Ordered limits run from 2 (level 0) to 254 (level 63), so pure black is ink in all cells
      // and pure white in none.
      ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
          static_cast<std::size_t>(x)] = image.at(x, y) < limit ? 1 : 0;
    }
  }
  return ink;
}

// Rows are not padded: in a picture 10 wide, row 1 starts at bit 10, mask 0x20 of byte 1. This
// differs from the rows of a raw PBM file.
std::vector<std::uint8_t> pack_bits(const std::vector<std::uint8_t>& ink) {
  std::vector<std::uint8_t> bytes((ink.size() + 7) / 8, 0);
  for (std::size_t p = 0; p < ink.size(); ++p) {
    if (ink[p] != 0) bytes[p / 8] = static_cast<std::uint8_t>(bytes[p / 8] | (0x80u >> (p % 8)));
  }
  return bytes;
}

}  // namespace convert
