#include "tools/font_pictures.h"

#include <string>

#include "assets/fonts.h"
#include "font_serif_12.h"
#include "renderer/font.h"
#ifdef DOCS_TRUETYPE_FONT_FOUND
#include "font_dejavu_sans_12.h"
#include "font_dejavu_sans_24.h"
#include "font_dejavu_sans_48.h"
#endif

namespace font_pictures {

namespace {

const std::string degree_sign = "\xC2\xB0";

// The code points first .. last (below U+0800) as UTF-8.
std::string code_points(unsigned first, unsigned last) {
  std::string out;
  for (unsigned c = first; c <= last; ++c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Lines of text, one line height apart, the first one's ascent 3 rows below
// the top and every line 4 pixels from the left edge.
void lines(LowLevelRenderer& r, const mono::Font& font, const std::string* text, int count) {
  int y = 3 + font.ascent;
  for (int i = 0; i < count; ++i, y += font.line_height) r.draw_text(4, y, text[i].c_str(), font);
}

// The pangram, the letters, the figures and every sign of printable ASCII.
const std::string ascii_lines[] = {
    "The quick brown fox jumps",
    "over the lazy dog.",
    code_points('A', 'Z'),
    code_points('a', 'z'),
    "0123456789 12:30 -4.5 45 %",
    code_points('!', '/') + code_points(':', '@') + code_points('[', '`') + code_points('{', '~'),
};
constexpr int ascii_count = sizeof ascii_lines / sizeof ascii_lines[0];

}  // namespace

void sans_12(LowLevelRenderer& r) {
  lines(r, font_sans_12, ascii_lines, ascii_count);
  // The letters and signs of Latin-1 (U+00A0 .. U+00FF).
  const std::string latin_1[] = {
      code_points(0xC0, 0xD6),
      code_points(0xD8, 0xDF) + code_points(0xE0, 0xEA),
      code_points(0xEB, 0xF6) + code_points(0xF8, 0xFF),
      code_points(0xA1, 0xB6) + code_points(0xD7, 0xD7) + code_points(0xF7, 0xF7),
      code_points(0xB7, 0xBF) + " 21" + degree_sign + "C",
  };
  int y = 3 + font_sans_12.ascent + ascii_count * font_sans_12.line_height;
  for (const std::string& line : latin_1) {
    r.draw_text(4, y, line.c_str(), font_sans_12);
    y += font_sans_12.line_height;
  }
}

void serif_bdf(LowLevelRenderer& r) {
  // As ascii_lines, the capitals in two lines.
  const std::string text[] = {ascii_lines[0],        ascii_lines[1], code_points('A', 'M'),
                              code_points('N', 'Z'), ascii_lines[3], ascii_lines[4],
                              ascii_lines[5]};
  lines(r, font_serif_12, text, static_cast<int>(sizeof text / sizeof text[0]));
}

void digits_40(LowLevelRenderer& r) {
  // Two lines, each with a text on the left and one against the right edge.
  const mono::Font& font = font_digits_40;
  const int top[] = {2, 2 + font.ascent + font.descent + 4};
  const char* left[] = {"12:30", "99%"};
  const std::string right[] = {"-5" + degree_sign + "C", "12h 30m 5s"};
  const int line = font.ascent + font.descent;
  for (int i = 0; i < 2; ++i) {
    r.draw_text(4, top[i] + font.ascent, left[i], font);
    r.draw_text_box(0, top[i], digits_width - 4, line, right[i].c_str(), font, mono::Align::end,
                    mono::Align::start);
  }
}

#ifdef DOCS_TRUETYPE_FONT_FOUND
namespace {

void truetype_sample(LowLevelRenderer& r) {
  // Each size on its line, 4 rows below the descent of the line above.
  const mono::Font* fonts[] = {&font_dejavu_sans_12, &font_dejavu_sans_24, &font_dejavu_sans_48};
  const char* text[] = {"12 px: The quick brown fox jumps over the lazy dog.",
                        "24 px: Sphinx of black quartz", "48 px: Jog 123"};
  int bottom = -2;
  for (int i = 0; i < 3; ++i) {
    const int y = bottom + 4 + fonts[i]->ascent;
    r.draw_text(4, y, text[i], *fonts[i]);
    bottom = y + fonts[i]->descent;
  }
}

}  // namespace
void (*const truetype)(LowLevelRenderer&) = truetype_sample;
#else
void (*const truetype)(LowLevelRenderer&) = nullptr;
#endif
const char* const truetype_source = DOCS_TRUETYPE_FONT " (Debian's fonts-dejavu-core)";

}  // namespace font_pictures
