// Pictures of converted bitmaps and fonts, drawn by the renderer, for
// looking at a conversion before building with it. Ink is black on white.
#pragma once

#include <cstdint>

#include "renderer/low_level_renderer.h"
#include "tools/png_io.h"

namespace convert {

// The bitmap as draw_bitmap draws it, each pixel a scale x scale block.
png_io::GreyImage bitmap_preview(const std::uint8_t* bits, int width, int height, int scale);
// The 96 glyphs in six rows of sixteen, each 6 x 8 cell shaded light grey.
png_io::GreyImage font_preview(const LowLevelRenderer::FontTable& font, int scale);

inline constexpr int font_preview_width = 2 + 16 * 8;
// A scale that makes a picture of this width about 256 pixels wide, 1 to 8.
int default_preview_scale(int width);

}  // namespace convert
