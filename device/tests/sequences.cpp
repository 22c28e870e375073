#include "device/tests/sequences.h"

#include <climits>
#include <iterator>

namespace sequences {

namespace {

// Values at the edges of what an int argument can be, and of what its
// squares and doubled error terms can hold.
constexpr int edges[] = {INT_MIN, INT_MIN + 1, -1073741824, -46341,      -46340,
                         -32768,  -1,          0,           1,           32767,
                         46340,   46341,       1073741823,  INT_MAX - 1, INT_MAX};

int edge(calls::Random& random) {
  return edges[random.range(0, static_cast<int>(std::size(edges)) - 1)];
}

}  // namespace

calls::Call random_call(calls::Random& random, int width, int height, int kind, bool wild) {
  calls::Call c = calls::random_call(random, width, height);
  while (kind != any && static_cast<int>(c.kind) != kind) {
    c = calls::random_call(random, width, height);
  }
  if (!wild) return c;
  using calls::Kind;
  // Arguments that must stay as they are: the bitmap's size (its source
  // holds w * h bits) and the font's index.
  int keep_from = 6;
  if (c.kind == Kind::draw_bitmap) keep_from = 2;
  if (c.kind == Kind::set_font) keep_from = 0;
  for (int i = 0; i < keep_from; ++i) {
    if (random.chance(50)) c.a[i] = edge(random);
  }
  for (auto& [x, y] : c.points) {
    if (random.chance(50)) x = edge(random);
    if (random.chance(50)) y = edge(random);
  }
  return c;
}

std::uint32_t frame_hash(const std::uint8_t* bytes, int size) {
  std::uint32_t h = 2166136261u;
  for (int i = 0; i < size; ++i) {
    h ^= bytes[i];
    h *= 16777619u;
  }
  return h;
}

}  // namespace sequences
