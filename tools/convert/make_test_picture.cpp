// Writes the converter's grey test picture as a plain PGM, one text line per
// row, for trying the converter and for example projects.
//
//   make_test_picture WIDTH HEIGHT OUT.pgm
#include <cstdio>
#include <cstdlib>

#include "tools/convert/test_picture.h"

int main(int argc, char** argv) {
  const int width = argc == 4 ? std::atoi(argv[1]) : 0;
  const int height = argc == 4 ? std::atoi(argv[2]) : 0;
  if (width < 1 || height < 1 || width > 4096 || height > 4096) {
    std::fputs("usage: make_test_picture WIDTH HEIGHT OUT.pgm (sizes 1 to 4096)\n", stderr);
    return 2;
  }
  std::FILE* out = std::fopen(argv[3], "w");
  if (out == nullptr) {
    std::fprintf(stderr, "make_test_picture: cannot write %s\n", argv[3]);
    return 1;
  }
  const convert::GreyImage image = convert::test_picture(width, height);
  std::fprintf(out, "P2\n# The converter's test picture, made by make_test_picture.\n%d %d\n255\n",
               width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::fprintf(out, x + 1 < width ? "%d " : "%d\n", static_cast<int>(image.at(x, y)));
    }
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
