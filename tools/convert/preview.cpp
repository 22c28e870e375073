#include "tools/convert/preview.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace convert {

namespace {

constexpr int font_preview_width = 2 + 16 * 8;
constexpr int cell_step_x = 8;
constexpr int cell_step_y = 10;
constexpr int margin = 2;
constexpr std::uint8_t ink_grey = 0;
constexpr std::uint8_t paper_grey = 255;
constexpr std::uint8_t cell_grey = 224;

}  // namespace

bool bit_at(const std::vector<std::uint8_t>& bits, int width, int x, int y) {
  const std::size_t p =
      static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
  return ((bits[p / 8] >> (7 - p % 8)) & 1) != 0;
}

preview::png::GreyImage enlarged(int width, int height, int scale,
                                 const std::function<std::uint8_t(int, int)>& shade) {
  preview::png::GreyImage image{width * scale, height * scale, {}};
  image.pixels.resize(static_cast<std::size_t>(image.width) *
                      static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                   static_cast<std::size_t>(x)] = shade(x / scale, y / scale);
    }
  }
  return image;
}

preview::png::GreyImage bitmap_preview(const std::uint8_t* bits, int width, int height, int scale) {
  std::vector<std::uint8_t> frame(
      (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) + 7) / 8, 0);
  LowLevelRenderer renderer(frame.data(), width, height);
  renderer.draw_bitmap(bits, 0, 0, width, height, false);
  return enlarged(width, height, scale,
                  [&](int x, int y) { return bit_at(frame, width, x, y) ? ink_grey : paper_grey; });
}

preview::png::GreyImage font_preview(const LowLevelRenderer::FontTable& font, int scale) {
  const int width = font_preview_width;
  const int height = margin + 6 * cell_step_y;
  std::vector<std::uint8_t> frame(
      (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) + 7) / 8, 0);
  LowLevelRenderer renderer(frame.data(), width, height);
  renderer.set_font(&font);
  for (int g = 0; g < 96; ++g) {
    renderer.draw_char_vcol(margin + (g % 16) * cell_step_x, margin + (g / 16) * cell_step_y,
                            static_cast<char>(g + 32));
  }
  return enlarged(width, height, scale, [&](int x, int y) {
    if (bit_at(frame, width, x, y)) return ink_grey;
    const bool in_cell = x >= margin && y >= margin && (x - margin) % cell_step_x < 6 &&
                         (y - margin) % cell_step_y < 8;
    return in_cell ? cell_grey : paper_grey;
  });
}

std::string header_preview(const Header& header, int scale, preview::png::GreyImage& image) {
  if (header.font) {
    LowLevelRenderer::FontTable table;
    std::memcpy(table, header.bytes.data(), sizeof table);
    image = font_preview(table, scale > 0 ? scale : 4);
    return "";
  }
  if (scale == 0) scale = std::clamp((256 + header.width - 1) / header.width, 1, 8);
  if (static_cast<long long>(header.width) * scale > 16384 ||
      static_cast<long long>(header.height) * scale > 16384) {
    return "too large for a preview at scale " + std::to_string(scale);
  }
  image = bitmap_preview(header.bytes.data(), header.width, header.height, scale);
  return "";
}

}  // namespace convert
