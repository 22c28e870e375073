#include "testing/font_showcase.h"

#include <string>

#include "assets/fonts.h"
#include "testing/font_list.h"

namespace font_showcase {

void draw(LowLevelRenderer& renderer) {
  int y = 4;
  for (const font_list::NamedFont& font : font_list::fonts) {
    // The name in a plain font, underlined.
    renderer.set_font(&font_BMplain);
    renderer.draw_string(4, y, font.name, 0);
    renderer.draw_line(4, y + 9, 4 + 6 * static_cast<int>(std::string(font.name).size()), y + 9,
                       true);

    renderer.set_font(font.table);
    renderer.draw_string(130, y, "The quick brown fox jumps", 0);
    renderer.draw_string(130, y + 10, "over the lazy dog. 0123456789", 0);
    // All 96 glyphs in two rows of 48, two clear columns apart.
    for (int g = 0; g < 96; ++g) {
      const int row = g / 48;
      const int column = g % 48;
      renderer.draw_char_vcol(4 + column * 8, y + 22 + row * 10, static_cast<char>(32 + g));
    }
    y += block_height;
  }
}

}  // namespace font_showcase
