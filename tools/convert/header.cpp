#include "tools/convert/header.h"

#include <cstdio>

namespace convert {

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
  return text;
}

// Skips white space and // comments.
void skip(std::string_view text, std::size_t& pos) {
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
  int depth = 0;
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
      ++pos;
    } else if (text.compare(pos, 2, "0x") == 0) {
      pos += 2;
      unsigned value = 0;
      int digits = 0;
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
  std::size_t end = pos;
  while (end < text.size() && (is_letter(text[end]) || is_digit(text[end]) || text[end] == '_')) {
    ++end;
  }
  return std::string(text.substr(pos, end - pos));
}

bool int_constant(std::string_view text, const std::string& name, int& value) {
  const std::string lead = "inline constexpr int " + name + " = ";
  const std::size_t at = text.find(lead);
  if (at == std::string_view::npos) return false;
  std::size_t pos = at + lead.size();
  long long v = 0;
  const std::size_t start = pos;
  while (pos < text.size() && is_digit(text[pos]) && v < 1000000) v = v * 10 + (text[pos++] - '0');
  if (pos == start || v >= 1000000) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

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
  out += "inline constexpr std::uint8_t " + name + "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out += (i % 12 == 0) ? "\n    " : " ";
    out += hex(bytes[i]) + ",";
  }
  out += "\n};\n";
  return out;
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
    for (int i = 0; i < 6; ++i) out += (i ? ", " : "") + hex(glyphs[g][i]);
    const int code = g + 32;
    out += "},  // ";
    if (code < 127) out += std::string("'") + static_cast<char>(code) + "' ";
    out += std::to_string(code) + "\n";
  }
  out += "};\n";
  return out;
}

std::string parse_header(std::string_view text, Header& header) {
  header = Header{};
  static constexpr std::string_view font_lead = "inline constexpr LowLevelRenderer::FontTable ";
  static constexpr std::string_view bitmap_lead = "inline constexpr std::uint8_t ";
  std::size_t at = text.find(font_lead);
  if (at != std::string_view::npos) {
    header.font = true;
    header.name = identifier(text, at + font_lead.size());
    const std::size_t open = text.find('{', at);
    if (header.name.empty() || open == std::string_view::npos ||
        !brace_numbers(text, open, header.bytes) || header.bytes.size() != 96 * 6) {
      return "not a font table written by mono-convert (576 bytes expected)";
    }
    return "";
  }
  at = text.find(bitmap_lead);
  if (at == std::string_view::npos) return "not a header written by mono-convert";
  header.name = identifier(text, at + bitmap_lead.size());
  if (header.name.empty() || !int_constant(text, header.name + "_width", header.width) ||
      !int_constant(text, header.name + "_height", header.height) || header.width < 1 ||
      header.height < 1) {
    return "not a bitmap written by mono-convert (no " + header.name + "_width and _height)";
  }
  const std::size_t open = text.find('{', at);
  const std::size_t want =
      (static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height) + 7) / 8;
  if (open == std::string_view::npos || !brace_numbers(text, open, header.bytes) ||
      header.bytes.size() != want) {
    return "bitmap " + header.name + " does not hold the " + std::to_string(want) + " bytes of " +
           std::to_string(header.width) + " x " + std::to_string(header.height) + " pixels";
  }
  return "";
}

}  // namespace convert
