#include "tools/convert/bdf.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace convert {

namespace {

// The file's lines, one at a time, split into a keyword and the rest.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}

  bool next() {
    while (pos_ < text_.size()) {
      std::size_t end = text_.find('\n', pos_);
      if (end == std::string_view::npos) end = text_.size();
      std::string_view line = text_.substr(pos_, end - pos_);
      pos_ = end + 1;
      ++number_;
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
        line.remove_suffix(1);
      }
      while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
      if (line.empty()) continue;
      const std::size_t space = line.find_first_of(" \t");
      keyword = line.substr(0, space);
      rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
      return true;
    }
    return false;
  }

  int line_number() const { return number_; }

  std::string_view keyword;
  std::string_view rest;

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int number_ = 0;
};

// Reads `count` integers from the rest of a line.
bool integers(std::string_view text, int count, int* values) {
  std::istringstream in{std::string(text)};
  for (int i = 0; i < count; ++i) {
    long v = 0;
    if (!(in >> v) || v < -100000 || v > 100000) return false;
    values[i] = static_cast<int>(v);
  }
  return true;
}

// A whole number of at most nine digits, with an optional '-'.
bool whole_number(std::string_view token, long& value) {
  const bool negative = !token.empty() && token[0] == '-';
  if (negative) token.remove_prefix(1);
  if (token.empty() || token.size() > 9) return false;
  long v = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  value = negative ? -v : v;
  return true;
}

constexpr long last_code = 0x10FFFF;

// The code of an ENCODING line: a character from 0 to U+10FFFF, or -1 for a
// glyph outside the encoding, which may give its code in another one after
// it ("-1 123"). False for anything else.
bool encoding(std::string_view text, int& code) {
  long values[2] = {0, 0};
  int count = 0;
  while (!text.empty()) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const std::size_t end = std::min(text.find_first_of(" \t"), text.size());
    if (count == 2 || !whole_number(text.substr(0, end), values[count])) return false;
    ++count;
    text.remove_prefix(end);
  }
  if (count == 0 || values[0] < -1 || values[0] > last_code) return false;
  code = static_cast<int>(values[0]);
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A glyph as the file lists it; its rows are checked where they are used.
struct Record {
  int code = -1;
  int box[4] = {0, 0, 0, 0};  // width, height, x offset, y offset
  bool has_box = false;
  int advance = 0;  // DWIDTH
  bool has_advance = false;
  bool bad_advance = false;
  std::vector<std::string_view> rows;
  int line = 0;  // of its STARTCHAR
};

// What the file says of the font as a whole, before and between glyphs.
struct Properties {
  int box[4] = {0, 0, 0, 0};  // FONTBOUNDINGBOX
  bool has_box = false;
  int ascent = 0;
  bool has_ascent = false;
  int descent = 0;
  bool has_descent = false;
  int advance = 0;  // a DWIDTH for every glyph
  bool has_advance = false;
  int pixel_size = 0;                // PIXEL_SIZE, else from SIZE; 0 when neither
  std::string name;                  // FONT
  std::vector<std::string> notices;  // COPYRIGHT and NOTICE
  // The first property that cannot be read, with its line: a fault for
  // the proportional format only, as the cell never needed them.
  std::string fault;
};

std::string at_line(int line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

std::string at_line(const Lines& lines, const std::string& what) {
  return at_line(lines.line_number(), what);
}

// A property's string value: the text between its quotes, "" standing for
// one quote; a value without quotes as it is.
std::string property_string(std::string_view rest) {
  if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') return std::string(rest);
  std::string out;
  for (std::size_t i = 1; i + 1 < rest.size(); ++i) {
    out += rest[i];
    if (rest[i] == '"' && i + 2 < rest.size() && rest[i + 1] == '"') ++i;
  }
  return out;
}

// Reads the file, calling `glyph` at the end of each glyph with what the
// file has said of the font up to there; an error it returns ends the
// reading. Empty on success, else the cause.
template <class Sink>
std::string scan(std::string_view text, Properties& font, Sink glyph) {
  Lines lines(text);
  if (!lines.next() || lines.keyword != "STARTFONT") return "not a BDF font (no STARTFONT line)";
  bool in_glyph_section = false;  // after the first STARTCHAR
  while (lines.next()) {
    const std::string_view key = lines.keyword;
    if (key == "FONTBOUNDINGBOX") {
      if (!integers(lines.rest, 4, font.box)) return at_line(lines, "bad FONTBOUNDINGBOX");
      font.has_box = true;
    } else if (key == "FONT_DESCENT") {
      if (!integers(lines.rest, 1, &font.descent)) return at_line(lines, "bad FONT_DESCENT");
      font.has_descent = true;
    } else if (key == "FONT_ASCENT") {
      font.has_ascent = integers(lines.rest, 1, &font.ascent);
      if (!font.has_ascent && font.fault.empty()) font.fault = at_line(lines, "bad FONT_ASCENT");
    } else if (key == "PIXEL_SIZE") {
      if (!integers(lines.rest, 1, &font.pixel_size) && font.fault.empty()) {
        font.fault = at_line(lines, "bad PIXEL_SIZE");
      }
    } else if (key == "SIZE") {
      // Points at a resolution: the pixel size unless PIXEL_SIZE says.
      int size[3] = {0, 0, 0};
      if (font.pixel_size == 0 && integers(lines.rest, 3, size) && size[0] > 0 && size[2] > 0) {
        font.pixel_size = (size[0] * size[2] + 36) / 72;
      }
    } else if (key == "FONT") {
      font.name = std::string(lines.rest);
    } else if (key == "COPYRIGHT" || key == "NOTICE") {
      font.notices.push_back(property_string(lines.rest));
    } else if (key == "DWIDTH" && !in_glyph_section) {
      int advance[2] = {0, 0};
      font.has_advance = integers(lines.rest, 2, advance);
      font.advance = advance[0];
      if (!font.has_advance && font.fault.empty()) font.fault = at_line(lines, "bad DWIDTH");
    } else if (key == "STARTCHAR") {
      in_glyph_section = true;
      Record record;
      record.line = lines.line_number();
      bool closed = false;
      while (!closed && lines.next()) {
        if (lines.keyword == "ENCODING") {
          if (!encoding(lines.rest, record.code)) {
            return at_line(lines, "bad ENCODING '" + std::string(lines.rest) +
                                      "' (a code from 0 to " + std::to_string(last_code) +
                                      ", U+10FFFF, or -1)");
          }
        } else if (lines.keyword == "BBX") {
          if (!integers(lines.rest, 4, record.box)) return at_line(lines, "bad BBX");
          record.has_box = true;
        } else if (lines.keyword == "DWIDTH") {
          int advance[2] = {0, 0};
          record.has_advance = integers(lines.rest, 2, advance);
          record.bad_advance = !record.has_advance;
          record.advance = advance[0];
        } else if (lines.keyword == "BITMAP") {
          while (lines.next() && lines.keyword != "ENDCHAR") {
            if (!lines.rest.empty()) return at_line(lines, "bad BITMAP row");
            record.rows.push_back(lines.keyword);
          }
          closed = lines.keyword == "ENDCHAR";
        } else if (lines.keyword == "ENDCHAR") {
          closed = true;
        }
      }
      if (!closed) return "file ends inside a glyph (no ENDCHAR)";
      if (std::string error = glyph(static_cast<const Properties&>(font), record); !error.empty()) {
        return error;
      }
    } else if (key == "ENDFONT") {
      return "";
    }
  }
  return "file ends early (no ENDFONT)";
}

// Whether the row holds the hex digits of a row w pixels wide: whole bytes,
// at least enough of them.
bool good_row(std::string_view row, int w) {
  const std::size_t digits = static_cast<std::size_t>((w + 7) / 8) * 2;
  if (row.size() < digits || row.size() % 2 != 0) return false;
  for (char c : row) {
    if (hex_digit(c) < 0) return false;
  }
  return true;
}

bool row_pixel(std::string_view row, int i) {
  return ((hex_digit(row[static_cast<std::size_t>(i / 4)]) >> (3 - i % 4)) & 1) != 0;
}

// Places a glyph's ink in the cell, or says why it does not fit.
std::string place(const Record& glyph, int descent, unsigned char (&columns)[6]) {
  const int w = glyph.box[0];
  const int h = glyph.box[1];
  const int x_offset = glyph.box[2];
  const int y_offset = glyph.box[3];
  const std::string label = glyph_label(glyph.code);
  if (w > 6 || h > 8) {
    return label + " is " + std::to_string(w) + " x " + std::to_string(h) +
           " pixels, larger than the 6 x 8 cell";
  }
  if (w < 0 || h < 0) return label + " has a negative BBX size";
  if (w == 0 || h == 0) return "";  // blank, whatever rows it lists
  if (static_cast<int>(glyph.rows.size()) != h) {
    return label + " has " + std::to_string(glyph.rows.size()) +
           " BITMAP rows for a BBX height of " + std::to_string(h);
  }
  // Cell row of the glyph's top row: the baseline is below row 7 - descent.
  const int top = (7 - descent) - (y_offset + h - 1);
  if (x_offset < 0 || x_offset + w > 6 || top < 0 || top + h > 8) {
    return label + " at offset (" + std::to_string(x_offset) + ", " + std::to_string(y_offset) +
           ") reaches outside the 6 x 8 cell (baseline above row " + std::to_string(8 - descent) +
           ")";
  }
  for (int r = 0; r < h; ++r) {
    const std::string_view row = glyph.rows[static_cast<std::size_t>(r)];
    if (!good_row(row, w)) return label + " has a bad BITMAP row";
    for (int i = 0; i < w; ++i) {
      if (row_pixel(row, i)) {
        columns[x_offset + i] =
            static_cast<unsigned char>(columns[x_offset + i] | (1u << (top + r)));
      }
    }
  }
  return "";
}

// A glyph of the proportional format: its box and pixels as the file has
// them (the encoder trims them to the ink), its advance from its DWIDTH or
// the font's.
std::string proportional_glyph(const Properties& font, const Record& record,
                               mono::font_encode::Glyph& g) {
  const std::string label = at_line(record.line, glyph_label(record.code));
  if (!record.has_box) return label + " has no BBX";
  if (record.bad_advance) return label + " has a bad DWIDTH";
  if (!record.has_advance && !font.has_advance) return label + " has no DWIDTH (its advance)";
  const int w = record.box[0];
  const int h = record.box[1];
  if (w < 0 || h < 0) return label + " has a negative BBX size";
  if (w > 255 || h > 255) {
    return label + " is " + std::to_string(w) + " x " + std::to_string(h) +
           " pixels, larger than 255 x 255";
  }
  if (record.advance < -32768 || record.advance > 32767 || record.box[2] < -32768 ||
      record.box[2] > 32767 || record.box[3] < -32768 || record.box[3] > 32767) {
    return label + " has an offset or advance outside -32768 .. 32767";
  }
  g = mono::font_encode::Glyph{};
  g.code_point = static_cast<char32_t>(record.code);
  g.advance = record.has_advance ? record.advance : font.advance;
  if (w == 0 || h == 0) return "";  // no ink, whatever rows it lists
  if (static_cast<int>(record.rows.size()) != h) {
    return label + " has " + std::to_string(record.rows.size()) +
           " BITMAP rows for a BBX height of " + std::to_string(h);
  }
  g.w = w;
  g.h = h;
  g.xo = record.box[2];
  g.yo = record.box[3];
  g.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  for (int r = 0; r < h; ++r) {
    const std::string_view row = record.rows[static_cast<std::size_t>(r)];
    if (!good_row(row, w)) return label + " has a bad BITMAP row";
    for (int i = 0; i < w; ++i) {
      g.pixels[static_cast<std::size_t>(r * w + i)] = row_pixel(row, i) ? 1 : 0;
    }
  }
  return "";
}

}  // namespace

std::string glyph_label(long code) {
  std::string label = "glyph " + std::to_string(code);
  if (code > 32 && code < 127) label += std::string(" '") + static_cast<char>(code) + "'";
  return label;
}

std::string parse_bdf(std::string_view text, BdfFont& font) {
  font = BdfFont{};
  Properties properties;
  bool found[96] = {};
  bool any = false;
  std::string error = scan(text, properties, [&](const Properties& p, const Record& glyph) {
    if (!p.has_descent && !p.has_box) return at_line(glyph.line, "glyph before FONTBOUNDINGBOX");
    font.descent = p.has_descent ? p.descent : -p.box[3];
    if (font.descent < 0 || font.descent > 8) {
      return "font descent " + std::to_string(font.descent) + " does not fit the 8-row cell";
    }
    // Other characters, and glyphs with no code (-1 or no ENCODING line).
    if (glyph.code < 32 || glyph.code > 127) return std::string();
    if (!glyph.has_box) return glyph_label(glyph.code) + " has no BBX";
    unsigned char columns[6] = {};
    if (std::string why = place(glyph, font.descent, columns); !why.empty()) return why;
    const int index = glyph.code - 32;
    if (found[index]) return std::string();  // the first glyph for a code counts
    found[index] = true;
    any = true;
    for (int i = 0; i < 6; ++i) font.glyphs[index][i] = columns[i];
    return std::string();
  });
  if (!error.empty()) return error;
  if (!any) return "no glyphs for the characters 32 to 127";
  // 127 is DEL, a control code: blank unless the font draws it, and never missed.
  for (int code = 32; code <= 126; ++code) {
    if (!found[code - 32]) font.missing.push_back(code);
  }
  return "";
}

std::string read_bdf(std::string_view text, const FontRequest& request, LoadedFont& font) {
  font = LoadedFont{};
  font.format = "BDF";
  Properties properties;
  std::vector<mono::font_encode::Glyph>& glyphs = font.glyphs;
  std::string error = scan(text, properties, [&](const Properties& p, const Record& record) {
    if (!p.fault.empty()) return p.fault;
    if (record.code < 0 || (record.code >= 0xD800 && record.code <= 0xDFFF)) return std::string();
    const auto code = static_cast<char32_t>(record.code);
    if (!in_ranges(request.ranges, code) &&
        !(request.default_given && code == request.default_code_point)) {
      return std::string();
    }
    mono::font_encode::Glyph g;
    if (std::string why = proportional_glyph(p, record, g); !why.empty()) return why;
    glyphs.push_back(std::move(g));
    return std::string();
  });
  if (error.empty()) error = properties.fault;
  if (!error.empty()) return error;
  // In code point order, the first glyph of each code point.
  std::stable_sort(glyphs.begin(), glyphs.end(),
                   [](const auto& a, const auto& b) { return a.code_point < b.code_point; });
  glyphs.erase(
      std::unique(glyphs.begin(), glyphs.end(),
                  [](const auto& a, const auto& b) { return a.code_point == b.code_point; }),
      glyphs.end());
  if (properties.has_ascent && properties.has_descent) {
    font.ascent = properties.ascent;
    font.descent = properties.descent;
  } else if (properties.has_box) {
    font.ascent = properties.box[1] + properties.box[3];
    font.descent = -properties.box[3];
  } else {
    return "no FONT_ASCENT and FONT_DESCENT, nor a FONTBOUNDINGBOX";
  }
  font.line_height = font.ascent + font.descent;
  font.size = properties.pixel_size > 0 ? properties.pixel_size : font.line_height;
  font.name = properties.name;
  font.notices = properties.notices;
  return "";
}

std::string code_ranges(const std::vector<int>& codes) {
  std::string text;
  for (std::size_t i = 0; i < codes.size();) {
    std::size_t j = i;
    while (j + 1 < codes.size() && codes[j + 1] == codes[j] + 1) ++j;
    if (!text.empty()) text += ", ";
    text += std::to_string(codes[i]);
    if (j > i) {
      text += '-';
      text += std::to_string(codes[j]);
    }
    i = j + 1;
  }
  return text;
}

}  // namespace convert
