// A frame as the window shows it (theme, scale, grid), for screenshots,
// headless frames and recordings: expanded once per frame, written as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "preview/frames/output_file.h"
#include "preview/scene/theme.h"

namespace preview {

struct Look {
  const Theme* theme = &default_theme();
  int scale = 1;
  bool grid = false;
};

// Frames as shown are held whole in memory: at most this many pixels (1 GB).
inline constexpr long long max_shown_pixels = 1LL << 28;

class ShownFrame {
 public:
  // Frames of width x height display pixels, shown with `look`.
  ShownFrame(int width, int height, const Look& look);

  // The frame to show next: packed bits, read until the next call.
  void set(const std::uint8_t* bits);
  // The same for a frame already in colour, such as an e-paper panel's
  // look: width x height RGBA pixels (alpha ignored), read until the next
  // call. It is shown at the look's scale, with its grid, but not in its
  // theme's colours.
  void set_pixels(const std::uint8_t* rgba);

  // The frame as shown: shown_width() x shown_height() RGBA pixels.
  const std::uint8_t* rgba();
  int shown_width() const { return width_ * look_.scale; }
  int shown_height() const { return height_ * look_.scale; }

  // False, with `error` set, when the frame as shown has more than
  // max_shown_pixels: one line naming the largest scale that fits.
  bool fits(std::string& error) const;

  // True when the look is exactly black and white, one screen pixel per
  // display pixel: then PNG files are 1-bit grey, set pixels white.
  bool plain() const;

  // Writes the frame as a PNG: 1-bit grey when plain() and set as bits,
  // 8-bit RGB otherwise;
  // whole or not at all (see png::write_bits). Either records the theme's ink
  // and ground colours (see png_file.h), so that a frame at scale 1 is a
  // golden image as it stands.
  bool write_png(const std::string& path, std::string& error,
                 Existing existing = Existing::replace);

 private:
  int width_;
  int height_;
  Look look_;
  const std::uint8_t* bits_ = nullptr;
  const std::uint8_t* pixels_ = nullptr;  // set_pixels's, instead of bits_
  bool expanded_ = false;
  std::vector<std::uint8_t> rgba_;
};

}  // namespace preview
