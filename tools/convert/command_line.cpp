/*
 * Runs one conversion from a list of arguments to an exit status. The arguments become an Options,
 * the output paths are checked against the input and each other, and the verb picks a function
 * that reads the whole input, builds a Header and has it written or pictured. Errors travel back
 * as strings, empty meaning success, and are printed in one place at the end. Outputs get their
 * final names only after all of them have been made, so the steps must keep that order.
 */
#include "tools/convert/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "preview/frames/output_file.h"
#include "tools/convert/bdf.h"
#include "tools/convert/header.h"
#include "tools/convert/names.h"
#include "tools/convert/preview.h"
#include "tools/convert/same_file.h"

namespace convert {

// The limits and defaults are written out by hand here, so a change to the bounds in parse_options
// needs the same change in this text.
const char usage[] =
    "usage: mono-convert image FILE.png|.pbm|.pgm|.ppm -o OUT.h [options]\n"
    "       mono-convert font FILE.bdf|.pcf|.pcf.gz|.ttf|.otf -o OUT.h [options]\n"
    "       mono-convert font FILE.bdf --cell -o OUT.h [options]\n"
    "       mono-convert preview OUT.h [-o FILE.png] [--scale N]\n"
    "\n"
    "Turns pictures and fonts into C++ headers for the renderer.\n"
    "\n"
    "image: a packed bitmap NAME[] for draw_bitmap, with NAME_width and NAME_height.\n"
    "  Dark pixels become set bits (ink); alpha is composited over white.\n"
    "  --width W, --height H  scale to W x H (1 to 4096) by area averaging; with\n"
    "                         only one of them the other keeps the aspect ratio\n"
    "  --threshold T          pixels darker than T (0 to 255) are ink; default 128\n"
    "  --dither METHOD        floyd-steinberg, atkinson or ordered instead\n"
    "  --invert               light pixels become ink instead of dark ones\n"
    "  --accent red|yellow    for a three-colour panel: also NAME_accent[], set where\n"
    "                         the pixel is red (or yellow), and those pixels left out\n"
    "                         of NAME[] (see docs/converter.md for the rule)\n"
    "font: a proportional mono::Font NAME for draw_text, with each glyph's own size,\n"
    "  offsets and advance, from BDF or PCF (gzipped too), or from TrueType or\n"
    "  OpenType rendered at a pixel height to one bit. Code points in the ranges the\n"
    "  font lacks are left out and named in a warning.\n"
    "  --range LIST           the code points: FIRST-LAST or single ones, decimal or\n"
    "                         0x hex, separated by commas; default 32-126\n"
    "  --default CODE         the glyph drawn for code points the font lacks, read\n"
    "                         even outside the ranges; default '?' when it is there\n"
    "  --size PX              the pixel height: needed for TrueType and OpenType; for\n"
    "                         BDF and PCF it must be the font's own (PIXEL_SIZE)\n"
    "  --cell                 a LowLevelRenderer::FontTable instead: characters 32 to\n"
    "                         127 of a BDF font whose glyphs fit 6 x 8, each placed by\n"
    "                         its offsets from a baseline FONT_DESCENT rows above the\n"
    "                         bottom of the cell; characters 32 to 126 the font lacks\n"
    "                         are blank and named in a warning, 127 (DEL) is blank\n"
    "                         unless the font has it; glyphs of other codes are skipped\n"
    "preview: a PNG of a header written by mono-convert, OUT.preview.png beside\n"
    "  OUT.h unless -o names another file.\n"
    "\n"
    "  --name NAME            the variable (default: from the file name; fonts font_...);\n"
    "                         names C, C++, their libraries or the renderer use are refused\n"
    "  -o FILE                the file to write\n"
    "  --preview FILE.png     with image and font: also write a picture of the result\n"
    "  --scale N              pixel size of pictures, 1 to 16 (default: 4 for fonts,\n"
    "                         bitmaps about 256 pixels wide)\n"
    "  --help                 this text\n"
    "\n"
    "No run writes over one of its inputs or writes two outputs to one file (links\n"
    "included); such a run is an error. Errors print one line naming the file and\n"
    "the cause, exit with status 2 and leave no output file behind.\n";

namespace {

// Takes digits alone: no sign, space or hex. Nine digits at most keep v within a 32-bit long, so
// the sum cannot overflow; leading zeros count towards the nine. On failure `value` is left as it
// was.
bool parse_int(const std::string& text, int low, int high, int& value) {
  if (text.empty() || text.size() > 9) return false;
  long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return false;
  value = static_cast<int>(v);
  return true;
}

std::string range_error(const std::string& option, const std::string& value, int low, int high) {
  return option + ": expected a whole number from " + std::to_string(low) + " to " +
         std::to_string(high) + ", got '" + value + "'";
}

// 256 * 2^20 = 268435456 bytes. A file of exactly this size still passes; the message in read_file
// shifts the value back to MiB.
constexpr std::size_t max_input_bytes = std::size_t{256} << 20;

// Reads the file whole into `data`. The error does not name the path, as callers put it in
// Result::file; after a failure `data` may hold a part of the file and must not be used.
bool read_file(const std::string& path, std::string& data, std::string& error) {
  std::error_code code;
  // Asked first because opening a directory as a stream can succeed on some systems and fail only
  // at the read. With the error code argument a failed query does not throw; it counts as "no" and
  // the open below reports the trouble.
  if (std::filesystem::is_directory(path, code)) {
    error = "cannot read (is a directory)";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::string("cannot read (") + std::strerror(errno) + ")";
    return false;
  }
  // Read in pieces up to a limit, so that a device or a pipe that never
  // ends cannot take all memory.
  data.clear();
  char piece[65536];
  // The last piece is usually short, which makes read() fail although bytes arrived, so gcount()
  // decides. A file of 70000 bytes gives 65536, then 4464 with the stream failed, then 0, which
  // ends the loop.
  while (in.read(piece, sizeof piece) || in.gcount() > 0) {
    data.append(piece, static_cast<std::size_t>(in.gcount()));
    if (data.size() > max_input_bytes) {
      error = "too large (more than " + std::to_string(max_input_bytes >> 20) + " MiB)";
      return false;
    }
  }
  // Reaching the end sets the fail and end bits but not the bad bit, so this tells a read error
  // from a normal end and keeps a cut-off file from passing as a whole one.
  if (in.bad()) {
    error = "cannot read";
    return false;
  }
  return true;
}

// Used for the notes in generated headers, which thus do not change with the directory the input
// was named by.
std::string base_name(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// What each step of a run returns. `{}` is success, and `{path, cause}` makes `run` print the path
// before the cause.
struct Result {
  std::string file;   // the file the error is about
  std::string error;  // empty on success
};

// Where `preview X.h` writes without -o: beside the header, under a name of
// its own, so that the picture the header was made from is left alone.
std::string preview_path(const std::string& header) {
  // Only the last extension is replaced: "dir/logo.h" gives "dir/logo.preview.png" and "a.b.h"
  // gives "a.b.preview.png".
  return std::filesystem::path(header).replace_extension(".preview.png").string();
}

// A run that would write over its input, or write two outputs to one file,
// is refused before anything is written. Paths are compared as files, so
// that "./x.h", "d/../x.h" and links to x.h are x.h too.
Result check_outputs(const Options& options) {
  struct Output {
    std::string path;
    // The words an error uses for this output. A leading '-' also marks it as one the user named.
    const char* option;
  };
  std::vector<Output> outputs;
  if (!options.output.empty()) {
    outputs.push_back({options.output, "-o"});
  } else if (options.verb == "preview") {
    outputs.push_back({preview_path(options.input), "the default output of preview"});
  }
  if (!options.preview.empty()) outputs.push_back({options.preview, "--preview"});
  // Adds the other spelling only when it differs: for "x.h" against "./x.h" the message ends in "
  // ./x.h", for equal paths in nothing.
  const auto spelled = [](const std::string& path, const std::string& other) {
    return path == other ? std::string() : " " + other;
  };
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const Output& o = outputs[i];
    if (same_file(o.path, options.input)) {
      std::string error =
          std::string(o.option) + " names the input file" + spelled(o.path, options.input);
      // Only the default output of preview lacks the '-', and there the user may not know that -o
      // would choose another file.
      if (o.option[0] != '-') error += "; choose another with -o";
      return {o.path, error};
    }
    // Looking only at earlier outputs compares each pair once and blames the later of the two.
    for (std::size_t j = 0; j < i; ++j) {
      if (same_file(o.path, outputs[j].path)) {
        return {o.path, std::string(o.option) + " names the same file as " + outputs[j].option +
                            spelled(o.path, outputs[j].path)};
      }
    }
  }
  return {};
}

// The outputs of one run, written beside their final names and renamed
// into place together once everything has been made. An error names its
// file itself (Result::file empty).
class Outputs {
 public:
  Result add_text(const std::string& path, const std::string& text) {
    preview::OutputFile& file = add(path);
    std::string error;
    if (file.open(path, error)) std::fwrite(text.data(), 1, text.size(), file.stream());
    return {{}, error};
  }
  Result add_png(const std::string& path, const preview::png::GreyImage& image) {
    preview::OutputFile& file = add(path);
    std::string error;
    // The order matters: when the open fails, `error` already holds its cause and the encoder is
    // not called, so the encoder's message cannot replace it.
    if (file.open(path, error) && !preview::png::write_grey(file.stream(), image)) {
      error = "cannot write " + path + ": the PNG encoder failed";
    }
    return {{}, error};
  }
  Result commit() {
    for (const std::unique_ptr<preview::OutputFile>& file : files_) {
      if (std::string error; !file->commit(error)) return {{}, error};
    }
    return {};
  }

 private:
  preview::OutputFile& add(const std::string& path) {
    // Done before the new file is opened. For a bare name such as "x.h" the directory passed is an
    // empty string.
    preview::remove_stale_temporaries(std::filesystem::path(path).parent_path().string());
    files_.push_back(std::make_unique<preview::OutputFile>());
    return *files_.back();
  }
  // Held by pointer, so that an OutputFile stays at its address while the vector grows.
  std::vector<std::unique_ptr<preview::OutputFile>> files_;
};

// Writes the header and, when asked, its preview.
Result write_outputs(const Options& options, const std::string& text, const Header& header) {
  Outputs outputs;
  // The text goes to its temporary first. If the picture then cannot be made, the return comes
  // before commit(), and the header does not take its final name either.
  if (Result r = outputs.add_text(options.output, text); !r.error.empty()) return r;
  if (!options.preview.empty()) {
    preview::png::GreyImage image;
    if (std::string error = header_preview(header, options.scale, image); !error.empty()) {
      return {options.preview, error};
    }
    if (Result r = outputs.add_png(options.preview, image); !r.error.empty()) return r;
  }
  return outputs.commit();
}

// The order of the steps carries the result: decode to grey, settle the size, scale, whiten the
// accent's pixels, turn grey into bits, invert, pack. The accent needs the final size, and
// inversion works on finished bits rather than on grey values.
Result convert_image(const Options& options) {
  std::string data;
  std::string error;
  if (!read_file(options.input, data, error)) return {options.input, error};
  GreyImage image;
  if (error = decode_image(data, image); !error.empty()) return {options.input, error};

  int width = options.width;
  int height = options.height;
  // 0 stands for a side not given. The missing one keeps the aspect ratio: 640 x 480 with --width
  // 100 gives 480 * 100 / 640 = 75. The product is taken in double, so large sides do not overflow
  // an int.
  if (width == 0 && height != 0) {
    width = static_cast<int>(std::lround(static_cast<double>(image.width) * height / image.height));
  } else if (height == 0 && width != 0) {
    height = static_cast<int>(std::lround(static_cast<double>(image.height) * width / image.width));
  } else if (width == 0) {
    width = image.width;
    height = image.height;
  }
  // Rounding can reach 0 for a long thin picture: 300 x 7 with --width 20 gives 0.47, so the side
  // is raised to 1.
  width = std::max(width, 1);
  height = std::max(height, 1);
  // parse_options bounds only the sides that were given. A derived side or an unscaled picture can
  // still be too large: 10 x 1000 with --width 100 would be 10000 high.
  if (width > max_output_side || height > max_output_side) {
    return {options.input, "size " + std::to_string(width) + " x " + std::to_string(height) +
                               " out of range (at most " + std::to_string(max_output_side) +
                               " per side; scale it with --width or --height)"};
  }
  // A picture already at its size keeps its decoded values untouched.
  if (width != image.width || height != image.height) image = scale_area(image, width, height);

  // The accent's pixels, judged by their colour at the output's size, are
  // ground in the black plane, so that they spread no dither error.
  std::vector<std::uint8_t> accent;
  if (options.accent != Accent::none) {
    ColourImage colour;
    if (error = decode_colour_image(data, colour); !error.empty()) return {options.input, error};
    // The planes are scaled by the same call as the grey picture, so that index p below means the
    // same pixel in `accent` and in `image`.
    if (colour.red.width != width || colour.red.height != height) {
      for (GreyImage* plane : {&colour.red, &colour.green, &colour.blue}) {
        *plane = scale_area(*plane, width, height);
      }
    }
    accent = accent_pixels(colour, options.accent);
    for (std::size_t p = 0; p < accent.size(); ++p) {
      // 255 is white and not darker than any threshold from 0 to 255, so the pixel stays out of
      // the black plane.
      if (accent[p] != 0) image.value[p] = 255.0f;
    }
  }

  std::vector<std::uint8_t> ink = to_ink(image, options.method, options.threshold);
  if (options.invert) {
    for (std::uint8_t& p : ink) p = p ? 0 : 1;
  }
  Header header;
  header.name = options.name.empty() ? default_name(options.input, false) : options.name;
  header.width = width;
  header.height = height;
  header.bytes = pack_bits(ink);
  if (!accent.empty()) header.accent = pack_bits(accent);

  // Becomes the note of the generated header, for example "logo.png, 64 x 32, threshold 128,
  // inverted".
  std::string note = base_name(options.input) + ", " + std::to_string(width) + " x " +
                     std::to_string(height) + ", ";
  note += options.method == Method::threshold
              ? "threshold " + std::to_string(options.threshold)
              : std::string(method_name(options.method)) + " dither";
  if (options.invert) note += ", inverted";
  if (options.accent != Accent::none) {
    const std::string colour = accent_name(options.accent);
    note += ", accent " + colour;
    return write_outputs(
        options,
        two_plane_header(header.name, width, height, header.bytes, header.accent, colour, note),
        header);
  }
  return write_outputs(options, bitmap_header(header.name, width, height, header.bytes, note),
                       header);
}

Result convert_cell_font(const Options& options, std::FILE* err) {
  std::string data;
  std::string error;
  if (!read_file(options.input, data, error)) return {options.input, error};
  BdfFont font;
  if (error = parse_bdf(data, font); !error.empty()) return {options.input, error};
  Header header;
  header.font = true;
  header.name = options.name.empty() ? default_name(options.input, true) : options.name;
  // Flattens the table to 96 * 6 = 576 bytes. The columns of code c start at (c - 32) * 6, so 'A'
  // starts at 198.
  header.bytes.assign(&font.glyphs[0][0], &font.glyphs[0][0] + sizeof font.glyphs);
  const std::string note = base_name(options.input) + ", baseline " + std::to_string(font.descent) +
                           " rows above the bottom of the cell";
  Result result = write_outputs(options, font_header(header.name, font.glyphs, note), header);
  // Printed only once the outputs are in place, so a failed run prints its error alone. A warning
  // does not change the exit status.
  if (result.error.empty() && !font.missing.empty()) {
    std::fprintf(err, "mono-convert: warning: %s: no glyphs for %s, left blank\n",
                 options.input.c_str(), code_ranges(font.missing).c_str());
  }
  return result;
}

// "63 '?'": a code point, with its character when it is printable ASCII.
std::string code_label(char32_t c) {
  std::string label = std::to_string(static_cast<unsigned long>(c));
  if (c > 32 && c < 127) label += std::string(" '") + static_cast<char>(c) + "'";
  return label;
}

// The comment of a proportional font's header: the file, the font's name,
// format and size, the code points, the default glyph and line metrics,
// then its notices.
std::string font_comment(const std::string& file, const LoadedFont& font,
                         const FontRequest& request, const mono::Font& encoded) {
  std::string text = file + ": ";
  if (!font.name.empty()) text += font.name + " ";
  text += "(" + font.format + "), " + std::to_string(font.size) + " px.\n";
  text += "Code points " + range_text(request.ranges);
  // An index at or past the count means that there is no default glyph. The index comes from the
  // encoded tables but is used on font.glyphs, so both must list the glyphs in the same order.
  if (encoded.default_glyph < encoded.glyph_count) {
    text += ", default " + code_label(font.glyphs[encoded.default_glyph].code_point);
  } else {
    text += ", no default glyph";
  }
  text += "; ascent " + std::to_string(font.ascent) + ", descent " + std::to_string(font.descent) +
          ", line height " + std::to_string(font.line_height) + ".\n";
  for (const std::string& notice : font.notices) text += "\n" + notice + "\n";
  return text;
}

// "3 code points (32, 65-66)": how many, and the first ranges of them.
std::string missing_text(const std::vector<CodeRange>& missing) {
  std::size_t count = 0;
  // Both ends belong to a range, hence the + 1: 32 and 65-66 make 1 + 2 = 3.
  for (const CodeRange& r : missing) count += r.last - r.first + 1;
  constexpr std::size_t shown = 8;
  std::string text = std::to_string(count) + (count == 1 ? " code point (" : " code points (");
  // At most eight ranges are listed, though the count before them covers all. The min keeps the
  // end iterator inside a shorter list.
  text += range_text(std::vector<CodeRange>(
      missing.begin(),
      missing.begin() + static_cast<std::ptrdiff_t>(std::min(shown, missing.size()))));
  if (missing.size() > shown) text += ", ...";
  return text + ")";
}

// Reads the glyphs of the requested code points, encodes them into the font's tables and writes
// these out; --cell takes its own path, as its table has a fixed size and ignores ranges.
Result convert_font(const Options& options, std::FILE* err) {
  if (options.cell) return convert_cell_font(options, err);
  std::string data;
  std::string error;
  if (!read_file(options.input, data, error)) return {options.input, error};
  LoadedFont font;
  if (error = read_font(data, options.font, font); !error.empty()) return {options.input, error};
  const mono::font_encode::Encoded encoded = mono::font_encode::encode(
      font.glyphs, {.ascent = font.ascent,
                    .descent = font.descent,
                    .line_height = font.line_height,
                    .default_code_point = options.font.default_code_point});
  // This error is a pointer that is null on success, unlike the strings used elsewhere here, which
  // are empty.
  if (encoded.error != nullptr) {
    return {options.input, std::string("cannot encode the glyphs: ") + encoded.error};
  }
  Header header;
  header.proportional = true;
  header.name = options.name.empty() ? default_name(options.input, true) : options.name;
  header.tables = encoded;
  const std::string comment =
      font_comment(base_name(options.input), font, options.font, encoded.info);
  Result result =
      write_outputs(options, proportional_font_header(header.name, encoded, comment), header);
  // The tables simply lack these code points, so the warning says "left out", where the fixed cell
  // table has them "left blank".
  if (result.error.empty() && !font.missing.empty()) {
    std::fprintf(err, "mono-convert: warning: %s: no glyphs for %s, left out\n",
                 options.input.c_str(), missing_text(font.missing).c_str());
  }
  return result;
}

// Works from the header's text alone: it is parsed back into a Header and drawn by the same
// function that serves --preview.
Result preview_header(const Options& options) {
  std::string data;
  std::string error;
  if (!read_file(options.input, data, error)) return {options.input, error};
  Header header;
  if (error = parse_header(data, header); !error.empty()) return {options.input, error};
  preview::png::GreyImage image;
  if (error = header_preview(header, options.scale, image); !error.empty()) {
    return {options.input, error};
  }
  // Must choose the path as check_outputs does, or the file written would not be the one that was
  // checked.
  const std::string output = options.output.empty() ? preview_path(options.input) : options.output;
  Outputs outputs;
  if (Result r = outputs.add_png(output, image); !r.error.empty()) return r;
  return outputs.commit();
}

}  // namespace

// Reads the arguments in one pass, checking each value by itself, and tests combinations only
// after the loop, so the order of options does not matter. When a value option is repeated, the
// last one counts. Returns the cause of the first error, or an empty string.
std::string parse_options(const std::vector<std::string>& args, Options& options) {
  options = Options{};
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool has_value = false;
    // Splits "--name=value" at the first '=', so a value may hold more of them. The value is taken
    // before `arg` is cut. Options with a single dash are not split: "-o=x" ends as an unknown
    // option.
    if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
      value = arg.substr(arg.find('=') + 1);
      arg = arg.substr(0, arg.find('='));
      has_value = true;
    }
    if (arg == "--help" || arg == "-h") {
      // Ends the parsing at once, with no verb or input required, so the caller must look at
      // `help` before it uses the other options.
      options.help = true;
      return "";
    }
    if (arg == "--accent") {
      // This option is not in the list below, so it fetches its own value by the same rule.
      if (!has_value) {
        if (i + 1 >= args.size()) return arg + ": needs a value";
        value = args[++i];
      }
      if (!accent_from_name(value, options.accent)) {
        return "--accent: unknown colour '" + value + "' (red or yellow)";
      }
      continue;
    }
    // An option with a value must be in this list. Left out, it would count as a plain flag, and
    // the value after it would be read as the verb or the input.
    const bool takes_value = arg == "-o" || arg == "--name" || arg == "--width" ||
                             arg == "--height" || arg == "--threshold" || arg == "--dither" ||
                             arg == "--preview" || arg == "--scale" || arg == "--size" ||
                             arg == "--range" || arg == "--default";
    if (takes_value && !has_value) {
      if (i + 1 >= args.size()) return arg + ": needs a value";
      // The next argument is taken whatever it looks like: "-o --invert" names a file "--invert".
      // Advancing i keeps it from being parsed again.
      value = args[++i];
    } else if (!takes_value && has_value) {
      return arg + ": takes no value";
    }
    if (arg == "-o") {
      options.output = value;
    } else if (arg == "--name") {
      if (std::string why = name_problem(value); !why.empty()) {
        return "--name: '" + value + "' is not a usable C++ name (" + why + ")";
      }
      options.name = value;
    } else if (arg == "--width") {
      // The lower bound of 1 leaves 0 free to mean "not given", which convert_image and the checks
      // below rely on.
      if (!parse_int(value, 1, max_output_side, options.width)) {
        return range_error(arg, value, 1, max_output_side);
      }
    } else if (arg == "--height") {
      if (!parse_int(value, 1, max_output_side, options.height)) {
        return range_error(arg, value, 1, max_output_side);
      }
    } else if (arg == "--threshold") {
      if (!parse_int(value, 0, 255, options.threshold)) return range_error(arg, value, 0, 255);
      // 0 is a valid threshold and there is a default, so the value cannot show whether the option
      // was used; the flag does.
      options.threshold_given = true;
    } else if (arg == "--dither") {
      if (!method_from_name(value, options.method)) {
        return "--dither: unknown method '" + value + "' (floyd-steinberg, atkinson or ordered)";
      }
      options.dither_given = true;
    } else if (arg == "--preview") {
      options.preview = value;
    } else if (arg == "--scale") {
      if (!parse_int(value, 1, 16, options.scale)) return range_error(arg, value, 1, 16);
    } else if (arg == "--invert") {
      options.invert = true;
    } else if (arg == "--size") {
      if (!parse_int(value, 1, 255, options.font.size)) return range_error(arg, value, 1, 255);
    } else if (arg == "--range") {
      if (std::string why = parse_ranges(value, options.font.ranges); !why.empty()) {
        return "--range: " + why;
      }
      options.range_given = true;
    } else if (arg == "--default") {
      char32_t code = 0;
      if (!parse_code_point(value, code) || (code >= 0xD800 && code <= 0xDFFF)) {
        return "--default: expected a code point (decimal or 0x hex, 0 to 0x10FFFF, not a "
               "surrogate), got '" +
               value + "'";
      }
      options.font.default_code_point = code;
      options.font.default_given = true;
    } else if (arg == "--cell") {
      options.cell = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" does not come here: it is taken as a verb or a file name like any other word.
      return "unknown option " + arg;
    } else if (options.verb.empty()) {
      // The first word without a dash is the verb, the second the input, and a third is an error.
      // Options may stand before, between or after them.
      if (arg != "image" && arg != "font" && arg != "preview") {
        return "unknown verb '" + arg + "' (image, font or preview)";
      }
      options.verb = arg;
    } else if (options.input.empty()) {
      options.input = arg;
    } else {
      return "unexpected argument '" + arg + "'";
    }
  }
  if (options.verb.empty()) return "no verb given (image, font or preview)";
  if (options.input.empty()) return options.verb + ": no input file given";
  // Tested by the flags, so that naming the default threshold together with --dither is refused
  // too.
  if (options.threshold_given && options.dither_given) {
    return "--threshold and --dither exclude each other";
  }
  const bool image = options.verb == "image";
  if (!image && (options.width || options.height || options.threshold_given ||
                 options.dither_given || options.invert)) {
    return options.verb + ": --width, --height, --threshold, --dither and --invert are for images";
  }
  if (options.accent != Accent::none) {
    if (!image) return options.verb + ": --accent is for images";
    // Inversion comes after the accent's pixels have been made white, so it would turn them into
    // ink in the black plane as well.
    if (options.invert) return "--accent and --invert exclude each other";
  }
  // The size has no flag of its own: its lowest accepted value is 1, so 0 means not given.
  const bool font_options =
      options.font.size != 0 || options.range_given || options.font.default_given;
  if (options.verb != "font" && (font_options || options.cell)) {
    return options.verb + ": --size, --range, --default and --cell are for fonts";
  }
  if (options.cell && font_options) {
    return "font: --size, --range and --default are not for --cell (its table holds the "
           "characters 32 to 127)";
  }
  // Preview is the one verb that can do without -o, since preview_path gives it a default; the
  // others must name their output.
  if (options.verb == "preview") {
    if (!options.name.empty() || !options.preview.empty()) {
      return "preview: --name and --preview are for image and font";
    }
  } else if (options.output.empty()) {
    return options.verb + ": no output file given (-o OUT.h)";
  }
  return "";
}

// Returns 0 for success and for --help, 2 for any error. `out` receives only the help text; errors
// and warnings go to `err`.
int run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  Options options;
  if (std::string error = parse_options(args, options); !error.empty()) {
    std::fprintf(err, "mono-convert: %s; see mono-convert --help\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(usage, out);
    return 0;
  }
  // Comes before any conversion, since each of those writes its files as its last step.
  Result result = check_outputs(options);
  if (result.error.empty()) {
    // The last branch needs no test, as parse_options lets only the three verbs through.
    result = options.verb == "image"  ? convert_image(options)
             : options.verb == "font" ? convert_font(options, err)
                                      : preview_header(options);
  }
  if (!result.error.empty()) {
    // Errors from writing outputs already contain their path ("cannot write out.png: ..."), so a
    // prefix is added only when `file` is set.
    if (result.file.empty()) {
      std::fprintf(err, "mono-convert: %s\n", result.error.c_str());
    } else {
      std::fprintf(err, "mono-convert: %s: %s\n", result.file.c_str(), result.error.c_str());
    }
    return 2;
  }
  return 0;
}

}  // namespace convert
