// The built-in 6 x 8 fonts.
//
// Each table holds the glyphs of the characters 32 to 127 in code order, six
// bytes per glyph, one byte per column from the left; bit 0 of a column byte
// is the top row of the cell and a set bit is ink. Pass a table's address to
// LowLevelRenderer::set_font.
#pragma once

extern const unsigned char font_acme_5_outlines[96][6];  // the renderer's default
