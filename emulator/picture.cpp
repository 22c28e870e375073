#include "emulator/picture.h"

#include <cstring>

namespace emulator {

namespace {

// The built-in picture, generated from assets/epd_bitmap.pbm by the build.
// Bit 1 is the light ground, bit 0 ink.
const unsigned char epd_bitmap[frame_bytes] = {
#include "epd_bitmap.inc"
};

}  // namespace

std::uint8_t bit_buffer[frame_bytes];

void draw_frame(LowLevelRenderer& renderer, bool invert_phase) {
  std::memset(bit_buffer, 0, sizeof bit_buffer);
  renderer.draw_bitmap(epd_bitmap, 0, 0, display_width, display_height, true);
  if (invert_phase) renderer.invert_buffer();
}

}  // namespace emulator
