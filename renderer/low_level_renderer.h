// LowLevelRenderer draws into a packed one-bit frame buffer that belongs to
// its caller.
//
// Buffer layout: a W x H picture is one continuous run of W * H bits, row
// after row with no padding between rows. Pixel (x, y) is bit p = y * W + x,
// stored in byte p / 8 under the mask 0x80 >> (p % 8); 1 is a set pixel. The
// same layout is used for the source bitmaps of draw_bitmap.
//
// Every drawing operation writes through set_pixel's rules: pixels outside
// the buffer, or outside the clip rectangle while one is set, are skipped.
// Only invert_buffer and clear_buffer touch the whole buffer, clip or not.
// Nothing is validated and nothing is reported; no operation allocates.
#pragma once

#include <cstdint>

class LowLevelRenderer {
 public:
  // One font table: glyphs for the characters 32 to 127, six column bytes
  // each, bit 0 the top row.
  using FontTable = unsigned char[96][6];

  // Binds the renderer to `buffer`, which holds at least
  // (width * height + 7) / 8 bytes and outlives the renderer. The buffer's
  // contents are left as they are. The font starts as font_acme_5_outlines,
  // clipping disabled.
  LowLevelRenderer(std::uint8_t* buffer, int width, int height);

  void set_font(const FontTable* font);

  // Restricts drawing to columns x .. x + w - 1 and rows y .. y + h - 1. The
  // rectangle is stored as given; an empty one blocks all drawing.
  void set_clip_rect(int x, int y, int w, int h);
  // Lifts the restriction.
  void reset_clip_rect();
  bool is_clipping_enabled() const;
  // True when clipping is disabled, else whether (x, y) is in the clip
  // rectangle. The buffer bounds are not part of this test.
  bool is_point_in_clip_rect(int x, int y);

  // Complement or zero every byte of the buffer, ignoring the clip rectangle.
  void invert_buffer();
  void clear_buffer();

  // Sets (color true) or clears one pixel inside the buffer and clip rectangle.
  void set_pixel(int x, int y, bool color);

  // Draws a packed w x h source bitmap with its top-left pixel at (x, y).
  // Source bits that are 1 (0 when `invert`) set their pixel; the others
  // leave it as it was.
  void draw_bitmap(const std::uint8_t* bitmap, int x, int y, int w, int h, bool invert);

 private:
  std::uint8_t* buffer;
  int width;
  int height;
  const FontTable* font;
  bool clip_enabled;
  int clip_x;
  int clip_y;
  int clip_w;
  int clip_h;
};
