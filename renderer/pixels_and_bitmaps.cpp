// Construction, clipping, single pixels, whole-buffer operations and bitmaps.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "assets/fonts.h"
#include "renderer/bits.h"
#include "renderer/low_level_renderer.h"
#include "renderer/wide.h"

namespace {

// Number of bytes that hold width * height pixels; 0 when either size is not
// positive. Computed in 64 bits, so that no size can overflow it; a buffer
// that exists has a size that size_t holds.
std::size_t buffer_bytes(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  const std::uint64_t pixels = renderer_detail::wide_product(static_cast<std::uint32_t>(width),
                                                             static_cast<std::uint32_t>(height));
  return static_cast<std::size_t>((pixels + 7) >> 3);
}

// The rows that drawing reaches: those whose bit indices hold 32 bits, which
// is every row of a buffer of up to 2^32 bits. In 32-bit divisions only;
// inlined, so that a program that makes only full-buffer renderers keeps
// its one constructor as small as it was.
[[gnu::always_inline]] inline int drawable_rows(int width, int height) {
  if (width <= 0 || height <= 0) return height;
  const auto w = static_cast<std::uint32_t>(width);
  // floor(2^32 / w): one more than floor((2^32 - 1) / w) where w divides 2^32.
  const std::uint64_t rows = std::uint64_t{renderer_detail::divide_32(UINT32_MAX, w).quotient} +
                             ((w & (w - 1)) == 0 ? 1u : 0u);
  return static_cast<std::uint64_t>(height) <= rows ? height : static_cast<int>(rows);
}

}  // namespace

LowLevelRenderer::LowLevelRenderer(std::uint8_t* buffer, int width, int height)
    : buffer(buffer),
      width(width),
      zero(0),
      top_row(0),
      end_row(drawable_rows(width, height)),
      buffer_rows(height),
      font(&font_acme_5_outlines),
      clip_enabled(false),
      clip_x(0),
      clip_y(0),
      clip_w(width),
      clip_h(end_row),
      window{0, 0, width, end_row} {}

// The page's rows that are display rows and lie within its first 2^32 bits,
// in 64 bits, where no sum overflows; none (0 .. 0) when that leaves none,
// or the display or the page has no positive size, which leaves no buffer.
LowLevelRenderer::LowLevelRenderer(std::uint8_t* buffer, int width, int height, int first_row,
                                   int rows)
    : LowLevelRenderer(buffer, width, 0) {
  if (width <= 0 || height <= 0 || rows <= 0) return;
  buffer_rows = rows;
  const std::int64_t from = std::max(first_row, 0);
  const std::int64_t to =
      std::min(std::int64_t{first_row} + drawable_rows(width, rows), std::int64_t{height});
  if (from >= to) return;
  top_row = static_cast<int>(from);
  end_row = static_cast<int>(to);
  zero = 0u - static_cast<std::uint32_t>(first_row) * static_cast<std::uint32_t>(width);
  reset_clip_rect();
}

void LowLevelRenderer::set_font(const FontTable* font) {
  if (font != nullptr) this->font = font;
}

void LowLevelRenderer::set_clip_rect(int x, int y, int w, int h) {
  clip_x = x;
  clip_y = y;
  clip_w = w;
  clip_h = h;
  clip_enabled = true;
  find_clipped_window();
}

void LowLevelRenderer::reset_clip_rect() {
  clip_x = 0;
  clip_y = 0;
  clip_w = width;
  clip_h = end_row;
  clip_enabled = false;
  window = {0, top_row, width, end_row};
}

bool LowLevelRenderer::is_clipping_enabled() const { return clip_enabled; }

bool LowLevelRenderer::is_point_in_clip_rect(int x, int y) {
  if (!clip_enabled) return true;
  return x >= clip_x && std::int64_t{x} < std::int64_t{clip_x} + clip_w && y >= clip_y &&
         std::int64_t{y} < std::int64_t{clip_y} + clip_h;
}

void LowLevelRenderer::invert_buffer() {
  const std::size_t n = buffer_bytes(width, buffer_rows);
  std::size_t i = 0;
  // A register's width at a time.
  for (; i + sizeof(std::uintptr_t) <= n; i += sizeof(std::uintptr_t)) {
    std::uintptr_t word;
    std::memcpy(&word, buffer + i, sizeof word);
    word = ~word;
    std::memcpy(buffer + i, &word, sizeof word);
  }
  for (; i < n; ++i) buffer[i] = static_cast<std::uint8_t>(~buffer[i]);
}

void LowLevelRenderer::clear_buffer() {
  const std::size_t n = buffer_bytes(width, buffer_rows);
  if (n > 0) std::memset(buffer, 0, n);
}

void LowLevelRenderer::set_pixel(int x, int y, bool color) {
  if (x < 0 || x >= width || y < top_row || y >= end_row) return;
  if (!is_point_in_clip_rect(x, y)) return;
  // Inside the buffer, bit indices hold 32 bits.
  renderer_detail::write_bit(buffer, row_bit(y) + static_cast<std::uint32_t>(x), color);
}

void LowLevelRenderer::draw_bitmap(const std::uint8_t* bitmap, int x, int y, int w, int h,
                                   bool invert) {
  if (bitmap == nullptr || w <= 0 || h <= 0) return;
  const IntWindow win = int_window();
  if (x >= win.x1 || y >= win.y1) return;
  // The source rows i0 .. i1 - 1 and columns j0 .. j1 - 1 that land in the
  // window (none when it is empty). Now x < x1 and y < y1, so the
  // differences are below 2^32.
  const auto i0 =
      y < win.y0 ? static_cast<std::uint32_t>(win.y0) - static_cast<std::uint32_t>(y) : 0u;
  const auto i1 = std::min(static_cast<std::uint32_t>(h),
                           static_cast<std::uint32_t>(win.y1) - static_cast<std::uint32_t>(y));
  const auto j0 =
      x < win.x0 ? static_cast<std::uint32_t>(win.x0) - static_cast<std::uint32_t>(x) : 0u;
  const auto j1 = std::min(static_cast<std::uint32_t>(w),
                           static_cast<std::uint32_t>(win.x1) - static_cast<std::uint32_t>(x));
  if (i0 >= i1 || j0 >= j1) return;
  // From here on the visible part's bit indices in the buffer hold 32 bits.
  const auto stride = static_cast<std::uint32_t>(width);
  std::uint32_t to = renderer_detail::row_start(static_cast<std::uint32_t>(y) + i0, stride, zero) +
                     static_cast<std::uint32_t>(x) + j0;
  // The source is in memory, so its byte offsets hold a pointer.
  std::uint64_t from = renderer_detail::wide_product(i0, static_cast<std::uint32_t>(w)) + j0;
  std::uint32_t rows = i1 - i0;
  std::uint32_t count = j1 - j0;
  if (count == static_cast<std::uint32_t>(w) && w == width) {
    // Source and buffer rows are the same length: one run for all rows.
    count *= rows;
    rows = 1;
  }
  for (; rows != 0; --rows, to += stride, from += static_cast<std::uint32_t>(w)) {
    renderer_detail::or_bits(buffer, to, bitmap + static_cast<std::size_t>(from >> 3),
                             static_cast<unsigned>(from & 7), count, invert);
  }
}
