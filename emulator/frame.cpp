#include "emulator/frame.h"

namespace emulator {

void expand_to_rgba(const std::uint8_t* bits, std::uint8_t* rgba, int pixel_count) {
  for (int p = 0; p < pixel_count; ++p) {
    std::uint8_t grey = ((bits[p / 8] >> (7 - p % 8)) & 1) != 0 ? 255 : 0;
    std::uint8_t* px = rgba + 4 * p;
    px[0] = grey;
    px[1] = grey;
    px[2] = grey;
    px[3] = 255;
  }
}

}  // namespace emulator
