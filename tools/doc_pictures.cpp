#include "tools/doc_pictures.h"

#include <cstdint>
#include <vector>

#include "tools/demo_scene.h"
#include "tools/font_showcase.h"

namespace doc_pictures {

const Picture pictures[2] = {
    {"demo-scene.png", demo_scene::width, demo_scene::height, 1, demo_scene::draw},
    {"fonts.png", font_showcase::width, font_showcase::height, 2, font_showcase::draw},
};

png_io::GreyImage render(const Picture& picture) {
  std::vector<std::uint8_t> frame(
      (static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) + 7) / 8);
  LowLevelRenderer renderer(frame.data(), picture.width, picture.height);
  picture.draw(renderer);
  return png_io::from_bits(frame.data(), picture.width, picture.height, picture.scale);
}

}  // namespace doc_pictures
