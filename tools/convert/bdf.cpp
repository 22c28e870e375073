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

std::string glyph_label(int code) {
  std::string label = "glyph " + std::to_string(code);
  if (code > 32 && code < 127) label += std::string(" '") + static_cast<char>(code) + "'";
  return label;
}

struct Glyph {
  int code = -1;
  int box[4] = {0, 0, 0, 0};  // width, height, x offset, y offset
  bool has_box = false;
  std::vector<std::string> rows;
};

std::string at_line(const Lines& lines, const std::string& what) {
  return "line " + std::to_string(lines.line_number()) + ": " + what;
}

// Places a glyph's ink in the cell, or says why it does not fit.
std::string place(const Glyph& glyph, int descent, unsigned char (&columns)[6]) {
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
  const std::size_t digits = static_cast<std::size_t>((w + 7) / 8) * 2;
  for (int r = 0; r < h; ++r) {
    const std::string& row = glyph.rows[static_cast<std::size_t>(r)];
    if (row.size() < digits || row.size() % 2 != 0) return label + " has a bad BITMAP row";
    for (char c : row) {
      if (hex_digit(c) < 0) return label + " has a bad BITMAP row";
    }
    for (int i = 0; i < w; ++i) {
      const int nibble = hex_digit(row[static_cast<std::size_t>(i / 4)]);
      if ((nibble >> (3 - i % 4)) & 1) {
        columns[x_offset + i] =
            static_cast<unsigned char>(columns[x_offset + i] | (1u << (top + r)));
      }
    }
  }
  return "";
}

}  // namespace

std::string parse_bdf(std::string_view text, BdfFont& font) {
  font = BdfFont{};
  Lines lines(text);
  if (!lines.next() || lines.keyword != "STARTFONT") return "not a BDF font (no STARTFONT line)";

  int box[4] = {0, 0, 0, 0};
  bool has_box = false;
  bool has_descent = false;
  bool found[96] = {};
  bool any = false;
  bool ended = false;
  while (lines.next()) {
    if (lines.keyword == "FONTBOUNDINGBOX") {
      if (!integers(lines.rest, 4, box)) return at_line(lines, "bad FONTBOUNDINGBOX");
      has_box = true;
    } else if (lines.keyword == "FONT_DESCENT") {
      if (!integers(lines.rest, 1, &font.descent)) return at_line(lines, "bad FONT_DESCENT");
      has_descent = true;
    } else if (lines.keyword == "STARTCHAR") {
      if (!has_descent) {
        if (!has_box) return at_line(lines, "glyph before FONTBOUNDINGBOX");
        font.descent = -box[3];
        has_descent = true;
      }
      if (font.descent < 0 || font.descent > 8) {
        return "font descent " + std::to_string(font.descent) + " does not fit the 8-row cell";
      }
      Glyph glyph;
      bool closed = false;
      while (!closed && lines.next()) {
        if (lines.keyword == "ENCODING") {
          if (!encoding(lines.rest, glyph.code)) {
            return at_line(lines, "bad ENCODING '" + std::string(lines.rest) +
                                      "' (a code from 0 to " + std::to_string(last_code) +
                                      ", U+10FFFF, or -1)");
          }
        } else if (lines.keyword == "BBX") {
          if (!integers(lines.rest, 4, glyph.box)) return at_line(lines, "bad BBX");
          glyph.has_box = true;
        } else if (lines.keyword == "BITMAP") {
          while (lines.next() && lines.keyword != "ENDCHAR") {
            if (!lines.rest.empty()) return at_line(lines, "bad BITMAP row");
            glyph.rows.emplace_back(lines.keyword);
          }
          closed = lines.keyword == "ENDCHAR";
        } else if (lines.keyword == "ENDCHAR") {
          closed = true;
        }
      }
      if (!closed) return "file ends inside a glyph (no ENDCHAR)";
      // Other characters, and glyphs with no code (-1 or no ENCODING line).
      if (glyph.code < 32 || glyph.code > 127) continue;
      if (!glyph.has_box) return glyph_label(glyph.code) + " has no BBX";
      unsigned char columns[6] = {};
      if (std::string error = place(glyph, font.descent, columns); !error.empty()) return error;
      const int index = glyph.code - 32;
      if (found[index]) continue;  // the first glyph for a code counts
      found[index] = true;
      any = true;
      for (int i = 0; i < 6; ++i) font.glyphs[index][i] = columns[i];
    } else if (lines.keyword == "ENDFONT") {
      ended = true;
      break;
    }
  }
  if (!ended) return "file ends early (no ENDFONT)";
  if (!any) return "no glyphs for the characters 32 to 127";
  // 127 is DEL, a control code: blank unless the font draws it, and never missed.
  for (int code = 32; code <= 126; ++code) {
    if (!found[code - 32]) font.missing.push_back(code);
  }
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
