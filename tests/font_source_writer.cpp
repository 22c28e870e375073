// Writes the test fonts' tables as C++ definitions, as the font encoder's
// source() gives them, into a header for the test that compares them with
// the fonts encoded at compile time: font_source_writer OUTPUT.
#include <cstdio>
#include <string>

#include "renderer/font_encode.h"
#include "tests/test_fonts.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: font_source_writer OUTPUT\n");
    return 2;
  }
  namespace fe = mono::font_encode;
  std::string text =
      "// Written by font_source_writer.\n#pragma once\n\n#include <cstdint>\n\n"
      "#include \"renderer/font.h\"\n\n";
  text += fe::source(
      fe::encode(fe::parse_sheet(test_fonts::small_sheet, 5, 2), test_fonts::small_metrics),
      "written_small");
  text += fe::source(fe::encode(fe::parse_sheet(test_fonts::sans_sheet, 10, 3),
                                {.ascent = 10, .descent = 3, .line_height = 14}),
                     "written_sans");
  text += fe::source(fe::encode(std::vector<fe::Glyph>{}, {}), "written_empty");
  // Complete under a temporary name, then renamed.
  const std::string temporary = std::string(argv[1]) + ".tmp";
  std::FILE* out = std::fopen(temporary.c_str(), "w");
  if (out == nullptr) {
    std::fprintf(stderr, "font_source_writer: cannot write %s\n", temporary.c_str());
    return 1;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (std::fclose(out) != 0 || !written || std::rename(temporary.c_str(), argv[1]) != 0) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "font_source_writer: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
