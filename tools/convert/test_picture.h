// A grey test picture for judging the conversion of pictures to one bit: a
// ramp from black to white, shaded balls on a diagonal gradient and a row
// of flat grey steps. And the sheet of docs/ that shows it converted with
// each method.
#pragma once

#include "preview/frames/png_file.h"
#include "tools/convert/grey_image.h"

namespace convert {

// Any size from 1 x 1; the design scales with it.
GreyImage test_picture(int width, int height);

// The test picture and its conversions (threshold 128, ordered,
// Floyd-Steinberg, Atkinson), each labelled, ink black, at twice the size.
preview::png::GreyImage dithering_sheet();

}  // namespace convert
