/*
 * Unpacks the built-in one-bit picture into the grey bytes the window should show, one per display
 * pixel.
 */
#include "tools/picture_frames.h"

#include "epd_bitmap.h"

namespace picture_frames {

static_assert(epd_bitmap_width == width && epd_bitmap_height == height);

const std::uint8_t* builtin_picture() { return epd_bitmap; }

std::vector<std::uint8_t> expected_window(bool inverted) {
  std::vector<std::uint8_t> grey(width * height);
  for (int p = 0; p < width * height; ++p) {
    bool ink = ((epd_bitmap[p / 8] >> (7 - p % 8)) & 1) == 0;
    // With `inverted` false, ink gives 255 and ground 0; with true, they swap.
    grey[static_cast<std::size_t>(p)] = ink != inverted ? 255 : 0;
  }
  return grey;
}

}  // namespace picture_frames
