// Fuzz target for the converter's readers: pictures (PNG, PNM), BDF fonts
// and its own headers, and the steps after a successful read. The first
// byte picks the reader.
//
//   cmake --build --preset fuzz --target fuzz_convert
//   build/fuzz/tests/fuzz_convert -max_total_time=60 -rss_limit_mb=4096
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/convert/bdf.h"
#include "tools/convert/grey_image.h"
#include "tools/convert/header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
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
    default: {
      convert::Header header;
      convert::parse_header(text, header);
      break;
    }
  }
  return 0;
}
