#include "emulator/user_scene.h"

namespace emulator {

void draw_user_scene(LowLevelRenderer& renderer) {
  // For example:
  //   renderer.set_pixel(10, 10, true);
  (void)renderer;
}

}  // namespace emulator
