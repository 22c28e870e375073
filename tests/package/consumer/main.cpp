// Draws with the renderer, with a converted picture and a converted font,
// and checks a few pixels, then checks the frame against a golden image it
// writes first; exits 0 when all is right. With "changed" after the work
// directory it expects the changed mark picture.
//   consumer WORK_DIR [changed]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "assets/fonts.h"
#include "badge.h"
#include "mark_icon.h"
#include "preview/golden.h"
#include "renderer/low_level_renderer.h"
#include "tiny.h"
#include "tiny_text.h"

namespace {
bool pixel(const std::uint8_t* frame, int x, int y) {
  const int p = y * 40 + x;
  return (frame[p / 8] >> (7 - p % 8)) & 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) return 2;
  const bool changed = argc == 3 && std::strcmp(argv[2], "changed") == 0;
  std::uint8_t frame[40 * 20 / 8] = {};
  LowLevelRenderer renderer(frame, 40, 20);
  renderer.draw_char_vcol(0, 0, 'A');  // the default font's outlined A
  renderer.set_font(&font_5x5);
  renderer.draw_filled_circle(30, 10, 3, true);
  bool ok = pixel(frame, 0, 0) && !pixel(frame, 1, 1) && pixel(frame, 2, 2) &&
            pixel(frame, 30, 13) && !pixel(frame, 33, 13);

  // badge.pgm, ordered dither: black and white stay, dark mostly ink.
  static_assert(badge_width == 4 && badge_height == 2);
  renderer.clear_buffer();
  renderer.draw_bitmap(badge, 0, 0, badge_width, badge_height, false);
  ok = ok && pixel(frame, 0, 0) && !pixel(frame, 3, 0) && !pixel(frame, 0, 1) &&
       pixel(frame, 1, 1) && pixel(frame, 2, 1) && !pixel(frame, 3, 1);

  // mark.pbm: 100, later 011.
  renderer.clear_buffer();
  renderer.draw_bitmap(mark_icon, 0, 0, mark_icon_width, mark_icon_height, false);
  ok = ok && pixel(frame, 0, 0) != changed && pixel(frame, 1, 0) == changed &&
       pixel(frame, 2, 0) == changed;

  // tiny.bdf: 'A' the bar of rows 0 to 6, '_' the bottom row; 'B' blank.
  renderer.clear_buffer();
  renderer.set_font(&font_tiny);
  renderer.draw_string(0, 0, "A_B", 0);
  ok = ok && pixel(frame, 0, 0) && pixel(frame, 0, 6) && !pixel(frame, 0, 7) &&
       pixel(frame, 6, 7) && pixel(frame, 11, 7) && !pixel(frame, 6, 6) && !pixel(frame, 12, 7);

  // The same glyphs proportional, 'B' drawn as the default glyph '_'.
  renderer.clear_buffer();
  ok = ok && mono::draw_text(renderer, 0, 7, "A_B", tiny_text) == 18 && pixel(frame, 0, 0) &&
       pixel(frame, 0, 6) && !pixel(frame, 0, 7) && pixel(frame, 6, 7) && pixel(frame, 17, 7) &&
       !pixel(frame, 18, 7) && !pixel(frame, 6, 6);

  if (!ok) {
    std::puts("consumer: wrong pixels");
    return 1;
  }

  // The first drawing again, checked against a golden image written first.
  renderer.clear_buffer();
  renderer.set_font(&font_acme_5_outlines);
  renderer.draw_char_vcol(0, 0, 'A');
  renderer.set_font(&font_5x5);
  renderer.draw_filled_circle(30, 10, 3, true);
  const std::string reference = std::string(argv[1]) + "/golden/consumer.png";
  setenv("MONO_UPDATE_GOLDEN", "1", 1);
  const mono::golden::Result written = mono::golden::compare(frame, 40, 20, reference);
  unsetenv("MONO_UPDATE_GOLDEN");
  const mono::golden::Result same = mono::golden::compare(frame, 40, 20, reference);
  renderer.set_pixel(39, 19, true);
  const mono::golden::Result one_off = mono::golden::compare(frame, 40, 20, reference);
  if (!written.matches || !same.matches || one_off.matches || one_off.differing != 1) {
    std::printf("consumer: golden check wrong: %s | %s | %s\n", written.message.c_str(),
                same.message.c_str(), one_off.message.c_str());
    return 1;
  }
  std::puts("consumer: ok");
  return 0;
}
