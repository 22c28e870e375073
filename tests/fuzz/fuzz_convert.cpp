// Fuzz target for the converter's readers: pictures (PNG, PNM), BDF fonts
// (as 6 x 8 tables and as proportional fonts) and its own headers, and the
// steps after a successful read: proportional fonts, read from BDF or from
// a header, are drawn with text of random UTF-8 at positions and box sizes
// up to the ends of int. The first byte picks the reader.
//
//   cmake --build --preset fuzz --target fuzz_convert
//   build/fuzz/tests/fuzz_convert -max_total_time=60 -rss_limit_mb=4096
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "renderer/font.h"
#include "renderer/font_encode.h"
#include "renderer/low_level_renderer.h"
#include "tools/convert/bdf.h"
#include "tools/convert/font_file.h"
#include "tools/convert/grey_image.h"
#include "tools/convert/header.h"

namespace {

constexpr int extremes[] = {INT_MIN, INT_MIN + 1, -70000, -300,  -1,          0,      1,
                            17,      63,          300,    70000, INT_MAX - 1, INT_MAX};

// Draws `text` with the font in a small buffer in every way, at positions
// and box sizes that `pick` chooses among small numbers and the ends of int.
void draw(const mono::Font& font, const std::string& text, std::uint32_t pick) {
  const auto next = [&pick]() {
    const int v = extremes[pick % (sizeof extremes / sizeof extremes[0])];
    pick = pick * 1103515245u + 12345u;
    return v;
  };
  std::uint8_t frame[64 * 32 / 8] = {};
  LowLevelRenderer r(frame, 64, 32);
  if (pick & 1) r.set_clip_rect(next(), next(), next(), next());
  mono::draw_text(r, next(), next(), text.c_str(), font, (pick & 2) != 0);
  mono::measure_text(text.c_str(), font);
  const mono::Align aligns[] = {mono::Align::start, mono::Align::middle, mono::Align::end};
  mono::draw_text_box(r, next(), next(), next(), next(), text.c_str(), font, aligns[pick % 3],
                      aligns[(pick / 3) % 3]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 4) {
    case 0: {
      convert::GreyImage image;
      if (!convert::decode_image(text, image).empty()) break;
      if (image.width * image.height > 1 << 16) break;  // large ones take long, not new paths
      const convert::GreyImage small =
          convert::scale_area(image, 1 + image.width / 3, 1 + image.height * 2);
      for (convert::Method m : {convert::Method::threshold, convert::Method::floyd_steinberg,
                                convert::Method::atkinson, convert::Method::ordered}) {
        convert::pack_bits(convert::to_ink(small, m, data[0]));
      }
      break;
    }
    case 1: {
      convert::BdfFont font;
      convert::parse_bdf(text, font);
      break;
    }
    case 2: {
      // A BDF font up to the first NUL, then the text to draw with it. The
      // first byte also picks the code points: printable ASCII, all of the
      // first plane, or everything.
      const std::size_t end = std::min(text.find('\0'), text.size());
      const std::string_view bdf = text.substr(0, end);
      const std::string utf8(end < text.size() ? text.substr(end + 1) : std::string_view());
      convert::FontRequest request;
      const std::uint32_t choice = data[0] / 4u;
      if (choice % 3 == 1) request.ranges = {{0, 0xFFFF}};
      if (choice % 3 == 2) request.ranges = {{0, 0x10FFFF}};
      convert::LoadedFont font;
      if (!convert::read_bdf(bdf, request, font).empty()) break;
      const mono::font_encode::Encoded encoded = mono::font_encode::encode(
          font.glyphs,
          {.ascent = font.ascent, .descent = font.descent, .line_height = font.line_height});
      if (encoded.error != nullptr) break;
      draw(encoded.font(), utf8, static_cast<std::uint32_t>(size) * 2654435761u + data[0]);
      break;
    }
    default: {
      // A header; a proportional font's tables, once checked, are drawn.
      convert::Header header;
      if (convert::parse_header(text, header).empty() && header.proportional) {
        draw(header.tables.font(), "Az\xC3\xA9\xE2\x82\xAC\xF0\x90\x8D\x88\xFF ?\n~",
             static_cast<std::uint32_t>(size));
      }
      break;
    }
  }
  return 0;
}
