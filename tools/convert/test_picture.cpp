/*
 * Computes a grey picture from a formula and lays out a sheet comparing it with its one-bit
 * conversions. design() gives the grey at a point of the unit square, and test_picture() averages
 * it over each pixel. dithering_sheet() puts the source and four results of to_ink into a grey
 * buffer while the renderer draws the labels into a separate one-bit frame; enlarged() merges the
 * two, labels on top.
 */
#include "tools/convert/test_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/fonts.h"
#include "renderer/low_level_renderer.h"
#include "tools/convert/preview.h"

namespace convert {

namespace {

// Grey 0 to 255 of the design at (u, v), both from 0 to 1 across the picture.
float design(float u, float v) {
  if (v < 0.2f) return 255.0f * u;  // the ramp
  if (v >= 0.86f) {                 // eight flat steps, black to white
    // The cap keeps u = 1 in the last step. u = 0.3 falls in step 2, grey 255 * 2 / 7, about 73.
    const int step = std::min(7, static_cast<int>(u * 8.0f));
    return 255.0f * static_cast<float>(step) / 7.0f;
  }
  struct Ball {
    float u, v, r;
  };
  constexpr Ball balls[] = {{0.22f, 0.53f, 0.2f}, {0.55f, 0.5f, 0.13f}, {0.8f, 0.6f, 0.17f}};
  // Aspect 4:3, so that balls stay round in a 4:3 picture.
  for (const Ball& b : balls) {
    // Offsets are measured in radii, with r a share of the height. On 128 x 96, r = 0.2 is 19.2
    // pixels down, and 0.15 of the width, also 19.2 pixels, across.
    const float dx = (u - b.u) * 4.0f / 3.0f / b.r;
    const float dy = (v - b.v) / b.r;
    const float d2 = dx * dx + dy * dy;
    if (d2 < 1.0f) {
      // A sphere lit from the upper left.
      const float nz = std::sqrt(1.0f - d2);
      // The dot product of the surface normal with a light direction of nearly unit length. The
      // ball's centre gets 20 + 235 * 0.62, about 166; parts turned away are held at 0 and keep
      // the base grey of 20.
      const float light = std::max(0.0f, (-dx * 0.5f - dy * 0.6f + nz * 0.62f));
      return std::min(255.0f, 20.0f + 235.0f * light);
    }
  }
  // Runs from 60 at the upper left to just under 190 at the lower right, so it needs no clamping.
  return 60.0f + 130.0f * (u * 0.6f + (v - 0.2f) * 0.6f);  // the ground
}

// Panels are 4:3, the shape for which design() draws round balls.
constexpr int panel_width = 128;
constexpr int panel_height = 96;
constexpr int gap = 8;
constexpr int label_height = 12;
constexpr int sheet_scale = 2;

}  // namespace

GreyImage test_picture(int width, int height) {
  GreyImage image;
  image.width = width;
  image.height = height;
  image.value.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // Each pixel is the mean of 4 x 4 samples, so edges are smooth.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float sum = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          // Samples sit at the centres of a 4 x 4 grid, at 0.125, 0.375, 0.625 and 0.875 of the
          // pixel.
          sum += design((static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f) /
                            static_cast<float>(width),
                        (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f) /
                            static_cast<float>(height));
        }
      }
      // Whole values from 0 to 255, so the sheet's cast to a byte loses nothing.
      image.value[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)] = std::round(sum / 16.0f);
    }
  }
  return image;
}

preview::png::GreyImage dithering_sheet() {
  // Gaps also run along the outer edges: 416 x 240 before enlarging, 832 x 480 after.
  const int width = 3 * panel_width + 4 * gap;
  const int height = 2 * (panel_height + label_height) + 3 * gap;
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                 255);
  auto put = [&](int x, int y, std::uint8_t value) {
    grey[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
         static_cast<std::size_t>(x)] = value;
  };
  // Labels are drawn by the renderer into a frame of their own.
  std::vector<std::uint8_t> labels(
      (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) + 7) / 8, 0);
  LowLevelRenderer renderer(labels.data(), width, height);
  renderer.set_font(&font_BMplain);

  const GreyImage source = test_picture(panel_width, panel_height);
  struct Panel {
    const char* label;
    bool grey;
    Method method;
  };
  const Panel panels[] = {{"source (grey)", true, Method::threshold},
                          {"threshold 128", false, Method::threshold},
                          {"ordered", false, Method::ordered},
                          {"floyd-steinberg", false, Method::floyd_steinberg},
                          {"atkinson", false, Method::atkinson}};
  for (int i = 0; i < 5; ++i) {
    // Three panels a row: i = 4 is column 1 of row 1, at left 144 and top 124.
    const int left = gap + (i % 3) * (panel_width + gap);
    const int top = gap + (i / 3) * (panel_height + label_height + gap);
    const std::vector<std::uint8_t> ink = to_ink(source, panels[i].method, 128);
    // Running from -1 to panel_width includes the corners. The frame lies in the gap and the label
    // strip, so it covers no panel pixel and put() stays within the buffer.
    for (int x = -1; x <= panel_width; ++x) {  // a grey frame around the panel
      put(left + x, top - 1, 160);
      put(left + x, top + panel_height, 160);
    }
    for (int y = 0; y < panel_height; ++y) {
      put(left - 1, top + y, 160);
      put(left + panel_width, top + y, 160);
    }
    for (int y = 0; y < panel_height; ++y) {
      for (int x = 0; x < panel_width; ++x) {
        const std::size_t p =
            static_cast<std::size_t>(y) * panel_width + static_cast<std::size_t>(x);
        put(left + x, top + y,
            panels[i].grey ? static_cast<std::uint8_t>(source.value[p]) : (ink[p] ? 0 : 255));
      }
    }
    renderer.draw_string(left, top + panel_height + 4, panels[i].label, 0);
  }
  // The return type is spelled out because the plain 0 and the stored byte would deduce different
  // types.
  return enlarged(width, height, sheet_scale, [&](int x, int y) -> std::uint8_t {
    if (bit_at(labels, width, x, y)) return 0;
    return grey[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)];
  });
}

}  // namespace convert
