// The proportional font that the text workload (W14, testing/workloads.h)
// draws in, wherever it is measured or checked: the benchmarks, the device's
// instruction counts and its frame checks. Named once, here.
#pragma once

#include "renderer/font.h"
#include "tests/test_fonts.h"

namespace workloads {

inline constexpr const mono::Font& text_font = test_fonts::sans;

}  // namespace workloads
