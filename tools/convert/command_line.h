// The command line of mono-convert: its options and the run of one verb.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/convert/font_file.h"
#include "tools/convert/grey_image.h"

namespace convert {

struct Options {
  std::string verb;  // "image", "font" or "preview"
  std::string input;
  std::string output;   // -o
  std::string preview;  // --preview
  std::string name;
  int width = 0;  // 0: not given
  int height = 0;
  Method method = Method::threshold;
  int threshold = 128;
  bool threshold_given = false;
  bool dither_given = false;
  bool invert = false;
  // --accent: a second plane of the accent colour's pixels.
  Accent accent = Accent::none;
  int scale = 0;  // of previews; 0: chosen from the size
  // Fonts: the code points, pixel height and default code point to read,
  // or the 6 x 8 table instead.
  FontRequest font;
  bool range_given = false;
  bool cell = false;
  bool help = false;
};

extern const char usage[];

// Empty on success, otherwise the one-line cause (naming the option).
std::string parse_options(const std::vector<std::string>& args, Options& options);

// Runs the command line (without the program name). Exit status: 0 done,
// 2 on any error, which is one line on `err`; warnings go to `err` too.
int run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace convert
