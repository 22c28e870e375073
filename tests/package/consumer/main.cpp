// Draws with the renderer and checks a few pixels, then checks the frame
// against a golden image it writes first; exits 0 when all is right.
//   consumer WORK_DIR
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/fonts.h"
#include "preview/golden.h"
#include "renderer/low_level_renderer.h"

namespace {
bool pixel(const std::uint8_t* frame, int x, int y) {
  const int p = y * 40 + x;
  return (frame[p / 8] >> (7 - p % 8)) & 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::uint8_t frame[40 * 20 / 8] = {};
  LowLevelRenderer renderer(frame, 40, 20);
  renderer.draw_char_vcol(0, 0, 'A');  // the default font's outlined A
  renderer.set_font(&font_5x5);
  renderer.draw_filled_circle(30, 10, 3, true);
  const bool ok = pixel(frame, 0, 0) && !pixel(frame, 1, 1) && pixel(frame, 2, 2) &&
                  pixel(frame, 30, 13) && !pixel(frame, 33, 13);
  if (!ok) {
    std::puts("consumer: wrong pixels");
    return 1;
  }

  const std::string reference = std::string(argv[1]) + "/golden/consumer.png";
  setenv("MONO_UPDATE_GOLDEN", "1", 1);
  const mono::golden::Result written = mono::golden::compare(frame, 40, 20, reference);
  unsetenv("MONO_UPDATE_GOLDEN");
  const mono::golden::Result same = mono::golden::compare(frame, 40, 20, reference);
  renderer.set_pixel(39, 19, true);
  const mono::golden::Result changed = mono::golden::compare(frame, 40, 20, reference);
  if (!written.matches || !same.matches || changed.matches || changed.differing != 1) {
    std::printf("consumer: golden check wrong: %s | %s | %s\n", written.message.c_str(),
                same.message.c_str(), changed.message.c_str());
    return 1;
  }
  std::puts("consumer: ok");
  return 0;
}
