// The proportional font that the text workload (W14, testing/workloads.h)
// draws in, wherever it is measured or checked: the benchmarks, the device's
// instruction counts and its frame checks. Named once, here: the bundled
// text face, so that the figures are the same on every machine, whatever
// fonts it has installed.
#pragma once

#include "assets/fonts.h"
#include "renderer/font.h"

namespace workloads {

inline constexpr const mono::Font& text_font = font_sans_12;

}  // namespace workloads
