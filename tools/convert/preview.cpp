/*
 * Draws a converted bitmap or font into a packed one-bit frame with the renderer, then turns that
 * frame into a grey picture. header_preview picks the route: proportional font, fixed font table
 * or plain bitmap. Each route ends in enlarged(), which asks a shade function for the grey of
 * every unscaled pixel; the shade functions read the frame through bit_at and add the cell
 * backgrounds.
 */
#include "tools/convert/preview.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "renderer/font_encode.h"
#include "tools/convert/header.h"

namespace convert {

namespace {

// A margin of 2 and sixteen steps of 8 make 130 pixels; the last step's gap serves as the right
// margin.
constexpr int font_preview_width = 2 + 16 * 8;
constexpr int cell_step_x = 8;
constexpr int cell_step_y = 10;
constexpr int margin = 2;
constexpr std::uint8_t ink_grey = 0;
constexpr std::uint8_t paper_grey = 255;
constexpr std::uint8_t cell_grey = 224;
constexpr std::uint8_t accent_grey = 150;

}  // namespace

bool bit_at(const std::vector<std::uint8_t>& bits, int width, int x, int y) {
  // Rows follow each other without padding to whole bytes, highest bit first. With width 10, pixel
  // (3, 1) is bit 13: byte 1, shifted right by 2. Nothing checks the range, so x and y must lie
  // inside the bitmap.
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
      // The division maps a block back to its source pixel: at scale 3, columns 3, 4 and 5 all ask
      // for column 1.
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
  // Glyph g stands for character g + 32. 'A' is g = 33, so column 1 of row 2, drawn at (10, 22).
  for (int g = 0; g < 96; ++g) {
    renderer.draw_char_vcol(margin + (g % 16) * cell_step_x, margin + (g / 16) * cell_step_y,
                            static_cast<char>(g + 32));
  }
  return enlarged(width, height, scale, [&](int x, int y) {
    if (bit_at(frame, width, x, y)) return ink_grey;
    // The margin tests come first because % keeps the sign: at x = 0, (0 - 2) % 8 is -2, which
    // would pass as inside a cell.
    const bool in_cell = x >= margin && y >= margin && (x - margin) % cell_step_x < 6 &&
                         (y - margin) % cell_step_y < 8;
    return in_cell ? cell_grey : paper_grey;
  });
}

std::string proportional_preview(const mono::Font& font, int scale,
                                 preview::png::GreyImage& image) {
  // The cell: from the leftmost ink or the pen to the furthest ink or
  // advance, from the highest ink or the ascent to the lowest ink or the
  // descent.
  int left = 0, right = 1, top = std::max(1, int{font.ascent}),
      bottom = std::max(0, int{font.descent});
  // One cell size has to fit every glyph, so the extremes are gathered over the whole font before
  // anything is laid out.
  for (unsigned g = 0; g < font.glyph_count; ++g) {
    const GlyphFields f = glyph_fields(font, g);
    right = std::max(right, f.advance);
    // A glyph without ink, such as a space, counts with its advance only; its offsets must not
    // stretch the cell.
    if (f.w == 0 || f.h == 0) continue;
    left = std::min(left, f.xo);
    right = std::max(right, f.xo + f.w);
    // yo counts upwards from the baseline to the glyph's lower edge: h = 9 and yo = -2 reach 7
    // above and 2 below.
    top = std::max(top, f.yo + f.h);
    bottom = std::max(bottom, -f.yo);
  }
  std::vector<char32_t> code_points;
  for (unsigned r = 0; r < font.range_count; ++r) {
    // A range takes four 16-bit values: the high and low half of the first code point, the number
    // of code points, and one not needed here.
    const std::uint16_t* range = font.ranges + 4 * r;
    const char32_t first = (char32_t{range[0]} << 16) | range[1];
    for (char32_t c = first; c < first + range[2]; ++c) code_points.push_back(c);
  }
  // Two pixels separate neighbouring cells. The layout is computed in long long so that the size
  // check below sees the true values.
  const long long step_x = right - left + 2, step_y = top + bottom + 2;
  const long long rows =
      std::max<long long>(1, (static_cast<long long>(code_points.size()) + 15) / 16);
  const long long width = margin + 16 * step_x, height = margin + rows * step_y;
  // The check stands before the narrowing to int and the allocation of the frame; on failure image
  // stays untouched.
  if (width * scale > 16384 || height * scale > 16384) {
    return "too large for a preview at scale " + std::to_string(scale);
  }
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  std::vector<std::uint8_t> frame(
      (static_cast<std::size_t>(w) * static_cast<std::size_t>(h) + 7) / 8, 0);
  LowLevelRenderer renderer(frame.data(), w, h);
  for (std::size_t i = 0; i < code_points.size(); ++i) {
    const std::string text = mono::font_encode::utf8(code_points[i]);
    // Subtracting left moves the pen right when ink reaches behind it: with left = -1 the first
    // pen is at 3, and the leftmost ink lands on the cell's edge at 2.
    const long long x = margin + static_cast<long long>(i % 16) * step_x - left;
    const long long y = margin + static_cast<long long>(i / 16) * step_y + top;
    mono::draw_text(renderer, static_cast<int>(x), static_cast<int>(y), text.c_str(), font);
  }
  const int cell_w = right - left, cell_h = top + bottom;
  image = enlarged(w, h, scale, [&](int x, int y) {
    if (bit_at(frame, w, x, y)) return ink_grey;
    if (x < margin || y < margin) return paper_grey;
    // The index test leaves the unused places of the last row white: with 95 code points, row 5
    // ends after column 14.
    const long long column = (x - margin) / step_x, row = (y - margin) / step_y;
    const bool in_cell = (x - margin) % step_x < cell_w && (y - margin) % step_y < cell_h &&
                         row * 16 + column < static_cast<long long>(code_points.size());
    return in_cell ? cell_grey : paper_grey;
  });
  return "";
}

std::string header_preview(const Header& header, int scale, preview::png::GreyImage& image) {
  if (header.proportional)
    return proportional_preview(header.tables.font(), scale > 0 ? scale : 4, image);
  if (header.font) {
    LowLevelRenderer::FontTable table;
    // The header's bytes must hold at least a whole table, as the copy takes its full size.
    std::memcpy(table, header.bytes.data(), sizeof table);
    image = font_preview(table, scale > 0 ? scale : 4);
    return "";
  }
  // Rounded up, then limited: width 100 gives 355 / 100 = 3, width 20 gives 13 and so 8. The width
  // must not be 0.
  if (scale == 0) scale = std::clamp((256 + header.width - 1) / header.width, 1, 8);
  if (static_cast<long long>(header.width) * scale > 16384 ||
      static_cast<long long>(header.height) * scale > 16384) {
    return "too large for a preview at scale " + std::to_string(scale);
  }
  image = bitmap_preview(header.bytes.data(), header.width, header.height, scale);
  if (!header.accent.empty()) {
    // The accent's pixels, which cover the first plane's, in a grey between
    // ink and paper.
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        // The picture is already enlarged, so its coordinates are divided back to find the
        // accent's bit.
        if (bit_at(header.accent, header.width, x / scale, y / scale)) {
          image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                       static_cast<std::size_t>(x)] = accent_grey;
        }
      }
    }
  }
  return "";
}

}  // namespace convert
