// Text in proportional fonts: UTF-8, glyph look-up, bitmap decoding and
// lines in boxes. Glyphs go straight into the buffer, their bitmaps' bits
// copied row by row into the part of the renderer's visible window that
// they meet.
//
// The small cores (Cortex-M0+) have few registers, and every operation's
// stack must stay within 256 bytes there, so the work is cut into steps
// whose frames stack at most two deep under the operation's own, with only
// a small leaf below that (a header field): the state they share lives in
// one TextPainter object in that frame, the steps that only read or decode
// (look-ups, headers, bitmap walks) are leaves, and the state of breaking a
// line and that of drawing a glyph, never needed at once, share their room.
//
// Builds for size (the device) take the least code: a header's fields are
// read bit by bit by one small call each, and a glyph is drawn pixel by
// pixel by one loop for every bitmap mode. measure_text walks the text with
// draw_text's own loop, and texts end at their NUL without a strlen. The
// desktop reads a glyph's header from one 64-bit window, and a glyph up to
// 57 pixels wide as rows of a 64-bit word read from its bitmap in one pass,
// each row written with one read-modify-write of eight bytes where the
// window's rows have them.
#include "renderer/font.h"

#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "renderer/bits.h"
#include "renderer/config.h"
#include "renderer/low_level_renderer.h"

namespace mono {
namespace {

using renderer_detail::size_optimised;

constexpr unsigned no_glyph = 0xFFFFu;
// What next_code_point gives for an ill-formed part of the text.
constexpr std::uint32_t ill_formed = 0xFFFFFFFFu;
constexpr std::uint32_t replacement_character = 0xFFFDu;

// Pen positions stay within +-2^62: a glyph moves the pen by less than 2^16,
// so no sum of them leaves 64 bits.
constexpr std::int64_t pen_limit = std::int64_t{1} << 62;

[[gnu::noinline]] int to_int(std::int64_t v) {
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// Where pointers are 32 bits a text holds fewer than 2^32 glyphs, which
// move a pen that starts within 2^33 of 0 by less than 2^47: no limit is
// reached.
std::int64_t add_to_pen(std::int64_t pen, int advance) {
  pen += advance;
  if constexpr (sizeof(void*) < 8) return pen;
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

// Builds for size: one reader of fields from any table, bit by bit, for
// headers, bitmap rows and run numbers alike.
struct BitReader {
  const std::uint8_t* bytes;
  std::uint32_t at;
  // The field of n (0 .. 32) bits from `at` on, moving past it.
  [[gnu::noinline]] std::uint32_t take(unsigned n) { return read_field(bytes, at, n); }
};

struct GlyphHeader {
  std::uint32_t offset;
  std::int16_t xo, yo, advance;
  std::uint8_t w, h, mode;
  bool has_ink() const { return w > 0 && h > 0; }
};

// The header from its fields, which next(n) gives in turn, n bits each.
template <class Next>
[[gnu::always_inline]] inline void header_from(const Font& f, Next next, GlyphHeader& out) {
  // Sizes are at most 8 bits and offsets at most 16 bits wide; the masks
  // keep the sums in int for any other widths.
  out.offset = next(f.offset_bits);
  const int w = f.min_width + static_cast<int>(next(f.width_bits) & 0xFFu);
  const int h = f.min_height + static_cast<int>(next(f.height_bits) & 0xFFu);
  out.xo =
      static_cast<std::int16_t>(f.min_x_offset + static_cast<int>(next(f.x_offset_bits) & 0xFFFFu));
  out.yo =
      static_cast<std::int16_t>(f.min_y_offset + static_cast<int>(next(f.y_offset_bits) & 0xFFFFu));
  out.advance =
      static_cast<std::int16_t>(f.min_advance + static_cast<int>(next(f.advance_bits) & 0xFFFFu));
  out.mode = static_cast<std::uint8_t>(next(f.mode_bits) & 3u);
  const bool sized = w <= 255 && h <= 255;
  out.w = static_cast<std::uint8_t>(sized ? w : 0);
  out.h = static_cast<std::uint8_t>(sized ? h : 0);
}

// The desktop's way through a font's headers, found once a text: field k
// of a header is (window >> shift[k]) & mask[k] of the 64 bits from its
// first bit, where a header takes 57 bits or fewer (`fits`).
struct HeaderLayout {
  unsigned bits;        // of one header
  std::uint32_t bytes;  // of the table
  bool fits;
  std::uint8_t shift[7];
  std::uint32_t mask[7];

  explicit HeaderLayout(const Font& f)
      : bits(f.header_bits()),
        bytes((std::uint32_t{f.glyph_count} * bits + 7) / 8),
        fits(bits <= 57),
        shift{},
        mask{} {
    const unsigned widths[7] = {f.offset_bits,   f.width_bits,   f.height_bits, f.x_offset_bits,
                                f.y_offset_bits, f.advance_bits, f.mode_bits};
    unsigned from = 0;
    for (unsigned k = 0; k < 7 && fits; ++k) {
      const unsigned n = widths[k];
      from += n;
      // A field of no bits: the mask keeps nothing of any shift.
      shift[k] = static_cast<std::uint8_t>(n == 0 ? 0 : 64 - from);
      mask[k] = n == 0 ? 0u : static_cast<std::uint32_t>((std::uint64_t{1} << n) - 1u);
    }
  }
};

// The desktop's: the header of glyph g from one 64-bit window where it
// fits one, else bit by bit.
[[gnu::always_inline]] inline void header_of(const Font& f, const HeaderLayout& layout, unsigned g,
                                             GlyphHeader& out) {
  std::uint32_t at = g * layout.bits;
  const std::uint8_t* const bits = f.headers;
  if (!layout.fits) {
    header_from(
        f, [&](unsigned n) { return read_field(bits, at, n); }, out);
    return;
  }
  // The header's bytes as one window from its first bit: eight at once
  // where the table has them, else those that hold the header.
  const std::uint8_t* const p = bits + (at >> 3);
  const unsigned skip = at & 7u;
  std::uint64_t window = 0;
  if ((at >> 3) + 8 <= layout.bytes) {
    std::memcpy(&window, p, sizeof window);
    if constexpr (std::endian::native == std::endian::little) window = __builtin_bswap64(window);
  } else {
    const unsigned bytes = (skip + layout.bits + 7) / 8;
    for (unsigned i = 0; i < 8; ++i) window = (window << 8) | (i < bytes ? p[i] : 0u);
  }
  window <<= skip;
  unsigned k = 0;
  header_from(
      f,
      [&](unsigned) {
        const auto field = static_cast<std::uint32_t>((window >> layout.shift[k]) & layout.mask[k]);
        ++k;
        return field;
      },
      out);
}

[[gnu::always_inline]] inline int glyph_advance(const Font& f, unsigned g) {
  const unsigned before =
      unsigned{f.offset_bits} + f.width_bits + f.height_bits + f.x_offset_bits + f.y_offset_bits;
  std::uint32_t at = g * f.header_bits() + before;
  std::uint32_t field = 0;
  for (unsigned n = f.advance_bits; n > 0; --n) field = (field << 1) | read_bit(f.headers, at++);
  return static_cast<std::int16_t>(f.min_advance + static_cast<int>(field & 0xFFFFu));
}

std::uint32_t range_start(const std::uint16_t* r) { return (std::uint32_t{r[0]} << 16) | r[1]; }

// The glyph of code point c, or no_glyph.
[[gnu::always_inline]] inline unsigned find_glyph(const Font& f, std::uint32_t c) {
  const unsigned n = f.range_count;
  if (n == 0) return no_glyph;
  const std::uint16_t* const ranges = f.ranges;
  // The first range (ASCII, as a rule) directly, else the last range that
  // starts at c or before, by halving [lo, hi). A code point below a
  // range's start lies more than 2^32 - 2^21 from it, unsigned: as far as
  // no range reaches, since starts are code points too.
  unsigned lo = 0;
  if (c - range_start(ranges) >= ranges[2]) {
    for (unsigned hi = n; hi - lo > 1;) {
      const unsigned mid = (lo + hi) / 2;
      if (range_start(ranges + 4 * mid) <= c) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
  }
  const std::uint16_t* const range = ranges + 4 * lo;
  const std::uint32_t from_start = c - range_start(range);
  if (from_start >= range[2]) return no_glyph;
  const std::uint32_t g = range[3] + from_start;
  return g < f.glyph_count ? g : no_glyph;
}

// The code point at p or ill_formed, moving p past it: a well-formed
// sequence whole, else its longest start that some well-formed sequence
// has, but at least one byte. The text ends at its NUL, which no sequence
// holds past its lead: a sequence cut short by it ends before it.
[[gnu::always_inline]] inline std::uint32_t next_code_point(const char*& p) {
  const auto byte = [](const char* at) { return static_cast<unsigned char>(*at); };
  const unsigned lead = byte(p++);
  if (lead < 0x80) return lead;
  if (lead < 0xC2 || lead > 0xF4) return ill_formed;
  // Two, three or four bytes; the lead's bits below its length's.
  unsigned more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  std::uint32_t c = lead & (0x3Fu >> more);
  // The range of the byte after the lead, narrower than 80 .. BF where that
  // keeps out overlong forms, surrogates and code points above U+10FFFF.
  unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  for (; more > 0; --more) {
    const unsigned b = byte(p);
    if (b < low || b > high) return ill_formed;
    c = (c << 6) | (b & 0x3Fu);
    ++p;
    low = 0x80;
    high = 0xBF;
  }
  return c;
}

// The glyph that the text at p draws, no_glyph when it draws nothing, in
// the low 16 bits; the bytes it takes above them.
[[gnu::always_inline]] inline std::uint32_t glyph_at(const Font& f, const char* p) {
  const char* const start = p;
  const std::uint32_t c = next_code_point(p);
  unsigned g = find_glyph(f, c == ill_formed ? replacement_character : c);
  if (g == no_glyph && c != ill_formed && f.default_glyph < f.glyph_count) g = f.default_glyph;
  return g | (static_cast<std::uint32_t>(p - start) << 16);
}

// Builds for size: glyph_at in less code. A code point is found by
// halving the ranges alone, without the first range's shortcut. A sequence
// is read by one loop that checks, after each continuation byte, the least
// code point its bytes so far can still reach: below its length's minimum
// (overlong), a surrogate or above U+10FFFF shows at the byte after the
// lead, which is where the narrower bounds of next_code_point end it.
[[gnu::noinline, maybe_unused]] std::uint32_t next_glyph(const Font& f, const char* p) {
  const auto* const s = reinterpret_cast<const unsigned char*>(p);
  const unsigned lead = s[0];
  std::uint32_t c = lead;
  std::uint32_t taken = 1;
  if (lead >= 0x80) {
    c = ill_formed;
    if (lead - 0xC2u <= 0xF4u - 0xC2u) {
      const unsigned more = 1u + (lead >= 0xE0) + (lead >= 0xF0);
      // The least code point of each length, or less (two bytes: the lead's
      // bound already keeps out overlong forms).
      const std::uint32_t least = std::uint32_t{1} << (5 * more + 1);
      std::uint32_t v = lead & (0x3Fu >> more);
      // The NUL ends the text: it is no continuation byte.
      for (unsigned bits_left = 6 * more;;) {
        const unsigned b = s[taken] ^ 0x80u;
        if (b > 0x3Fu) break;
        v = (v << 6) | b;
        bits_left -= 6;
        const std::uint32_t reach = v << bits_left;
        if (reach < least || reach > 0x10FFFFu || (reach >> 11) == 0x1Bu) break;
        ++taken;
        if (bits_left == 0) {
          c = v;
          break;
        }
      }
    }
  }
  const std::uint32_t wanted = c == ill_formed ? replacement_character : c;
  // The last range that starts at `wanted` or before (else the first), by
  // halving the n ranges from r on.
  const std::uint16_t* r = f.ranges;
  std::uint32_t g = UINT32_MAX;
  unsigned n = f.range_count;
  if (n > 0) {
    while (n > 1) {
      const unsigned half = n / 2;
      if (range_start(r + 4 * half) <= wanted) {
        r += 4 * half;
        n -= half;
      } else {
        n = half;
      }
    }
    const std::uint32_t from_start = wanted - range_start(r);
    if (from_start < r[2]) g = r[3] + from_start;
  }
  if (g >= f.glyph_count && c != ill_formed) g = f.default_glyph;
  if (g >= f.glyph_count) g = no_glyph;
  return g | (taken << 16);
}

// A row of up to 64 pixels in a word, its first pixel the top bit, set or
// cleared in the eight bytes from p on with one read-modify-write.
[[gnu::always_inline]] inline void write_row_word(std::uint8_t* p, std::uint64_t row, bool color) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::little) row = __builtin_bswap64(row);
  word = color ? word | row : word & ~row;
  std::memcpy(p, &word, sizeof word);
}

}  // namespace

// A box: its left column and width, its text's end, and where the line
// after the one being drawn starts.
struct BoxLines {
  int x, w;
  const char* text_end;
  const char* line_next;
};

// The columns a text's glyphs ink, relative to its start: from the least
// left to the greatest right end (left > right while none has ink).
// Builds for size keep them cut to the int range as they go, which keeps
// their least and greatest too.
using InkColumn = std::conditional_t<renderer_detail::size_optimised, int, std::int64_t>;
struct InkColumns {
  InkColumn left, right;
};

// Draws glyphs into a renderer's buffer inside its visible window, or a
// part of it, alone or as the lines of a box, or only measures them; a
// friend of LowLevelRenderer.
class TextPainter {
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
  // Builds for size: the glyph's header and the reader of its tables.
  struct CompactHeader {
    std::uint32_t offset;
    // The fields after the offset in the header's order, as read (16 bits
    // of each): the width, height, x and y offsets, advance and mode;
    // compact_glyph makes the width, height and mode final.
    std::uint16_t field[6];
    std::uint16_t& w() { return field[0]; }
    std::uint16_t& h() { return field[1]; }
    std::uint16_t& mode() { return field[5]; }
  };
  struct CompactGlyph {
    CompactHeader header;
    BitReader in;
    std::uint32_t left, top;  // the ink box's corner, modulo 2^32
  };
  union State {
    GlyphState glyph;
    LineState line;
    CompactGlyph compact;
  };
  // Builds for size (renderer_detail::size_optimised) keep the glyph's state
  // first, where its byte and halfword fields take the short forms of Thumb
  // loads and stores; the desktop keeps its own layout.
#if defined(__OPTIMIZE_SIZE__)
  // The colour and whether measuring come first, in reach of the short
  // byte loads too.
  bool color;
  bool measuring = false;

 public:
  // How the lines of a box are aligned, which a box sets.
  Align horizontal;

 private:
  // Each step sets the state it reads: a glyph's header and reader before
  // its painting, a line's before its end is used.
  State state;
#endif

 public:
#if !defined(__OPTIMIZE_SIZE__)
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
  // A painter that draws nothing but notes the columns its glyphs ink.
  explicit TextPainter(const Font& font)
      : buffer(nullptr), width(0), x0(0), y0(0), x1(0), y1(0), font(font), color(false) {
    measuring = true;
    ink = {std::numeric_limits<InkColumn>::max(), std::numeric_limits<InkColumn>::min()};
  }
#endif
  // Builds for size: one painter for drawing into r and, with r null, for
  // measuring. A box sets all of its lines' fields before it reads them.
  [[gnu::noinline]] TextPainter(const LowLevelRenderer* r, const Font& font, bool color)
      : ink{INT_MAX, INT_MIN}, font(font) {
    this->color = color;
    measuring = r == nullptr;
    if (r == nullptr) return;
    buffer = r->buffer;
    width = static_cast<std::uint32_t>(r->width);
    zero = r->zero;
    x0 = r->int_window().x0;
    y0 = r->int_window().y0;
    x1 = r->int_window().x1;
    y1 = r->int_window().y1;
  }

  // The pen on the baseline: where a text starts and, once drawn, where it
  // ends.
#if defined(__OPTIMIZE_SIZE__)
  // Builds for size: drawing sets the baseline, measuring never reads it.
  std::int64_t pen = 0, baseline;
#else
  std::int64_t pen = 0, baseline = 0;
#endif
  // Draws the text from p to end or to its NUL, whichever comes first: end
  // lies where a glyph's bytes begin, or is null.
  [[gnu::noinline]] void draw(const char* p, const char* end) {
    if constexpr (size_optimised) {
      // Builds for size: each glyph's header read by one call, which says
      // whether it is to be painted.
      while (p != end && *p != 0) {
        const std::uint32_t next = next_glyph(font, p);
        p += next >> 16;
        if ((next & 0xFFFFu) != no_glyph && compact_glyph(next & 0xFFFFu)) paint_compact();
      }
      return;
    }
    const HeaderLayout layout(font);
    while (p != end && *p != 0) {
      const std::uint32_t next = glyph_at(font, p);
      p += next >> 16;
      if ((next & 0xFFFFu) == no_glyph) continue;
      // The glyph's state in place of a line's (header_of and placed set
      // all of it).
      state.glyph.at = 0;
      GlyphHeader& header = state.glyph.header;
      header_of(font, layout, next & 0xFFFFu, header);
      if (measuring) {
        if (header.has_ink()) {
          const std::int64_t left = pen + header.xo, right = left + header.w;
          if (left < ink.left) ink.left = static_cast<InkColumn>(left);
          if (right > ink.right) ink.right = static_cast<InkColumn>(right);
        }
      } else if (placed()) {
        if (header.w <= 57 && whole_words()) {
          paint_words();
        } else {
          paint();
        }
      }
      pen = add_to_pen(pen, header.advance);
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

  // The box, and the line of it being drawn; or, when measuring, the inked
  // columns.
  union {
    BoxLines lines{};
    InkColumns ink;
  };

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
      const std::uint32_t next = glyph_at(font, q);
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

  // Builds for size: reads glyph g's header into state.compact and moves
  // the pen past it; when measuring, notes its ink. Returns whether it has
  // pixels to paint that may lie in the window. A glyph whose corner lies
  // outside the int range lies wholly outside the window, which holds only
  // columns and rows from 0 to INT_MAX; one inside it is placed in 32-bit
  // numbers modulo 2^32, where its columns and rows, less than 2^16 beyond
  // the int range, come out of the window's range too.
  [[gnu::noinline]] bool compact_glyph(unsigned index) {
    CompactGlyph& g = state.compact;
    CompactHeader& h = g.header;
    // The fields' widths: the font's bytes from offset_bits on.
    static_assert(offsetof(Font, mode_bits) - offsetof(Font, offset_bits) == 6,
                  "a header's seven widths are consecutive bytes");
    const auto* const widths =
        reinterpret_cast<const std::uint8_t*>(&font) + offsetof(Font, offset_bits);
    unsigned bits = 0;
    for (unsigned k = 0; k < 7; ++k) bits += widths[k];
    g.in = {font.headers, index * bits};
    for (unsigned k = 0; k < 7; ++k) {
      const std::uint32_t v = g.in.take(widths[k]);
      if (k == 0) {
        h.offset = v;
      } else {
        h.field[k - 1] = static_cast<std::uint16_t>(v);
      }
    }
    // Sizes are at most 8 bits wide; the masks keep them within 510 for any
    // other widths, where a size past 255 leaves the glyph without ink.
    unsigned w = font.min_width + (h.w() & 0xFFu), ht = font.min_height + (h.h() & 0xFFu);
    if (w > 255 || ht > 255) w = ht = 0;
    h.w() = static_cast<std::uint16_t>(w);
    h.h() = static_cast<std::uint16_t>(ht);
    h.mode() &= 3u;
    const auto xo = static_cast<std::int16_t>(font.min_x_offset + h.field[2]);
    const auto yo = static_cast<std::int16_t>(font.min_y_offset + h.field[3]);
    const std::int64_t left = pen + xo;
    pen = add_to_pen(pen, static_cast<std::int16_t>(font.min_advance + h.field[4]));
    if (w == 0 || ht == 0) return false;
    if (measuring) {
      const int l = to_int(left), r = to_int(left + w);
      if (l < ink.left) ink.left = l;
      if (r > ink.right) ink.right = r;
      return false;
    }
    const std::int64_t top = baseline - yo - ht;
    g.left = static_cast<std::uint32_t>(left);
    g.top = static_cast<std::uint32_t>(top);
    return h.mode() != 3 && left == static_cast<std::int32_t>(left) &&
           top == static_cast<std::int32_t>(top);
  }

  // Builds for size: the glyph of state.compact, its bitmap in any mode read pixel by pixel, each
  // ink pixel in the window set or cleared alone.
  [[gnu::noinline]] void paint_compact() {
    CompactGlyph& g = state.compact;
    CompactHeader& h = g.header;
    // The glyph's columns from the window's left edge, and its rows from
    // the top edge: a pixel is inside when both are below the window's
    // width and height.
    // (An empty window may have its right or lower edge before the other.)
    if (x1 <= x0 || y1 <= y0) return;
    const std::uint32_t from_x0 = g.left - static_cast<std::uint32_t>(x0);
    const std::uint32_t from_y0 = g.top - static_cast<std::uint32_t>(y0);
    std::uint32_t bit = renderer_detail::row_start(g.top, width, zero) + g.left;
    g.in = {font.bitmaps, h.offset};
    // Modes 0 and 1: the row's own bits, or those of the row above again.
    BitReader row = g.in;
    std::uint32_t run = 0;  // mode 2: what is left of the current run
    unsigned kind = 1;      // mode 2: 0 clear, 1 ink (the first run is clear)
    unsigned more = 0;      // mode 2: what a run adds to its number (0 for the first)
    for (unsigned r = 0; r < h.h(); ++r, bit += width) {
      if (h.mode() != 2) {
        if (r == 0 || h.mode() == 0 || g.in.take(1) == 0) {
          row.at = g.in.at;
          g.in.at += h.w();
        } else {
          row.at -= h.w();
        }
      }
      for (unsigned c = 0; c < h.w(); ++c) {
        unsigned ink_bit;
        if (h.mode() == 2) {
          // The next run once the last one is used up (only the first, a
          // clear one, may be empty).
          while (run == 0) {
            kind ^= 1;
            run = run_number_from(g.in, kind != 0 ? font.ink_run_bits : font.clear_run_bits) + more;
            more = 1;
          }
          --run;
          ink_bit = kind;
        } else {
          ink_bit = row.take(1);
        }
        if (ink_bit != 0 && from_x0 + c < static_cast<std::uint32_t>(x1 - x0) &&
            from_y0 + r < static_cast<std::uint32_t>(y1 - y0)) {
          renderer_detail::write_bit_with_flip(buffer, bit + c, color ? 0x00 : 0xFF);
        }
      }
    }
  }

  // The next run number of mode 2 from `in`, in fields of b bits: a field
  // of all ones adds and goes on. Stopped past 2^16, beyond any box.
  [[gnu::always_inline]] static std::uint32_t run_number_from(BitReader& in, unsigned b) {
    if (b > 16) b = 16;
    const std::uint32_t all_ones = (std::uint32_t{1} << b) - 1u;
    std::uint32_t n = 0;
    for (;;) {
      const std::uint32_t field = in.take(b);
      n += field;
      if (field != all_ones || all_ones == 0 || n > 0x10000u) return n;
    }
  }

  // Builds for size: the glyph's header, its fields read by one call each
  // with the glyph's `at` as the header's bit, before place() sets it.
  [[gnu::noinline]] void read_header(unsigned index) {
    state.glyph.at = index * font.header_bits();
    header_from(
        font, [this](unsigned n) { return header_field(n); }, state.glyph.header);
  }
  [[gnu::noinline]] std::uint32_t header_field(unsigned n) {
    return read_field(font.headers, state.glyph.at, n);
  }

  // Whether the glyph has ink and its box meets the window at the pen; if
  // so, its visible columns c0 .. c1 - 1 and rows r0 .. r1 - 1 and the
  // buffer's bit of its pixel (c0, r0).
  [[gnu::noinline]] bool place() { return placed(); }
  [[gnu::always_inline]] bool placed() {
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

  // The glyph's bitmap in any mode, pixel by pixel up to the last visible
  // row, each visible ink pixel set or cleared alone: the least code, for
  // builds for size and the desktop's widest glyphs. Few values live
  // across the loop, so that the M0+ keeps them in registers.
  [[gnu::noinline]] void paint() {
    GlyphState& g = state.glyph;
    const unsigned mode = g.header.mode;
    if (mode == 3) return;
    // The header's offset walks through the bitmap from here on.
    std::uint32_t row = 0;  // modes 0 and 1: the bit of the row's column 0
    std::uint32_t run = 0;  // mode 2: what is left of the current run
    unsigned kind = 1;      // mode 2: 0 clear, 1 ink (the first run is clear)
    unsigned more = 0;      // mode 2: what a run adds to its number (0 for the first)
    for (unsigned r = 0; r < g.r1; ++r) {
      // Modes 0 and 1: a row of its own bits, else the one above again.
      if (mode != 2 && (r == 0 || mode == 0 || read_bit(font.bitmaps, g.header.offset++) == 0)) {
        row = g.header.offset;
        g.header.offset += g.header.w;
      }
      for (unsigned c = 0; c < g.header.w; ++c) {
        unsigned ink;
        if (mode == 2) {
          // The next run once the last one is used up (only the first, a
          // clear one, may be empty).
          while (run == 0) {
            kind ^= 1;
            run = run_number(kind != 0 ? font.ink_run_bits : font.clear_run_bits) + more;
            more = 1;
          }
          --run;
          ink = kind;
        } else {
          ink = read_bit(font.bitmaps, row + c);
        }
        if (ink != 0 && r >= g.r0 && c - unsigned{g.c0} < unsigned{g.c1} - g.c0) {
          const std::uint32_t at = g.at + (r - g.r0) * width + (c - g.c0);
          renderer_detail::write_bit_with_flip(buffer, at, color ? 0x00 : 0xFF);
        }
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

  // Whether the eight bytes from the first of each visible row of the glyph
  // on lie in the buffer, as they do for all rows when they do for the
  // last: when they end before the window's last row does.
  bool whole_words() const {
    const GlyphState& g = state.glyph;
    const std::uint64_t last = g.at + (g.r1 - 1u - g.r0) * width;
    return (last >> 3) + 8 <= std::uint64_t{width} * static_cast<std::uint32_t>(y1) / 8;
  }

  // The desktop's glyphs up to 57 pixels wide: the bitmap read in one pass
  // through a 64-bit window, each row made in a word (its column 0 the top
  // bit), cut to the visible columns and written with one read-modify-write
  // of eight bytes, each mode and each colour a loop of its own.
  void paint_words() {
    const unsigned mode = state.glyph.header.mode;
    if (mode == 0) paint_words_in<0>();
    if (mode == 1) paint_words_in<1>();
    if (mode == 2) paint_words_in<2>();
  }

  template <unsigned mode>
  [[gnu::always_inline]] void paint_words_in() {
    if (color) {
      paint_words_in<mode, true>();
    } else {
      paint_words_in<mode, false>();
    }
  }

  template <unsigned mode, bool set>
  void paint_words_in() {
    // The glyph in locals, which the buffer's stores cannot change.
    const GlyphState& g = state.glyph;
    const unsigned w = g.header.w, c0 = g.c0, r0 = g.r0, r1 = g.r1;
    const std::uint32_t step = width;
    std::uint8_t* const bytes = buffer;
    const std::uint8_t clear_bits = font.clear_run_bits, ink_bits = font.ink_run_bits;
    // The window: `have` bits from its top on are the bitmap's next ones. A
    // byte is read only once the bits wanted reach into it.
    const std::uint8_t* p = font.bitmaps + (g.header.offset >> 3);
    std::uint64_t window = (std::uint64_t{*p++} << 56) << (g.header.offset & 7u);
    unsigned have = 8 - (g.header.offset & 7u);
    const auto take = [&](unsigned n) {  // 1 <= n <= 57
      while (have < n) {
        window |= std::uint64_t{*p++} << (56 - have);
        have += 8;
      }
      const std::uint64_t bits = window & (~std::uint64_t{0} << (64 - n));
      window <<= n;
      have -= n;
      return bits;
    };
    const std::uint64_t visible = ~std::uint64_t{0} << (64 - (g.c1 - c0));
    std::uint32_t to = g.at;  // the visible row's first bit
    std::uint64_t row = 0;
    std::uint32_t run = 0;  // mode 2: what is left of the current run
    unsigned kind = 2;      // mode 2: 0 clear, 1 ink; 2 before the first run
    for (unsigned r = 0; r < r1; ++r) {
      if constexpr (mode == 2) {
        row = 0;
        for (unsigned c = 0; c < w;) {
          if (run == 0) {
            const bool first = kind == 2;
            kind = kind == 0 ? 1 : 0;
            run = run_number_in(kind != 0 ? ink_bits : clear_bits, take);
            if (!first) ++run;
            if (run == 0) continue;
          }
          const unsigned n = run < w - c ? run : w - c;
          if (kind == 1) row |= (~std::uint64_t{0} >> c) & ~(~std::uint64_t{0} >> (c + n));
          c += n;
          run -= n;
        }
      } else if (mode == 0 || r == 0 || (take(1) >> 63) == 0) {
        row = take(w);
      }
      if (r >= r0) {
        write_row_word(bytes + (to >> 3), ((row << c0) & visible) >> (to & 7u), set);
        to += step;
      }
    }
  }

  // A run number as run_number reads it, from paint_words' window.
  template <class Take>
  [[gnu::always_inline]] static std::uint32_t run_number_in(unsigned b, Take& take) {
    if (b > 16) b = 16;
    if (b == 0) return 0;
    const std::uint32_t all_ones = (std::uint32_t{1} << b) - 1u;
    std::uint32_t n = 0;
    for (;;) {
      const auto field = static_cast<std::uint32_t>(take(b) >> (64 - b));
      n += field;
      if (field != all_ones || n > 0x10000u) return n;
    }
  }

  // The renderer's buffer and the window in it.
  std::uint8_t* buffer;
  std::uint32_t width;
  std::uint32_t zero;  // the bit of pixel (0, 0), renderer_detail::row_start
  int x0, y0, x1, y1;
  const Font& font;
#if !defined(__OPTIMIZE_SIZE__)
  bool color;
  bool measuring = false;

 public:
  // How the lines of a box are aligned.
  Align horizontal = Align::start;

 private:
  State state{};
#endif
};

int draw_text(LowLevelRenderer& r, int x, int y, const char* utf8, const Font& font, bool color) {
#if defined(__OPTIMIZE_SIZE__)
  // A null text ends at once: draw stops where p reaches its end, null.
  TextPainter painter(&r, font, color);
#else
  if (utf8 == nullptr) return x;
  TextPainter painter(r, font, color);
#endif
  painter.pen = x;
  painter.baseline = y;
  painter.draw(utf8, nullptr);
  return to_int(painter.pen);
}

TextMetrics measure_text(const char* utf8, const Font& font) {
#if defined(__OPTIMIZE_SIZE__)
  TextPainter painter(nullptr, font, false);
  painter.draw(utf8, nullptr);
  if (painter.ink.left > painter.ink.right) painter.ink = {0, 0};
  return {to_int(painter.pen),
          static_cast<int>(painter.ink.left),
          static_cast<int>(painter.ink.right),
          font.ascent,
          font.descent,
          font.line_height};
#else
  TextPainter painter(font);
  if (utf8 != nullptr) painter.draw(utf8, nullptr);
  const bool inked = painter.ink.left <= painter.ink.right;
  return {to_int(painter.pen),
          inked ? to_int(painter.ink.left) : 0,
          inked ? to_int(painter.ink.right) : 0,
          font.ascent,
          font.descent,
          font.line_height};
#endif
}

int draw_text_box(LowLevelRenderer& r, int x, int y, int w, int h, const char* utf8,
                  const Font& font, Align horizontal, Align vertical, bool color) {
  if (utf8 == nullptr || w <= 0 || h <= 0) return 0;
#if defined(__OPTIMIZE_SIZE__)
  TextPainter painter(&r, font, color);
#else
  TextPainter painter(r, font, color);
#endif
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
