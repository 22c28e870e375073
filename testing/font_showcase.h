// The README's font showcase: every built-in font's 96 glyphs and a sample
// sentence, drawn through the real renderer on a display-wide page.
#pragma once

#include "preview/scene/display_size.h"
#include "renderer/low_level_renderer.h"

namespace font_showcase {

inline constexpr int width = preview::default_display_width;
inline constexpr int block_height = 46;
inline constexpr int height = 13 * block_height + 4;

// Draws the showcase onto a cleared width x height buffer.
void draw(LowLevelRenderer& renderer);

}  // namespace font_showcase
