/*
 * Allocates one bit per pixel with a run of known bytes behind them, and binds the renderer to the
 * front of that storage. pixel() is the one reader of single bits: set_pixels() and region() ask
 * it position by position, and shows() compares the text of region() with a parsed picture. None
 * of these readers writes, so a test can draw, look and draw again on one canvas.
 */
#include "tests/canvas.h"

#include <algorithm>
#include <sstream>

namespace {

// Rows follow each other without padding, so only the total is rounded up: 11 x 3 is 33 bits, 5
// bytes. The product is taken in 64 bits; when it is zero the guard is all there is.
std::size_t byte_size(int width, int height) {
  std::int64_t pixels = std::int64_t{width} * height;
  return pixels > 0 ? static_cast<std::size_t>((pixels + 7) / 8) : 0;
}

}  // namespace

Canvas::Canvas(int width, int height)
    : w(width),
      h(height),
      storage(byte_size(width, height) + guard_size, 0),
      renderer(storage.data(), width, height) {
  std::fill(storage.end() - guard_size, storage.end(), guard_byte);
}

// A position outside the canvas reads as clear, so region() may reach past the edges. The top bit
// is the leftmost pixel: p = 10 is bit 5 of byte 1.
bool Canvas::pixel(int x, int y) const {
  if (x < 0 || x >= w || y < 0 || y >= h) return false;
  std::int64_t p = std::int64_t{y} * w + x;
  return (storage[static_cast<std::size_t>(p / 8)] >> (7 - p % 8) & 1) != 0;
}

std::vector<std::pair<int, int>> Canvas::set_pixels() const {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (pixel(x, y)) out.emplace_back(x, y);
    }
  }
  return out;
}

bool Canvas::guard_intact() const {
  return std::all_of(storage.end() - guard_size, storage.end(),
                     [](std::uint8_t b) { return b == guard_byte; });
}

std::string Canvas::region(int x, int y, int region_w, int region_h) const {
  std::string out;
  for (int row = y; row < y + region_h; ++row) {
    for (int col = x; col < x + region_w; ++col) out += pixel(col, row) ? '#' : '.';
    out += '\n';
  }
  return out;
}

std::vector<std::string> picture_rows(const std::string& picture) {
  std::vector<std::string> rows;
  std::istringstream in(picture);
  std::string line;
  while (std::getline(in, line)) {
    std::string row;
    for (char c : line) {
      if (c != ' ' && c != '\t' && c != '\r') row += c;
    }
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

testing::AssertionResult Canvas::shows(int x, int y, const std::string& expected) const {
  std::vector<std::string> want = picture_rows(expected);
  int region_w = want.empty() ? 0 : static_cast<int>(want[0].size());
  for (const std::string& row : want) {
    if (static_cast<int>(row.size()) != region_w) {
      return testing::AssertionFailure() << "expected picture has rows of different widths";
    }
  }
  std::vector<std::string> got =
      picture_rows(region(x, y, region_w, static_cast<int>(want.size())));
  if (got == want) return testing::AssertionSuccess();
  std::ostringstream message;
  message << "region at (" << x << ", " << y << ") differs\n";
  // The heading is 8 letters long. A wider picture pads the heading, a narrower one its rows: 5
  // columns get 3 spaces.
  std::string pad(static_cast<std::size_t>(std::max(region_w, 8) - 8), ' ');
  message << "expected" << pad << "   actual\n";
  for (std::size_t i = 0; i < want.size(); ++i) {
    const std::string& g = i < got.size() ? got[i] : std::string();
    message << want[i] << std::string(static_cast<std::size_t>(std::max(8 - region_w, 0)), ' ')
            << (want[i] == g ? "   " : " ! ") << g << "\n";
  }
  return testing::AssertionFailure() << message.str();
}
