// A table of drawing calls covering every drawing operation, for the
// properties that hold for all of them. The calls suit a buffer of about
// 37 x 29 pixels and many of them cross its edges; those named "wholly
// outside" draw nothing in it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "renderer/low_level_renderer.h"

struct Operation {
  std::string name;
  // False for operations that only ever set pixels (bitmaps, text); they
  // ignore the colour argument of `draw`.
  bool has_color;
  std::function<void(LowLevelRenderer&, bool color)> draw;
};

const std::vector<Operation>& all_operations();
