/*
 * Turns the bytes of a font into one-bit glyphs, line metrics, a name and notices for the
 * requested code points, and parses and prints lists of code points. read_font picks a reader by
 * the data's first bytes, then applies the same checks to either result and has the gaps listed.
 * Errors travel as strings, empty on success, and a LoadedFont may be half filled when text comes
 * back. Ranges are merged into sorted, disjoint order, which the binary search in in_ranges and
 * the single forward pass in find_missing rely on.
 */
#include "tools/convert/font_file.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_FONT_FORMATS_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TYPE1_TABLES_H

#include <algorithm>
#include <memory>

#include "renderer/font_encode.h"
#include "tools/convert/bdf.h"

namespace convert {

namespace {

// The value one above this also serves find_missing as the mark for "no more glyphs".
constexpr char32_t last_code_point = 0x10FFFF;

bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Sorts the ranges and joins those that overlap or touch.
std::vector<CodeRange> merged(std::vector<CodeRange> ranges) {
  // Once sorted by first code point, a range can only join the last one in the output, so one pass
  // is enough.
  std::sort(ranges.begin(), ranges.end(),
            [](const CodeRange& a, const CodeRange& b) { return a.first < b.first; });
  std::vector<CodeRange> out;
  for (const CodeRange& r : ranges) {
    // The + 1 joins ranges that merely touch: 32-64 and 65-90 become 32-90.
    if (!out.empty() && r.first <= out.back().last + 1) {
      // The maximum keeps the longer end when one range lies inside another: 32-126 followed by
      // 40-50 stays 32-126.
      out.back().last = std::max(out.back().last, r.last);
    } else {
      out.push_back(r);
    }
  }
  return out;
}

// The ranges without the surrogates.
std::vector<CodeRange> without_surrogates(const std::vector<CodeRange>& ranges) {
  std::vector<CodeRange> out;
  for (const CodeRange& r : ranges) {
    if (r.last < 0xD800 || r.first > 0xDFFF) {
      out.push_back(r);
      continue;
    }
    // A range across the surrogates is split: 0xD000-0xE100 gives 0xD000-0xD7FF and 0xE000-0xE100.
    // One that lies wholly inside them gives nothing.
    if (r.first < 0xD800) out.push_back({r.first, 0xD7FF});
    if (r.last > 0xDFFF) out.push_back({0xE000, r.last});
  }
  return out;
}

// The code points the request wants: its ranges, with the default code
// point when it is given.
std::vector<CodeRange> wanted(const FontRequest& request) {
  std::vector<CodeRange> ranges = request.ranges;
  if (request.default_given)
    ranges.push_back({request.default_code_point, request.default_code_point});
  // The default code point is appended out of order, so merging has to come last to restore the
  // order that in_ranges searches by.
  return without_surrogates(merged(ranges));
}

// FreeType's objects, released in turn.
struct LibraryDone {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDone {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// FreeType returns null here when it is built without its error texts, so the number stands in.
std::string freetype_error(FT_Error error) {
  const char* text = FT_Error_String(error);
  return text != nullptr ? std::string(text) : "FreeType error " + std::to_string(error);
}

// A string of the font's name table as UTF-8: UTF-16BE on the Unicode and
// Windows platforms, single bytes (ASCII, others as Latin-1) on the Mac.
std::string sfnt_string(const FT_SfntName& name) {
  std::string out;
  if (name.platform_id == TT_PLATFORM_APPLE_UNICODE || name.platform_id == TT_PLATFORM_MICROSOFT) {
    // Steps over whole two-byte units; an odd byte at the end is ignored.
    for (FT_UInt i = 0; i + 1 < name.string_len; i += 2) {
      char32_t c = static_cast<char32_t>((name.string[i] << 8) | name.string[i + 1]);
      if (c >= 0xD800 && c <= 0xDBFF && i + 3 < name.string_len) {
        const char32_t low = static_cast<char32_t>((name.string[i + 2] << 8) | name.string[i + 3]);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          // Joins a surrogate pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The
          // extra step of two below skips the low half, which has been used up.
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          i += 2;
        }
      }
      out += mono::font_encode::utf8(c);
    }
  } else {
    for (FT_UInt i = 0; i < name.string_len; ++i) out += mono::font_encode::utf8(name.string[i]);
  }
  return out;
}

// The copyright and licence that the font names: from the name table
// (copyright notice, licence description, licence URL), in English on
// Windows when it has that, else on whichever platform; for Type 1 fonts
// their FontInfo notice; for BDF and PCF their COPYRIGHT and NOTICE.
std::vector<std::string> notices(FT_Face face) {
  std::vector<std::string> out;
  if (FT_IS_SFNT(face)) {
    const FT_UShort ids[] = {TT_NAME_ID_COPYRIGHT, TT_NAME_ID_LICENSE, TT_NAME_ID_LICENSE_URL};
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UShort id : ids) {
      std::string best;
      int best_rank = 0;
      for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != id) continue;
        // Ranks a record 3 for Windows in US English, 2 for Windows in another language and 1 for
        // other platforms. Only a higher rank replaces the best so far, so the first record wins
        // among equals.
        const int rank = name.platform_id == TT_PLATFORM_MICROSOFT
                             ? (name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES ? 3 : 2)
                             : 1;
        if (rank > best_rank) {
          best = sfnt_string(name);
          best_rank = rank;
        }
      }
      if (!best.empty()) out.push_back(best);
    }
  }
  PS_FontInfoRec info;
  // The FontInfo notice is a fallback, read only when the name table gave nothing.
  if (out.empty() && FT_Get_PS_Font_Info(face, &info) == 0 && info.notice != nullptr) {
    out.emplace_back(info.notice);
  }
  for (const char* key : {"COPYRIGHT", "NOTICE"}) {
    BDF_PropertyRec property;
    if (FT_Get_BDF_Property(face, key, &property) == 0 && property.type == BDF_PROPERTY_TYPE_ATOM &&
        property.u.atom != nullptr && property.u.atom[0] != '\0') {
      out.emplace_back(property.u.atom);
    }
  }
  return out;
}

// Leaves value as it was when the property is absent or not a number, so the caller can set a
// fallback first and ignore the result.
bool bdf_integer(FT_Face face, const char* key, int& value) {
  BDF_PropertyRec property;
  if (FT_Get_BDF_Property(face, key, &property) != 0) return false;
  if (property.type == BDF_PROPERTY_TYPE_INTEGER) {
    value = static_cast<int>(property.u.integer);
    return true;
  }
  if (property.type == BDF_PROPERTY_TYPE_CARDINAL) {
    value = static_cast<int>(property.u.cardinal);
    return true;
  }
  return false;
}

// Rounds 64ths of a pixel to the nearest pixel, halves upwards: 416 (6.5 px) gives 7, 415 gives 6.
int pixels_from_26_6(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }

// The glyph in the slot, rendered to one bit, as the encoder takes it.
std::string take_bitmap(FT_GlyphSlot slot, char32_t code, mono::font_encode::Glyph& g) {
  const FT_Bitmap& bitmap = slot->bitmap;
  const std::string label = glyph_label(static_cast<long>(code));
  const int w = static_cast<int>(bitmap.width);
  const int h = static_cast<int>(bitmap.rows);
  if (w > 255 || h > 255) {
    return label + " is " + std::to_string(w) + " x " + std::to_string(h) +
           " pixels, larger than 255 x 255";
  }
  g = mono::font_encode::Glyph{};
  g.code_point = code;
  g.advance = pixels_from_26_6(slot->advance.x);
  // A glyph without ink, such as a space, keeps just its code point and advance. This comes before
  // the pixel mode test because an empty bitmap has no pixels whose format could matter.
  if (w == 0 || h == 0) return "";
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
    return label + " comes as a bitmap of neither one bit nor grey";
  }
  g.w = w;
  g.h = h;
  g.xo = slot->bitmap_left;
  // The bottom edge relative to the baseline, as FreeType gives the top edge: a top of 7 with 9
  // rows gives -2, two rows below the baseline.
  g.yo = slot->bitmap_top - h;
  g.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  // A negative pitch lists the rows from the bottom up.
  const std::ptrdiff_t pitch = bitmap.pitch;
  // Finds the topmost row, from which adding the pitch goes down in either layout. With a pitch of
  // -2 and 3 rows it starts at byte 4 and then reads bytes 2 and 0.
  const unsigned char* top = bitmap.buffer + (pitch < 0 ? -pitch * (h - 1) : 0);
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = top + pitch * y;
    for (int x = 0; x < w; ++x) {
      // One-bit rows hold eight pixels a byte, leftmost in the highest bit: x = 10 is bit 5 of
      // byte 1. Grey pixels count as ink from 128 up.
      const bool ink = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                           ? ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0
                           : row[x] >= 128;
      g.pixels[static_cast<std::size_t>(y * w + x)] = ink ? 1 : 0;
    }
  }
  return "";
}

std::string read_with_freetype(std::string_view data, const FontRequest& request,
                               LoadedFont& font) {
  FT_Library raw_library = nullptr;
  if (FT_Error error = FT_Init_FreeType(&raw_library); error != 0) {
    return "cannot start FreeType (" + freetype_error(error) + ")";
  }
  // Declared before the face so that it is destroyed after it; FT_Done_FreeType also frees the
  // library's faces, and the face must not be released a second time.
  const std::unique_ptr<FT_LibraryRec_, LibraryDone> library(raw_library);
  FT_Face raw_face = nullptr;
  // FreeType reads from this memory without copying it, so data has to outlive the face. What the
  // caller keeps is therefore copied into font.
  if (FT_New_Memory_Face(library.get(), reinterpret_cast<const FT_Byte*>(data.data()),
                         static_cast<FT_Long>(data.size()), 0, &raw_face) != 0) {
    return "not a BDF, PCF, TrueType or OpenType font";
  }
  const std::unique_ptr<FT_FaceRec_, FaceDone> face(raw_face);
  const char* format = FT_Get_Font_Format(face.get());
  font.format = format != nullptr ? format : "FreeType";

  // The pixel height: set for a scalable font, chosen among a bitmap
  // font's sizes.
  const bool scalable = FT_IS_SCALABLE(face.get());
  if (scalable) {
    if (request.size == 0) {
      return "a scalable font needs its pixel height (--size PX)";
    }
    if (FT_Error error = FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(request.size));
        error != 0) {
      return "cannot be set to " + std::to_string(request.size) + " px (" + freetype_error(error) +
             ")";
    }
    font.size = request.size;
  } else {
    std::string sizes;
    int chosen = -1;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
      const int px = pixels_from_26_6(face->available_sizes[i].y_ppem);
      sizes += (sizes.empty() ? "" : ", ") + std::to_string(px);
      // Takes the first size that matches, or the first of all when none was asked for. The loop
      // still runs to the end so that the messages below can list every size.
      if (chosen < 0 && (request.size == 0 || request.size == px)) chosen = i;
    }
    if (face->num_fixed_sizes == 0) return "has neither outlines nor bitmaps";
    // A size is picked without --size only when there is just one.
    if (face->num_fixed_sizes > 1 && request.size == 0) {
      return "has bitmaps of " + sizes + " px: choose one with --size";
    }
    if (chosen < 0) {
      return "is " + sizes + " px, not the " + std::to_string(request.size) + " px of --size";
    }
    if (FT_Error error = FT_Select_Size(face.get(), chosen); error != 0) {
      return "cannot select its " + std::to_string(request.size) + " px bitmaps (" +
             freetype_error(error) + ")";
    }
    font.size = pixels_from_26_6(face->available_sizes[chosen].y_ppem);
  }
  if (FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE) != 0) {
    return "has no Unicode character map";
  }

  // Line metrics: a bitmap font's FONT_ASCENT and FONT_DESCENT as BDF
  // gives them, else the size's own, whole pixels outwards.
  const FT_Size_Metrics& metrics = face->size->metrics;
  // Adding 63 before the shift rounds up, so that no part of a pixel is cut off: an ascender of
  // 650 gives 11. FreeType's descender is normally negative below the baseline, hence the sign
  // change: -130 gives 3.
  font.ascent = static_cast<int>((metrics.ascender + 63) >> 6);
  font.descent = static_cast<int>((-metrics.descender + 63) >> 6);
  font.line_height = pixels_from_26_6(metrics.height);
  if (!scalable) {
    // These replace the values above only where the font has the property. The line height is then
    // their sum, so it has to be computed after both.
    bdf_integer(face.get(), "FONT_ASCENT", font.ascent);
    bdf_integer(face.get(), "FONT_DESCENT", font.descent);
    font.line_height = font.ascent + font.descent;
  }

  BDF_PropertyRec name;
  if (FT_Get_BDF_Property(face.get(), "FONT", &name) == 0 && name.type == BDF_PROPERTY_TYPE_ATOM &&
      name.u.atom != nullptr) {
    font.name = name.u.atom;
  } else {
    font.name = face->family_name != nullptr ? face->family_name : "";
    if (face->style_name != nullptr) font.name += std::string(" ") + face->style_name;
  }
  font.notices = notices(face.get());

  // The glyphs of the wanted code points that the character map has.
  const std::vector<CodeRange> ranges = wanted(request);
  FT_UInt index = 0;
  // The walk follows the character map, not the request, and ends at glyph index 0. Code points
  // the font lacks are therefore no error here; find_missing reports them later.
  for (FT_ULong c = FT_Get_First_Char(face.get(), &index); index != 0;
       c = FT_Get_Next_Char(face.get(), c, &index)) {
    const auto code = static_cast<char32_t>(c);
    if (c > last_code_point || is_surrogate(code) || !in_ranges(ranges, code)) continue;
    // The mono target only hints the outline for one-bit output; rendering is a separate step
    // below.
    const FT_Int32 flags = scalable ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT;
    if (FT_Error error = FT_Load_Glyph(face.get(), index, flags); error != 0) {
      return glyph_label(static_cast<long>(code)) + " cannot be loaded (" + freetype_error(error) +
             ")";
    }
    // A scalable font may hold ready-made bitmaps for this size, so a glyph can arrive already as
    // a bitmap and needs no rendering.
    if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP) {
      if (FT_Error error = FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO); error != 0) {
        return glyph_label(static_cast<long>(code)) + " cannot be rendered (" +
               freetype_error(error) + ")";
      }
    }
    mono::font_encode::Glyph g;
    // The slot is overwritten by the next load, so the pixels are copied out now. One glyph that
    // fails ends the whole read.
    if (std::string why = take_bitmap(face->glyph, code, g); !why.empty()) return why;
    font.glyphs.push_back(std::move(g));
  }
  // find_missing needs the glyphs in ascending order.
  std::sort(font.glyphs.begin(), font.glyphs.end(),
            [](const auto& a, const auto& b) { return a.code_point < b.code_point; });
  return "";
}

}  // namespace

// Accepts decimal or 0x hex with blanks around it, and leaves code unchanged on failure.
bool parse_code_point(std::string_view text, char32_t& code) {
  text = trimmed(text);
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) text.remove_prefix(2);
  // Eight digits at most, after any 0x, keep the sum below within 32 bits: the largest inputs are
  // 99999999 and 0xFFFFFFFF. Leading zeros count towards the eight.
  if (text.empty() || text.size() > 8) return false;
  std::uint32_t v = 0;
  for (char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return false;
    v = v * (hex ? 16u : 10u) + static_cast<std::uint32_t>(digit);
  }
  if (v > last_code_point) return false;
  code = v;
  return true;
}

// Reads a list such as "32-126, 0xA0" into 32-126 and 160-160. An empty text or a trailing comma
// is an error, and ranges is replaced only when the whole list is good.
std::string parse_ranges(std::string_view text, std::vector<CodeRange>& ranges) {
  std::vector<CodeRange> out;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view item = trimmed(text.substr(0, comma));
    if (item.empty()) return "an empty item (each is a code point or FIRST-LAST)";
    const std::size_t dash = item.find('-');
    CodeRange r;
    const std::string_view first = item.substr(0, dash);
    // A single code point becomes a range whose two ends are equal. Blanks around the dash are
    // allowed, because parse_code_point trims each end itself.
    const std::string_view last = dash == std::string_view::npos ? first : item.substr(dash + 1);
    if (!parse_code_point(first, r.first) || !parse_code_point(last, r.last)) {
      return "'" + std::string(item) +
             "' is not a code point or FIRST-LAST (decimal or 0x hex, 0 to 0x10FFFF)";
    }
    if (r.last < r.first) return "'" + std::string(item) + "' ends before it starts";
    out.push_back(r);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  ranges = merged(out);
  return "";
}

// The ranges must be sorted and disjoint. The last range that starts at or before c is then the
// only one that can hold it: for 130 in 32-126, 160-255 that is 32-126, which ends too early.
bool in_ranges(const std::vector<CodeRange>& ranges, char32_t c) {
  const auto after = std::upper_bound(ranges.begin(), ranges.end(), c,
                                      [](char32_t v, const CodeRange& r) { return v < r.first; });
  return after != ranges.begin() && c <= std::prev(after)->last;
}

// Writes decimal in the form that parse_ranges reads, such as "32-126, 160".
std::string range_text(const std::vector<CodeRange>& ranges) {
  std::string text;
  for (const CodeRange& r : ranges) {
    if (!text.empty()) text += ", ";
    text += std::to_string(r.first);
    if (r.last > r.first) text += "-" + std::to_string(r.last);
  }
  return text;
}

// Lists the requested code points without a glyph, as ranges. Both lists must be ascending, since
// g only moves forward. For 65-70 with glyphs at 66, 67 and 70 the result is 65-65 and 68-69.
void find_missing(const FontRequest& request, LoadedFont& font) {
  font.missing.clear();
  const std::vector<mono::font_encode::Glyph>& glyphs = font.glyphs;
  std::size_t g = 0;
  for (const CodeRange& r : without_surrogates(request.ranges)) {
    while (g < glyphs.size() && glyphs[g].code_point < r.first) ++g;
    // The gaps between the range's glyphs.
    for (char32_t c = r.first;;) {
      // With no glyph left, next lies beyond the last code point, so the rest of the range is
      // taken as missing.
      const char32_t next = g < glyphs.size() ? glyphs[g].code_point : last_code_point + 1;
      if (next > r.last) {
        font.missing.push_back({c, r.last});
        break;
      }
      if (next > c) font.missing.push_back({c, next - 1});
      ++g;
      // A glyph on the range's last code point ends it here; going on would add a backwards range,
      // 71-70 in the example.
      if (next == r.last) break;
      c = next + 1;
    }
  }
}

std::string read_font(std::string_view data, const FontRequest& request, LoadedFont& font) {
  font = LoadedFont{};
  std::string error;
  // Data shorter than nine bytes simply fails the comparison and goes to FreeType.
  if (data.substr(0, 9) == "STARTFONT") {
    error = read_bdf(data, request, font);
    // Compared only after reading, as the height comes from the file. The FreeType reader does its
    // own size check.
    if (error.empty() && request.size != 0 && request.size != font.size) {
      error = "is " + std::to_string(font.size) + " px, not the " + std::to_string(request.size) +
              " px of --size";
    }
  } else {
    error = read_with_freetype(data, request, font);
  }
  if (!error.empty()) return error;
  if (font.glyphs.size() > 0xFFFF) return "more than 65535 glyphs in the ranges";
  for (const int v : {font.ascent, font.descent, font.line_height}) {
    if (v < -32768 || v > 32767) return "line metrics outside -32768 .. 32767";
  }
  // Comes before the test for no glyphs, so a missing default is the error reported when both
  // apply. If only the default was found, the read succeeds and the requested ranges show up as
  // missing.
  if (request.default_given &&
      std::none_of(font.glyphs.begin(), font.glyphs.end(), [&request](const auto& g) {
        return g.code_point == request.default_code_point;
      })) {
    return "no glyph for the default code point " +
           std::to_string(static_cast<long>(request.default_code_point)) + " (--default)";
  }
  if (font.glyphs.empty()) return "no glyphs for the code points " + range_text(request.ranges);
  find_missing(request, font);
  return "";
}

}  // namespace convert
