// Text in proportional fonts: UTF-8, glyph look-up, bitmap decoding and
// lines in boxes. Glyphs go straight into the buffer, their bitmaps' bits
// copied row by row into the part of the renderer's visible window that
// they meet.
//
// The small cores (Cortex-M0+) have few registers, and every operation's
// stack must stay within 256 bytes there, so the work is cut into steps
// whose frames stack at most two deep under the operation's own: the
// state they share lives in one TextPainter object in that frame, the
// steps that only read or decode (look-ups, headers, bitmap walks) are
// leaves, and the state of breaking a line and that of drawing a glyph,
// never needed at once, share their room.
#include "renderer/font.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "renderer/bits.h"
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

[[gnu::always_inline]] inline unsigned read_bit(const std::uint8_t* bytes, std::uint32_t at) {
  return (unsigned{bytes[at >> 3]} >> (7 - (at & 7u))) & 1u;
}

// The field of n (0 .. 32) bits from bit `at` of `bytes` on, its first bit
// the most significant, moving `at` past it. Bit by bit: the steps that
// read fields call nothing for it.
[[gnu::always_inline]] inline std::uint32_t read_field(const std::uint8_t* bytes, std::uint32_t& at,
                                                       unsigned n) {
  std::uint32_t value = 0;
  for (; n > 0; --n) value = (value << 1) | read_bit(bytes, at++);
  return value;
}

struct GlyphHeader {
  std::uint32_t offset;
  std::int16_t xo, yo, advance;
  std::uint8_t w, h, mode;
  bool has_ink() const { return w > 0 && h > 0; }
};

[[gnu::noinline]] void read_header(const Font& f, unsigned g, GlyphHeader& out) {
  std::uint32_t at = g * f.header_bits();
  // The fields in turn. Sizes are at most 8 bits and offsets at most 16
  // bits wide; the masks keep the sums in int for any other widths.
  const std::uint8_t* const bits = f.headers;
  out.offset = read_field(bits, at, f.offset_bits);
  const int w = f.min_width + static_cast<int>(read_field(bits, at, f.width_bits) & 0xFFu);
  const int h = f.min_height + static_cast<int>(read_field(bits, at, f.height_bits) & 0xFFu);
  out.xo = static_cast<std::int16_t>(
      f.min_x_offset + static_cast<int>(read_field(bits, at, f.x_offset_bits) & 0xFFFFu));
  out.yo = static_cast<std::int16_t>(
      f.min_y_offset + static_cast<int>(read_field(bits, at, f.y_offset_bits) & 0xFFFFu));
  out.advance = static_cast<std::int16_t>(
      f.min_advance + static_cast<int>(read_field(bits, at, f.advance_bits) & 0xFFFFu));
  out.mode = static_cast<std::uint8_t>(read_field(bits, at, f.mode_bits) & 3u);
  const bool sized = w <= 255 && h <= 255;
  out.w = static_cast<std::uint8_t>(sized ? w : 0);
  out.h = static_cast<std::uint8_t>(sized ? h : 0);
}

[[gnu::always_inline]] inline int glyph_advance(const Font& f, unsigned g) {
  const unsigned before =
      unsigned{f.offset_bits} + f.width_bits + f.height_bits + f.x_offset_bits + f.y_offset_bits;
  std::uint32_t at = g * f.header_bits() + before;
  const std::uint32_t field = read_field(f.headers, at, f.advance_bits) & 0xFFFFu;
  return static_cast<std::int16_t>(f.min_advance + static_cast<int>(field));
}

std::uint32_t range_start(const std::uint16_t* r) { return (std::uint32_t{r[0]} << 16) | r[1]; }

// The glyph of code point c, or no_glyph.
[[gnu::always_inline]] inline unsigned find_glyph(const Font& f, std::uint32_t c) {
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
[[gnu::always_inline]] inline std::uint32_t next_code_point(const char*& p, const char* end) {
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

// The glyph that the text at p (before end) draws, no_glyph when it draws
// nothing, in the low 16 bits; the bytes it takes above them.
[[gnu::always_inline]] inline std::uint32_t glyph_at(const Font& f, const char* p,
                                                     const char* end) {
  const char* const start = p;
  const std::uint32_t c = next_code_point(p, end);
  unsigned g = find_glyph(f, c == ill_formed ? replacement_character : c);
  if (g == no_glyph && c != ill_formed && f.default_glyph < f.glyph_count) g = f.default_glyph;
  return g | (static_cast<std::uint32_t>(p - start) << 16);
}

[[gnu::noinline]] std::uint32_t next_glyph(const Font& f, const char* p, const char* end) {
  return glyph_at(f, p, end);
}

}  // namespace

// A box: its left column and width, its text's end, and where the line
// after the one being drawn starts.
struct BoxLines {
  int x, w;
  const char* text_end;
  const char* line_next;
};

// Draws glyphs into a renderer's buffer inside its visible window, or a
// part of it, alone or as the lines of a box; a friend of LowLevelRenderer.
class TextPainter {
 public:
  TextPainter(LowLevelRenderer& r, const Font& font, bool color)
      : buffer(r.buffer),
        width(static_cast<std::uint32_t>(r.width)),
        zero(r.zero),
        x0(r.int_window().x0),
        y0(r.int_window().y0),
        x1(r.int_window().x1),
        y1(r.int_window().y1),
        font(font),
        color(color) {}

  // The pen on the baseline: where a text starts and, once drawn, where it
  // ends.
  std::int64_t pen = 0, baseline = 0;
  // Draws the text from p to end.
  [[gnu::noinline]] void draw(const char* p, const char* end) {
    while (p < end) {
      const std::uint32_t next = next_glyph(font, p, end);
      p += next >> 16;
      if ((next & 0xFFFFu) == no_glyph) continue;
      state.glyph = GlyphState{};
      read_header(font, next & 0xFFFFu, state.glyph.header);
      if (place()) {
        const unsigned mode = state.glyph.header.mode;
        if (mode == 0) plain();
        if (mode == 1) rows();
        if (mode == 2) runs();
      }
      pen = add_to_pen(pen, state.glyph.header.advance);
    }
  }

  // The box's lines from `text` on that fit in h rows; the text they take
  // ends where the last one's next line would start (line_next). The first
  // line takes ascent + descent rows, each further one line_height more
  // (any number when that is not positive).
  [[gnu::noinline]] std::uint32_t fit(const char* text, int h) {
    const int first_rows = font.ascent + font.descent;
    std::uint32_t most = 0;
    if (h >= first_rows) {
      most = font.line_height <= 0 ? UINT32_MAX
                                   : 1u + static_cast<std::uint32_t>(h - first_rows) /
                                              static_cast<std::uint32_t>(font.line_height);
    }
    std::uint32_t count = 0;
    for (const char* p = text; p < lines.text_end && count < most; p = lines.line_next) {
      break_line(p);
      ++count;
    }
    return count;
  }

  // Places the block of `count` lines in the box of rows y .. y + h - 1 as
  // `vertical` says, and keeps drawing inside the box from now on.
  [[gnu::noinline]] void place_block(int y, int h, Align vertical, std::uint32_t count) {
    // The rows that the block leaves free: a line's rows, and line_height
    // for each further line.
    std::int64_t room = std::int64_t{h} - font.ascent - font.descent;
    for (std::uint32_t k = 1; k < count; ++k) room -= font.line_height;
    // The baseline one line above the first, as each line moves it down.
    baseline = std::int64_t{y} + font.ascent - font.line_height;
    if (vertical == Align::middle) baseline += room >> 1;
    if (vertical == Align::end) baseline += room;
    const std::int64_t right = std::int64_t{lines.x} + lines.w, bottom = std::int64_t{y} + h;
    if (lines.x > x0) x0 = lines.x;
    if (y > y0) y0 = y;
    if (right < x1) x1 = static_cast<int>(right);
    if (bottom < y1) y1 = static_cast<int>(bottom);
    // A box beside the window leaves none.
    if (x1 < x0) x1 = x0;
    if (y1 < y0) y1 = y0;
  }

  // The line of the box that starts at p: its baseline, where its text
  // ends, where its pen starts; returns where its text ends.
  [[gnu::noinline]] const char* start_line(const char* p) {
    baseline += font.line_height;
    break_line(p);
    const int advance = state.line.word_advance;
    pen = lines.x;
    if (horizontal == Align::middle) pen += (std::int64_t{lines.w} - advance) >> 1;
    if (horizontal == Align::end) pen += std::int64_t{lines.w} - advance;
    return state.line.word_end;
  }

  // The box, and the line of it being drawn.
  BoxLines lines{};

 private:
  // Breaks the line of the box that starts at p: sets where the text it
  // draws ends (without the spaces that end it), that text's advance, and
  // where the next line starts. Its pen is kept in int, cut to its range: a
  // line that goes past it has more than 65535 glyphs, which no box is
  // wide enough for.
  [[gnu::noinline]] void break_line(const char* p) {
    state.line = LineState{0, p, 0, nullptr, 0};
    LineState& s = state.line;
    const char* const text_end = lines.text_end;
    lines.line_next = text_end;
    for (const char* q = p; q < text_end;) {
      const char c = *q;
      if (c == '\n') {
        lines.line_next = q + 1;
        break;
      }
      const std::uint32_t next = glyph_at(font, q, text_end);
      const int advance = (next & 0xFFFFu) == no_glyph ? 0 : glyph_advance(font, next & 0xFFFFu);
      const std::int64_t moved = std::int64_t{s.pen} + advance;
      if (c == ' ') {
        // Spaces right after a word: where the line may break.
        if (s.word_end == q && q != p) {
          s.space_end = q;
          s.space_advance = s.word_advance;
        }
      } else if (q != p && moved > lines.w) {
        lines.line_next = q;
        if (s.space_end != nullptr) {
          s.word_end = s.space_end;
          s.word_advance = s.space_advance;
          const char* after = s.space_end;
          while (after < text_end && *after == ' ') ++after;
          lines.line_next = after;
        }
        break;
      }
      s.pen = to_int(moved);
      q += next >> 16;
      if (c != ' ') {
        s.word_end = q;
        s.word_advance = s.pen;
      }
    }
  }

  // Whether the glyph has ink and its box meets the window at the pen; if
  // so, its visible columns c0 .. c1 - 1 and rows r0 .. r1 - 1 and the
  // buffer's bit of its pixel (c0, r0).
  [[gnu::noinline]] bool place() {
    GlyphState& g = state.glyph;
    if (!g.header.has_ink()) return false;
    const std::int64_t left = pen + g.header.xo, top = baseline - g.header.yo - g.header.h;
    if (left >= x1 || left + g.header.w <= x0 || top >= y1 || top + g.header.h <= y0) {
      return false;
    }
    // Now -255 < left < x1 and -255 < top < y1, and the differences below
    // hold in 32 bits unsigned.
    const int l = static_cast<int>(left), t = static_cast<int>(top);
    const auto first = [](int low, int at) {
      return static_cast<std::uint8_t>(
          at < low ? static_cast<unsigned>(low) - static_cast<unsigned>(at) : 0u);
    };
    const auto end = [](int high, int at, unsigned size) {
      const unsigned room = static_cast<unsigned>(high) - static_cast<unsigned>(at);
      return static_cast<std::uint8_t>(room < size ? room : size);
    };
    g.c0 = first(x0, l);
    g.c1 = end(x1, l, g.header.w);
    g.r0 = first(y0, t);
    g.r1 = end(y1, t, g.header.h);
    g.at = renderer_detail::row_start(static_cast<std::uint32_t>(t + g.r0), width, zero) +
           static_cast<std::uint32_t>(l + g.c0);
    return g.c0 < g.c1 && g.r0 < g.r1;
  }

  // Row r's visible columns from bit `from` of the bitmap, where the row's
  // column 0 is.
  [[gnu::always_inline]] void copy_row(unsigned r, std::uint32_t from) const {
    const GlyphState& g = state.glyph;
    const std::uint8_t* const bits = font.bitmaps;
    std::uint32_t to = g.at + (r - g.r0) * width;
    from += g.c0;
    for (unsigned count = g.c1 - g.c0; count > 0;) {
      const unsigned offset = to & 7u;
      const unsigned n = count < 8 - offset ? count : 8 - offset;
      const unsigned skip = from & 7u;
      // The next byte of the bitmap only when the bits reach into it.
      unsigned word = unsigned{bits[from >> 3]} << 8;
      if (skip + n > 8) word |= bits[(from >> 3) + 1];
      const unsigned mask = ((word >> (16 - skip - n)) & ((1u << n) - 1u)) << (8 - offset - n);
      std::uint8_t& byte = buffer[to >> 3];
      byte = static_cast<std::uint8_t>(color ? byte | mask : byte & ~mask);
      to += n;
      from += n;
      count -= n;
    }
  }

  // Mode 0: the rows one after another.
  [[gnu::noinline]] void plain() const {
    const GlyphState& g = state.glyph;
    for (unsigned r = g.r0; r < g.r1; ++r) copy_row(r, g.header.offset + r * g.header.w);
  }

  // Mode 1: rows that repeat the one above, or come with their own bits.
  [[gnu::noinline]] void rows() const {
    const GlyphState& g = state.glyph;
    std::uint32_t row = g.header.offset, next = g.header.offset + g.header.w;
    for (unsigned r = 0; r < g.r1; ++r) {
      if (r > 0 && read_bit(font.bitmaps, next++) == 0) {
        row = next;
        next += g.header.w;
      }
      if (r >= g.r0) copy_row(r, row);
    }
  }

  // Mode 2: runs of clear and ink pixels, read up to the last visible row.
  [[gnu::noinline]] void runs() {
    // The header's offset walks through the bitmap from here on.
    GlyphState& g = state.glyph;
    const unsigned w = g.header.w;
    std::uint32_t run = 0;  // what is left of the current run
    unsigned kind = 2;      // 0 clear, 1 ink; 2 before the first run
    for (unsigned r = 0; r < g.r1; ++r) {
      for (unsigned c = 0; c < w;) {
        if (run == 0) {
          // The next run: its number, plus one but for the first run (a
          // clear one, which may be empty).
          const bool first = kind == 2;
          kind = kind == 0 ? 1 : 0;
          run = run_number(kind != 0 ? font.ink_run_bits : font.clear_run_bits);
          if (!first) ++run;
          if (run == 0) continue;
        }
        const unsigned take = run < w - c ? run : w - c;
        if (kind == 1 && r >= g.r0) fill(r, c, take);
        c += take;
        run -= take;
      }
    }
  }

  // The next run number of mode 2 from the offset on, in fields of b bits: a
  // field of all ones adds and goes on. Stopped past 2^16, beyond any box.
  [[gnu::always_inline]] std::uint32_t run_number(unsigned b) {
    GlyphState& g = state.glyph;
    if (b > 16) b = 16;
    const std::uint32_t all_ones = (std::uint32_t{1} << b) - 1u;
    std::uint32_t n = 0;
    for (;;) {
      const std::uint32_t field = read_field(font.bitmaps, g.header.offset, b);
      n += field;
      if (field != all_ones || all_ones == 0 || n > 0x10000u) return n;
    }
  }

  // The visible part of columns c .. c + n - 1 of row r, all ink.
  [[gnu::always_inline]] void fill(unsigned r, unsigned c, unsigned n) const {
    const GlyphState& g = state.glyph;
    const unsigned a = c > g.c0 ? c : g.c0, b = c + n < g.c1 ? c + n : g.c1;
    if (a >= b) return;
    std::uint32_t to = g.at + (r - g.r0) * width + (a - g.c0);
    for (unsigned count = b - a; count > 0;) {
      const unsigned offset = to & 7u;
      const unsigned k = count < 8 - offset ? count : 8 - offset;
      const unsigned mask = (0xFFu >> offset) & ~(0xFFu >> (offset + k));
      std::uint8_t& byte = buffer[to >> 3];
      byte = static_cast<std::uint8_t>(color ? byte | mask : byte & ~mask);
      to += k;
      count -= k;
    }
  }

  // The renderer's buffer and the window in it.
  std::uint8_t* buffer;
  std::uint32_t width;
  std::uint32_t zero;  // the bit of pixel (0, 0), renderer_detail::row_start
  int x0, y0, x1, y1;
  const Font& font;
  bool color;

 public:
  // How the lines of a box are aligned.
  Align horizontal = Align::start;

 private:
  // The glyph being drawn and its visible part, or the line being broken:
  // never both at once.
  struct GlyphState {
    GlyphHeader header;
    std::uint32_t at;
    std::uint8_t c0, c1, r0, r1;
  };
  struct LineState {
    int pen;
    // The end of the last word and the pen there; the same for the word
    // before the last run of spaces.
    const char* word_end;
    int word_advance;
    const char* space_end;
    int space_advance;
  };
  union {
    GlyphState glyph;
    LineState line;
  } state{};
};

int draw_text(LowLevelRenderer& r, int x, int y, const char* utf8, const Font& font, bool color) {
  if (utf8 == nullptr) return x;
  TextPainter painter(r, font, color);
  painter.pen = x;
  painter.baseline = y;
  painter.draw(utf8, utf8 + std::strlen(utf8));
  return to_int(painter.pen);
}

TextMetrics measure_text(const char* utf8, const Font& font) {
  std::int64_t pen = 0, ink_left = 0, ink_right = 0;
  bool inked = false;
  if (utf8 != nullptr) {
    const char* const end = utf8 + std::strlen(utf8);
    GlyphHeader header;
    for (const char* p = utf8; p < end;) {
      const std::uint32_t next = next_glyph(font, p, end);
      p += next >> 16;
      if ((next & 0xFFFFu) == no_glyph) continue;
      read_header(font, next & 0xFFFFu, header);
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
  TextPainter painter(r, font, color);
  BoxLines& box = painter.lines;
  box.x = x;
  box.w = w;
  painter.horizontal = horizontal;
  box.text_end = utf8 + std::strlen(utf8);
  const std::uint32_t count = painter.fit(utf8, h);
  if (count == 0) return 0;
  const char* const laid_out = box.line_next;
  painter.place_block(y, h, vertical, count);
  for (const char* p = utf8; p < laid_out; p = box.line_next) {
    painter.draw(p, painter.start_line(p));
  }
  const std::int64_t bytes = laid_out - utf8;
  return bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
}

}  // namespace mono

int LowLevelRenderer::draw_text(int x, int y, const char* utf8, const mono::Font& font,
                                bool color) {
  return mono::draw_text(*this, x, y, utf8, font, color);
}

int LowLevelRenderer::draw_text_box(int x, int y, int w, int h, const char* utf8,
                                    const mono::Font& font, mono::Align horizontal,
                                    mono::Align vertical, bool color) {
  return mono::draw_text_box(*this, x, y, w, h, utf8, font, horizontal, vertical, color);
}
