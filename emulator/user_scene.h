// Your own drawing code, previewed in the window.
#pragma once

#include "renderer/low_level_renderer.h"

namespace emulator {

// Called on every tick after the built-in picture has been drawn and before
// the frame is inverted for the inverted phase. Draw here to preview your
// code in the window; it starts out empty.
void draw_user_scene(LowLevelRenderer& renderer);

}  // namespace emulator
