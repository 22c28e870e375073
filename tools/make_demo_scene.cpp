// Writes the README's demo scene, drawn by the real renderer, as a PNG with
// set pixels white, as the emulator shows them.
//
//   make_demo_scene OUTPUT.png
#include <cstdio>
#include <vector>

#include "tools/demo_scene.h"
#include "tools/png_io.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_demo_scene OUTPUT.png\n", stderr);
    return 2;
  }
  std::vector<std::uint8_t> frame(demo_scene::width * demo_scene::height / 8);
  LowLevelRenderer renderer(frame.data(), demo_scene::width, demo_scene::height);
  demo_scene::draw(renderer);
  if (!png_io::write_grey(argv[1],
                          png_io::from_bits(frame.data(), demo_scene::width, demo_scene::height))) {
    std::fprintf(stderr, "make_demo_scene: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
