// The built-in fonts by name, in their declaration order, for tools, tests
// and benchmarks that go through all of them.
#pragma once

#include "assets/fonts.h"
#include "renderer/low_level_renderer.h"

namespace font_list {

struct NamedFont {
  const char* name;
  const LowLevelRenderer::FontTable* table;
};

inline constexpr NamedFont fonts[] = {
    {"font_5x5", &font_5x5},           {"font_7linedigital", &font_7linedigital},
    {"font_BMplain", &font_BMplain},   {"font_Blokus", &font_Blokus},
    {"font_HISKYF21", &font_HISKYF21}, {"font_Minimum", &font_Minimum},
    {"font_SUPERDIG", &font_SUPERDIG}, {"font_acme_5_outlines", &font_acme_5_outlines},
    {"font_aztech", &font_aztech},     {"font_crackers", &font_crackers},
    {"font_haiku", &font_haiku},       {"font_sloth", &font_sloth},
    {"font_zxpix", &font_zxpix},
};

}  // namespace font_list
