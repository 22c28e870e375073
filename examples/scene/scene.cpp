// An example scene for a 400 x 300 display: text in two fonts, a clock in the
// built-in numerals face, a few shapes, a ball that moves on every tick, a
// command and a key that change what is drawn, and a marker where the
// display was clicked. Beside them a picture and a font of the project's
// own, converted by the build (CMakeLists.txt).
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
#include "renderer/font.h"
#include "shades.h"  // shades, shades_width and shades_height, from shades.pgm

namespace {

constexpr int width = 400;
constexpr int height = 300;

std::string message = "Hello from your scene";
bool inverted = false;
int marker_x = -1;
int marker_y = -1;

// The time on a clock that shows 09:59:48 at tick 1 and goes on half a
// second a tick (the preview's default tick), as "HH:MM:SS": the same for
// the same tick, so that the frames can be compared with golden images.
void clock_face(int tick, char (&text)[16]) {
  constexpr long long day = 24 * 60 * 60;
  constexpr long long start = 9 * 60 * 60 + 59 * 60 + 48;
  long long t = (start + (static_cast<long long>(tick) - 1) / 2) % day;
  if (t < 0) t += day;
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(t / 3600),
                static_cast<int>(t / 60 % 60), static_cast<int>(t % 60));
}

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
  renderer.draw_rounded_rectangle(0, 0, width, height, 10, true);

  renderer.set_font(&font_BMplain);
  renderer.draw_string(12, 12, message, 0);

  char counter[16];
  std::snprintf(counter, sizeof counter, "%04d", tick % 10000);
  renderer.set_font(&font_7linedigital);
  renderer.draw_string_scaled(12, 28, counter, 3, 1);

  // The clock in a proportional font: its digits all have one width, so the
  // time keeps its place as it changes. Centred, the shapes centred below.
  char time[16];
  clock_face(tick, time);
  const int clock_width = mono::measure_text(time, font_digits_40).advance;
  renderer.draw_text((width - clock_width) / 2, 166, time, font_digits_40);

  renderer.draw_filled_rectangle(103, 195, 56, 36, true);
  renderer.draw_circle(201, 213, 19, true);
  renderer.draw_filled_triangle(241, 231, 269, 194, 297, 231, true);

  // The converted picture in the top right corner, the converted font below it.
  const int picture_x = width - 12 - shades_width;
  renderer.draw_bitmap(shades, picture_x, 12, shades_width, shades_height, false);
  renderer.set_font(&font_blocky);
  renderer.draw_string(picture_x, 12 + shades_height + 4, "BLOCKY FONT", 0);

  // A ball that goes to and fro along the bottom, one step a tick.
  const int step = tick % 40;
  const int x = 24 + 17 * (step < 20 ? step : 40 - step);
  renderer.draw_line(12, 280, width - 13, 280, true);
  renderer.draw_filled_circle(x, 270, 9, true);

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
