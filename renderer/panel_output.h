// Frames out to a panel: the bytes that a display controller's RAM takes
// for a part of the frame buffer, in that RAM's order, handed to the
// caller's sink a chunk at a time. No heap and no second frame buffer: the
// bytes are made from the frame as they are sent, into a chunk of
// chunk_bytes on the stack.
//
// The frame is a LowLevelRenderer buffer: width x height pixels, one bit
// each, rows run on without padding (pixel (x, y) is bit y * width + x,
// most significant bit first), a set bit is ink.
//
// The display (width x height, as drawn) is mounted on the panel turned
// clockwise by the rotation. With clockwise_90 the panel is height pixels
// wide and width high, and display pixel (x, y) is panel pixel
// (height - 1 - y, x); half_turn puts it at (width - 1 - x, height - 1 - y),
// clockwise_270 at (y, width - 1 - x). A rectangle of the display is mapped
// to the panel the same way, clipped to it, and widened to the order's unit:
//
//   rows        E-paper controllers. For each panel row of the rectangle,
//               top to bottom, the bytes from its first column rounded down
//               to a multiple of 8 to its last column rounded up, the most
//               significant bit the leftmost pixel. Columns past the
//               panel's width are ground.
//   pages       Page-addressed OLED and LCD controllers. For each page of 8
//               panel rows that the rectangle touches, top to bottom, one
//               byte per column of the rectangle, left to right, bit k the
//               pixel of row 8 * page + k. Rows past the panel's height are
//               ground.
//   memory_lcd  For each panel row of the rectangle, whole rows: its line
//               number (1 for the top row) as one byte, the row's
//               (panel width + 7) / 8 bytes with bit 0 the leftmost pixel
//               (bits past the panel's width are ground), then one 0x00
//               byte. The mode byte before the lines and the trailer after
//               them are the driver's to send. A line number is one byte:
//               rows from line 256 down are not sent at all (their lines
//               keep what they showed), rather than sent to the wrong line.
//
// With ink_is_one an ink pixel is a 1 bit (OLEDs); without it ink is 0 and
// the light ground 1 (e-paper, memory LCDs). Ground outside the panel is
// sent as ground in the same sense.
//
// Any int arguments are safe: a rectangle of any size and place is clipped
// without overflow, so (0, 0, INT_MAX, INT_MAX) sends the whole panel; an
// empty rectangle, a width or height that is not positive, a null frame or
// an order or rotation outside the enumerations sends nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mono::panel {

enum class Order { rows, pages, memory_lcd };
enum class Rotation { none, clockwise_90, half_turn, clockwise_270 };
struct Layout {
  Order order;
  Rotation rotation;
  bool ink_is_one;
};

// The most bytes that one call of a sink is given.
inline constexpr std::size_t chunk_bytes = 32;

namespace detail {
// Where a stream has got to: the next bytes are at `at` of line `line` (a
// panel row, or a page of rows), counted in the line's bytes (rows) or
// columns (pages).
struct Walk {
  const std::uint8_t* frame;
  int width, height;
  Layout layout;
  int line, line_end;
  unsigned at, at_first, at_end;
};
// Sets the walk of a frame and layout to the start of the stream for the
// rectangle; false when there is nothing to send. (The frame and layout come
// in the walk, so that all the arguments but one travel in registers.)
bool start(Walk& walk, int x, int y, int w, int h);
// Writes the stream's next bytes, at most chunk_bytes, from `bytes` on and
// returns how many; 0 at its end.
std::size_t fill(Walk& walk, std::uint8_t* bytes);
}  // namespace detail

// Calls sink(const std::uint8_t* bytes, std::size_t count), as often as it
// needs, with the bytes a controller's RAM takes for the rectangle
// (x, y, w, h) of the display, in that RAM's order; each call has 1 to
// chunk_bytes bytes, which are the sink's to read during the call only.
// The sink is called from this function's frame, which holds the chunk;
// the bytes are made in calls that return before it is called.
template <class Sink>
void stream(const std::uint8_t* frame, int width, int height, Layout layout, int x, int y, int w,
            int h, Sink&& sink) {
  detail::Walk walk{frame, width, height, layout, 0, 0, 0, 0, 0};
  if (!detail::start(walk, x, y, w, h)) return;
  std::uint8_t bytes[chunk_bytes];
  for (std::size_t count; (count = detail::fill(walk, bytes)) != 0;) {
    sink(static_cast<const std::uint8_t*>(bytes), count);
  }
}

}  // namespace mono::panel
