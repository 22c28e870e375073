/*
 * Builds a table of named drawing calls and hands out one shared, read-only copy of it. Each entry
 * pairs a name and a flag, telling whether the colour argument has an effect, with a function that
 * makes a single call on whatever renderer it is given. The functions capture nothing, so an entry
 * can be replayed on many renderers, and what it draws depends only on the renderer's state and
 * the colour. The table is built on the first request and reused after that.
 */
#include "testing/operations.h"

#include <cstdint>
#include <string>

#include "assets/fonts.h"
#include "renderer/font.h"
#include "tests/test_fonts.h"

namespace {

// A 13 x 11 source bitmap with an irregular pattern.
const std::uint8_t pattern[] = {0xC3, 0x5A, 0x99, 0x24, 0xE7, 0x18, 0x7E, 0x81, 0x3C,
                                0xA5, 0x0F, 0xF0, 0x55, 0xAA, 0x33, 0xCC, 0x69, 0x96};

// The edge cases depend on a 37 x 29 buffer, whose last pixel is (36, 28). The inverted bitmap at
// (30, 22), for instance, covers columns 30 to 42 and rows 22 to 32 and so runs over the bottom
// right corner. With a much larger buffer such entries would still draw, but they would no longer
// cross an edge.
std::vector<Operation> make_operations() {
  using R = LowLevelRenderer;
  // Each entry gives the name, has_color and the call, in the order of Operation's members. The
  // bitmap entries leave their bool parameter unnamed and pass a literal instead, because
  // draw_bitmap's last argument selects inversion and not a colour; has_color is false for them to
  // match. An entry that forwards c needs true there.
  std::vector<Operation> ops = {
      {"set_pixel inside", true, [](R& r, bool c) { r.set_pixel(5, 7, c); }},
      {"set_pixel on the last pixel", true, [](R& r, bool c) { r.set_pixel(36, 28, c); }},
      {"draw_bitmap inside", false,
       [](R& r, bool) { r.draw_bitmap(pattern, 3, 4, 13, 11, false); }},
      {"draw_bitmap inverted across the corner", false,
       [](R& r, bool) { r.draw_bitmap(pattern, 30, 22, 13, 11, true); }},
      {"draw_bitmap across the top left", false,
       [](R& r, bool) { r.draw_bitmap(pattern, -6, -5, 13, 11, false); }},

      {"draw_line gentle", true, [](R& r, bool c) { r.draw_line(2, 3, 33, 17, c); }},
      {"draw_line steep backwards", true, [](R& r, bool c) { r.draw_line(30, 27, 12, 1, c); }},
      {"draw_line across the whole buffer", true,
       [](R& r, bool c) { r.draw_line(-20, -9, 60, 40, c); }},
      {"draw_line horizontal past both sides", true,
       [](R& r, bool c) { r.draw_line(-50, 14, 90, 14, c); }},
      {"draw_line vertical past both ends", true,
       [](R& r, bool c) { r.draw_line(36, -40, 36, 70, c); }},
      {"draw_line wholly outside", true, [](R& r, bool c) { r.draw_line(-5, -3, 50, -1, c); }},
      {"draw_rectangle", true, [](R& r, bool c) { r.draw_rectangle(4, 5, 20, 13, c); }},
      {"draw_rectangle across the edges", true,
       [](R& r, bool c) { r.draw_rectangle(-3, 10, 45, 25, c); }},
      {"draw_rectangle negative", true, [](R& r, bool c) { r.draw_rectangle(20, 20, -9, -6, c); }},
      {"draw_filled_rectangle", true,
       [](R& r, bool c) { r.draw_filled_rectangle(6, 2, 17, 9, c); }},
      {"draw_filled_rectangle over everything", true,
       [](R& r, bool c) { r.draw_filled_rectangle(-10, -10, 100, 100, c); }},
      {"draw_filled_rectangle zero width", true,
       [](R& r, bool c) { r.draw_filled_rectangle(36, 25, 0, 9, c); }},
      {"draw_rounded_rectangle", true,
       [](R& r, bool c) { r.draw_rounded_rectangle(2, 2, 30, 20, 6, c); }},
      {"draw_rounded_rectangle oversized radius across the edge", true,
       [](R& r, bool c) { r.draw_rounded_rectangle(25, -4, 20, 16, 50, c); }},
      {"draw_corner_arc", true, [](R& r, bool c) { r.draw_corner_arc(18, 14, 12, 3, c); }},
      {"draw_corner_arc across the edge", true,
       [](R& r, bool c) { r.draw_corner_arc(28, 8, 9, 1, c); }},

      {"draw_circle", true, [](R& r, bool c) { r.draw_circle(18, 14, 11, c); }},
      {"draw_circle around the buffer", true, [](R& r, bool c) { r.draw_circle(18, 14, 21, c); }},
      {"draw_filled_circle across the corner", true,
       [](R& r, bool c) { r.draw_filled_circle(2, 3, 9, c); }},
      {"draw_filled_circle", true, [](R& r, bool c) { r.draw_filled_circle(20, 15, 8, c); }},
      {"draw_ellipse", true, [](R& r, bool c) { r.draw_ellipse(18, 14, 15, 9, c); }},
      {"draw_ellipse across the edge", true,
       [](R& r, bool c) { r.draw_ellipse(30, 25, 12, 7, c); }},
      {"draw_ellipse negative rx", true, [](R& r, bool c) { r.draw_ellipse(15, 12, -8, 5, c); }},
      {"draw_filled_ellipse", true, [](R& r, bool c) { r.draw_filled_ellipse(18, 14, 14, 10, c); }},
      {"draw_filled_ellipse across the edge", true,
       [](R& r, bool c) { r.draw_filled_ellipse(-2, 20, 12, 12, c); }},
      {"draw_filled_ellipse negative rx", true,
       [](R& r, bool c) { r.draw_filled_ellipse(18, 14, -10, 10, c); }},
      {"draw_arc", true, [](R& r, bool c) { r.draw_arc(18, 14, 12, 30, 250, c); }},
      {"draw_arc through zero", true, [](R& r, bool c) { r.draw_arc(18, 14, 13, 300, 45, c); }},
      {"draw_arc across the edge", true, [](R& r, bool c) { r.draw_arc(3, 3, 10, -90, 200, c); }},

      {"draw_triangle", true, [](R& r, bool c) { r.draw_triangle(3, 2, 33, 11, 12, 26, c); }},
      {"draw_triangle across the edges", true,
       [](R& r, bool c) { r.draw_triangle(-9, 5, 45, -3, 20, 40, c); }},
      {"draw_filled_triangle", true,
       [](R& r, bool c) { r.draw_filled_triangle(3, 2, 33, 11, 12, 26, c); }},
      {"draw_filled_triangle across the edges", true,
       [](R& r, bool c) { r.draw_filled_triangle(-9, 5, 45, -3, 20, 40, c); }},
      {"draw_filled_triangle flat top", true,
       [](R& r, bool c) { r.draw_filled_triangle(2, 4, 30, 4, 17, 27, c); }},
      {"draw_filled_triangle flat bottom", true,
       [](R& r, bool c) { r.draw_filled_triangle(17, 1, 2, 25, 34, 25, c); }},
      {"draw_polygon", true,
       [](R& r, bool c) {
         // The corner at (18, 14) pulls the bottom edge inwards and makes the shape concave. The
         // filled entry below uses the same five points, so outline and fill describe one shape.
         r.draw_polygon({{2, 2}, {30, 5}, {34, 26}, {18, 14}, {4, 24}}, c);
       }},
      {"draw_filled_polygon concave", true,
       [](R& r, bool c) {
         // The notch makes some rows cross the outline four times. Row 20 meets it near x = 3.6,
         // 9.6, 26 and 32.9, so it has to be filled as two separate spans with a gap between them.
         r.draw_filled_polygon({{2, 2}, {30, 5}, {34, 26}, {18, 14}, {4, 24}}, c);
       }},
      {"draw_filled_polygon across the edges", true,
       [](R& r, bool c) {
         // All four corners lie outside the buffer, yet two sides still cut through it: the first
         // passes the top right corner, leaving row 0 near x = 29, and the third passes the bottom
         // left, crossing row 28 near x = 11.
         r.draw_filled_polygon({{-5, -5}, {50, 3}, {40, 40}, {-8, 20}}, c);
       }},

      {"draw_text", true,
       [](R& r, bool c) { r.draw_text(2, 14, "Wordy {j}", test_fonts::sans, c); }},
      {"draw_text across the edges", true,
       [](R& r, bool c) { mono::draw_text(r, -4, 33, "g\xC3\xA9j\xFF Q@", test_fonts::sans, c); }},
      {"draw_text_box", true,
       [](R& r, bool c) {
         // The bytes C3 A9 are one two-byte character in UTF-8. The space after them also ends the
         // hex escape; a letter from a to f or a digit in its place would be read as part of it.
         // The two alignments differ, so exchanging them changes the call.
         r.draw_text_box(1, 1, 30, 27, "lo w\xC3\xA9 wwwwww j", test_fonts::small,
                         mono::Align::middle, mono::Align::end, c);
       }},
  };
  return ops;
}

}  // namespace

// The reference stays valid until static objects are destroyed at program exit, and each call
// returns the same vector, so callers may keep pointers to its entries.
const std::vector<Operation>& all_operations() {
  // Initialised when control first gets here, once even if several threads call together. Code
  // that runs during static initialisation can therefore ask for the table without depending on
  // the order in which source files are initialised.
  static const std::vector<Operation> ops = make_operations();
  return ops;
}
