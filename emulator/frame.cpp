#include "emulator/frame.h"

#include "preview/theme.h"

namespace emulator {

void expand_to_rgba(const std::uint8_t* bits, std::uint8_t* rgba, int pixel_count) {
  // The rows run on without padding, so the frame is one long row here.
  preview::expand_frame(bits, pixel_count, 1, preview::default_theme(), rgba);
}

}  // namespace emulator
