// Comparing terminal attributes in tests.
#pragma once

#include <termios.h>

#include <algorithm>
#include <iterator>

// The same flags and control characters.
inline bool same_attributes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}
