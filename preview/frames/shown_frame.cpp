#include "preview/frames/shown_frame.h"

#include <limits>

#include "preview/frames/png_file.h"
#include "preview/scene/layout.h"

namespace preview {

ShownFrame::ShownFrame(int width, int height, const Look& look)
    : width_(width), height_(height), look_(look) {}

void ShownFrame::set(const std::uint8_t* bits) {
  bits_ = bits;
  expanded_ = false;
}

const std::uint8_t* ShownFrame::rgba() {
  if (!expanded_) {
    rgba_.resize(static_cast<std::size_t>(shown_width()) *
                 static_cast<std::size_t>(shown_height()) * 4);
    expand_frame_scaled(bits_, width_, height_, *look_.theme, look_.scale, look_.grid,
                        rgba_.data());
    expanded_ = true;
  }
  return rgba_.data();
}

bool ShownFrame::fits(std::string& error) const {
  const int any_side = std::numeric_limits<int>::max();
  const std::string why =
      frame_scale_limit(look_.scale, width_, height_, max_shown_pixels, any_side);
  if (why.empty()) return true;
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
  if (plain()) return png::write_bits(path, bits_, width_, height_, true, error, existing);
  return png::write_rgb(path, rgba(), shown_width(), shown_height(), look_.theme->set,
                        look_.theme->clear, error, existing);
}

}  // namespace preview
