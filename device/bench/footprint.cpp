// One small program per measurement of flash: built with FOOTPRINT set to
// one of the names below, it calls just that (an empty program, one
// operation, the ten common operations, the same ten drawn in pages of 8
// rows - ten_pages - or every operation once), with arguments the compiler
// cannot see, so that each image holds exactly the code those calls need.
// The flash of an operation is its image's size over the empty image's; that
// of proportional text (draw_text with measure_text) is the text image's
// over text_data's, which only references the same font's tables, so that no
// font's data is counted.
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "assets/fonts.h"
#include "renderer/font.h"
#include "renderer/low_level_renderer.h"
#include "renderer/pages.h"
#include "tests/test_fonts.h"

namespace {

std::uint8_t frame[400 * 300 / 8];
// 16 x 16 bits.
const std::uint8_t icon[32] = {0x07, 0xE0, 0x18, 0x18, 0x20, 0x04, 0x40, 0x02, 0x48, 0x12, 0x80,
                               0x01, 0x80, 0x01, 0x80, 0x01, 0x90, 0x09, 0x88, 0x11, 0x47, 0xE2,
                               0x40, 0x02, 0x20, 0x04, 0x18, 0x18, 0x07, 0xE0, 0x00, 0x00};
volatile int input[8] = {10, 20, 30, 40, 5, 60, 70, 1};
const char* volatile text = "Hello, world";

// A font of a few small glyphs, out of the compiler's sight.
const mono::Font* volatile proportional = &test_fonts::small;

int arg(int i) { return input[i]; }
bool colour() { return input[7] != 0; }

void polygon(LowLevelRenderer& r, bool filled) {
  const std::pair<int, int> points[] = {
      {arg(0), arg(1)}, {arg(2), arg(1)}, {arg(3), arg(5)}, {arg(0), arg(6)}};
  if (filled) {
    r.draw_filled_polygon(points, std::size(points), colour());
  } else {
    r.draw_polygon(points, std::size(points), colour());
  }
}

// The ten common operations, one call each.
void ten(LowLevelRenderer& r) {
  r.draw_line(arg(0), arg(1), arg(2), arg(3), colour());
  r.draw_rectangle(arg(0), arg(1), arg(2), arg(3), colour());
  r.draw_filled_rectangle(arg(1), arg(2), arg(3), arg(4), colour());
  r.draw_rounded_rectangle(arg(0), arg(1), arg(2), arg(3), arg(4), colour());
  r.draw_circle(arg(0), arg(1), arg(2), colour());
  r.draw_filled_circle(arg(1), arg(2), arg(3), colour());
  r.draw_triangle(arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), colour());
  r.draw_filled_triangle(arg(1), arg(2), arg(3), arg(4), arg(5), arg(6), colour());
  r.draw_bitmap(icon, arg(0), arg(1), 16, 16, false);
  r.draw_string(arg(0), arg(1), text, arg(4));
}

constexpr std::string_view which = FOOTPRINT;
constexpr bool wants(std::string_view name) { return which == "all" || which == name; }

void operations(LowLevelRenderer& r) {
  if constexpr (which == "ten") ten(r);
  if constexpr (wants("set_pixel")) r.set_pixel(arg(0), arg(1), colour());
  if constexpr (wants("draw_bitmap")) r.draw_bitmap(icon, arg(0), arg(1), arg(5), arg(2), colour());
  if constexpr (wants("draw_line")) r.draw_line(arg(0), arg(1), arg(2), arg(3), colour());
  if constexpr (wants("draw_rectangle")) r.draw_rectangle(arg(0), arg(1), arg(2), arg(3), colour());
  if constexpr (wants("draw_filled_rectangle")) {
    r.draw_filled_rectangle(arg(0), arg(1), arg(2), arg(3), colour());
  }
  if constexpr (wants("draw_rounded_rectangle")) {
    r.draw_rounded_rectangle(arg(0), arg(1), arg(2), arg(3), arg(4), colour());
  }
  if constexpr (wants("draw_corner_arc")) {
    r.draw_corner_arc(arg(0), arg(1), arg(2), arg(7), colour());
  }
  if constexpr (wants("draw_circle")) r.draw_circle(arg(0), arg(1), arg(2), colour());
  if constexpr (wants("draw_filled_circle")) r.draw_filled_circle(arg(0), arg(1), arg(2), colour());
  if constexpr (wants("draw_ellipse")) r.draw_ellipse(arg(0), arg(1), arg(2), arg(3), colour());
  if constexpr (wants("draw_filled_ellipse")) {
    r.draw_filled_ellipse(arg(0), arg(1), arg(2), arg(3), colour());
  }
  if constexpr (wants("draw_arc")) r.draw_arc(arg(0), arg(1), arg(2), arg(3), arg(5), colour());
  if constexpr (wants("draw_triangle")) {
    r.draw_triangle(arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), colour());
  }
  if constexpr (wants("draw_filled_triangle")) {
    r.draw_filled_triangle(arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), colour());
  }
  if constexpr (wants("draw_polygon")) polygon(r, false);
  if constexpr (wants("draw_filled_polygon")) polygon(r, true);
  if constexpr (wants("draw_char_vcol"))
    r.draw_char_vcol(arg(0), arg(1), static_cast<char>(arg(2)));
  if constexpr (wants("draw_string")) r.draw_string(arg(0), arg(1), text, arg(4));
  if constexpr (wants("draw_char_scaled")) {
    r.draw_char_scaled(arg(0), arg(1), static_cast<char>(arg(2)), arg(7));
  }
  if constexpr (wants("draw_string_scaled")) {
    r.draw_string_scaled(arg(0), arg(1), text, arg(7), arg(4));
  }
  if constexpr (wants("clip")) {
    r.set_clip_rect(arg(0), arg(1), arg(2), arg(3));
    input[0] = r.is_clipping_enabled() + r.is_point_in_clip_rect(arg(4), arg(5));
    r.reset_clip_rect();
  }
  if constexpr (wants("set_font")) r.set_font(&font_acme_5_outlines);
  if constexpr (wants("invert_buffer")) r.invert_buffer();
  if constexpr (wants("clear_buffer")) r.clear_buffer();
  if constexpr (which == "text_data") {
    const mono::Font& f = *proportional;
    input[0] = f.headers[arg(0)] + f.bitmaps[arg(1)] + f.ranges[arg(2)];
  }
  if constexpr (which == "text") {
    const mono::Font& f = *proportional;
    input[0] = f.headers[arg(0)] + f.bitmaps[arg(1)] + f.ranges[arg(2)];
    input[1] = mono::draw_text(r, arg(0), arg(1), text, f, colour());
    input[2] = mono::measure_text(text, f).advance;
  }
}

}  // namespace

// The ten drawn in pages of 8 rows into a buffer of 400 bytes.
std::uint8_t page[400 * 8 / 8];
void send(const std::uint8_t* bytes) { frame[arg(0)] = bytes[arg(1)]; }

int main() {
  if constexpr (which == "empty") {
    frame[arg(0)] = 1;  // the program without the renderer
  } else if constexpr (which == "ten_pages") {
    mono::for_each_page(
        page, 400, 300, 8, [](LowLevelRenderer& r) { ten(r); },
        [](LowLevelRenderer&, int, int) { send(page); });
  } else {
    LowLevelRenderer r(frame, 400, 300);
    operations(r);
  }
  return 0;
}
