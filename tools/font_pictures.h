// The pictures of docs/fonts.md: samples of the proportional fonts, drawn
// through the real renderer. The two fonts of assets/ are built in; the
// serif BDF font of docs/fonts/ and DejaVu Sans (at 12, 24 and 48 pixels)
// are converted by mono-convert when the tools are built, DejaVu Sans only
// where it is installed.
#pragma once

#include "renderer/low_level_renderer.h"

namespace font_pictures {

// font_sans_12 and the serif BDF font, each shown at twice its size.
inline constexpr int text_width = 200;
inline constexpr int sans_height = 172;
inline constexpr int serif_height = 92;
// font_digits_40 and DejaVu Sans, at their own size.
inline constexpr int digits_width = 400;
inline constexpr int digits_height = 104;
inline constexpr int truetype_width = 400;
inline constexpr int truetype_height = 114;

// Each draws its picture onto a cleared buffer of its size.
void sans_12(LowLevelRenderer& renderer);
void digits_40(LowLevelRenderer& renderer);
void serif_bdf(LowLevelRenderer& renderer);

// DejaVu Sans at 12, 24 and 48 pixels where this build found the font; else
// null.
extern void (*const truetype)(LowLevelRenderer& renderer);
// The font file that picture is drawn from, and the package it comes in.
extern const char* const truetype_source;

}  // namespace font_pictures
