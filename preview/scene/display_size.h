// The display's size when nothing says otherwise: the built-in picture's, and
// a scene's that does not give its own (mono_scene_size in scene.h). Every
// other place that means this display reads it here.
#pragma once

namespace preview {

inline constexpr int default_display_width = 400;
inline constexpr int default_display_height = 300;

}  // namespace preview
