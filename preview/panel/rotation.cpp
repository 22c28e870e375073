/*
 * Accepts only the exact decimal form of an enumerator's value, so "090" is refused and leaves
 * `out` untouched.
 */
#include "preview/panel/rotation.h"

namespace preview::panel {

bool parse_rotation(std::string_view text, Rotation& out, std::string& error) {
  for (Rotation r : {Rotation::r0, Rotation::r90, Rotation::r180, Rotation::r270}) {
    if (text == std::to_string(static_cast<int>(r))) {
      out = r;
      return true;
    }
  }
  std::string shown(text.substr(0, 40));
  // A line break here would split the one-line error.
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  error = "'" + shown + "' is not a rotation of 0, 90, 180 or 270 degrees";
  return false;
}

}  // namespace preview::panel
