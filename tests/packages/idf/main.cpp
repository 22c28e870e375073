// The main component of an ESP-IDF project, for the package checks
// (check.cmake): it includes the component's headers as its INCLUDE_DIRS
// give them and draws the built-in picture and text in a built-in and a
// proportional font. ESP-IDF's start-up calls app_main; here main() does,
// and fails when the text did not reach the buffer.
#include <cstdint>

#include "assets/epd_bitmap.h"
#include "assets/fonts.h"
#include "renderer/low_level_renderer.h"

namespace {

std::uint8_t frame[(epd_bitmap_width * epd_bitmap_height + 7) / 8];

bool pixel(int x, int y) {
  const int bit = y * epd_bitmap_width + x;
  return (frame[bit / 8] & (0x80 >> (bit % 8))) != 0;
}

}  // namespace

extern "C" void app_main(void) {
  LowLevelRenderer renderer(frame, epd_bitmap_width, epd_bitmap_height);
  renderer.clear_buffer();
  renderer.draw_bitmap(epd_bitmap, 0, 0, epd_bitmap_width, epd_bitmap_height, true);
  renderer.set_font(&font_zxpix);
  renderer.draw_filled_rectangle(8, 8, 200, 60, false);
  renderer.draw_string(12, 12, "ESP-IDF");
  renderer.draw_text(12, 60, "12:45", font_digits_40);
}

int main() {
  app_main();
  // The box was cleared and the text drawn in it: some of its pixels are
  // ink, most are not; its ink is the text's.
  int ink = 0;
  for (int y = 8; y < 68; ++y) {
    for (int x = 8; x < 208; ++x) ink += pixel(x, y) ? 1 : 0;
  }
  return ink > 0 && ink < 200 * 60 / 2 ? 0 : 1;
}
