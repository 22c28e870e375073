/*
 * Holds the table of documentation pictures and turns an entry into its final image. An entry
 * pairs a file name, size and scale with a drawing function; render() gives that function a
 * renderer over a fresh one-bit frame and converts the frame to grey at the entry's scale.
 */
#include "tools/doc_pictures.h"

#include <cstdint>
#include <vector>

#include "testing/demo_scene.h"
#include "testing/font_showcase.h"
#include "tools/architecture_pictures.h"
#include "tools/drawing_pictures.h"
#include "tools/font_pictures.h"

namespace doc_pictures {

namespace {

// Shared by the eight drawing-*.png entries, which all have one size.
constexpr int drawing_width = drawing_pictures::width;
constexpr int drawing_height = drawing_pictures::height;

}  // namespace

// The header's picture_count fixes the array's size and must change along with the entries: one
// too many does not compile, but one too few leaves a last entry of null pointers. Entries that
// leave out the final field get a null `needs`.
const Picture pictures[picture_count] = {
    {"demo-scene.png", demo_scene::width, demo_scene::height, 1, demo_scene::draw},
    {"fonts.png", font_showcase::width, font_showcase::height, 2, font_showcase::draw},
    {"drawing-pixels.png", drawing_width, drawing_height, 2, drawing_pictures::pixels_and_bitmaps},
    {"drawing-lines.png", drawing_width, drawing_height, 2, drawing_pictures::lines},
    {"drawing-rectangles.png", drawing_width, drawing_height, 2, drawing_pictures::rectangles},
    {"drawing-circles.png", drawing_width, drawing_height, 2, drawing_pictures::circles_and_arcs},
    {"drawing-ellipses.png", drawing_width, drawing_height, 2, drawing_pictures::ellipses},
    {"drawing-polygons.png", drawing_width, drawing_height, 2,
     drawing_pictures::triangles_and_polygons},
    {"drawing-text.png", drawing_width, drawing_height, 2, drawing_pictures::text},
    {"drawing-clipping.png", drawing_width, drawing_height, 2, drawing_pictures::clipping},
    {"architecture-layers.png", architecture_pictures::layers_width,
     architecture_pictures::layers_height, 2, architecture_pictures::layers},
    {"architecture-processes.png", architecture_pictures::processes_width,
     architecture_pictures::processes_height, 2, architecture_pictures::processes},
    {"fonts-sans-12.png", font_pictures::text_width, font_pictures::sans_height, 2,
     font_pictures::sans_12},
    {"fonts-digits-40.png", font_pictures::digits_width, font_pictures::digits_height, 1,
     font_pictures::digits_40},
    {"fonts-bdf.png", font_pictures::text_width, font_pictures::serif_height, 2,
     font_pictures::serif_bdf},
    {"fonts-truetype.png", font_pictures::truetype_width, font_pictures::truetype_height, 1,
     font_pictures::truetype, font_pictures::truetype_source},
};

preview::png::GreyImage render(const Picture& picture) {
  // The frame starts with all bits clear, and the size is rounded up to whole bytes: 30 pixels
  // take 4.
  std::vector<std::uint8_t> frame(
      (static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) + 7) / 8);
  LowLevelRenderer renderer(frame.data(), picture.width, picture.height);
  // draw may be null in an entry, and it is called here unchecked, so callers have to test it
  // before render().
  picture.draw(renderer);
  return preview::png::grey_from_bits(frame.data(), picture.width, picture.height, picture.scale);
}

}  // namespace doc_pictures
