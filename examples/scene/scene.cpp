// An example scene for a 296 x 128 display: text in two fonts, a few shapes,
// a ball that moves on every tick, a command and a key that change what is
// drawn, and a marker where the display was clicked. Beside them a picture
// and a font of the project's own, converted by the build (CMakeLists.txt).
//
// Type on the emulator's terminal:  text <words>   shows the words instead
//                                   invert         swaps ink and ground
// In the window:                    i              swaps ink and ground
//                                   a click        puts the marker there
#include <cstdio>
#include <cstring>
#include <string>

#include "assets/fonts.h"
#include "blocky.h"  // font_blocky, from blocky.bdf
#include "preview/scene.h"
#include "shades.h"  // shades, shades_width and shades_height, from shades.pgm

namespace {

constexpr int width = 296;
constexpr int height = 128;

std::string message = "Hello from your scene";
bool inverted = false;
int marker_x = -1;
int marker_y = -1;

void draw_marker(LowLevelRenderer& renderer, int x, int y) {
  renderer.draw_line(x - 4, y, x + 4, y, true);
  renderer.draw_line(x, y - 4, x, y + 4, true);
}

}  // namespace

extern "C" void mono_scene_size(int* w, int* h) {
  *w = width;
  *h = height;
}

extern "C" void mono_scene_draw(LowLevelRenderer& renderer, int tick) {
  renderer.draw_rounded_rectangle(0, 0, width, height, 8, true);

  renderer.set_font(&font_BMplain);
  renderer.draw_string(8, 8, message, 0);

  char counter[16];
  std::snprintf(counter, sizeof counter, "%04d", tick % 10000);
  renderer.set_font(&font_7linedigital);
  renderer.draw_string_scaled(8, 24, counter, 3, 1);

  renderer.draw_filled_rectangle(8, 60, 40, 24, true);
  renderer.draw_circle(80, 72, 14, true);
  renderer.draw_filled_triangle(110, 86, 130, 58, 150, 86, true);

  // The converted picture in the top right corner, the converted font below it.
  const int picture_x = width - 8 - shades_width;
  renderer.draw_bitmap(shades, picture_x, 8, shades_width, shades_height, false);
  renderer.set_font(&font_blocky);
  renderer.draw_string(picture_x, 8 + shades_height + 4, "BLOCKY FONT", 0);

  // A ball that goes to and fro along the bottom, one step a tick.
  const int step = tick % 40;
  const int x = 20 + 6 * (step < 20 ? step : 40 - step);
  renderer.draw_line(8, 114, width - 9, 114, true);
  renderer.draw_filled_circle(x, 106, 7, true);

  if (marker_x >= 0) draw_marker(renderer, marker_x, marker_y);
  if (inverted) renderer.invert_buffer();
}

extern "C" void mono_scene_command(const char* line) {
  if (std::strncmp(line, "text ", 5) == 0) {
    message = line + 5;
  } else if (std::strcmp(line, "invert") == 0) {
    inverted = !inverted;
  }
}

extern "C" void mono_scene_key(int key, bool pressed) {
  if (pressed && key == 'i') inverted = !inverted;
}

extern "C" void mono_scene_click(int x, int y, int button) {
  if (button != mono_button_left) return;
  marker_x = x;
  marker_y = y;
}
