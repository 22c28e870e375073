// Paged drawing, for a display whose whole frame does not fit in memory: the
// picture is drawn one band of rows (a page) at a time into a buffer of that
// band, and each page is sent to the panel before the next is drawn. The
// drawing code runs once per page with the display's own coordinates; the
// renderer of a page reaches only that page's rows (see LowLevelRenderer's
// page constructor for the packing).
//
//   std::uint8_t page[mono::page_bytes(400, 8)];  // 400 bytes, not 15 000
//   mono::for_each_page(page, 400, 300, 8, [](LowLevelRenderer& r) { draw_screen(r); },
//                       [&](LowLevelRenderer&, int first_row, int rows) {
//                         send_rows(page, first_row, rows);  // width x rows pixels
//                       });
#pragma once

#include <cstddef>
#include <cstdint>

#include "renderer/low_level_renderer.h"

namespace mono {

// The bytes of a page of `rows` rows of a display `width` pixels wide,
// (width * rows + 7) / 8; 0 when either is not positive, SIZE_MAX when
// size_t does not hold it.
constexpr std::size_t page_bytes(int width, int rows) {
  if (width <= 0 || rows <= 0) return 0;
  const std::uint64_t bytes =
      (std::uint64_t{static_cast<std::uint32_t>(width)} * static_cast<std::uint32_t>(rows) + 7) / 8;
  return bytes > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(bytes);
}

// Draws a width x height display in pages of `rows` rows into `buffer`,
// which holds page_bytes(width, rows) bytes: for each page from the top, the
// buffer is cleared, a renderer of the page is made (no clip rectangle, the
// default font), draw(renderer) draws the whole picture into it, and then
// send(renderer, first_row, page_rows) is called with the page's first row
// and its number of rows, `rows` but for a shorter last page where rows does
// not divide height. The page's pixels are then the buffer's first
// width * page_rows bits, packed as a width x page_rows frame. Nothing is
// drawn or sent unless buffer is not null and width, height and rows are
// positive. draw should draw the same on every page: whatever it sets on
// the renderer (clip rectangle, font) lasts only for that page.
template <class Draw, class Send>
void for_each_page(std::uint8_t* buffer, int width, int height, int rows, Draw&& draw,
                   Send&& send) {
  if (buffer == nullptr || width <= 0 || height <= 0 || rows <= 0) return;
  for (int first_row = 0; first_row < height;) {
    // No sum here passes height, so none overflows.
    const int page_rows = rows < height - first_row ? rows : height - first_row;
    LowLevelRenderer renderer(buffer, width, height, first_row, page_rows);
    renderer.clear_buffer();
    draw(renderer);
    send(renderer, first_row, page_rows);
    first_row += page_rows;
  }
}

}  // namespace mono
