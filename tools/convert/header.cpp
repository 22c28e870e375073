/*
 * Writes fonts and pictures as C++ headers and reads such headers back. The writers put the text
 * together from fixed phrases, and parse_header() finds the same phrases by plain search, so a
 * change to one side needs the same change on the other. A proportional font is read into its
 * tables and fields, and check_font_tables() then walks its ranges, glyph headers and bitmaps
 * before the result is accepted. The parsers return an empty string on success; after a failure
 * the Header may be partly filled.
 */
#include "tools/convert/header.h"

#include <cstdio>
#include <limits>

namespace convert {

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Two upper-case digits, the form the readers below expect: they refuse lower-case a to f.
std::string hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
  return text;
}

// Skips white space and // comments.
void skip(std::string_view text, std::size_t& pos) {
  // Comments have to be skipped as a whole because the rows of a font table end in ones that show
  // braces, such as '}' for code 125, which would upset the brace count.
  while (pos < text.size()) {
    if (text.compare(pos, 2, "//") == 0) {
      while (pos < text.size() && text[pos] != '\n') ++pos;
    } else if (text[pos] == ' ' || text[pos] == '\n' || text[pos] == '\r' || text[pos] == '\t') {
      ++pos;
    } else {
      return;
    }
  }
}

// The numbers inside the braces that open at `pos`, nested braces included.
bool brace_numbers(std::string_view text, std::size_t pos, std::vector<std::uint8_t>& bytes) {
  // Counts the open braces. Nested rows are flattened in order, so a table of 96 rows of 6 yields
  // 576 bytes.
  int depth = 0;
  // The test comes after the first token, since the depth is 0 until the opening brace has been
  // read.
  do {
    skip(text, pos);
    if (pos >= text.size()) return false;
    const char c = text[pos];
    if (c == '{') {
      ++depth;
      ++pos;
    } else if (c == '}') {
      --depth;
      ++pos;
    } else if (c == ',') {
      // Commas are passed over wherever they stand, so the one after the last number needs no case
      // of its own.
      ++pos;
    } else if (text.compare(pos, 2, "0x") == 0) {
      pos += 2;
      unsigned value = 0;
      int digits = 0;
      // Reads up to three digits so that 0x123 is seen to be too long and refused, not taken as
      // 0x12 with a stray 3.
      for (; pos < text.size() && digits < 3; ++pos, ++digits) {
        const char d = text[pos];
        const int v = is_digit(d) ? d - '0' : (d >= 'A' && d <= 'F') ? d - 'A' + 10 : -1;
        if (v < 0) break;
        value = value * 16 + static_cast<unsigned>(v);
      }
      if (digits == 0 || digits > 2) return false;
      bytes.push_back(static_cast<std::uint8_t>(value));
    } else {
      return false;
    }
  } while (depth > 0);
  return true;
}

// The identifier that starts at `pos`.
std::string identifier(std::string_view text, std::size_t pos) {
  // The result is empty when no identifier character stands at pos, which the callers treat as a
  // failure.
  std::size_t end = pos;
  while (end < text.size() && (is_letter(text[end]) || is_digit(text[end]) || text[end] == '_')) {
    ++end;
  }
  return std::string(text.substr(pos, end - pos));
}

// Looks for the constant as bitmap_header() writes it. The phrase runs from `int ` to ` = `, so a
// longer name that merely contains this one does not match.
bool int_constant(std::string_view text, const std::string& name, int& value) {
  const std::string lead = "inline constexpr int " + name + " = ";
  const std::size_t at = text.find(lead);
  if (at == std::string_view::npos) return false;
  std::size_t pos = at + lead.size();
  long long v = 0;
  const std::size_t start = pos;
  while (pos < text.size() && is_digit(text[pos]) && v < 1000000) v = v * 10 + (text[pos++] - '0');
  // The loop stops once the number reaches a million, long before it could overflow, and such a
  // number is refused. A minus sign is no digit and fails as well.
  if (pos == start || v >= 1000000) return false;
  value = static_cast<int>(v);
  return true;
}

// The hexadecimal numbers of at most `digits` digits inside the braces
// that open at `pos`.
template <class T>
bool hex_numbers(std::string_view text, std::size_t pos, int digits, std::vector<T>& values) {
  // Unlike brace_numbers(), accepts one flat list. The values are appended, so the caller passes
  // an empty vector.
  skip(text, pos);
  if (pos >= text.size() || text[pos] != '{') return false;
  ++pos;
  for (;;) {
    skip(text, pos);
    if (pos >= text.size()) return false;
    if (text[pos] == '}') return true;
    if (text.compare(pos, 2, "0x") != 0) return false;
    pos += 2;
    unsigned value = 0;
    int count = 0;
    for (; pos < text.size(); ++pos, ++count) {
      const char d = text[pos];
      const int v = is_digit(d) ? d - '0' : (d >= 'A' && d <= 'F') ? d - 'A' + 10 : -1;
      if (v < 0) break;
      // One digit too many is an error, so the cast to T below loses nothing as long as `digits`
      // suits T: 2 for bytes, 4 for 16-bit values.
      if (count == digits) return false;
      value = value * 16 + static_cast<unsigned>(v);
    }
    if (count == 0) return false;
    values.push_back(static_cast<T>(value));
    skip(text, pos);
    // The comma is optional, which also covers the one before the closing brace.
    if (pos < text.size() && text[pos] == ',') ++pos;
  }
}

// The field `.name = N` of the braces from `from` to `to`, if it is in
// [low, high].
bool field_value(std::string_view text, std::size_t from, std::size_t to, const char* name,
                 long low, long high, long& value) {
  // The leading dot makes the name match from its start: ".offset_bits = " is not found inside
  // ".x_offset_bits = ".
  const std::string lead = std::string(".") + name + " = ";
  // Cutting the text at `to` keeps a field absent from these braces from being found further on,
  // while positions still count from the start of the text.
  const std::size_t at = text.substr(0, to).find(lead, from);
  if (at == std::string_view::npos) return false;
  std::size_t pos = at + lead.size();
  const bool negative = pos < to && text[pos] == '-';
  if (negative) ++pos;
  const std::size_t start = pos;
  long v = 0;
  while (pos < to && is_digit(text[pos]) && pos - start < 12) v = v * 10 + (text[pos++] - '0');
  if (pos == start || pos - start >= 12) return false;
  value = negative ? -v : v;
  // `value` is set even when it is out of range, so it counts only when the result is true.
  return value >= low && value <= high;
}

// Reads the bits of a table, failing past its end.
class BitReader {
 public:
  // `at` is a position in bits. The bytes are held by reference and must outlive the reader.
  BitReader(const std::vector<std::uint8_t>& bytes, std::uint64_t at) : bytes_(bytes), at_(at) {}
  bool read(unsigned n, std::uint32_t& value) {
    value = 0;
    // Tests the whole request first, so a failed read consumes nothing. A read that ends exactly
    // at the last bit succeeds.
    if (at_ + n > std::uint64_t{bytes_.size()} * 8) return false;
    for (; n > 0; --n, ++at_) {
      // The most significant bit comes first: position 10 is byte 1 shifted down by 5.
      value = (value << 1) | ((bytes_[at_ >> 3] >> (7 - (at_ & 7))) & 1u);
    }
    return true;
  }
  // Moves on even when it fails, so a reader is of no further use after false.
  bool skip(std::uint64_t n) {
    at_ += n;
    return at_ <= std::uint64_t{bytes_.size()} * 8;
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::uint64_t at_;
};

// Whether the bitmap of a glyph with ink lies inside the bitmaps, read as
// the renderer reads it (renderer/font.cpp).
bool bitmap_fits(const mono::Font& f, const std::vector<std::uint8_t>& bitmaps,
                 const GlyphFields& g) {
  BitReader bits(bitmaps, g.offset);
  const auto w = static_cast<std::uint64_t>(g.w);
  std::uint32_t bit = 0;
  switch (g.mode) {
    // Plain rows with no padding between them: 5 x 7 takes 35 bits.
    case 0:
      return bits.skip(w * static_cast<std::uint64_t>(g.h));
    // The first row is stored whole. Each later row has a flag bit: 0 is followed by w bits, 1 by
    // none. With w = 8, h = 3 and flags 1 and 0, that is 8 + 1 + 1 + 8 = 18 bits.
    case 1:
      if (!bits.skip(w)) return false;
      for (int r = 1; r < g.h; ++r) {
        if (!bits.read(1, bit) || (bit == 0 && !bits.skip(w))) return false;
      }
      return true;
    // Run lengths, alternately clear and ink, that go on from one row to the next. This walk
    // counts pixels without drawing them, just to see that the fields stay inside the table.
    case 2: {
      const unsigned widths[2] = {std::min(16u, unsigned{f.clear_run_bits}),
                                  std::min(16u, unsigned{f.ink_run_bits})};
      std::uint32_t run = 0;
      // 2 means no run yet, so the first run is of kind 0, clear.
      unsigned kind = 2;
      for (int r = 0; r < g.h; ++r) {
        for (std::uint32_t c = 0; c < w;) {
          if (run == 0) {
            const bool first = kind == 2;
            kind = kind == 0 ? 1 : 0;
            const std::uint32_t all_ones = (std::uint32_t{1} << widths[kind]) - 1u;
            for (;;) {
              std::uint32_t field = 0;
              if (!bits.read(widths[kind], field)) return false;
              run += field;
              // A field of all ones says that another field follows and is added. With 3-bit
              // fields, 9 is stored as 7 and 2. The other two tests end the loop for a field of no
              // bits, and for a run already longer than the 65025 pixels of the largest glyph.
              if (field != all_ones || all_ones == 0 || run > 0x10000u) break;
            }
            // Runs after the first cannot be empty and are stored less one, so a stored 9 means 10
            // pixels.
            if (!first) ++run;
            // The first run is 0 when the glyph starts with ink; the next turn then reads the ink
            // run.
            if (run == 0) continue;
          }
          const std::uint32_t take =
              std::min<std::uint32_t>(run, static_cast<std::uint32_t>(w) - c);
          // A run longer than the rest of the row fills it, and what is left in `run` carries over
          // to the next row.
          c += take;
          run -= take;
        }
      }
      return true;
    }
    default:
      return true;  // draws nothing
  }
}

// "inline constexpr std::uint8_t NAME[] = {...};", twelve bytes a line.
std::string byte_array(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::string out = "inline constexpr std::uint8_t " + name + "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out += (i % 12 == 0) ? "\n    " : " ";
    // The last byte gets a comma too, which both number readers accept.
    out += hex(bytes[i]) + ",";
  }
  out += "\n};\n";
  return out;
}

}  // namespace

// Unpacks header g into absolute values. Makes no bounds check: g must be below glyph_count and
// the headers long enough, which check_font_tables() establishes before it calls this.
GlyphFields glyph_fields(const mono::Font& f, unsigned g) {
  GlyphFields out;
  // Headers follow each other without padding: at 37 bits each, glyph 3 starts at bit 111, the
  // last bit of byte 13.
  std::uint32_t at = g * f.header_bits();
  // Advances `at`, so the calls below must stay in the order of the fields in the header. A field
  // of 0 bits reads nothing and gives 0, so all glyphs then share the minimum.
  const auto field = [&f, &at](unsigned n) {
    std::uint32_t v = 0;
    for (; n > 0; --n, ++at) v = (v << 1) | ((f.headers[at >> 3] >> (7 - (at & 7))) & 1u);
    return v;
  };
  out.offset = field(f.offset_bits);
  // Stored as the amount above the font's minimum: min_width 3 and a field of 5 give 8.
  out.w = f.min_width + static_cast<int>(field(f.width_bits) & 0xFFu);
  out.h = f.min_height + static_cast<int>(field(f.height_bits) & 0xFFu);
  out.xo = static_cast<std::int16_t>(f.min_x_offset +
                                     static_cast<int>(field(f.x_offset_bits) & 0xFFFFu));
  out.yo = static_cast<std::int16_t>(f.min_y_offset +
                                     static_cast<int>(field(f.y_offset_bits) & 0xFFFFu));
  out.advance =
      static_cast<std::int16_t>(f.min_advance + static_cast<int>(field(f.advance_bits) & 0xFFFFu));
  out.mode = field(f.mode_bits) & 3u;
  // A box with a side above 255 becomes empty, so check_font_tables() looks for no bitmap for it.
  // The offsets and the advance are kept.
  if (out.w > 255 || out.h > 255) out.w = out.h = 0;
  return out;
}

// The order of the checks matters: the field widths bound the size of a glyph header, and the
// headers must be long enough before glyph_fields() reads them. Returns the first fault found.
std::string check_font_tables(const mono::font_encode::Encoded& tables) {
  const mono::Font& f = tables.info;
  if (f.offset_bits > 32 || f.width_bits > 8 || f.height_bits > 8 || f.x_offset_bits > 16 ||
      f.y_offset_bits > 16 || f.advance_bits > 16 || f.mode_bits > 2 || f.clear_run_bits < 1 ||
      f.clear_run_bits > 16 || f.ink_run_bits < 1 || f.ink_run_bits > 16) {
    return "a field width out of its range";
  }
  const std::uint64_t header_bits = std::uint64_t{f.glyph_count} * f.header_bits();
  // More bytes than needed are accepted, as the last byte may hold unused bits.
  if (std::uint64_t{tables.headers.size()} * 8 < header_bits) {
    return "glyph headers shorter than glyph_count headers";
  }
  if (tables.ranges.size() != std::size_t{f.range_count} * 4) {
    return "a ranges table that does not hold range_count records";
  }
  std::uint64_t next = 0;  // the first code point a further range may start at
  for (std::size_t i = 0; i < tables.ranges.size(); i += 4) {
    // A record is the start's high and low 16 bits, the count and the first glyph. {0x0001,
    // 0xF600, 80, 5} maps 0x1F600 to 0x1F64F to glyphs 5 to 84, so glyph_count must be at least
    // 85.
    const std::uint64_t start = (std::uint64_t{tables.ranges[i]} << 16) | tables.ranges[i + 1];
    const std::uint64_t count = tables.ranges[i + 2];
    if (start < next || start + count > 0x110000 ||
        std::uint64_t{tables.ranges[i + 3]} + count > f.glyph_count) {
      return "ranges out of order, overlapping or past the glyphs";
    }
    // Ranges may touch but not overlap, since the next one may start right after this one's last
    // code point.
    next = start + count;
  }
  const mono::Font font = tables.font();
  for (unsigned g = 0; g < f.glyph_count; ++g) {
    const GlyphFields fields = glyph_fields(font, g);
    // A glyph without an ink box has no bitmap to check, whatever its offset says.
    if (fields.w > 0 && fields.h > 0 && !bitmap_fits(f, tables.bitmaps, fields)) {
      return "the bitmap of glyph " + std::to_string(g) + " reaches past the bitmaps";
    }
  }
  return "";
}

std::vector<std::string> comment_lines(std::string_view text, std::size_t width) {
  // The text's lines, cleaned.
  std::vector<std::string> lines(1);
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  for (std::size_t i = 0; i < text.size();) {
    // The code point at i, or U+FFFD for a byte that starts none.
    const unsigned lead = byte(i);
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms, so the
    // overlong test below needs just lengths 3 and 4. Continuation bytes and those above 0xF4 get
    // length 0.
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    char32_t c = length == 1   ? lead
                 : length == 2 ? lead & 0x1Fu
                 : length == 3 ? lead & 0x0Fu
                               : lead & 0x07u;
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k >= text.size() || (byte(i + k) & 0xC0u) != 0x80u) {
        length = 0;
        break;
      }
      c = (c << 6) | (byte(i + k) & 0x3Fu);
    }
    const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
    if (length == 0 || overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      lines.back() += '?';
      ++i;
      continue;
    }
    const std::string_view sequence = text.substr(i, length);
    i += length;
    if (c == '\r' && i < text.size() && text[i] == '\n') continue;  // CR LF: one break
    // The Unicode line and paragraph separators break lines as well.
    if (c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029) {
      lines.emplace_back();
    } else if (c == '\t') {
      lines.back() += ' ';
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
               (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) {
      // Control characters and bidirectional marks: dropped.
    } else if (c == '/' && !lines.back().empty() && lines.back().back() == '*') {
      lines.back() += " /";
    } else {
      lines.back() += sequence;
    }
  }
  // Wrapped at blanks; blank lines kept once, not at the ends.
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::string current;
    bool any = false;
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == ' ') {
        ++i;
        continue;
      }
      const std::size_t end = std::min(line.find(' ', i), line.size());
      const std::string_view word = std::string_view(line).substr(i, end - i);
      // At width 10, "alpha beta" is exactly 10 bytes and stays together, and "gamma" goes to the
      // next line. A word longer than the width gets a line of its own, unbroken.
      if (!current.empty() && current.size() + 1 + word.size() > width) {
        out.push_back(current);
        current.clear();
      }
      if (!current.empty()) current += ' ';
      current += word;
      any = true;
      i = end;
    }
    if (any) {
      out.push_back(current);
    } else if (!out.empty() && !out.back().empty()) {
      out.emplace_back();
    }
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  for (std::string& line : out) {
    // A backslash at the end of a // comment would join the next line to it, and code there would
    // vanish into the comment.
    if (!line.empty() && line.back() == '\\') line.back() = '/';
  }
  return out;
}

std::string proportional_font_header(const std::string& name,
                                     const mono::font_encode::Encoded& encoded,
                                     const std::string& comment) {
  std::string out;
  // 96 bytes of text and the leading "// " make lines of at most 99, unless a single word is
  // longer.
  for (const std::string& line : comment_lines(comment, 96)) {
    out += line.empty() ? "//\n" : "// " + line + "\n";
  }
  out += "// Written by mono-convert; edit the source font, not this file.\n";
  out += "#pragma once\n\n#include <cstdint>\n\n#include \"renderer/font.h\"\n\n";
  // The declarations come from the encoder; parse_proportional() searches for their exact wording.
  out += mono::font_encode::source(encoded, name);
  return out;
}

// The note follows "// " unchanged, so it must be a single line. parse_header() looks up the
// _width and _height constants by these names to learn how many bytes to expect.
std::string bitmap_header(const std::string& name, int width, int height,
                          const std::vector<std::uint8_t>& bytes, const std::string& note) {
  std::string out =
      "// " + note + "\n// Written by mono-convert; edit the source picture, not this file.\n";
  out += "#pragma once\n\n#include <cstdint>\n\n";
  out += "inline constexpr int " + name + "_width = " + std::to_string(width) + ";\n";
  out += "inline constexpr int " + name + "_height = " + std::to_string(height) + ";\n";
  out += "// " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels, one bit each, row after row, first pixel in the most significant bit; 1 is "
         "ink.\n";
  return out + byte_array(name, bytes);
}

// The black plane must come first: parse_header() takes the first byte array as the picture and
// then looks for the one named with _accent.
std::string two_plane_header(const std::string& name, int width, int height,
                             const std::vector<std::uint8_t>& black,
                             const std::vector<std::uint8_t>& accent, const std::string& colour,
                             const std::string& note) {
  return bitmap_header(name, width, height, black, note) + "// The " + colour +
         " plane, the same layout; 1 is " + colour + ", which covers the pixel of " + name + ".\n" +
         byte_array(name + "_accent", accent);
}

std::string font_header(const std::string& name, const unsigned char (&glyphs)[96][6],
                        const std::string& note) {
  std::string out =
      "// " + note + "\n// Written by mono-convert; edit the source font, not this file.\n";
  out += "#pragma once\n\n#include \"renderer/low_level_renderer.h\"\n\n";
  out += "// Characters 32 to 127, six column bytes each, bit 0 the top row.\n";
  out += "inline constexpr LowLevelRenderer::FontTable " + name + " = {\n";
  for (int g = 0; g < 96; ++g) {
    out += "    {";
    // The rows are nested braces, which brace_numbers() flattens again on reading.
    for (int i = 0; i < 6; ++i) out += (i ? ", " : "") + hex(glyphs[g][i]);
    const int code = g + 32;
    out += "},  // ";
    // Code 127 is a control character, so its number stands alone. The number after the quotes
    // also keeps the backslash of code 92 from ending the line and joining the next row to the
    // comment.
    if (code < 127) out += std::string("'") + static_cast<char>(code) + "' ";
    out += std::to_string(code) + "\n";
  }
  out += "};\n";
  return out;
}

namespace {

// The tables and fields of a proportional font whose name starts at `at`.
std::string parse_proportional(std::string_view text, std::size_t at, Header& header) {
  header.proportional = true;
  header.name = identifier(text, at);
  const std::string bad = "not a proportional font written by mono-convert";
  const std::size_t open = at + header.name.size();
  // The first closing brace ends the font's fields, so the braces may not hold nested ones.
  const std::size_t close = text.find('}', open);
  if (header.name.empty() || open >= text.size() || text[open] != '{' ||
      close == std::string_view::npos) {
    return bad;
  }
  mono::font_encode::Encoded& tables = header.tables;
  // The tables that are there, each named in the font's fields.
  struct Table {
    const char* suffix;
    int digits;
  };
  for (const Table& table : {Table{"_headers", 2}, Table{"_bitmaps", 2}, Table{"_ranges", 4}}) {
    const std::string field = "= " + header.name + table.suffix + ",";
    const bool listed = text.substr(0, close).find(field, open) != std::string_view::npos;
    const std::string lead = std::string(table.digits == 2 ? "inline constexpr std::uint8_t "
                                                           : "inline constexpr std::uint16_t ") +
                             header.name + table.suffix + "[] = ";
    const std::size_t where = text.find(lead);
    // A table must be both named in the fields and defined, or neither. One that is absent from
    // both stays empty, and check_font_tables() decides whether the font can do without it.
    if (listed != (where != std::string_view::npos)) return bad + " (" + table.suffix + ")";
    if (!listed) continue;
    // Bytes have two digits and the ranges four; the letter after the underscore tells _headers
    // from _bitmaps.
    const bool read = table.digits == 2
                          ? hex_numbers(text, where + lead.size(), 2,
                                        table.suffix[1] == 'h' ? tables.headers : tables.bitmaps)
                          : hex_numbers(text, where + lead.size(), 4, tables.ranges);
    if (!read) return bad + " (" + table.suffix + ")";
  }
  mono::Font& f = tables.info;
  struct Field {
    const char* name;
    long low, high;
    long value = 0;
  };
  // The order counts: the assignments below pick the values by index, so a field added in the
  // middle shifts those after it. The limits are those of the target types, so the narrowing casts
  // change no value.
  Field fields[] = {
      {"glyph_count", 0, 65535},       {"range_count", 0, 65535},
      {"default_glyph", 0, 65535},     {"ascent", -32768, 32767},
      {"descent", -32768, 32767},      {"line_height", -32768, 32767},
      {"offset_bits", 0, 255},         {"width_bits", 0, 255},
      {"height_bits", 0, 255},         {"x_offset_bits", 0, 255},
      {"y_offset_bits", 0, 255},       {"advance_bits", 0, 255},
      {"mode_bits", 0, 255},           {"clear_run_bits", 0, 255},
      {"ink_run_bits", 0, 255},        {"min_width", 0, 255},
      {"min_height", 0, 255},          {"min_x_offset", -32768, 32767},
      {"min_y_offset", -32768, 32767}, {"min_advance", -32768, 32767},
  };
  for (Field& field : fields) {
    if (!field_value(text, open, close, field.name, field.low, field.high, field.value)) {
      return bad + " (no ." + field.name + " in range)";
    }
  }
  const auto u8 = [](long v) { return static_cast<std::uint8_t>(v); };
  const auto u16 = [](long v) { return static_cast<std::uint16_t>(v); };
  const auto i16 = [](long v) { return static_cast<std::int16_t>(v); };
  f.glyph_count = u16(fields[0].value);
  f.range_count = u16(fields[1].value);
  f.default_glyph = u16(fields[2].value);
  f.ascent = i16(fields[3].value);
  f.descent = i16(fields[4].value);
  f.line_height = i16(fields[5].value);
  f.offset_bits = u8(fields[6].value);
  f.width_bits = u8(fields[7].value);
  f.height_bits = u8(fields[8].value);
  f.x_offset_bits = u8(fields[9].value);
  f.y_offset_bits = u8(fields[10].value);
  f.advance_bits = u8(fields[11].value);
  f.mode_bits = u8(fields[12].value);
  f.clear_run_bits = u8(fields[13].value);
  f.ink_run_bits = u8(fields[14].value);
  f.min_width = u8(fields[15].value);
  f.min_height = u8(fields[16].value);
  f.min_x_offset = i16(fields[17].value);
  f.min_y_offset = i16(fields[18].value);
  f.min_advance = i16(fields[19].value);
  // Runs last, since it needs the tables and all the fields together.
  if (std::string why = check_font_tables(tables); !why.empty()) return bad + " (" + why + ")";
  return "";
}

}  // namespace

// The kinds are tried from the most specific to the most general: a proportional font also
// contains byte arrays, which the bitmap search would take for a picture. The Header is reset
// first, so nothing from an earlier call remains.
std::string parse_header(std::string_view text, Header& header) {
  header = Header{};
  static constexpr std::string_view font_lead = "inline constexpr LowLevelRenderer::FontTable ";
  static constexpr std::string_view bitmap_lead = "inline constexpr std::uint8_t ";
  static constexpr std::string_view proportional_lead = "inline constexpr mono::Font ";
  if (const std::size_t lead = text.find(proportional_lead); lead != std::string_view::npos) {
    return parse_proportional(text, lead + proportional_lead.size(), header);
  }
  std::size_t at = text.find(font_lead);
  if (at != std::string_view::npos) {
    header.font = true;
    header.name = identifier(text, at + font_lead.size());
    const std::size_t open = text.find('{', at);
    // The count must be exact: 96 characters of 6 columns.
    if (header.name.empty() || open == std::string_view::npos ||
        !brace_numbers(text, open, header.bytes) || header.bytes.size() != 96 * 6) {
      return "not a font table written by mono-convert (576 bytes expected)";
    }
    return "";
  }
  at = text.find(bitmap_lead);
  if (at == std::string_view::npos) return "not a header written by mono-convert";
  header.name = identifier(text, at + bitmap_lead.size());
  // The name is tested first, as the two constants are looked up by it. Sides of 0 are refused
  // here.
  if (header.name.empty() || !int_constant(text, header.name + "_width", header.width) ||
      !int_constant(text, header.name + "_height", header.height) || header.width < 1 ||
      header.height < 1) {
    return "not a bitmap written by mono-convert (no " + header.name + "_width and _height)";
  }
  const std::size_t open = text.find('{', at);
  // The bits run on across rows, so 10 x 3 pixels are 30 bits and need 4 bytes.
  const std::size_t want =
      (static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height) + 7) / 8;
  if (open == std::string_view::npos || !brace_numbers(text, open, header.bytes) ||
      header.bytes.size() != want) {
    return "bitmap " + header.name + " does not hold the " + std::to_string(want) + " bytes of " +
           std::to_string(header.width) + " x " + std::to_string(header.height) + " pixels";
  }
  // The accent plane of a picture for a three-colour panel, when there is one.
  const std::string accent_lead = std::string(bitmap_lead) + header.name + "_accent[] = ";
  // A picture without an accent plane is no error; header.accent then stays empty. When the plane
  // is there, it must have the size of the first.
  if (const std::size_t accent = text.find(accent_lead); accent != std::string_view::npos) {
    if (!brace_numbers(text, accent + accent_lead.size(), header.accent) ||
        header.accent.size() != want) {
      return "accent plane " + header.name + "_accent does not hold the " + std::to_string(want) +
             " bytes of " + std::to_string(header.width) + " x " + std::to_string(header.height) +
             " pixels";
    }
  }
  return "";
}

}  // namespace convert
