// Drawing calls that the device and the host regenerate alike from a seed:
// the random calls of testing/calls.h, optionally with their arguments pushed
// to the edges of int, and the hash a frame is compared by.
#pragma once

#include <cstdint>

#include "testing/calls.h"

namespace sequences {

// A random call for a width x height buffer; of `kind` unless that is
// `any`. With `wild`, about half of its coordinates, sizes, radii, angles,
// spacings and scales become values at the edges of int instead.
inline constexpr int any = -1;
calls::Call random_call(calls::Random& random, int width, int height, int kind, bool wild);

// FNV-1a of the bytes.
std::uint32_t frame_hash(const std::uint8_t* bytes, int size);

}  // namespace sequences
