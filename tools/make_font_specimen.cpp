// Writes the font specimen, drawn by the real renderer, as a PNG with set
// pixels white and every display pixel shown as a 2 x 2 block.
//
//   make_font_specimen OUTPUT.png
#include <cstdio>
#include <vector>

#include "tools/font_specimen.h"
#include "tools/png_io.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_font_specimen OUTPUT.png\n", stderr);
    return 2;
  }
  std::vector<std::uint8_t> page(font_specimen::width * font_specimen::height / 8);
  LowLevelRenderer renderer(page.data(), font_specimen::width, font_specimen::height);
  font_specimen::draw(renderer);
  if (!png_io::write_grey(argv[1], png_io::from_bits(page.data(), font_specimen::width,
                                                     font_specimen::height, 2))) {
    std::fprintf(stderr, "make_font_specimen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
