// Making mono::Font tables (renderer/font.h) from glyph pixels, at compile
// time or on the host:
//
//   encode(glyphs, metrics)      the tables of a font, or what is wrong
//   parse_sheet(sheet, a, d)     glyphs drawn as ASCII art
//   fixed<[] { return ...; }>()  compile-time tables as one constant object
//   source(encoded, name)        the tables as C++ definitions, for headers
//
// At compile time, a sheet becomes a font like this:
//
//   constexpr auto tiny_tables = mono::font_encode::fixed<[] {
//     return mono::font_encode::encode(mono::font_encode::parse_sheet(sheet, 6, 2),
//                                      {.ascent = 6, .descent = 2, .line_height = 9});
//   }>();
//   constexpr mono::Font tiny = tiny_tables.font();
//
// and a fault in the sheet or the glyphs stops the compilation there. Each
// of the two encodings that fixed makes (one to size the tables, one to
// fill them) is one constant evaluation, within the compiler's limits on
// those: the 95 printable ASCII glyphs of a 13-row sheet take about 750 000
// of clang's steps, of its default 1 048 576 (-fconstexpr-steps); g++'s
// limits are wider. The containers used here (std::vector) take memory
// from the heap only when the encoder runs on the host; at compile time
// nothing is left of them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "renderer/font.h"

namespace mono::font_encode {

// One glyph: its code point, ink box (w x h, offsets xo and yo as in
// renderer/font.h) and advance, and its pixels: h rows of w bytes from the
// top, each row from the left, 0 for clear and anything else for ink. The
// box need not be tight; the encoder trims it to the ink.
struct Glyph {
  char32_t code_point = 0;
  int w = 0;
  int h = 0;
  int xo = 0;
  int yo = 0;
  int advance = 0;
  std::vector<std::uint8_t> pixels;
};

// A default code point that no font has: no default glyph.
inline constexpr char32_t no_default_glyph = 0xFFFFFFFFu;

// The font's line metrics, and the code point whose glyph is drawn for code
// points the font lacks (none when the font lacks that one too).
struct Metrics {
  int ascent = 0;
  int descent = 0;
  int line_height = 0;
  char32_t default_code_point = U'?';
};

// The tables of a font, or the first fault found (error not null, tables
// empty).
struct Encoded {
  const char* error = nullptr;
  // Every field but the three table pointers, which are null.
  Font info{};
  std::vector<std::uint8_t> headers;
  std::vector<std::uint8_t> bitmaps;
  std::vector<std::uint16_t> ranges;

  // The font over these tables, valid while they are.
  constexpr Font font() const {
    Font f = info;
    f.headers = headers.empty() ? nullptr : headers.data();
    f.bitmaps = bitmaps.empty() ? nullptr : bitmaps.data();
    f.ranges = ranges.empty() ? nullptr : ranges.data();
    return f;
  }
  // Bytes of the three tables.
  constexpr std::size_t table_bytes() const {
    return headers.size() + bitmaps.size() + 2 * ranges.size();
  }
};

// Glyphs read from a sheet, or the first fault in it.
struct Sheet {
  const char* error = nullptr;
  std::vector<Glyph> glyphs;
};

namespace detail {

constexpr unsigned bits_for(std::uint64_t range) {
  unsigned b = 0;
  while (b < 64 && (range >> b) != 0) ++b;
  return b;
}

// Bits that the number n takes in fields of b (>= 1) bits.
constexpr std::uint64_t number_bits(std::uint32_t n, unsigned b) {
  const std::uint32_t all_ones = (std::uint32_t{1} << b) - 1u;
  return std::uint64_t{b} * (n / all_ones + 1);
}

class BitWriter {
 public:
  constexpr void put(std::uint32_t value, unsigned n) {
    bits += n;
    while (n > 0) {
      const unsigned take = n < 8 - count ? n : 8 - count;
      n -= take;
      pending = (pending << take) | ((value >> n) & ((1u << take) - 1u));
      count += take;
      if (count == 8) {
        bytes.push_back(static_cast<std::uint8_t>(pending));
        pending = 0;
        count = 0;
      }
    }
  }
  // A number in fields of b bits (see renderer/font.h, mode 2).
  constexpr void put_number(std::uint32_t n, unsigned b) {
    const std::uint32_t all_ones = (std::uint32_t{1} << b) - 1u;
    for (; n >= all_ones; n -= all_ones) put(all_ones, b);
    put(n, b);
  }
  // The bytes, the last one filled up with zeros.
  constexpr std::vector<std::uint8_t> finish() {
    if (count > 0) put(0, 8 - count);
    return bytes;
  }
  std::uint64_t bits = 0;

 private:
  std::vector<std::uint8_t> bytes;
  unsigned pending = 0, count = 0;
};

// Widths the encoder tries for run numbers.
inline constexpr unsigned max_run_bits = 8;

// A glyph trimmed to its ink, with what each way of writing its bitmap
// costs.
struct Trimmed {
  char32_t code_point = 0;
  int w = 0, h = 0, xo = 0, yo = 0, advance = 0;
  std::vector<std::uint8_t> pixels;  // w * h, 0 or 1
  std::uint64_t plain_bits = 0;
  std::uint64_t rows_bits = 0;
  // Run numbers of mode 2 cost b * (count + the sum of n / (2^b - 1)).
  std::uint64_t runs[2] = {};  // clear, ink
  std::uint64_t quotients[2][max_run_bits + 1] = {};
  constexpr bool has_ink() const { return w > 0; }
  constexpr std::uint64_t run_bits(unsigned clear, unsigned ink) const {
    return clear * (runs[0] + quotients[0][clear]) + ink * (runs[1] + quotients[1][ink]);
  }
  constexpr bool row_repeats(int row) const {
    const std::uint8_t* const p = pixels.data() + row * w;
    for (int col = 0; col < w; ++col) {
      if (p[col] != p[col - w]) return false;
    }
    return true;
  }
  // Calls f(ink, n) for each run number of mode 2.
  template <class F>
  constexpr void for_each_run(F f) const {
    const std::uint8_t* const p = pixels.data();
    const std::size_t area = pixels.size();
    std::size_t i = 0;
    bool ink = false, first = true;
    while (i < area) {
      std::size_t j = i;
      while (j < area && (p[j] != 0) == ink) ++j;
      const auto length = static_cast<std::uint32_t>(j - i);
      f(ink, first ? length : length - 1);
      first = false;
      ink = !ink;
      i = j;
    }
  }
};

constexpr bool in_int16(int v) { return v >= -32768 && v <= 32767; }

// Trims the glyph to its ink and finds its costs; error on a fault.
constexpr const char* trim(const Glyph& g, Trimmed& out) {
  if (g.code_point > 0x10FFFF) return "a code point above U+10FFFF";
  if (g.code_point >= 0xD800 && g.code_point <= 0xDFFF) return "a surrogate code point";
  if (g.w < 0 || g.h < 0 || g.w > 255 || g.h > 255) {
    return "a glyph box outside 0 .. 255 x 0 .. 255 pixels";
  }
  if (g.pixels.size() != static_cast<std::size_t>(g.w) * static_cast<std::size_t>(g.h)) {
    return "a glyph whose pixels are not w x h";
  }
  if (!in_int16(g.advance) || !in_int16(g.xo) || !in_int16(g.yo)) {
    return "a glyph offset or advance outside -32768 .. 32767";
  }
  out.code_point = g.code_point;
  out.advance = g.advance;
  const std::uint8_t* const source = g.pixels.data();
  int left = g.w, right = -1, top = g.h, bottom = -1;
  for (int row = 0; row < g.h; ++row) {
    const std::uint8_t* const p = source + row * g.w;
    for (int col = 0; col < g.w; ++col) {
      if (p[col] != 0) {
        if (col < left) left = col;
        if (col > right) right = col;
        if (top > row) top = row;
        bottom = row;
      }
    }
  }
  if (right < 0) return nullptr;  // no ink: w = h = 0 until the layout
  out.w = right - left + 1;
  out.h = bottom - top + 1;
  out.xo = g.xo + left;
  out.yo = g.yo + (g.h - 1 - bottom);
  if (!in_int16(out.xo) || !in_int16(out.yo)) {
    return "a glyph offset outside -32768 .. 32767 once trimmed to its ink";
  }
  out.pixels = std::vector<std::uint8_t>(static_cast<std::size_t>(out.w * out.h), 0);
  std::uint8_t* const pixels = out.pixels.data();
  for (int row = 0; row < out.h; ++row) {
    const std::uint8_t* const from = source + (row + top) * g.w + left;
    std::uint8_t* const to = pixels + row * out.w;
    for (int col = 0; col < out.w; ++col) to[col] = from[col] != 0 ? 1 : 0;
  }
  out.plain_bits = static_cast<std::uint64_t>(out.w) * static_cast<std::uint64_t>(out.h);
  out.rows_bits = static_cast<std::uint64_t>(out.w);
  for (int row = 1; row < out.h; ++row) {
    out.rows_bits += 1 + (out.row_repeats(row) ? 0u : static_cast<unsigned>(out.w));
  }
  out.for_each_run([&out](bool ink, std::uint32_t n) {
    ++out.runs[ink];
    for (unsigned b = 1; b <= max_run_bits && n >= (1u << b) - 1u; ++b) {
      out.quotients[ink][b] += n / ((1u << b) - 1u);
    }
  });
  return nullptr;
}

// The font's choice of bitmap modes (mode_bits) and run number widths.
struct Choice {
  unsigned mode_bits = 0, clear = 1, ink = 1;
};

constexpr std::uint64_t mode_cost(const Trimmed& t, const Choice& c, unsigned mode) {
  if (mode == 0) return t.plain_bits;
  if (mode == 1) return t.rows_bits;
  return t.run_bits(c.clear, c.ink);
}

// The mode of a glyph with ink that takes the fewest bits, the first of
// equals.
constexpr unsigned best_mode(const Trimmed& t, const Choice& c) {
  const unsigned modes = c.mode_bits == 0 ? 1u : c.mode_bits == 1 ? 2u : 3u;
  unsigned best = 0;
  for (unsigned m = 1; m < modes; ++m) {
    if (mode_cost(t, c, m) < mode_cost(t, c, best)) best = m;
  }
  return best;
}

constexpr Encoded failed(const char* error) {
  Encoded e;
  e.error = error;
  return e;
}

}  // namespace detail

constexpr Encoded encode(const std::vector<Glyph>& glyphs, const Metrics& metrics) {
  using namespace detail;
  if (!in_int16(metrics.ascent) || !in_int16(metrics.descent) || !in_int16(metrics.line_height)) {
    return failed("font metrics outside -32768 .. 32767");
  }
  if (glyphs.size() > 0xFFFF) return failed("more than 65535 glyphs");
  std::vector<Trimmed> trimmed;
  trimmed.reserve(glyphs.size());
  for (const Glyph& g : glyphs) {
    Trimmed t;
    if (const char* error = trim(g, t)) return failed(error);
    trimmed.push_back(std::move(t));
  }
  // In code point order, which most lists of glyphs already are.
  if (!std::is_sorted(trimmed.begin(), trimmed.end(), [](const Trimmed& a, const Trimmed& b) {
        return a.code_point < b.code_point;
      })) {
    std::sort(trimmed.begin(), trimmed.end(),
              [](const Trimmed& a, const Trimmed& b) { return a.code_point < b.code_point; });
  }
  for (std::size_t i = 1; i < trimmed.size(); ++i) {
    if (trimmed[i].code_point == trimmed[i - 1].code_point) {
      return failed("two glyphs for one code point");
    }
  }

  // Header fields: each the smallest width that holds its range. A glyph
  // without ink takes the smallest offsets, and w = 0 or h = 0, whichever
  // costs fewer bits, with the other size the smallest one.
  int w_min = 255, w_max = 0, h_min = 255, h_max = 0;
  int xo_min = 32767, xo_max = -32768, yo_min = 32767, yo_max = -32768;
  int advance_min = 32767, advance_max = -32768;
  bool any_ink = false, any_empty = false;
  for (const Trimmed& t : trimmed) {
    advance_min = std::min(advance_min, t.advance);
    advance_max = std::max(advance_max, t.advance);
    if (!t.has_ink()) {
      any_empty = true;
      continue;
    }
    any_ink = true;
    w_min = std::min(w_min, t.w);
    w_max = std::max(w_max, t.w);
    h_min = std::min(h_min, t.h);
    h_max = std::max(h_max, t.h);
    xo_min = std::min(xo_min, t.xo);
    xo_max = std::max(xo_max, t.xo);
    yo_min = std::min(yo_min, t.yo);
    yo_max = std::max(yo_max, t.yo);
  }
  if (!any_ink) w_min = w_max = h_min = h_max = xo_min = xo_max = yo_min = yo_max = 0;
  if (trimmed.empty()) advance_min = advance_max = 0;
  bool empty_by_width = true;
  if (any_empty && any_ink) {
    const unsigned by_width =
        bits_for(static_cast<unsigned>(w_max)) + bits_for(static_cast<unsigned>(h_max - h_min));
    const unsigned by_height =
        bits_for(static_cast<unsigned>(w_max - w_min)) + bits_for(static_cast<unsigned>(h_max));
    empty_by_width = by_width <= by_height;
    if (empty_by_width) {
      w_min = 0;
    } else {
      h_min = 0;
    }
  }

  // The bitmap modes and run widths that make the fewest bits: plain
  // bitmaps only, plain or rows, or any of the three.
  std::uint64_t plain = 0, plain_or_rows = 0;
  std::vector<std::uint64_t> without_runs;
  for (const Trimmed& t : trimmed) {
    const std::uint64_t rows = t.rows_bits < t.plain_bits ? t.rows_bits : t.plain_bits;
    plain += t.plain_bits;
    plain_or_rows += rows + 1;
    without_runs.push_back(rows);
  }
  Choice best;
  std::uint64_t best_bits = plain;
  if (plain_or_rows < best_bits) {
    best = {1, 1, 1};
    best_bits = plain_or_rows;
  }
  for (unsigned clear = 1; clear <= max_run_bits; ++clear) {
    for (unsigned ink = 1; ink <= max_run_bits; ++ink) {
      std::uint64_t bits = 0;
      for (std::size_t i = 0; i < trimmed.size(); ++i) {
        const std::uint64_t runs = trimmed[i].run_bits(clear, ink);
        bits += 2 + (runs < without_runs[i] ? runs : without_runs[i]);
      }
      if (bits < best_bits) {
        best = {2, clear, ink};
        best_bits = bits;
      }
    }
  }

  // The bitmaps, and each glyph's offset in them.
  BitWriter bitmaps;
  std::vector<std::uint64_t> offsets;
  std::vector<unsigned> modes;
  for (const Trimmed& t : trimmed) {
    offsets.push_back(bitmaps.bits);
    const unsigned mode = t.has_ink() ? best_mode(t, best) : 0u;
    modes.push_back(mode);
    if (!t.has_ink()) continue;
    const auto put_row = [&bitmaps, &t](int row) {
      const std::uint8_t* const p = t.pixels.data() + row * t.w;
      for (int col = 0; col < t.w; ++col) bitmaps.put(p[col], 1);
    };
    if (mode == 0) {
      for (int row = 0; row < t.h; ++row) put_row(row);
    } else if (mode == 1) {
      for (int row = 0; row < t.h; ++row) {
        if (row > 0) {
          const bool repeats = t.row_repeats(row);
          bitmaps.put(repeats ? 1u : 0u, 1);
          if (repeats) continue;
        }
        put_row(row);
      }
    } else {
      t.for_each_run([&bitmaps, &best](bool ink, std::uint32_t n) {
        bitmaps.put_number(n, ink ? best.ink : best.clear);
      });
    }
  }
  if (bitmaps.bits > 0xFFFFFFFFu) return failed("bitmaps of more than 2^32 - 1 bits");

  Font f{};
  f.glyph_count = static_cast<std::uint16_t>(trimmed.size());
  f.ascent = static_cast<std::int16_t>(metrics.ascent);
  f.descent = static_cast<std::int16_t>(metrics.descent);
  f.line_height = static_cast<std::int16_t>(metrics.line_height);
  f.offset_bits = static_cast<std::uint8_t>(bits_for(offsets.empty() ? 0 : offsets.back()));
  f.width_bits = static_cast<std::uint8_t>(bits_for(static_cast<unsigned>(w_max - w_min)));
  f.height_bits = static_cast<std::uint8_t>(bits_for(static_cast<unsigned>(h_max - h_min)));
  f.x_offset_bits = static_cast<std::uint8_t>(bits_for(static_cast<unsigned>(xo_max - xo_min)));
  f.y_offset_bits = static_cast<std::uint8_t>(bits_for(static_cast<unsigned>(yo_max - yo_min)));
  f.advance_bits =
      static_cast<std::uint8_t>(bits_for(static_cast<unsigned>(advance_max - advance_min)));
  f.mode_bits = static_cast<std::uint8_t>(best.mode_bits);
  f.clear_run_bits = static_cast<std::uint8_t>(best.clear);
  f.ink_run_bits = static_cast<std::uint8_t>(best.ink);
  f.min_width = static_cast<std::uint8_t>(w_min);
  f.min_height = static_cast<std::uint8_t>(h_min);
  f.min_x_offset = static_cast<std::int16_t>(xo_min);
  f.min_y_offset = static_cast<std::int16_t>(yo_min);
  f.min_advance = static_cast<std::int16_t>(advance_min);

  BitWriter headers;
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    const Trimmed& t = trimmed[i];
    const bool ink = t.has_ink();
    headers.put(static_cast<std::uint32_t>(offsets[i]), f.offset_bits);
    // Without ink both size fields are 0: w_min or h_min is 0.
    headers.put(ink ? static_cast<unsigned>(t.w - w_min) : 0u, f.width_bits);
    headers.put(ink ? static_cast<unsigned>(t.h - h_min) : 0u, f.height_bits);
    headers.put(ink ? static_cast<unsigned>(t.xo - xo_min) : 0u, f.x_offset_bits);
    headers.put(ink ? static_cast<unsigned>(t.yo - yo_min) : 0u, f.y_offset_bits);
    headers.put(static_cast<unsigned>(t.advance - advance_min), f.advance_bits);
    headers.put(modes[i], f.mode_bits);
  }

  // Runs of consecutive code points, at most 65535 to a range.
  std::vector<std::uint16_t> ranges;
  for (std::size_t i = 0; i < trimmed.size();) {
    std::size_t j = i + 1;
    while (j < trimmed.size() && j - i < 0xFFFF &&
           trimmed[j].code_point == trimmed[j - 1].code_point + 1) {
      ++j;
    }
    const char32_t first = trimmed[i].code_point;
    ranges.push_back(static_cast<std::uint16_t>(first >> 16));
    ranges.push_back(static_cast<std::uint16_t>(first & 0xFFFFu));
    ranges.push_back(static_cast<std::uint16_t>(j - i));
    ranges.push_back(static_cast<std::uint16_t>(i));
    i = j;
  }
  f.range_count = static_cast<std::uint16_t>(ranges.size() / 4);

  f.default_glyph = 0xFFFF;
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    if (trimmed[i].code_point == metrics.default_code_point) {
      f.default_glyph = static_cast<std::uint16_t>(i);
    }
  }

  Encoded e;
  e.info = f;
  e.headers = headers.finish();
  e.bitmaps = bitmaps.finish();
  e.ranges = ranges;
  return e;
}

// The same for the glyphs of a sheet, failing where it does.
constexpr Encoded encode(const Sheet& sheet, const Metrics& metrics) {
  if (sheet.error != nullptr) return detail::failed(sheet.error);
  return encode(sheet.glyphs, metrics);
}

// Glyphs drawn as ASCII art. A sheet is a series of bands. A band starts
// with a label line, ':' and then the code points of its glyphs separated
// by blanks, each one character (in UTF-8) or U+ and hexadecimal digits
// (U+0020 for the space). Exactly ascent + descent pixel lines follow, the
// glyphs' rows from the top, the baseline under the row ascent - 1: on each,
// one token of '#' (ink) and '.' (clear) per label, in the labels' order,
// separated by blanks. A glyph's token has the same width on each line, and
// that width is its advance: the glyph is its cell, with the pen at the
// cell's left edge. Lines outside bands that are not label lines are
// comments, but for lines of pixels, which are faults.
constexpr Sheet parse_sheet(std::string_view sheet, int ascent, int descent) {
  const auto fail = [](const char* error) {
    Sheet s;
    s.error = error;
    return s;
  };
  const int rows = ascent + descent;
  if (ascent < 0 || descent < 0 || rows < 1 || rows > 255) {
    return fail("ascent + descent is not 1 .. 255 rows");
  }
  const char* const text = sheet.data();
  const std::size_t size = sheet.size();
  const auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  Sheet out;
  std::size_t band = 0;  // the first glyph of the band being read
  int row = rows;        // the band's next pixel line; rows outside a band
  for (std::size_t pos = 0; pos < size;) {
    std::size_t end = pos;
    while (end < size && text[end] != '\n') ++end;
    std::size_t i = pos;
    const std::size_t line_end = end;
    pos = end + 1;
    while (i < line_end && is_blank(text[i])) ++i;
    if (row < rows) {
      // A pixel line of the band: a token of pixels per glyph.
      std::size_t glyph = band;
      while (i < line_end) {
        if (is_blank(text[i])) {
          ++i;
          continue;
        }
        std::size_t j = i;
        while (j < line_end && (text[j] == '.' || text[j] == '#')) ++j;
        if (j == i) return fail("a band has fewer pixel lines than ascent + descent");
        if (j < line_end && !is_blank(text[j])) {
          return fail("a pixel line holds characters other than '.', '#' and blanks");
        }
        if (glyph == out.glyphs.size()) {
          return fail("a pixel line holds more glyphs than its label line");
        }
        Glyph& g = out.glyphs[glyph++];
        const int width = static_cast<int>(j - i);
        if (row == 0) {
          if (width > 255) return fail("a glyph wider than 255 pixels");
          g.w = g.advance = width;
          g.pixels = std::vector<std::uint8_t>(static_cast<std::size_t>(width * rows), 0);
        } else if (width != g.w) {
          return fail("a glyph's pixel lines differ in width");
        }
        std::uint8_t* const p = g.pixels.data() + row * width;
        for (std::size_t k = i; k < j; ++k) {
          if (text[k] == '#') p[k - i] = 1;
        }
        i = j;
      }
      if (glyph == band) return fail("a band has fewer pixel lines than ascent + descent");
      if (glyph != out.glyphs.size()) {
        return fail("a pixel line holds fewer glyphs than its label line");
      }
      ++row;
      continue;
    }
    if (i == line_end) continue;
    if (text[i] != ':') {
      bool pixels = true;
      for (std::size_t k = i; k < line_end; ++k) {
        if (text[k] != '.' && text[k] != '#' && !is_blank(text[k])) pixels = false;
      }
      if (pixels) return fail("a pixel line outside a band");
      continue;  // a comment
    }
    // A label line: the band's glyphs.
    band = out.glyphs.size();
    for (++i; i < line_end;) {
      if (is_blank(text[i])) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < line_end && !is_blank(text[j])) ++j;
      const std::size_t length = j - i;
      const auto byte = [text, i](std::size_t k) {
        return static_cast<unsigned char>(text[i + k]);
      };
      const char* const bad = "a label is neither one character nor U+ and hex digits";
      char32_t c = 0;
      if (length > 2 && length <= 8 && text[i] == 'U' && text[i + 1] == '+') {
        for (std::size_t k = 2; k < length; ++k) {
          const char d = text[i + k];
          const int digit = d >= '0' && d <= '9'   ? d - '0'
                            : d >= 'A' && d <= 'F' ? d - 'A' + 10
                            : d >= 'a' && d <= 'f' ? d - 'a' + 10
                                                   : -1;
          if (digit < 0) return fail(bad);
          c = c * 16 + static_cast<char32_t>(digit);
        }
      } else {
        const unsigned lead = byte(0);
        const std::size_t bytes = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (length != bytes || (lead >= 0x80 && lead < 0xC2) || lead > 0xF4) return fail(bad);
        c = bytes == 1 ? lead : lead & (0x7Fu >> bytes);
        for (std::size_t k = 1; k < bytes; ++k) {
          if ((byte(k) & 0xC0u) != 0x80u) return fail(bad);
          c = (c << 6) | (byte(k) & 0x3Fu);
        }
      }
      Glyph g;
      g.code_point = c;
      g.h = rows;
      g.yo = -descent;
      out.glyphs.push_back(std::move(g));
      i = j;
    }
    if (out.glyphs.size() == band) return fail("a label line without labels");
    row = 0;
  }
  if (row < rows) return fail("a band has fewer pixel lines than ascent + descent");
  return out;
}

// Reached only when encoding fails at compile time: the compiler stops at
// the call and shows the fault it was given.
inline void encoding_failed(const char* /*error*/) {}

// A font's tables as one constant object, for fonts encoded at compile time.
template <std::size_t Headers, std::size_t Bitmaps, std::size_t Ranges>
struct FixedFont {
  std::uint8_t headers[Headers > 0 ? Headers : 1] = {};
  std::uint8_t bitmaps[Bitmaps > 0 ? Bitmaps : 1] = {};
  std::uint16_t ranges[Ranges > 0 ? Ranges : 1] = {};
  Font info{};
  static constexpr std::size_t table_bytes = Headers + Bitmaps + 2 * Ranges;

  constexpr Font font() const {
    Font f = info;
    f.headers = Headers > 0 ? headers : nullptr;
    f.bitmaps = Bitmaps > 0 ? bitmaps : nullptr;
    f.ranges = Ranges > 0 ? ranges : nullptr;
    return f;
  }
};

namespace detail {

struct TableSizes {
  std::size_t headers, bitmaps, ranges;
};

template <class Make>
consteval TableSizes sizes(Make make) {
  const Encoded e = make();
  if (e.error != nullptr) encoding_failed(e.error);
  return {e.headers.size(), e.bitmaps.size(), e.ranges.size()};
}

// Encodes again into tables of the sizes found: each of the two is a
// constant evaluation of its own, as compilers limit the work of each.
template <TableSizes Sizes, class Make>
consteval auto fill(Make make) {
  const Encoded e = make();
  FixedFont<Sizes.headers, Sizes.bitmaps, Sizes.ranges> out;
  for (std::size_t i = 0; i < Sizes.headers; ++i) out.headers[i] = e.headers[i];
  for (std::size_t i = 0; i < Sizes.bitmaps; ++i) out.bitmaps[i] = e.bitmaps[i];
  for (std::size_t i = 0; i < Sizes.ranges; ++i) out.ranges[i] = e.ranges[i];
  out.info = e.info;
  return out;
}

}  // namespace detail

// The tables that Make() gives (a lambda without captures that returns an
// Encoded), sized to fit. A fault stops the compilation.
template <auto Make>
consteval auto fixed() {
  return detail::fill<detail::sizes(Make)>(Make);
}

// Code point c as UTF-8 (any c up to 0x1FFFFF is written in the form of its
// length, surrogates too, so that tests can write ill-formed text with it).
inline std::string utf8(char32_t c) {
  std::string s;
  const auto put = [&s](char32_t v) { s += static_cast<char>(v); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
  return s;
}

// The tables as C++ definitions for a header that includes
// "renderer/font.h": arrays NAME_headers, NAME_bitmaps and NAME_ranges
// (those that are not empty) and `inline constexpr mono::Font NAME{...}`.
inline std::string source(const Encoded& e, std::string_view name) {
  std::string out;
  const auto number = [](std::uint32_t v, int digits) {
    std::string s = "0x";
    for (int d = digits - 1; d >= 0; --d) s += "0123456789ABCDEF"[(v >> (4 * d)) & 0xFu];
    return s;
  };
  const auto decimal = [](long v) { return std::to_string(v); };
  const auto array = [&](const char* type, const char* suffix, auto values, int digits,
                         int per_line) {
    if (values.empty()) return;
    out += "inline constexpr ";
    out += type;
    out += " ";
    out += name;
    out += suffix;
    out += "[] = {";
    for (std::size_t i = 0; i < values.size(); ++i) {
      out += i % static_cast<std::size_t>(per_line) == 0 ? "\n    " : " ";
      out += number(values[i], digits);
      out += ",";
    }
    out += "\n};\n";
  };
  out += "// " + decimal(e.info.glyph_count) + " glyphs in " +
         decimal(static_cast<long>(e.table_bytes())) + " bytes of tables.\n";
  array("std::uint8_t", "_headers", e.headers, 2, 12);
  array("std::uint8_t", "_bitmaps", e.bitmaps, 2, 12);
  array("std::uint16_t", "_ranges", e.ranges, 4, 8);
  const auto table = [&](const char* suffix, bool present) {
    return present ? std::string(name) + suffix : std::string("nullptr");
  };
  const Font& f = e.info;
  out += "inline constexpr mono::Font ";
  out += name;
  out += "{\n";
  out += "    .headers = " + table("_headers", !e.headers.empty()) + ",\n";
  out += "    .bitmaps = " + table("_bitmaps", !e.bitmaps.empty()) + ",\n";
  out += "    .ranges = " + table("_ranges", !e.ranges.empty()) + ",\n";
  const auto field = [&out, &decimal](const char* field_name, long v) {
    out += "    .";
    out += field_name;
    out += " = " + decimal(v) + ",\n";
  };
  field("glyph_count", f.glyph_count);
  field("range_count", f.range_count);
  field("default_glyph", f.default_glyph);
  field("ascent", f.ascent);
  field("descent", f.descent);
  field("line_height", f.line_height);
  field("offset_bits", f.offset_bits);
  field("width_bits", f.width_bits);
  field("height_bits", f.height_bits);
  field("x_offset_bits", f.x_offset_bits);
  field("y_offset_bits", f.y_offset_bits);
  field("advance_bits", f.advance_bits);
  field("mode_bits", f.mode_bits);
  field("clear_run_bits", f.clear_run_bits);
  field("ink_run_bits", f.ink_run_bits);
  field("min_width", f.min_width);
  field("min_height", f.min_height);
  field("min_x_offset", f.min_x_offset);
  field("min_y_offset", f.min_y_offset);
  field("min_advance", f.min_advance);
  out += "};\n";
  return out;
}

}  // namespace mono::font_encode
