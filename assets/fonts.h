// The built-in 6 x 8 fonts.
//
// Each table holds the glyphs of the characters 32 to 127 in code order, six
// bytes per glyph, one byte per column from the left; bit 0 of a column byte
// is the top row of the cell and a set bit is ink. Pass a table's address to
// LowLevelRenderer::set_font.
//
// The proportional fonts (renderer/font.h) are drawn with mono::draw_text.
#pragma once

#include "renderer/font.h"

extern const unsigned char font_5x5[96][6];
extern const unsigned char font_7linedigital[96][6];
extern const unsigned char font_BMplain[96][6];
extern const unsigned char font_Blokus[96][6];
extern const unsigned char font_HISKYF21[96][6];
extern const unsigned char font_Minimum[96][6];
extern const unsigned char font_SUPERDIG[96][6];
extern const unsigned char font_acme_5_outlines[96][6];  // the renderer's default
extern const unsigned char font_aztech[96][6];
extern const unsigned char font_crackers[96][6];
extern const unsigned char font_haiku[96][6];
extern const unsigned char font_sloth[96][6];
extern const unsigned char font_zxpix[96][6];

// Proportional fonts (renderer/font.h), for draw_text.
// Sans-serif text, Latin-1 and U+FFFD: cap height 9, x-height 7, ascent 12,
// descent 3, line height 15.
extern const mono::Font font_sans_12;
// Numerals 40 pixels high, digits of one width, for clocks.
extern const mono::Font font_digits_40;
