/*
 * Turns a frame, given as packed bits or RGBA pixels, into the scaled picture that is shown, and
 * writes it as PNG. The two setters only keep the caller's pointer and mark the expansion as out
 * of date; rgba() expands on demand and then serves the same buffer until a setter runs again. A
 * setter must therefore come first, and its data must stay alive while the frame is in use.
 */
#include "preview/frames/shown_frame.h"

#include <cstring>
#include <limits>

#include "preview/frames/png_file.h"
#include "preview/scene/layout.h"

namespace preview {

namespace {

// `rgba`, width x height pixels, at `scale` into `out`, each pixel a block,
// with grid lines of `line` when `grid` and the scale is large enough.
void scale_pixels(const std::uint8_t* rgba, int width, int height, int scale, bool grid, Rgb line,
                  std::uint8_t* out) {
  const std::uint8_t line_pixel[4] = {line.r, line.g, line.b, 255};
  const bool with_grid = grid && scale >= grid_min_scale;
  const auto out_width = static_cast<std::size_t>(width) * static_cast<std::size_t>(scale);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* first =
        out + 4 * out_width * static_cast<std::size_t>(y) * static_cast<std::size_t>(scale);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* from =
          rgba + 4 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x));
      for (int i = 0; i < scale; ++i) {
        // Lines take the first column of a block, except at the left edge: at scale 8, pixel x = 2
        // has its line in output column 16.
        const bool on_line = with_grid && i == 0 && x > 0;
        std::uint8_t* to =
            first + 4 * (static_cast<std::size_t>(x) * static_cast<std::size_t>(scale) +
                         static_cast<std::size_t>(i));
        std::memcpy(to, on_line ? line_pixel : from, 3);
        to[3] = 255;
      }
    }
    // The block's other rows are copies of its first. The horizontal line below must be drawn
    // after this, or it would be copied over the whole block.
    for (int row = 1; row < scale; ++row) {
      std::memcpy(first + 4 * out_width * static_cast<std::size_t>(row), first, 4 * out_width);
    }
    if (with_grid && y > 0) {
      for (std::size_t sx = 0; sx < out_width; ++sx) std::memcpy(first + 4 * sx, line_pixel, 4);
    }
  }
}

}  // namespace

ShownFrame::ShownFrame(int width, int height, const Look& look)
    : width_(width), height_(height), look_(look) {}

void ShownFrame::set(const std::uint8_t* bits) {
  bits_ = bits;
  // Only one source is set at a time; rgba() and write_png choose their path by whether pixels_ is
  // null.
  pixels_ = nullptr;
  expanded_ = false;
}

void ShownFrame::set_pixels(const std::uint8_t* rgba) {
  pixels_ = rgba;
  bits_ = nullptr;
  expanded_ = false;
}

const std::uint8_t* ShownFrame::rgba() {
  if (!expanded_) {
    rgba_.resize(static_cast<std::size_t>(shown_width()) *
                 static_cast<std::size_t>(shown_height()) * 4);
    if (pixels_ != nullptr) {
      scale_pixels(pixels_, width_, height_, look_.scale, look_.grid, look_.theme->grid,
                   rgba_.data());
    } else {
      expand_frame_scaled(bits_, width_, height_, *look_.theme, look_.scale, look_.grid,
                          rgba_.data());
    }
    expanded_ = true;
  }
  return rgba_.data();
}

bool ShownFrame::fits(std::string& error) const {
  const int any_side = std::numeric_limits<int>::max();
  const std::string why =
      frame_scale_limit(look_.scale, width_, height_, max_shown_pixels, any_side);
  if (why.empty()) return true;
  // Worked out only for the message; 0 means that not even scale 1 fits.
  const int largest = largest_frame_scale(width_, height_, max_shown_pixels, any_side);
  error = why + (largest > 0 ? "; scale " + std::to_string(largest) + " is the largest that fits"
                             : "; no scale fits");
  return false;
}

bool ShownFrame::plain() const {
  return look_.scale == 1 && look_.theme->set == Rgb{255, 255, 255} &&
         look_.theme->clear == Rgb{0, 0, 0};
}

bool ShownFrame::write_png(const std::string& path, std::string& error, Existing existing) {
  // plain() judges the look alone, so colour pixels need their own test: bits_ is null for them.
  if (pixels_ == nullptr && plain())
    return png::write_bits(path, bits_, width_, height_, true, error, existing);
  return png::write_rgb(path, rgba(), shown_width(), shown_height(), look_.theme->set,
                        look_.theme->clear, error, existing);
}

}  // namespace preview
