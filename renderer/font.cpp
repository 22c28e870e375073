// Text in proportional fonts: UTF-8, glyph look-up, bitmap decoding, lines
// in boxes. Glyphs reach the buffer as horizontal runs of ink drawn with
// draw_filled_rectangle, which keeps to the buffer and the clip rectangle.
#include "renderer/font.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "renderer/low_level_renderer.h"

namespace mono {
namespace {

constexpr unsigned no_glyph = 0xFFFFu;
// What next_code_point gives for an ill-formed part of the text.
constexpr std::uint32_t ill_formed = 0xFFFFFFFFu;
constexpr std::uint32_t replacement_character = 0xFFFDu;

// Pen positions stay within +-2^62: a glyph moves the pen by less than 2^16,
// so no sum of them leaves 64 bits.
constexpr std::int64_t pen_limit = std::int64_t{1} << 62;

int to_int(std::int64_t v) {
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

std::int64_t add_to_pen(std::int64_t pen, int advance) {
  pen += advance;
  return pen > pen_limit ? pen_limit : pen < -pen_limit ? -pen_limit : pen;
}

// Reads bit fields, most significant bit first, from a byte array.
class BitReader {
 public:
  BitReader(const std::uint8_t* bytes, std::uint32_t bit) : bytes(bytes), bit(bit) {}
  // The next field of n (0 .. 32) bits.
  std::uint32_t read(unsigned n) {
    std::uint32_t value = 0;
    while (n > 0) {
      const unsigned left = 8 - (bit & 7u);
      const unsigned take = n < left ? n : left;
      const unsigned byte = bytes[bit >> 3];
      value = (value << take) | ((byte >> (left - take)) & ((1u << take) - 1u));
      bit += take;
      n -= take;
    }
    return value;
  }
  bool read_bit() {
    const bool b = ((bytes[bit >> 3] >> (7 - (bit & 7u))) & 1u) != 0;
    ++bit;
    return b;
  }
  std::uint32_t position() const { return bit; }
  void seek(std::uint32_t to) { bit = to; }

 private:
  const std::uint8_t* bytes;
  std::uint32_t bit;
};

struct GlyphHeader {
  std::uint32_t offset;
  int w, h, xo, yo, advance;
  unsigned mode;
  bool has_ink() const { return w > 0 && h > 0; }
};

GlyphHeader glyph_header(const Font& f, unsigned g) {
  BitReader in(f.headers, g * f.header_bits());
  GlyphHeader out;
  out.offset = in.read(f.offset_bits);
  // Sizes are at most 8 bits and offsets at most 16 bits wide; the masks
  // keep the sums in int for any other widths.
  out.w = f.min_width + static_cast<int>(in.read(f.width_bits) & 0xFFu);
  out.h = f.min_height + static_cast<int>(in.read(f.height_bits) & 0xFFu);
  out.xo = f.min_x_offset + static_cast<int>(in.read(f.x_offset_bits) & 0xFFFFu);
  out.yo = f.min_y_offset + static_cast<int>(in.read(f.y_offset_bits) & 0xFFFFu);
  out.advance = f.min_advance + static_cast<int>(in.read(f.advance_bits) & 0xFFFFu);
  out.mode = in.read(f.mode_bits);
  if (out.w > 255 || out.h > 255) out.w = out.h = 0;
  return out;
}

std::uint32_t range_start(const std::uint16_t* r) { return (std::uint32_t{r[0]} << 16) | r[1]; }

// The glyph of code point c, or no_glyph.
unsigned find_glyph(const Font& f, std::uint32_t c) {
  const unsigned n = f.range_count;
  if (n == 0) return no_glyph;
  const std::uint16_t* const ranges = f.ranges;
  // The first range (ASCII, as a rule) directly, else the last range that
  // starts at c or before, by halving [lo, hi).
  unsigned lo = 0;
  std::uint32_t start = range_start(ranges);
  if (c < start || c - start >= ranges[2]) {
    unsigned hi = n;
    while (hi - lo > 1) {
      const unsigned mid = (lo + hi) / 2;
      if (range_start(ranges + 4 * mid) <= c) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    start = range_start(ranges + 4 * lo);
    if (c < start || c - start >= ranges[4 * lo + 2]) return no_glyph;
  }
  const std::uint32_t g = ranges[4 * lo + 3] + (c - start);
  return g < f.glyph_count ? g : no_glyph;
}

// The code point at p (before end) or ill_formed, moving p past it: a
// well-formed sequence whole, else its longest start that some well-formed
// sequence has, but at least one byte.
std::uint32_t next_code_point(const char*& p, const char* end) {
  const auto byte = [](const char* at) { return static_cast<unsigned char>(*at); };
  const unsigned lead = byte(p++);
  if (lead < 0x80) return lead;
  unsigned more;
  std::uint32_t c;
  // The range of the byte after the lead, narrower than 80 .. BF where that
  // keeps out overlong forms, surrogates and code points above U+10FFFF.
  unsigned low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    c = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    c = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    c = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return ill_formed;
  }
  for (; more > 0; --more) {
    if (p == end) return ill_formed;
    const unsigned b = byte(p);
    if (b < low || b > high) return ill_formed;
    c = (c << 6) | (b & 0x3Fu);
    ++p;
    low = 0x80;
    high = 0xBF;
  }
  return c;
}

// The glyph that the text at p draws, moving p past its bytes: no_glyph
// when it draws nothing.
unsigned next_glyph(const Font& f, const char*& p, const char* end) {
  const std::uint32_t c = next_code_point(p, end);
  if (c == ill_formed) return find_glyph(f, replacement_character);
  const unsigned g = find_glyph(f, c);
  if (g != no_glyph) return g;
  return f.default_glyph < f.glyph_count ? f.default_glyph : no_glyph;
}

// The pixels that drawing can reach: the clip rectangle, or the buffer while
// none is set, within columns and rows 0 .. INT_MAX - 1, where every pixel
// of every buffer lies. Half-open, in 64 bits so that glyph boxes compare
// with it without overflow.
struct Window {
  std::int64_t x0, y0, x1, y1;
};

Window reachable(const LowLevelRenderer& r) {
  int x, y, w, h;
  r.get_clip_rect(x, y, w, h);
  const auto cut = [](std::int64_t v) -> std::int64_t {
    return v < 0 ? 0 : v > INT_MAX ? INT_MAX : v;
  };
  return {cut(x), cut(y), cut(std::int64_t{x} + w), cut(std::int64_t{y} + h)};
}

// Draws one glyph's ink runs row by row; every run is cut to the window
// first, so that the renderer gets int arguments.
class GlyphPainter {
 public:
  GlyphPainter(LowLevelRenderer& r, const Window& window, bool color)
      : r(r), window(window), color(color) {}

  void draw(const Font& f, const GlyphHeader& g, std::int64_t left, std::int64_t top) {
    if (!g.has_ink()) return;
    if (left >= window.x1 || left + g.w <= window.x0 || top >= window.y1 ||
        top + g.h <= window.y0) {
      return;
    }
    this->left = left;
    this->top = top;
    // Rows first .. last - 1 are visible.
    const int first = top < window.y0 ? static_cast<int>(window.y0 - top) : 0;
    const int last = top + g.h > window.y1 ? static_cast<int>(window.y1 - top) : g.h;
    BitReader in(f.bitmaps, g.offset);
    const auto w = static_cast<std::uint32_t>(g.w);
    if (g.mode == 0) {
      for (int row = first; row < last; ++row) {
        in.seek(g.offset + static_cast<std::uint32_t>(row) * w);
        draw_row(in, row, g.w);
      }
    } else if (g.mode == 1) {
      std::uint32_t row_bits = g.offset;
      in.seek(g.offset + w);
      for (int row = 0; row < last; ++row) {
        if (row > 0 && !in.read_bit()) {
          row_bits = in.position();
          in.seek(row_bits + w);
        }
        if (row < first) continue;
        const std::uint32_t next = in.position();
        in.seek(row_bits);
        draw_row(in, row, g.w);
        in.seek(next);
      }
    } else if (g.mode == 2) {
      draw_runs(f, g, in, first, last);
    }
  }

 private:
  // The ink of one row of w bits from the reader's position.
  void draw_row(BitReader& in, int row, int w) {
    int start = -1;
    for (int col = 0; col < w; ++col) {
      if (in.read_bit()) {
        if (start < 0) start = col;
      } else if (start >= 0) {
        span(row, start, col);
        start = -1;
      }
    }
    if (start >= 0) span(row, start, w);
  }

  // A run length of fields of b bits, stopped once it passes `most`.
  static std::uint32_t run_number(BitReader& in, unsigned b, std::uint32_t most) {
    const std::uint32_t all_ones = (std::uint32_t{1} << b) - 1u;
    std::uint32_t n = 0;
    for (;;) {
      const std::uint32_t field = in.read(b);
      n += field;
      if (field != all_ones || all_ones == 0 || n > most) return n;
    }
  }

  void draw_runs(const Font& f, const GlyphHeader& g, BitReader& in, int first, int last) {
    const auto area = static_cast<std::uint32_t>(g.w) * static_cast<std::uint32_t>(g.h);
    std::uint32_t covered = 0;
    int row = 0, col = 0;
    bool ink = false, first_run = true;
    const unsigned clear_bits = f.clear_run_bits > 16 ? 16u : f.clear_run_bits;
    const unsigned ink_bits = f.ink_run_bits > 16 ? 16u : f.ink_run_bits;
    while (covered < area && row < last) {
      const std::uint32_t left_over = area - covered;
      std::uint32_t n = run_number(in, ink ? ink_bits : clear_bits, left_over);
      if (!first_run) ++n;
      first_run = false;
      if (n > left_over) n = left_over;
      covered += n;
      // The run from (row, col) on, a row's piece at a time.
      while (n > 0) {
        const auto piece =
            static_cast<std::uint32_t>(g.w - col) < n ? static_cast<std::uint32_t>(g.w - col) : n;
        if (ink && row >= first && row < last) {
          span(row, col, col + static_cast<int>(piece));
        }
        n -= piece;
        col += static_cast<int>(piece);
        if (col == g.w) {
          col = 0;
          ++row;
        }
      }
      ink = !ink;
    }
  }

  // Columns a .. b - 1 of a row of the glyph.
  void span(int row, int a, int b) {
    std::int64_t x0 = left + a, x1 = left + b;
    if (x0 < window.x0) x0 = window.x0;
    if (x1 > window.x1) x1 = window.x1;
    if (x0 >= x1) return;
    r.draw_filled_rectangle(static_cast<int>(x0), static_cast<int>(top + row),
                            static_cast<int>(x1 - x0), 1, color);
  }

  LowLevelRenderer& r;
  const Window& window;
  bool color;
  std::int64_t left = 0, top = 0;
};

// Draws the text from p to end with the pen starting at `pen` on the
// baseline `y`; returns the pen after it.
std::int64_t draw_glyphs(LowLevelRenderer& r, const Window& window, std::int64_t pen,
                         std::int64_t y, const char* p, const char* end, const Font& font,
                         bool color) {
  GlyphPainter painter(r, window, color);
  while (p < end) {
    const unsigned g = next_glyph(font, p, end);
    if (g == no_glyph) continue;
    const GlyphHeader header = glyph_header(font, g);
    painter.draw(font, header, pen + header.xo, y - header.yo - header.h);
    pen = add_to_pen(pen, header.advance);
  }
  return pen;
}

// One line of a box: the bytes begin .. end drawn (without the spaces that
// end it), their advance, and where the next line starts.
struct Line {
  const char* end;
  const char* next;
  std::int64_t advance;
};

// The line that starts at p (before text_end) in a box w wide.
Line break_line(const char* p, const char* text_end, int w, const Font& font) {
  std::int64_t pen = 0;
  // The end of the last word on the line and the pen there.
  const char* word_end = p;
  std::int64_t word_advance = 0;
  // Where the line breaks at spaces, once a word is followed by some.
  const char* space = nullptr;
  std::int64_t space_advance = 0;
  bool in_spaces = false;
  bool empty = true;
  const char* q = p;
  while (q < text_end) {
    if (*q == '\n') return {word_end, q + 1, word_advance};
    const char* const at = q;
    const unsigned g = next_glyph(font, q, text_end);
    const int advance = g == no_glyph ? 0 : glyph_header(font, g).advance;
    if (*at == ' ') {
      if (!in_spaces && word_end != p) {
        space = word_end;
        space_advance = word_advance;
      }
      in_spaces = true;
    } else {
      if (!empty && pen + advance > w) {
        if (space == nullptr) return {at, at, pen};
        const char* next = space;
        while (next < text_end && *next == ' ') ++next;
        return {space, next, space_advance};
      }
      in_spaces = false;
    }
    pen = add_to_pen(pen, advance);
    empty = false;
    if (!in_spaces) {
      word_end = q;
      word_advance = pen;
    }
  }
  return {word_end, text_end, word_advance};
}

}  // namespace

int draw_text(LowLevelRenderer& r, int x, int y, const char* utf8, const Font& font, bool color) {
  if (utf8 == nullptr) return x;
  return to_int(draw_glyphs(r, reachable(r), x, y, utf8, utf8 + std::strlen(utf8), font, color));
}

TextMetrics measure_text(const char* utf8, const Font& font) {
  std::int64_t pen = 0, ink_left = 0, ink_right = 0;
  bool inked = false;
  if (utf8 != nullptr) {
    const char* const end = utf8 + std::strlen(utf8);
    for (const char* p = utf8; p < end;) {
      const unsigned g = next_glyph(font, p, end);
      if (g == no_glyph) continue;
      const GlyphHeader header = glyph_header(font, g);
      if (header.has_ink()) {
        const std::int64_t left = pen + header.xo, right = left + header.w;
        if (!inked || left < ink_left) ink_left = left;
        if (!inked || right > ink_right) ink_right = right;
        inked = true;
      }
      pen = add_to_pen(pen, header.advance);
    }
  }
  return {to_int(pen), to_int(ink_left), to_int(ink_right),
          font.ascent, font.descent,     font.line_height};
}

int draw_text_box(LowLevelRenderer& r, int x, int y, int w, int h, const char* utf8,
                  const Font& font, Align horizontal, Align vertical, bool color) {
  if (utf8 == nullptr || w <= 0 || h <= 0) return 0;
  const char* const end = utf8 + std::strlen(utf8);
  // The lines that fit: the first takes ascent + descent rows, each further
  // one line_height more (any number when that is not positive).
  const int first_rows = font.ascent + font.descent;
  std::uint32_t most = 0;
  if (h >= first_rows) {
    const std::int64_t room = std::int64_t{h} - first_rows;
    most = font.line_height <= 0 ? UINT32_MAX
                                 : 1u + static_cast<std::uint32_t>(room) /
                                            static_cast<std::uint32_t>(font.line_height);
  }
  // The lines that are drawn, the height of their block and where the text
  // laid out ends.
  std::uint32_t lines = 0;
  std::int64_t block = first_rows;
  const char* laid_out = utf8;
  while (laid_out < end && lines < most) {
    laid_out = break_line(laid_out, end, w, font).next;
    if (lines > 0) block += font.line_height;
    ++lines;
  }
  if (lines == 0) return 0;

  std::int64_t top = y;
  if (vertical == Align::middle) top += (std::int64_t{h} - block) >> 1;
  if (vertical == Align::end) top += std::int64_t{h} - block;

  // Drawn inside the box's part of the clip rectangle (or of the buffer).
  int cx, cy, cw, ch;
  r.get_clip_rect(cx, cy, cw, ch);
  const bool clipping = r.is_clipping_enabled();
  const auto low = [](int a, int b) { return a > b ? a : b; };
  const auto high = [](std::int64_t a, std::int64_t b) { return a < b ? a : b; };
  const int bx = low(x, cx), by = low(y, cy);
  const std::int64_t bw = high(std::int64_t{x} + w, std::int64_t{cx} + cw) - bx;
  const std::int64_t bh = high(std::int64_t{y} + h, std::int64_t{cy} + ch) - by;
  r.set_clip_rect(bx, by, bw > 0 ? static_cast<int>(bw) : 0, bh > 0 ? static_cast<int>(bh) : 0);
  const Window window = reachable(r);

  std::int64_t baseline = top + font.ascent;
  for (const char* p = utf8; p < laid_out; baseline += font.line_height) {
    const Line line = break_line(p, end, w, font);
    std::int64_t pen = x;
    if (horizontal == Align::middle) pen += (std::int64_t{w} - line.advance) >> 1;
    if (horizontal == Align::end) pen += std::int64_t{w} - line.advance;
    draw_glyphs(r, window, pen, baseline, p, line.end, font, color);
    p = line.next;
  }

  if (clipping) {
    r.set_clip_rect(cx, cy, cw, ch);
  } else {
    r.reset_clip_rect();
  }
  const std::int64_t bytes = laid_out - utf8;
  return bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
}

}  // namespace mono
