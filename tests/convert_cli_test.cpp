// mono-convert as a user runs it: files in, headers and pictures out, and
// every way a run can fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/canvas.h"
#include "tools/convert/header.h"
#include "tools/png_io.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const fs::path& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

class ConvertTool : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(testing::TempDir()) / "mono-convert-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the tool in `dir`.
  Outcome run(const std::vector<std::string>& args) {
    Outcome result;
    const fs::path out = dir / ".out";
    const fs::path err = dir / ".err";
    const pid_t child = fork();
    if (child == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(o, 1);
      dup2(e, 2);
      std::vector<char*> argv{const_cast<char*>(MONO_CONVERT_PATH)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read(out);
    result.err = read(err);
    fs::remove(out);
    fs::remove(err);
    return result;
  }

  // The names of the files in `dir`.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir;
};

TEST_F(ConvertTool, pbm_to_header_and_back_through_draw_bitmap) {
  // 11 x 3, ink in the corners and a diagonal.
  write(dir / "mark.pbm", "P1\n11 3\n10000000001\n01000000010\n10100000101\n");
  const Outcome r = run({"image", "mark.pbm", "-o", "mark.h", "--preview", "mark.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  convert::Header header;
  ASSERT_EQ(convert::parse_header(read(dir / "mark.h"), header), "");
  EXPECT_EQ(header.name, "mark");
  Canvas canvas(11, 3);
  canvas.renderer.draw_bitmap(header.bytes.data(), 0, 0, header.width, header.height, false);
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      #.........#
      .#.......#.
      #.#.....#.#
  )"));
  // The preview shows the same pixels, ink black, enlarged to about 256 wide.
  png_io::GreyImage preview;
  ASSERT_TRUE(png_io::read_grey((dir / "mark.png").string(), preview));
  EXPECT_EQ(preview.width, 11 * 8);
  EXPECT_EQ(preview.pixels[0], 0);
  EXPECT_EQ(preview.pixels[8], 255);
  // The preview verb makes the same picture from the header.
  ASSERT_EQ(run({"preview", "mark.h", "-o", "again.png"}).status, 0);
  EXPECT_EQ(read(dir / "again.png"), read(dir / "mark.png"));
  EXPECT_EQ(files(), (std::vector<std::string>{"again.png", "mark.h", "mark.pbm", "mark.png"}));
}

TEST_F(ConvertTool, header_compiles_into_the_names_it_promises) {
  write(dir / "dot.pgm", "P2\n3 2\n255\n0 255 0\n255 0 255\n");
  ASSERT_EQ(run({"image", "dot.pgm", "--name", "dot_icon", "--invert", "-o", "dot.h"}).status, 0);
  const std::string text = read(dir / "dot.h");
  EXPECT_NE(text.find("inline constexpr int dot_icon_width = 3;"), std::string::npos);
  EXPECT_NE(text.find("inline constexpr int dot_icon_height = 2;"), std::string::npos);
  // Inverted: the white pixels are ink, 010101 then the unused bits.
  EXPECT_NE(text.find("inline constexpr std::uint8_t dot_icon[] = {\n    0x54,\n};"),
            std::string::npos)
      << text;
}

TEST_F(ConvertTool, scaling_dithering_and_the_size_kept_in_proportion) {
  std::string pgm = "P2\n40 20\n255\n";
  for (int i = 0; i < 40 * 20; ++i) pgm += "128 ";
  write(dir / "grey.pgm", pgm);
  for (const char* method : {"floyd-steinberg", "atkinson", "ordered"}) {
    SCOPED_TRACE(method);
    ASSERT_EQ(run({"image", "grey.pgm", "--width", "20", "--dither", method, "-o", "g.h"}).status,
              0);
    convert::Header header;
    ASSERT_EQ(convert::parse_header(read(dir / "g.h"), header), "");
    EXPECT_EQ(header.width, 20);
    EXPECT_EQ(header.height, 10);
    Canvas canvas(20, 10);
    canvas.renderer.draw_bitmap(header.bytes.data(), 0, 0, 20, 10, false);
    EXPECT_NEAR(canvas.count_set(), 100, 8);
  }
}

TEST_F(ConvertTool, font_with_missing_glyphs_warns_in_one_line) {
  write(dir / "tiny.bdf",
        "STARTFONT 2.1\nFONTBOUNDINGBOX 6 8 0 -1\nCHARS 2\n"
        "STARTCHAR A\nENCODING 65\nBBX 1 2 0 0\nBITMAP\n80\n80\nENDCHAR\n"
        "STARTCHAR B\nENCODING 66\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\nENDFONT\n");
  const Outcome r = run({"font", "tiny.bdf", "-o", "tiny.h", "--preview", "tiny.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "mono-convert: warning: tiny.bdf: no glyphs for 32-64, 67-127, left blank\n");
  convert::Header header;
  ASSERT_EQ(convert::parse_header(read(dir / "tiny.h"), header), "");
  EXPECT_EQ(header.name, "font_tiny");
  EXPECT_EQ(header.bytes[('A' - 32) * 6], 0x60);  // rows 5 and 6
  EXPECT_EQ(header.bytes[('B' - 32) * 6], 0x40);
  EXPECT_TRUE(fs::exists(dir / "tiny.png"));
}

TEST_F(ConvertTool, help_goes_to_standard_output) {
  const Outcome r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("usage: mono-convert image"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

TEST_F(ConvertTool, every_failure_is_one_line_exit_2_and_no_output_file) {
  write(dir / "ok.pgm", "P2\n2 2\n255\n0 0 0 0\n");
  write(dir / "short.pgm", "P5\n4 4\n255\nab");
  write(dir / "photo.jpg", "\xff\xd8\xff\xe0 not ours");
  write(dir / "broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage");
  write(dir / "empty.pbm", "P1\n0 0\n");
  write(dir / "huge.pbm", "P4\n100000 1\n");
  write(dir / "wide.pbm", "P4\n5000 1\n" + std::string(625, '\0'));
  write(dir / "big.bdf",
        "STARTFONT 2.1\nFONTBOUNDINGBOX 8 8 0 -1\nCHARS 1\nSTARTCHAR M\nENCODING 77\n"
        "BBX 8 8 0 -1\nBITMAP\nFF\nFF\nFF\nFF\nFF\nFF\nFF\nFF\nENDCHAR\nENDFONT\n");
  write(dir / "none.bdf", "STARTFONT 2.1\nFONTBOUNDINGBOX 6 8 0 -1\nCHARS 0\nENDFONT\n");
  write(dir / "text.h", "int x;\n");
  fs::create_directory(dir / "folder");
  write(dir / "out.h", "previous");
  struct Case {
    std::vector<std::string> args;
    const char* line;  // the whole message, or its start when it ends in '*'
  };
  const Case cases[] = {
      {{"image", "missing.png", "-o", "x.h"},
       "mono-convert: missing.png: cannot read (No such file or directory)"},
      {{"image", "folder", "-o", "x.h"}, "mono-convert: folder: cannot read (is a directory)"},
      {{"image", "/dev/zero", "-o", "x.h"},
       "mono-convert: /dev/zero: too large (more than 256 MiB)"},
      {{"image", "short.pgm", "-o", "x.h"}, "mono-convert: short.pgm: PNM data ends early"},
      {{"image", "broken.png", "-o", "x.h"}, "mono-convert: broken.png: corrupt PNG (*"},
      {{"image", "photo.jpg", "-o", "x.h"},
       "mono-convert: photo.jpg: unsupported format (not a PNG, PBM, PGM or PPM file)"},
      {{"image", "empty.pbm", "-o", "x.h"}, "mono-convert: empty.pbm: size 0 x 0 out of range*"},
      {{"image", "huge.pbm", "-o", "x.h"}, "mono-convert: huge.pbm: size 100000 x 1 out of range*"},
      {{"image", "wide.pbm", "-o", "x.h"},
       "mono-convert: wide.pbm: size 5000 x 1 out of range (at most 4096 per side; scale it with "
       "--width or --height)"},
      {{"image", "ok.pgm", "--width", "5000", "-o", "x.h"},
       "mono-convert: --width: expected a whole number from 1 to 4096, got '5000'; see "
       "mono-convert --help"},
      {{"image", "ok.pgm", "--height", "-3", "-o", "x.h"}, "mono-convert: --height: expected *"},
      {{"image", "ok.pgm", "--threshold", "256", "-o", "x.h"}, "mono-convert: --threshold: *"},
      {{"image", "ok.pgm", "--threshold=12a", "-o", "x.h"}, "mono-convert: --threshold: *"},
      {{"image", "ok.pgm", "--dither", "random", "-o", "x.h"},
       "mono-convert: --dither: unknown method 'random' (floyd-steinberg, atkinson or ordered); "
       "see mono-convert --help"},
      {{"image", "ok.pgm", "--dither", "ordered", "--threshold", "9", "-o", "x.h"},
       "mono-convert: --threshold and --dither exclude each other; see mono-convert --help"},
      {{"image", "ok.pgm", "--name", "2fast", "-o", "x.h"},
       "mono-convert: --name: '2fast' is not a usable C++ name; see mono-convert --help"},
      {{"image", "ok.pgm", "--scale", "0", "--preview", "p.png", "-o", "x.h"},
       "mono-convert: --scale: *"},
      {{"image", "ok.pgm", "--colour", "-o", "x.h"},
       "mono-convert: unknown option --colour; see mono-convert --help"},
      {{"image", "ok.pgm", "-o"}, "mono-convert: -o: needs a value; see mono-convert --help"},
      {{"image", "ok.pgm"}, "mono-convert: image: no output file given (-o OUT.h)*"},
      {{"image", "-o", "x.h"}, "mono-convert: image: no input file given*"},
      {{"image", "ok.pgm", "more.pgm", "-o", "x.h"}, "mono-convert: unexpected argument*"},
      {{"image", "ok.pgm", "--invert=yes", "-o", "x.h"}, "mono-convert: --invert: takes no value*"},
      {{"image", "ok.pgm", "-o", "x.h", "--preview", "x.h"}, "mono-convert: --preview: *"},
      {{"font", "big.bdf", "--dither", "ordered", "-o", "x.h"}, "mono-convert: font: --width, *"},
      {{"convert", "ok.pgm"}, "mono-convert: unknown verb 'convert' (image, font or preview)*"},
      {{}, "mono-convert: no verb given (image, font or preview); see mono-convert --help"},
      {{"font", "big.bdf", "-o", "x.h"},
       "mono-convert: big.bdf: glyph 77 'M' is 8 x 8 pixels, larger than the 6 x 8 cell"},
      {{"font", "none.bdf", "-o", "x.h"},
       "mono-convert: none.bdf: no glyphs for the characters 32 to 127"},
      {{"font", "ok.pgm", "-o", "x.h"}, "mono-convert: ok.pgm: not a BDF font (no STARTFONT line)"},
      {{"preview", "text.h", "-o", "x.png"},
       "mono-convert: text.h: not a header written by mono-convert"},
      {{"preview", "text.h", "--name", "n"}, "mono-convert: preview: --name and --preview *"},
      {{"image", "ok.pgm", "-o", "nowhere/x.h"},
       "mono-convert: nowhere/x.h: cannot write (No such file or directory)"},
      {{"image", "ok.pgm", "-o", "x.h", "--preview", "nowhere/x.png"},
       "mono-convert: nowhere/x.png: cannot write (No such file or directory)"},
      // A failed run leaves an existing output as it was.
      {{"image", "short.pgm", "-o", "out.h"}, "mono-convert: short.pgm: PNM data ends early"},
  };
  const std::vector<std::string> before = files();
  for (const Case& c : cases) {
    std::string command;
    for (const std::string& a : c.args) command += " " + a;
    SCOPED_TRACE("mono-convert" + command);
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    const std::string line = r.err.substr(0, r.err.size() - 1);
    const std::string want = c.line;
    if (want.back() == '*') {
      EXPECT_EQ(line.substr(0, want.size() - 1), want.substr(0, want.size() - 1));
    } else {
      EXPECT_EQ(line, want);
    }
    EXPECT_EQ(files(), before);
  }
  EXPECT_EQ(read(dir / "out.h"), "previous");
}

}  // namespace
