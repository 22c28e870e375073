// Pictures on their way to packed one-bit bitmaps: decoding PNG and PNM
// files into grey, scaling by area averaging, deciding which pixels become
// ink (a threshold or one of three dithers) and packing the ink bits.
//
// Grey runs from 0 (black) to 255 (white). Ink is what a dark pixel becomes:
// a set bit, the pixel that draw_bitmap sets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace convert {

// Largest side of a picture read from a file, and of one written.
inline constexpr int max_input_side = 16384;
inline constexpr long long max_input_pixels = 1LL << 26;
inline constexpr int max_output_side = 4096;

struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<float> value;  // row after row, 0 black to 255 white

  float at(int x, int y) const {
    return value[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)];
  }
};

// A picture in colour: a plane of each of red, green and blue, 0 to 255,
// all of one size.
struct ColourImage {
  GreyImage red;
  GreyImage green;
  GreyImage blue;
};

// Each decoder returns an empty string on success, otherwise the cause.
// PNM: P1 to P6, comments in the header, maxval 1 to 65535; a 1 in a bitmap
// (P1, P4) is black.
std::string decode_pnm(std::string_view data, GreyImage& image);
// PNG through libpng; colour becomes luma, alpha is composited over white.
std::string decode_png(std::string_view data, GreyImage& image);
// Either of the two, chosen by the file's first bytes.
std::string decode_image(std::string_view data, GreyImage& image);
// The same in colour: grey PNM samples give all three planes, alpha is
// composited over white; the same causes for the same faults.
std::string decode_colour_image(std::string_view data, ColourImage& image);

// The picture at width x height (1 or more each); each new pixel is the mean
// of the area of the old picture that it covers.
GreyImage scale_area(const GreyImage& image, int width, int height);

// The accent colour of a three-colour panel, for pictures with a second
// plane of bits.
enum class Accent { none, red, yellow };

// "red" or "yellow"; nullptr for none.
const char* accent_name(Accent accent);
bool accent_from_name(std::string_view name, Accent& accent);

// The smallest chroma (the largest of red, green and blue less the
// smallest, 0 to 255) of an accent pixel, and how far its hue may be from
// the accent's (red 0 degrees, yellow 60), in degrees.
inline constexpr float accent_min_chroma = 96;
inline constexpr float accent_max_hue_distance = 20;

// Whether a pixel of this colour (each 0 to 255) is the accent: its chroma
// at least accent_min_chroma and its hue within accent_max_hue_distance of
// the accent's. Never for Accent::none.
bool is_accent(float red, float green, float blue, Accent accent);

// One byte per pixel, 1 for the accent.
std::vector<std::uint8_t> accent_pixels(const ColourImage& image, Accent accent);

enum class Method { threshold, floyd_steinberg, atkinson, ordered };

// Method names as the command line spells them; nullptr for threshold.
const char* method_name(Method method);
bool method_from_name(std::string_view name, Method& method);

// One byte per pixel, 1 for ink. `threshold` (0 to 255) is used by
// Method::threshold only: pixels darker than it are ink, so 0 gives no ink
// and 255 makes everything but pure white ink. The dithers put ink where
// the error-diffused (or ordered) grey falls below the middle.
std::vector<std::uint8_t> to_ink(const GreyImage& image, Method method, int threshold);

// Ink pixels as a packed bitmap: (count + 7) / 8 bytes, one run of bits,
// first pixel in the most significant bit, unused low bits of the last byte 0.
std::vector<std::uint8_t> pack_bits(const std::vector<std::uint8_t>& ink);

}  // namespace convert
