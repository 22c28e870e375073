// The README's demo scene: a sample of every kind of shape, drawn through the
// real renderer.
#pragma once

#include "renderer/low_level_renderer.h"

namespace demo_scene {

inline constexpr int width = 400;
inline constexpr int height = 300;

// Draws the scene onto a cleared width x height buffer.
void draw(LowLevelRenderer& renderer);

}  // namespace demo_scene
