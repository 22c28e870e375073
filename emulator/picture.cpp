#include "emulator/picture.h"

#include <cstring>

// The built-in picture, converted from assets/epd_bitmap.pbm by the build:
// bit 1 is the light ground, bit 0 ink.
#include "epd_bitmap.h"

namespace emulator {

static_assert(epd_bitmap_width == display_width && epd_bitmap_height == display_height,
              "the built-in picture fills the display");
static_assert(sizeof epd_bitmap == frame_bytes);

std::uint8_t bit_buffer[frame_bytes];

void draw_frame(LowLevelRenderer& renderer, bool invert_phase) {
  std::memset(bit_buffer, 0, sizeof bit_buffer);
  renderer.draw_bitmap(epd_bitmap, 0, 0, display_width, display_height, true);
  if (invert_phase) renderer.invert_buffer();
}

}  // namespace emulator
