// Pictures of converted bitmaps and fonts, drawn by the renderer, for
// looking at a conversion before building with it. Ink is black on white.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "preview/frames/png_file.h"
#include "renderer/font.h"
#include "renderer/low_level_renderer.h"
#include "tools/convert/header.h"

namespace convert {

// Whether pixel (x, y) of a packed bitmap `width` pixels wide is set.
bool bit_at(const std::vector<std::uint8_t>& bits, int width, int x, int y);
// A width x height picture whose pixel (x, y) has the grey shade(x, y), each
// pixel a scale x scale block.
preview::png::GreyImage enlarged(int width, int height, int scale,
                                 const std::function<std::uint8_t(int, int)>& shade);

// The bitmap as draw_bitmap draws it, each pixel a scale x scale block.
preview::png::GreyImage bitmap_preview(const std::uint8_t* bits, int width, int height, int scale);
// The 96 glyphs in six rows of sixteen, each 6 x 8 cell shaded light grey.
preview::png::GreyImage font_preview(const LowLevelRenderer::FontTable& font, int scale);

// Every glyph of a proportional font in rows of sixteen, in code point
// order, each in a light grey cell that holds any glyph of the font with
// the pen on its left edge; empty on success, else why there is none.
std::string proportional_preview(const mono::Font& font, int scale, preview::png::GreyImage& image);

// The picture of a header's bitmap or font. Scale 0 picks one: 4 for fonts,
// for bitmaps the one (1 to 8) that makes them about 256 pixels wide. A
// bitmap's accent plane shows as a mid grey over the first plane.
// Empty on success, otherwise why there is no picture.
std::string header_preview(const Header& header, int scale, preview::png::GreyImage& image);

}  // namespace convert
