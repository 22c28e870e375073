// A frame buffer for drawing tests, followed by a guard region, with a
// renderer bound to it and helpers that show regions of it as pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "renderer/low_level_renderer.h"

class Canvas {
 public:
  static constexpr std::uint8_t guard_byte = 0xA5;
  static constexpr int guard_size = 64;

  Canvas(int width, int height);
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int width() const { return w; }
  int height() const { return h; }
  std::uint8_t* bytes() { return storage.data(); }
  const std::uint8_t* bytes() const { return storage.data(); }
  int byte_count() const { return static_cast<int>(storage.size()) - guard_size; }

  bool pixel(int x, int y) const;
  // Every set pixel, row by row.
  std::vector<std::pair<int, int>> set_pixels() const;
  int count_set() const { return static_cast<int>(set_pixels().size()); }
  bool guard_intact() const;

  // The region as rows of '#' (set) and '.' (clear), one line per row.
  std::string region(int x, int y, int region_w, int region_h) const;

  // Compares the region whose top-left pixel is (x, y) with `expected`, a
  // picture in the same notation; indentation and blank lines are ignored,
  // and the picture's own size gives the region's size. On a mismatch the
  // message shows both pictures side by side.
  testing::AssertionResult shows(int x, int y, const std::string& expected) const;

 private:
  int w;
  int h;
  std::vector<std::uint8_t> storage;

 public:
  LowLevelRenderer renderer;
};

// The rows of a picture written as a raw string, without indentation.
std::vector<std::string> picture_rows(const std::string& picture);
