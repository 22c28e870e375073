// Build step: turns a PBM image (plain P1 or raw P4) into the comma-separated
// bytes of a packed one-bit bitmap in the display's sense of bits.
//
//   pbm_to_inc INPUT.pbm OUTPUT.inc WIDTH HEIGHT
//
// PBM marks ink with 1; the display's pictures mark the light ground with 1
// and ink with 0, so every pixel is complemented. Rows are packed back to
// back without padding, first pixel in the most significant bit. The image
// must have exactly the given size.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

int fail(const std::string& message) {
  std::cerr << "pbm_to_inc: " << message << "\n";
  return 1;
}

// Skips white space and '#' comments in a PBM header.
void skip_space(const std::string& data, std::size_t& pos) {
  while (pos < data.size()) {
    if (data[pos] == '#') {
      while (pos < data.size() && data[pos] != '\n') ++pos;
    } else if (std::isspace(static_cast<unsigned char>(data[pos]))) {
      ++pos;
    } else {
      return;
    }
  }
}

bool read_number(const std::string& data, std::size_t& pos, long& value) {
  skip_space(data, pos);
  std::size_t start = pos;
  while (pos < data.size() && std::isdigit(static_cast<unsigned char>(data[pos]))) ++pos;
  if (pos == start) return false;
  value = std::strtol(data.c_str() + start, nullptr, 10);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return fail("usage: pbm_to_inc INPUT.pbm OUTPUT.inc WIDTH HEIGHT");
  const long want_w = std::strtol(argv[3], nullptr, 10);
  const long want_h = std::strtol(argv[4], nullptr, 10);

  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return fail(std::string("cannot read ") + argv[1]);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  if (data.size() < 2 || data[0] != 'P' || (data[1] != '1' && data[1] != '4')) {
    return fail("not a PBM file (P1 or P4)");
  }
  const bool plain = data[1] == '1';
  std::size_t pos = 2;
  long w = 0;
  long h = 0;
  if (!read_number(data, pos, w) || !read_number(data, pos, h)) return fail("bad PBM header");
  if (w != want_w || h != want_h) {
    return fail("image is " + std::to_string(w) + " x " + std::to_string(h) + ", expected " +
                std::to_string(want_w) + " x " + std::to_string(want_h));
  }

  std::vector<bool> ink(static_cast<std::size_t>(w * h));
  if (plain) {
    for (std::size_t i = 0; i < ink.size(); ++i) {
      skip_space(data, pos);
      if (pos >= data.size() || (data[pos] != '0' && data[pos] != '1')) {
        return fail("plain PBM ends early or holds a character other than 0 and 1");
      }
      ink[i] = data[pos++] == '1';
    }
  } else {
    ++pos;  // the single white space character after the header
    const long row_bytes = (w + 7) / 8;
    if (data.size() - pos < static_cast<std::size_t>(row_bytes * h))
      return fail("raw PBM ends early");
    for (long y = 0; y < h; ++y) {
      for (long x = 0; x < w; ++x) {
        unsigned char byte =
            static_cast<unsigned char>(data[pos + static_cast<std::size_t>(y * row_bytes + x / 8)]);
        ink[static_cast<std::size_t>(y * w + x)] = ((byte >> (7 - x % 8)) & 1) != 0;
      }
    }
  }

  std::ostringstream out;
  const std::size_t bytes = (ink.size() + 7) / 8;
  for (std::size_t b = 0; b < bytes; ++b) {
    unsigned value = 0;
    for (std::size_t bit = 0; bit < 8; ++bit) {
      std::size_t p = b * 8 + bit;
      bool ground = p < ink.size() ? !ink[p] : true;
      if (ground) value |= 0x80u >> bit;
    }
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X,", value);
    out << text << ((b % 16 == 15) ? "\n" : "");
  }
  out << "\n";

  // Rewrite only on change, so unchanged pictures do not trigger rebuilds.
  std::ifstream old(argv[2], std::ios::binary);
  std::string previous((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
  if (previous != out.str()) {
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file) return fail(std::string("cannot write ") + argv[2]);
  }
  return 0;
}
