// The README's demo scene: a sample of every kind of shape, drawn through the
// real renderer.
#pragma once

#include "preview/scene/display_size.h"
#include "renderer/low_level_renderer.h"

namespace demo_scene {

inline constexpr int width = preview::default_display_width;
inline constexpr int height = preview::default_display_height;

// Draws the scene onto a cleared width x height buffer.
void draw(LowLevelRenderer& renderer);

}  // namespace demo_scene
