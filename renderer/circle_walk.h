// The integer midpoint walk over one octant of a circle, shared by every
// circle-based operation so that arcs and corners are always pixels of the
// matching circle.
#pragma once

namespace renderer_detail {

// Calls visit(ox, oy) for each offset of the octant from (r, 0) towards the
// diagonal, in walk order. r = 0 visits (0, 0) once; r < 0 visits nothing.
template <class Visit>
void walk_circle_octant(int r, Visit&& visit) {
  int ox = r;
  int oy = 0;
  int err = 0;
  while (ox >= oy) {
    visit(ox, oy);
    if (err <= 0) {
      ++oy;
      err += 2 * oy + 1;
    }
    if (err > 0) {
      --ox;
      err -= 2 * ox + 1;
    }
  }
}

}  // namespace renderer_detail
