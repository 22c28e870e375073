// The pictures in docs/ that are drawn by the renderer, each with the code
// that draws it, so that the tool writing them and the test checking them
// share one list: the README's demo scene and font showcase, the pictures of
// docs/drawing.md and docs/fonts.md and the diagrams of docs/architecture.md.
#pragma once

#include <string>

#include "preview/frames/png_file.h"
#include "renderer/low_level_renderer.h"

namespace doc_pictures {

struct Picture {
  const char* file;  // below docs/
  int width;         // of the drawing, in display pixels
  int height;
  int scale;  // each display pixel as a scale x scale block
  // Null when this build cannot draw the picture: then `needs` names what
  // it lacks.
  void (*draw)(LowLevelRenderer& renderer);
  // What the picture is drawn from besides the code (an installed font),
  // or null.
  const char* needs = nullptr;
};

inline constexpr int picture_count = 16;
extern const Picture pictures[picture_count];

// The picture as it must stand in docs/: set pixels white.
preview::png::GreyImage render(const Picture& picture);

}  // namespace doc_pictures
