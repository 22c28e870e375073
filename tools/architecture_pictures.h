// The diagrams of docs/architecture.md, drawn through the real renderer in
// boxes, arrows and 6 x 8 text: the renderer's layers from a call to the
// bytes, and the preview's two processes with what passes between them.
#pragma once

#include "renderer/low_level_renderer.h"

namespace architecture_pictures {

inline constexpr int layers_width = 440;
inline constexpr int layers_height = 242;
inline constexpr int processes_width = 440;
inline constexpr int processes_height = 246;

// Each draws its diagram onto a cleared buffer of its size.
void layers(LowLevelRenderer& renderer);
void processes(LowLevelRenderer& renderer);

}  // namespace architecture_pictures
