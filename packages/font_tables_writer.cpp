// Writes the tables of a proportional font that the renderer encodes from
// its sheet at compile time as a plain source: the same font, its tables
// written out by the font encoder's source() (renderer/font_encode.h). The
// packages (packages/CMakeLists.txt) carry these, so that their users'
// toolchains need neither the encoder's compile-time containers (GCC 12's
// constexpr std::vector) nor its compile time.
//
//   font_tables_writer OUTPUT.cpp
//
// Built once for each such font: MONO_FONT_SOURCE names the font's source,
// which makes its tables as a constant `tables` (font_encode::fixed) and
// defines the font MONO_FONT_NAME from them.
#include MONO_FONT_SOURCE

#include <cstdio>
#include <cstring>
#include <string>

#include "preview/frames/output_file.h"
#include "renderer/font_encode.h"

namespace {

template <std::size_t Headers, std::size_t Bitmaps, std::size_t Ranges>
mono::font_encode::Encoded encoded(
    const mono::font_encode::FixedFont<Headers, Bitmaps, Ranges>& f) {
  mono::font_encode::Encoded e;
  e.info = f.info;
  e.info.headers = nullptr;
  e.info.bitmaps = nullptr;
  e.info.ranges = nullptr;
  e.headers.assign(f.headers, f.headers + Headers);
  e.bitmaps.assign(f.bitmaps, f.bitmaps + Bitmaps);
  e.ranges.assign(f.ranges, f.ranges + Ranges);
  return e;
}

std::string source_text() {
  std::string text = "// " MONO_FONT_NAME ": the tables that " MONO_FONT_SOURCE
                     " encodes from its sheet at compile\n"
                     "// time, written out by font_tables_writer. Edit the sheet, not this file.\n"
                     "#include <cstdint>\n\n#include \"assets/fonts.h\"\n\nnamespace {\n\n";
  text += mono::font_encode::source(encoded(tables), "tables");
  text += "\n}  // namespace\n\nconstinit const mono::Font " MONO_FONT_NAME " = tables;\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf("usage: font_tables_writer OUTPUT.cpp\n\nWrites the tables of " MONO_FONT_NAME
                " (" MONO_FONT_SOURCE ") as plain definitions.\n");
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "font_tables_writer: expected one OUTPUT.cpp (--help for usage)\n");
    return 2;
  }
  const std::string text = source_text();
  preview::OutputFile out;
  std::string error;
  if (!out.open(argv[1], error)) {
    std::fprintf(stderr, "font_tables_writer: %s\n", error.c_str());
    return 1;
  }
  std::fwrite(text.data(), 1, text.size(), out.stream());
  if (!out.commit(error)) {
    std::fprintf(stderr, "font_tables_writer: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
