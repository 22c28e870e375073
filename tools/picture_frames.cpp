#include "tools/picture_frames.h"

namespace picture_frames {

namespace {
const std::uint8_t picture[width * height / 8] = {
#include "epd_bitmap.inc"
};
}  // namespace

const std::uint8_t* builtin_picture() { return picture; }

std::vector<std::uint8_t> expected_window(bool inverted) {
  std::vector<std::uint8_t> grey(width * height);
  for (int p = 0; p < width * height; ++p) {
    bool ink = ((picture[p / 8] >> (7 - p % 8)) & 1) == 0;
    grey[static_cast<std::size_t>(p)] = ink != inverted ? 255 : 0;
  }
  return grey;
}

}  // namespace picture_frames
