// Draws with the renderer and checks a few pixels; exits 0 when they are right.
#include <cstdint>
#include <cstdio>

#include "assets/fonts.h"
#include "renderer/low_level_renderer.h"

namespace {
bool pixel(const std::uint8_t* frame, int x, int y) {
  const int p = y * 40 + x;
  return (frame[p / 8] >> (7 - p % 8)) & 1;
}
}  // namespace

int main() {
  std::uint8_t frame[40 * 20 / 8] = {};
  LowLevelRenderer renderer(frame, 40, 20);
  renderer.draw_char_vcol(0, 0, 'A');  // the default font's outlined A
  renderer.set_font(&font_5x5);
  renderer.draw_filled_circle(30, 10, 3, true);
  const bool ok = pixel(frame, 0, 0) && !pixel(frame, 1, 1) && pixel(frame, 2, 2) &&
                  pixel(frame, 30, 13) && !pixel(frame, 33, 13);
  std::puts(ok ? "consumer: ok" : "consumer: wrong pixels");
  return ok ? 0 : 1;
}
