#include "emulator/frame.h"

#include <array>
#include <cstring>

namespace emulator {

namespace {

// The 32 RGBA bytes of the eight pixels of each possible frame byte.
constexpr std::array<std::array<std::uint8_t, 32>, 256> make_expansion() {
  std::array<std::array<std::uint8_t, 32>, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned bit = 0; bit < 8; ++bit) {
      const std::uint8_t grey = ((byte >> (7 - bit)) & 1) != 0 ? 255 : 0;
      for (unsigned c = 0; c < 3; ++c) table[byte][bit * 4 + c] = grey;
      table[byte][bit * 4 + 3] = 255;
    }
  }
  return table;
}
constexpr auto expansion = make_expansion();

}  // namespace

void expand_to_rgba(const std::uint8_t* bits, std::uint8_t* rgba, int pixel_count) {
  const int whole_bytes = pixel_count / 8;
  for (int i = 0; i < whole_bytes; ++i) std::memcpy(rgba + 32 * i, expansion[bits[i]].data(), 32);
  for (int p = whole_bytes * 8; p < pixel_count; ++p) {
    const std::uint8_t grey = ((bits[p / 8] >> (7 - p % 8)) & 1) != 0 ? 255 : 0;
    std::uint8_t* px = rgba + 4 * p;
    px[0] = grey;
    px[1] = grey;
    px[2] = grey;
    px[3] = 255;
  }
}

}  // namespace emulator
