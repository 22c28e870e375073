// mono-convert as a user runs it: files in, headers and pictures out, and
// every way a run can fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "preview/frames/png_file.h"
#include "renderer/font_encode.h"
#include "tests/canvas.h"
#include "tools/convert/command_line.h"
#include "tools/convert/font_file.h"
#include "tools/convert/header.h"
#include "tools/convert/names.h"
#include "tools/convert/preview.h"

namespace {

namespace fs = std::filesystem;

// What a finished program left behind. status is its exit code, -1 when a signal ended it, and 127
// when the child of run_program() could not enter the folder or start the program, so neither case
// can pass for the 0 or 2 that the tests expect.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// A path that cannot be opened gives an empty string and no error. documented_commands() relies on
// this for a page that does not exist, while a test that reads a missing header fails later, in
// the parse or the comparison.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, closed at the end of the statement, so the data is in the file before
// the next program starts. An existing file is cut to the new data, and writing to a link's name
// changes the file it points to.
void write(const fs::path& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

// Gives each test a new folder that is both the working directory of the programs it starts and
// the place where it looks for their results. run() and run_shell() end in run_program(), which
// waits for the child, so files() and contents() called afterwards see the finished state.
class ConvertTool : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's real name over the six X, so the pattern has to be a string of
    // its own that can be changed, and dir takes it only after the call has succeeded.
    std::string pattern = (fs::path(testing::TempDir()) / "mono-convert-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the tool in `dir`.
  Outcome run(const std::vector<std::string>& args) {
    // The arguments go to the program as they are, with no shell between, so a case can hold
    // spaces, an empty list or a question mark without quoting.
    std::vector<std::string> command{MONO_CONVERT_PATH};
    command.insert(command.end(), args.begin(), args.end());
    return run_program(command);
  }

  // Runs a shell command line in `dir`, the tool's directory first on PATH.
  Outcome run_shell(const std::string& line) {
    // The documents' lines need a real shell for their quotes. Here the tool is found by its bare
    // name, which is why the search path is changed for this way of running only.
    return run_program({"/bin/bash", "-c", line}, true);
  }

  // Runs `command` (a program's path and its arguments) in `dir`.
  Outcome run_program(const std::vector<std::string>& command, bool tool_on_path = false) {
    // Forks, points the child's two outputs at files and starts the program; the parent waits,
    // reads both files and deletes them. With files instead of pipes the child can print any
    // amount without blocking on a parent that reads only after it has ended.
    Outcome result;
    // Outside `dir`, which must hold only what the runs make.
    const fs::path out = dir.string() + ".out";
    const fs::path err = dir.string() + ".err";
    // Put together before the fork, with the built tool's folder in front so that it wins over an
    // installed one. It is set in the child alone, so the test process keeps its own PATH from one
    // test to the next.
    std::string path_variable = fs::path(MONO_CONVERT_PATH).parent_path().string();
    if (const char* path = std::getenv("PATH")) path_variable += std::string(":") + path;
    const pid_t child = fork();
    if (child == 0) {
      // _exit ends the child without running the exit handlers or flushing the stream buffers it
      // inherited from the test program, which would otherwise print the parent's pending output a
      // second time. 127 is the code a shell gives for a command it cannot find.
      if (chdir(dir.c_str()) != 0) _exit(127);
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(o, 1);
      dup2(e, 2);
      if (tool_on_path) {
        setenv("PATH", path_variable.c_str(), 1);
        // A bash started with -c reads the file that BASH_ENV names before it runs the line, and
        // that file could change PATH again.
        unsetenv("BASH_ENV");
      }
      // execv wants pointers that are not const and a null pointer at the end, but does not change
      // the strings. They belong to command, which lives until the program takes over. argv[0] is
      // also the path that is started, so it must be a full path and not a name to search for.
      std::vector<char*> argv;
      for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read(out);
    result.err = read(err);
    // The two files lie beside dir, where the remove_all of TearDown does not reach, so they have
    // to go here.
    fs::remove(out);
    fs::remove(err);
    return result;
  }

  // The names of the files in `dir`.
  std::vector<std::string> files() const {
    // A directory is listed in no particular order, so the sort is what lets the result be
    // compared with a fixed list or an earlier call. Folders are named too, but what lies inside
    // them is not.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Every entry of `dir` with what it holds: the bytes of a file, where a
  // link points, or that it is a folder.
  std::map<std::string, std::string> contents() const {
    std::map<std::string, std::string> all;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const fs::path& path = entry.path();
      // The link test has to come first, because is_directory and read both follow links: a link
      // to a folder would be recorded as a folder, and a link replaced by a file with the same
      // bytes would look unchanged.
      all[path.filename().string()] = fs::is_symlink(path)
                                          ? "link to " + fs::read_symlink(path).string()
                                      : fs::is_directory(path) ? "folder"
                                                               : read(path);
    }
    return all;
  }

  fs::path dir;
};

// Follows one picture through the whole chain: PBM to header, header back to bytes, bytes to
// pixels by the renderer, and both ways of making a preview. The width of 11 is no multiple of 8,
// so a mistake in how rows are packed would shift the second and third row.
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
  // With false as the last argument a 1 bit of the table becomes a set pixel, so '#' in the
  // picture below stands for ink.
  canvas.renderer.draw_bitmap(header.bytes.data(), 0, 0, header.width, header.height, false);
  EXPECT_TRUE(canvas.shows(0, 0, R"(
      #.........#
      .#.......#.
      #.#.....#.#
  )"));
  // The preview shows the same pixels, ink black, enlarged to about 256 wide.
  preview::png::GreyImage preview;
  ASSERT_TRUE(preview::png::read_grey((dir / "mark.png").string(), preview));
  EXPECT_EQ(preview.width, 11 * 8);
  // The enlargement is 8, so the first 8 values of the top row show pixel 0, which is ink, and
  // index 8 is the first value of pixel 1, which is blank.
  EXPECT_EQ(preview.pixels[0], 0);
  EXPECT_EQ(preview.pixels[8], 255);
  // The preview verb makes the same picture from the header.
  ASSERT_EQ(run({"preview", "mark.h", "-o", "again.png"}).status, 0);
  EXPECT_EQ(read(dir / "again.png"), read(dir / "mark.png"));
  // The exact list also shows that neither run left a temporary file behind.
  EXPECT_EQ(files(), (std::vector<std::string>{"again.png", "mark.h", "mark.pbm", "mark.png"}));
}

TEST_F(ConvertTool, header_compiles_into_the_names_it_promises) {
  write(dir / "dot.pgm", "P2\n3 2\n255\n0 255 0\n255 0 255\n");
  // The 3 x 2 picture fits one byte because the second row goes on in the bits right after the
  // first: 010, then 101, then two zeros.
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
  // The grey is 128 of 255, about half, so each method should turn about half of the 20 x 10
  // pixels into ink, 100 of 200. The tolerance of 8 leaves room for how each spreads its error.
  // Only the width is given, and the height follows as 20 * 20 / 40 = 10.
  std::string pgm = "P2\n40 20\n255\n";
  for (int i = 0; i < 40 * 20; ++i) pgm += "128 ";
  write(dir / "grey.pgm", pgm);
  for (const char* method : {"floyd-steinberg", "atkinson", "ordered"}) {
    SCOPED_TRACE(method);
    // Each round writes g.h again, so the second and third also show that an existing output which
    // is not the input is replaced.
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

// Declared early for the accent test; the definition stands with the other inputs of the
// documented commands.
void write_logo(const fs::path& path);

TEST_F(ConvertTool, accent_plane_holds_the_pixels_near_red_or_yellow_and_the_black_plane_the_rest) {
  // One pixel of each: black, white, red, yellow, near red, near yellow,
  // dark grey, orange, a red too dark for its chroma, pale pink; then a dark
  // red whose chroma is just enough, and reds 20 degrees toward yellow (just
  // near enough) and 22 (too far).
  struct Pixel {
    // The two expectations part where a colour is near one of the accents. Pure red is the accent
    // under red and dark enough to be ink under yellow; pure yellow is the accent under yellow and
    // light enough to stay ground under red.
    int r, g, b;
    char as_red;     // '#' black, 'r' accent, '.' ground, with --accent red
    char as_yellow;  // the same with --accent yellow
  };
  // With b at 0 and r the largest, the hue in degrees from red is 60 * g / r: 255, 85, 0 lies at
  // 20 and 255, 95, 0 at about 22.4. The chroma is the largest value less the smallest, so the two
  // dark reds have 96 and 80 and lie on either side of the limit.
  const Pixel pixels[] = {
      {0, 0, 0, '#', '#'},       {255, 255, 255, '.', '.'}, {255, 0, 0, 'r', '#'},
      {255, 255, 0, '.', 'r'},   {200, 40, 50, 'r', '#'},   {230, 210, 60, '.', 'r'},
      {90, 90, 90, '#', '#'},    {255, 140, 0, '.', '.'},   {80, 0, 0, '#', '#'},
      {255, 190, 190, '.', '.'}, {96, 0, 0, 'r', '#'},      {255, 85, 0, 'r', '#'},
      {255, 95, 0, '.', '.'},
  };
  // The picture's width follows from the table, so entries can be added at the end. The first
  // three must keep their places, since the preview check below looks for pure red at index 2.
  constexpr int count = sizeof pixels / sizeof pixels[0];
  std::string ppm = "P3\n" + std::to_string(count) + " 1\n255\n";
  for (const Pixel& p : pixels) {
    ppm += std::to_string(p.r) + " " + std::to_string(p.g) + " " + std::to_string(p.b) + "\n";
  }
  write(dir / "colours.ppm", ppm);
  for (const char* colour : {"red", "yellow"}) {
    SCOPED_TRACE(colour);
    // At its own size, and at twice it, where each pixel is a 2 x 2 block.
    for (int scale : {1, 2}) {
      SCOPED_TRACE(scale);
      // Only the width is given, so at scale 2 the 13 x 1 picture becomes 26 x 2, which is why a
      // second row exists to be compared.
      const Outcome r = run({"image", "colours.ppm", "--accent", colour, "--width",
                             std::to_string(count * scale), "-o", "c.h", "--preview", "c.png"});
      ASSERT_EQ(r.status, 0) << r.err;
      convert::Header header;
      ASSERT_EQ(convert::parse_header(read(dir / "c.h"), header), "");
      ASSERT_EQ(header.width, count * scale);
      ASSERT_EQ(header.accent.size(), header.bytes.size());
      std::string got;
      std::string want;
      for (int x = 0; x < count * scale; ++x) {
        const bool black = convert::bit_at(header.bytes, header.width, x, 0);
        const bool accent = convert::bit_at(header.accent, header.width, x, 0);
        // A pixel set in both planes becomes '!', which stands nowhere in the table, so planes
        // that overlap fail the comparison even where each plane alone looks right.
        got += accent ? (black ? '!' : 'r') : black ? '#' : '.';
        // The division maps each enlarged column back to its source: at scale 2, columns 4 and 5
        // both belong to pixel 2.
        const Pixel& p = pixels[x / scale];
        want += colour[0] == 'r' ? p.as_red : p.as_yellow;
      }
      EXPECT_EQ(got, want);
      // Both rows of a scaled picture are the same.
      if (scale == 2) {
        for (int x = 0; x < header.width; ++x) {
          EXPECT_EQ(convert::bit_at(header.accent, header.width, x, 1),
                    convert::bit_at(header.accent, header.width, x, 0));
        }
      }
      // The picture shows the accent in grey.
      preview::png::GreyImage preview;
      ASSERT_TRUE(preview::png::read_grey((dir / "c.png").string(), preview));
      const int red = 2 * scale;  // the third pixel
      // The preview enlarges the header's pixels by a whole factor, the quotient of the two
      // widths, and this is the first preview column of the red pixel. Accent shows as 150 there;
      // under yellow the same pixel lies in the black plane and shows as 0.
      const int at = red * (preview.width / header.width);
      EXPECT_EQ(preview.pixels[static_cast<std::size_t>(at)], colour[0] == 'r' ? 150 : 0);
    }
  }
  // The colours the rule leaves out are as without --accent: the black plane
  // of a picture with accent pixels is the plain conversion less them.
  write_logo(dir / "logo.png");
  ASSERT_EQ(run({"image", "logo.png", "--width", "160", "-o", "plain.h"}).status, 0);
  ASSERT_EQ(run({"image", "logo.png", "--width", "160", "--accent", "red", "-o", "two.h"}).status,
            0);
  convert::Header plain;
  convert::Header two;
  ASSERT_EQ(convert::parse_header(read(dir / "plain.h"), plain), "");
  ASSERT_EQ(convert::parse_header(read(dir / "two.h"), two), "");
  EXPECT_TRUE(plain.accent.empty());
  ASSERT_EQ(two.bytes.size(), plain.bytes.size());
  // Counted because the byte comparison would also hold if no accent pixel were found at all. In
  // that comparison a plain byte of 0xF0 with an accent byte of 0x30 has to leave 0xC0 in the
  // black plane.
  int accent_pixels = 0;
  for (std::size_t i = 0; i < plain.bytes.size(); ++i) {
    EXPECT_EQ(two.bytes[i], plain.bytes[i] & ~two.accent[i]) << "byte " << i;
    accent_pixels += std::popcount(two.accent[i]);
  }
  EXPECT_GT(accent_pixels, 0);
}

TEST_F(ConvertTool, font_with_missing_glyphs_warns_in_one_line) {
  // The bounding box puts the baseline one row above the bottom of the 8-row cell, so a glyph with
  // offset 0 ends on row 6. A is one pixel wide and two high and B a single pixel, both in the
  // leftmost column, so each fills a single byte of its six.
  write(dir / "tiny.bdf",
        "STARTFONT 2.1\nFONTBOUNDINGBOX 6 8 0 -1\nCHARS 2\n"
        "STARTCHAR A\nENCODING 65\nBBX 1 2 0 0\nBITMAP\n80\n80\nENDCHAR\n"
        "STARTCHAR B\nENCODING 66\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\nENDFONT\n");
  const Outcome r = run({"font", "tiny.bdf", "--cell", "-o", "tiny.h", "--preview", "tiny.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The cell table runs from 32 to 127, yet the warning stops at 126: a missing glyph for 127 is
  // not reported. Neighbouring gaps are joined into ranges around the two glyphs that exist.
  EXPECT_EQ(r.err, "mono-convert: warning: tiny.bdf: no glyphs for 32-64, 67-126, left blank\n");
  convert::Header header;
  ASSERT_EQ(convert::parse_header(read(dir / "tiny.h"), header), "");
  EXPECT_EQ(header.name, "font_tiny");
  // A glyph takes 6 bytes, one per column from the left, and bit n of a byte is row n from the
  // top. Rows 5 and 6 give 0x20 + 0x40 = 0x60, row 6 alone 0x40. The table starts at character 32,
  // hence the subtraction.
  EXPECT_EQ(header.bytes[('A' - 32) * 6], 0x60);  // rows 5 and 6
  EXPECT_EQ(header.bytes[('B' - 32) * 6], 0x40);
  EXPECT_TRUE(fs::exists(dir / "tiny.png"));
}

TEST_F(ConvertTool, preview_writes_a_name_of_its_own_beside_the_header) {
  // The picture a header was made from, under the name a preview would have
  // taken from the header before; it must survive the preview.
  write(dir / "logo.pbm", "P1\n3 2\n101\n010\n");
  ASSERT_EQ(run({"image", "logo.pbm", "-o", "logo.h"}).status, 0);
  fs::create_directory(dir / "sub");
  const std::string header = read(dir / "logo.h");
  struct Case {
    const char* header;
    const char* picture;
  };
  // These fix the rule for the default name: only the last extension is replaced, so v1.2.h keeps
  // its v1.2; a name without an extension gains one; and the picture lands in the header's own
  // folder, not in the working directory.
  const Case cases[] = {
      {"logo.h", "logo.preview.png"},
      {"sub/icon.hpp", "sub/icon.preview.png"},
      {"v1.2.h", "v1.2.preview.png"},
      {"plain", "plain.preview.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    write(dir / c.header, header);
    write(dir / "logo.png", "the user's own picture");
    const Outcome r = run({"preview", c.header});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The same header with an output named outright gives the reference, so the picture under the
    // default name is checked by its content as well as by its presence.
    ASSERT_EQ(run({"preview", c.header, "-o", "chosen.png"}).status, 0);
    EXPECT_EQ(read(dir / c.picture), read(dir / "chosen.png"));
    EXPECT_EQ(read(dir / "logo.png"), "the user's own picture");
  }
}

// The refusal has to come before any output is opened, since opening one for writing would already
// have emptied the input. So each case checks the message and then that nothing in the folder has
// changed.
TEST_F(ConvertTool, no_run_writes_over_its_input_or_one_file_twice) {
  write(dir / "ok.pgm", "P2\n2 2\n255\n0 0 0 0\n");
  write(dir / "tiny.bdf",
        "STARTFONT 2.1\nFONTBOUNDINGBOX 6 8 0 -1\nCHARS 1\n"
        "STARTCHAR A\nENCODING 65\nBBX 1 2 0 0\nBITMAP\n80\n80\nENDCHAR\nENDFONT\n");
  ASSERT_EQ(run({"image", "ok.pgm", "-o", "logo.h"}).status, 0);
  write(dir / "out.h", "previous");
  fs::create_directory(dir / "sub");
  // The link points to the folder it lies in, so here/ok.pgm is another spelling of ok.pgm that no
  // tidying of the text alone can reveal.
  fs::create_directory_symlink(".", dir / "here");
  fs::create_symlink("ok.pgm", dir / "link.pgm");
  fs::create_symlink("link.pgm", dir / "chain.pgm");
  fs::create_symlink(dir / "logo.h", dir / "logo_link.h");
  fs::create_symlink("out.h", dir / "out_link.h");
  // A link where preview would write by default, to the header itself.
  fs::create_symlink("logo.h", dir / "logo.preview.png");
  // A hard link is a full name of its own with no target to resolve, so only the identity of the
  // file shows that two such names are one. The outputs called x.h in the cases are the opposite:
  // they do not exist yet, have no identity, and can be matched only by where their paths lead.
  fs::create_hard_link(dir / "ok.pgm", dir / "hard.pgm");
  fs::create_hard_link(dir / "logo.h", dir / "hard_logo.h");
  fs::create_hard_link(dir / "out.h", dir / "out_hard.h");
  const std::string absolute = (dir / "ok.pgm").string();
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  // The message begins with the name as typed on the command line and repeats the other name only
  // when it is spelled differently: ok.pgm against ok.pgm needs no second name, ./ok.pgm does.
  const Case cases[] = {
      // -o names the input.
      {{"image", "ok.pgm", "-o", "ok.pgm"}, "ok.pgm: -o names the input file"},
      {{"image", "ok.pgm", "-o", "./ok.pgm"}, "./ok.pgm: -o names the input file ok.pgm"},
      {{"image", "ok.pgm", "-o", "sub/../ok.pgm"}, "sub/../ok.pgm: -o names the input file ok.pgm"},
      {{"image", "ok.pgm", "-o", absolute}, absolute + ": -o names the input file ok.pgm"},
      {{"image", "ok.pgm", "-o", "here/ok.pgm"}, "here/ok.pgm: -o names the input file ok.pgm"},
      {{"image", "ok.pgm", "-o", "link.pgm"}, "link.pgm: -o names the input file ok.pgm"},
      {{"image", "ok.pgm", "-o", "chain.pgm"}, "chain.pgm: -o names the input file ok.pgm"},
      {{"image", "link.pgm", "-o", "ok.pgm"}, "ok.pgm: -o names the input file link.pgm"},
      {{"image", "ok.pgm", "-o", "hard.pgm"}, "hard.pgm: -o names the input file ok.pgm"},
      {{"font", "tiny.bdf", "-o", "./tiny.bdf"}, "./tiny.bdf: -o names the input file tiny.bdf"},
      {{"preview", "logo.h", "-o", "logo.h"}, "logo.h: -o names the input file"},
      {{"preview", "logo.h", "-o", "here/logo.h"}, "here/logo.h: -o names the input file logo.h"},
      {{"preview", "logo_link.h", "-o", "logo.h"}, "logo.h: -o names the input file logo_link.h"},
      {{"preview", "logo.h", "-o", "hard_logo.h"}, "hard_logo.h: -o names the input file logo.h"},
      {{"preview", "logo.h"},
       "logo.preview.png: the default output of preview names the input file logo.h; choose "
       "another with -o"},
      // --preview names the input.
      {{"image", "ok.pgm", "-o", "x.h", "--preview", "ok.pgm"},
       "ok.pgm: --preview names the input file"},
      {{"image", "ok.pgm", "-o", "x.h", "--preview=hard.pgm"},
       "hard.pgm: --preview names the input file ok.pgm"},
      {{"font", "tiny.bdf", "-o", "x.h", "--preview", "sub/../tiny.bdf"},
       "sub/../tiny.bdf: --preview names the input file tiny.bdf"},
      // -o and --preview name one file, new or already there.
      {{"image", "ok.pgm", "-o", "x.h", "--preview", "./x.h"},
       "./x.h: --preview names the same file as -o x.h"},
      {{"image", "ok.pgm", "--preview", "x.h", "-o", "sub/../x.h"},
       "x.h: --preview names the same file as -o sub/../x.h"},
      {{"font", "tiny.bdf", "-o", "here/x.h", "--preview", "x.h"},
       "x.h: --preview names the same file as -o here/x.h"},
      {{"image", "ok.pgm", "-o", "out.h", "--preview", "out.h"},
       "out.h: --preview names the same file as -o"},
      {{"image", "ok.pgm", "-o", "out.h", "--preview", "out_link.h"},
       "out_link.h: --preview names the same file as -o out.h"},
      {{"font", "tiny.bdf", "-o", "out_link.h", "--preview", "out_hard.h"},
       "out_hard.h: --preview names the same file as -o out_link.h"},
  };
  // Taken once after the setup. The cases share the folder, and comparing after each one names the
  // case that wrote something, before its damage can confuse the later ones.
  const std::map<std::string, std::string> before = contents();
  for (const Case& c : cases) {
    std::string command;
    for (const std::string& a : c.args) command += " " + a;
    SCOPED_TRACE("mono-convert" + command);
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "mono-convert: " + c.line + "\n");
    EXPECT_EQ(contents(), before);
  }
  // The links are still links and the hard links still one file.
  EXPECT_EQ(fs::hard_link_count(dir / "ok.pgm"), 2u);
  EXPECT_EQ(fs::hard_link_count(dir / "out.h"), 2u);
}

// Help that was asked for is a result and not a failure, so it has status 0 and leaves standard
// error empty, the reverse of the failing runs below.
TEST_F(ConvertTool, help_goes_to_standard_output) {
  const Outcome r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("usage: mono-convert image"), std::string::npos);
  EXPECT_NE(r.out.find("OUT.preview.png"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

TEST_F(ConvertTool, every_failure_is_one_line_exit_2_and_no_output_file) {
  write(dir / "ok.pgm", "P2\n2 2\n255\n0 0 0 0\n");
  // The header promises 4 x 4 bytes and only two follow.
  write(dir / "short.pgm", "P5\n4 4\n255\nab");
  write(dir / "photo.jpg", "\xff\xd8\xff\xe0 not ours");
  // The eight bytes of the PNG signature with nonsense after them: the format is recognised and
  // the decoding fails, whereas photo.jpg is turned away for its format.
  write(dir / "broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage");
  write(dir / "empty.pbm", "P1\n0 0\n");
  // No pixel data follows, so the expected message about the size shows that the size is checked
  // before the data is looked for.
  write(dir / "huge.pbm", "P4\n100000 1\n");
  // 5000 bits are 625 bytes, so this file is complete and can be read. It fails only on the limit
  // of 4096 for the output, and that is why its message offers scaling as the way out.
  write(dir / "wide.pbm", "P4\n5000 1\n" + std::string(625, '\0'));
  // One font for two failures: its glyph is 8 wide, too much for the cell of --cell, and it has no
  // DWIDTH line, which a proportional font needs. STARTCHAR is the fourth line, the one that the
  // message names.
  write(dir / "big.bdf",
        "STARTFONT 2.1\nFONTBOUNDINGBOX 8 8 0 -1\nCHARS 1\nSTARTCHAR M\nENCODING 77\n"
        "BBX 8 8 0 -1\nBITMAP\nFF\nFF\nFF\nFF\nFF\nFF\nFF\nFF\nENDCHAR\nENDFONT\n");
  write(dir / "none.bdf", "STARTFONT 2.1\nFONTBOUNDINGBOX 6 8 0 -1\nCHARS 0\nENDFONT\n");
  write(dir / "text.h", "int x;\n");
  // A proportional font header whose fields promise more glyphs than its
  // tables hold.
  std::string broken = convert::proportional_font_header(
      "broken", mono::font_encode::encode(std::vector<mono::font_encode::Glyph>{}, {}), "broken");
  // 17 and 18 are the lengths of the two texts searched for. Should the header ever spell these
  // fields differently, find returns npos and replace throws, so the test fails loudly and does
  // not go on with an undamaged header.
  broken.replace(broken.find(".glyph_count = 0,"), 17, ".glyph_count = 5,");
  broken.replace(broken.find(".advance_bits = 0,"), 18, ".advance_bits = 8,");
  write(dir / "broken_font.h", broken);
  const std::string dejavu = DEJAVU_SANS;
  fs::create_directory(dir / "folder");
  write(dir / "out.h", "previous");
  struct Case {
    std::vector<std::string> args;
    std::string line;  // the whole message, or its start when it ends in '*'
  };
  // Several cases hold more than one fault, which fixes the order of the checks: big.bdf cannot be
  // converted without --cell, yet --size 0 is what gets reported, so options are judged before the
  // input is read. /dev/zero has no length to ask for and never ends, so its limit must stop the
  // reading itself.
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
       "mono-convert: --name: '2fast' is not a usable C++ name (it starts with a digit); see "
       "mono-convert --help"},
      {{"image", "ok.pgm", "--name=exit", "-o", "x.h"},
       "mono-convert: --name: 'exit' is not a usable C++ name (<cstdlib> declares it); see "
       "mono-convert --help"},
      {{"font", "big.bdf", "--name", "NULL", "-o", "x.h"},
       "mono-convert: --name: 'NULL' is not a usable C++ name (<cstddef> defines it as a macro); "
       "see mono-convert --help"},
      {{"image", "ok.pgm", "--scale", "0", "--preview", "p.png", "-o", "x.h"},
       "mono-convert: --scale: *"},
      {{"image", "ok.pgm", "--accent", "blue", "-o", "x.h"},
       "mono-convert: --accent: unknown colour 'blue' (red or yellow); see mono-convert --help"},
      {{"image", "ok.pgm", "-o", "x.h", "--accent"},
       "mono-convert: --accent: needs a value; see mono-convert --help"},
      {{"image", "ok.pgm", "--accent=red", "--invert", "-o", "x.h"},
       "mono-convert: --accent and --invert exclude each other; see mono-convert --help"},
      {{"font", "big.bdf", "--accent", "red", "-o", "x.h"},
       "mono-convert: font: --accent is for images; see mono-convert --help"},
      {{"image", "short.pgm", "--accent", "red", "-o", "x.h"},
       "mono-convert: short.pgm: PNM data ends early"},
      {{"image", "ok.pgm", "--colour", "-o", "x.h"},
       "mono-convert: unknown option --colour; see mono-convert --help"},
      {{"image", "ok.pgm", "-o"}, "mono-convert: -o: needs a value; see mono-convert --help"},
      {{"image", "ok.pgm"}, "mono-convert: image: no output file given (-o OUT.h)*"},
      {{"image", "-o", "x.h"}, "mono-convert: image: no input file given*"},
      {{"image", "ok.pgm", "more.pgm", "-o", "x.h"}, "mono-convert: unexpected argument*"},
      {{"image", "ok.pgm", "--invert=yes", "-o", "x.h"}, "mono-convert: --invert: takes no value*"},
      {{"image", "ok.pgm", "-o", "x.h", "--preview", "x.h"},
       "mono-convert: x.h: --preview names the same file as -o"},
      {{"font", "big.bdf", "--dither", "ordered", "-o", "x.h"}, "mono-convert: font: --width, *"},
      {{"convert", "ok.pgm"}, "mono-convert: unknown verb 'convert' (image, font or preview)*"},
      {{}, "mono-convert: no verb given (image, font or preview); see mono-convert --help"},
      {{"font", "big.bdf", "--cell", "-o", "x.h"},
       "mono-convert: big.bdf: glyph 77 'M' is 8 x 8 pixels, larger than the 6 x 8 cell"},
      {{"font", "none.bdf", "--cell", "-o", "x.h"},
       "mono-convert: none.bdf: no glyphs for the characters 32 to 127"},
      {{"font", "ok.pgm", "--cell", "-o", "x.h"},
       "mono-convert: ok.pgm: not a BDF font (no STARTFONT line)"},
      // Proportional fonts.
      {{"font", "ok.pgm", "-o", "x.h"},
       "mono-convert: ok.pgm: not a BDF, PCF, TrueType or OpenType font"},
      {{"font", "photo.jpg", "-o", "x.h"},
       "mono-convert: photo.jpg: not a BDF, PCF, TrueType or OpenType font"},
      {{"font", "big.bdf", "-o", "x.h"},
       "mono-convert: big.bdf: line 4: glyph 77 'M' has no DWIDTH (its advance)"},
      {{"font", "none.bdf", "-o", "x.h"},
       "mono-convert: none.bdf: no glyphs for the code points 32-126"},
      {{"font", "none.bdf", "--size", "12", "-o", "x.h"},
       "mono-convert: none.bdf: is 8 px, not the 12 px of --size"},
      {{"font", dejavu, "-o", "x.h"},
       "mono-convert: " + dejavu + ": a scalable font needs its pixel height (--size PX)"},
      {{"font", dejavu, "--size", "12", "--range", "0xE000-0xE0FF", "-o", "x.h"},
       "mono-convert: " + dejavu + ": no glyphs for the code points 57344-57599"},
      {{"font", dejavu, "--size", "12", "--default", "0x10FFFD", "-o", "x.h"},
       "mono-convert: " + dejavu + ": no glyph for the default code point 1114109 (--default)"},
      {{"font", "big.bdf", "--size", "0", "-o", "x.h"},
       "mono-convert: --size: expected a whole number from 1 to 255, got '0'; see mono-convert "
       "--help"},
      {{"font", "big.bdf", "--size=256", "-o", "x.h"}, "mono-convert: --size: expected *"},
      {{"font", "big.bdf", "--range", "126-32", "-o", "x.h"},
       "mono-convert: --range: '126-32' ends before it starts; see mono-convert --help"},
      {{"font", "big.bdf", "--range", "32-126,", "-o", "x.h"},
       "mono-convert: --range: an empty item (each is a code point or FIRST-LAST); see "
       "mono-convert --help"},
      {{"font", "big.bdf", "--range", "U+0041", "-o", "x.h"},
       "mono-convert: --range: 'U+0041' is not a code point or FIRST-LAST (decimal or 0x hex, 0 "
       "to 0x10FFFF); see mono-convert --help"},
      {{"font", "big.bdf", "--default", "0xD800", "-o", "x.h"},
       "mono-convert: --default: expected a code point (decimal or 0x hex, 0 to 0x10FFFF, not a "
       "surrogate), got '0xD800'; see mono-convert --help"},
      {{"font", "big.bdf", "--default", "?", "-o", "x.h"}, "mono-convert: --default: expected *"},
      {{"font", "big.bdf", "--cell", "--range", "32-126", "-o", "x.h"},
       "mono-convert: font: --size, --range and --default are not for --cell (its table holds "
       "the characters 32 to 127); see mono-convert --help"},
      {{"image", "ok.pgm", "--size", "12", "-o", "x.h"},
       "mono-convert: image: --size, --range, --default and --cell are for fonts; see "
       "mono-convert --help"},
      {{"preview", "text.h", "--cell"}, "mono-convert: preview: --size, --range, *"},
      {{"preview", "broken_font.h", "-o", "x.png"},
       "mono-convert: broken_font.h: not a proportional font written by mono-convert (glyph "
       "headers shorter than glyph_count headers)"},
      {{"preview", "text.h", "-o", "x.png"},
       "mono-convert: text.h: not a header written by mono-convert"},
      {{"preview", "text.h", "--name", "n"}, "mono-convert: preview: --name and --preview *"},
      {{"image", "ok.pgm", "-o", "nowhere/x.h"},
       "mono-convert: cannot write nowhere/x.h: No such file or directory"},
      {{"image", "ok.pgm", "-o", "x.h", "--preview", "nowhere/x.png"},
       "mono-convert: cannot write nowhere/x.png: No such file or directory"},
      // A failed run leaves an existing output as it was.
      {{"image", "short.pgm", "-o", "out.h"}, "mono-convert: short.pgm: PNM data ends early"},
  };
  // Names are enough here, as the failing runs must add no file. The one output that exists
  // beforehand, out.h, has its content checked after the loop.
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
    // The one newline is taken off the end before the comparison, so the expected lines can be
    // written without it.
    const std::string line = r.err.substr(0, r.err.size() - 1);
    const std::string want = c.line;
    // A star at the end compares the start alone. For '--threshold: *' that is the first 27
    // characters, up to the blank before the star, so the rest of the message may be reworded
    // freely.
    if (want.back() == '*') {
      EXPECT_EQ(line.substr(0, want.size() - 1), want.substr(0, want.size() - 1));
    } else {
      EXPECT_EQ(line, want);
    }
    EXPECT_EQ(files(), before);
  }
  EXPECT_EQ(read(dir / "out.h"), "previous");
}

// Takes one bitmap font through three containers, BDF, PCF and gzipped PCF, and a scalable font
// beside them. Each result is checked as text, as parsed tables and as a picture.
TEST_F(ConvertTool, fonts_of_each_format_become_headers_and_pictures_of_their_glyphs) {
  const std::string source = std::string(MONO_SOURCE_DIR) + "/tests/fonts/proportional.bdf";
  fs::copy_file(source, dir / "test.bdf");
  ASSERT_STRNE(BDFTOPCF, "") << "bdftopcf is missing: install xfonts-utils (make deps-test)";
  // gzip -c writes to standard output and keeps its input, so both test.pcf and test.pcf.gz are
  // there for the cases.
  const std::string make_pcf =
      std::string("'") + BDFTOPCF + "' -o test.pcf test.bdf && gzip -c test.pcf > test.pcf.gz";
  ASSERT_EQ(run_shell(make_pcf).status, 0);
  // The default range 32-126 has 95 code points, and the listed gaps add up to 86, so the font has
  // 9 of them. Those are the 9 glyphs of the second case; the first asks for four more code
  // points, all present, and gets 13.
  const std::string missing =
      "no glyphs for 86 code points (33-44, 47-62, 64, 66-83, 85-94, 97-105, 107-126), left out\n";
  struct Case {
    std::vector<std::string> args;
    std::string name;
    std::string warning;  // after "mono-convert: warning: "
    std::string comment;  // the header's first line
    int glyphs;
  };
  const Case cases[] = {
      {{"font", "test.bdf", "--range", "0x20-0x7E,233, 0x301,0x20AC,0xFFFD"},
       "font_test",
       "test.bdf: " + missing,
       "// test.bdf: -mono-Testing-Medium-R-Normal--9-90-75-75-P-50-ISO10646-1 (BDF), 9 px.",
       13},
      {{"font", "test.pcf.gz", "--size", "9"},
       "font_test",
       "test.pcf.gz: " + missing,
       "// test.pcf.gz: -mono-Testing-Medium-R-Normal--9-90-75-75-P-50-ISO10646-1 (PCF), 9 px.",
       9},
      // The default code point is read, though the range leaves it out.
      {{"font", "test.pcf", "--range", "65", "--default", "0x20AC", "--name", "euro"},
       "euro",
       "",
       "// test.pcf: -mono-Testing-Medium-R-Normal--9-90-75-75-P-50-ISO10646-1 (PCF), 9 px.",
       2},
      {{"font", DEJAVU_SANS, "--size", "12"},
       "font_DejaVuSans",
       "",
       "// DejaVuSans.ttf: DejaVu Sans Book (TrueType), 12 px.",
       95},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // Every round writes the same two files, so what is read back below has to be looked at before
    // the next round replaces it.
    args.insert(args.end(), {"-o", "font.h", "--preview", "font.png"});
    std::string command;
    for (const std::string& a : args) command += " " + a;
    SCOPED_TRACE("mono-convert" + command);
    const Outcome r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.warning.empty() ? "" : "mono-convert: warning: " + c.warning);
    const std::string text = read(dir / "font.h");
    EXPECT_EQ(text.substr(0, text.find('\n')), c.comment);
    convert::Header header;
    ASSERT_EQ(convert::parse_header(text, header), "");
    EXPECT_TRUE(header.proportional);
    EXPECT_EQ(header.name, c.name);
    EXPECT_EQ(header.tables.info.glyph_count, c.glyphs);
    // The picture of every glyph, made again from the header by preview.
    preview::png::GreyImage picture;
    ASSERT_TRUE(preview::png::read_grey((dir / "font.png").string(), picture));
    // Zero is black in the picture, so this rules out a blank page, which would otherwise pass the
    // comparison of the two previews as well.
    EXPECT_GT(std::count(picture.pixels.begin(), picture.pixels.end(), 0), 0);
    ASSERT_EQ(run({"preview", "font.h", "-o", "again.png"}).status, 0);
    EXPECT_EQ(read(dir / "again.png"), read(dir / "font.png"));
  }
  // The default glyph is the one asked for, else '?' when the font has it.
  convert::Header header;
  ASSERT_EQ(
      run({"font", "test.pcf", "--range", "65", "--default", "0x20AC", "-o", "euro.h"}).status, 0);
  ASSERT_EQ(convert::parse_header(read(dir / "euro.h"), header), "");
  // Glyphs are numbered by rising code point: 65 is glyph 0 and 0x20AC, added for --default, is
  // glyph 1.
  EXPECT_EQ(header.tables.info.default_glyph, 1);
  ASSERT_EQ(run({"font", "test.bdf", "-o", "ascii.h"}).status, 0);
  ASSERT_EQ(convert::parse_header(read(dir / "ascii.h"), header), "");
  EXPECT_EQ(header.tables.info.default_glyph, 3);  // space - . ? ...
  // The range 65-90 leaves out '?' and no default is asked for, so the field holds 0xFFFF, which
  // stands for no default glyph.
  ASSERT_EQ(run({"font", "test.bdf", "--range", "65-90", "-o", "capitals.h"}).status, 0);
  ASSERT_EQ(convert::parse_header(read(dir / "capitals.h"), header), "");
  EXPECT_EQ(header.tables.info.default_glyph, 0xFFFF);
}

// A command line of the documents, and the files it reads and writes.
struct Documented {
  // The line is kept whole because the shell runs it as written; the input and outputs taken from
  // it serve only the checks before and after the run.
  std::string line;
  std::string input;                 // empty when it names none
  std::vector<std::string> outputs;  // -o, --preview and the preview's default
};

// The words of a shell line, with simple quotes taken off.
std::vector<std::string> shell_words(const std::string& line) {
  // Quotes join what they touch, as in a shell: --name='a b' is one word, and a pair of quotes
  // with nothing between still makes an empty word, because the opening quote sets in_word. Within
  // one kind of quote the other is an ordinary character.
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (char c : line) {
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
      in_word = true;
    } else if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

// The line without a trailing "# comment" or the blanks before it.
std::string without_comment(const std::string& line) {
  // A '#' starts a comment only outside quotes and at the start of a word, so the one in a#b or
  // '#1' stays. For 'mono-convert --help  # shows this' the result ends at --help.
  char quote = 0;
  std::size_t end = line.size();
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
      end = i;
      break;
    }
  }
  while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  return line.substr(0, end);
}

// Sorts the words much as the tool does: the first bare word is the verb, a later one the input,
// and the rest are options. The loop starts at 1 because word 0 is the tool's name.
Documented documented(const std::string& line) {
  Documented d{line, {}, {}};
  const std::vector<std::string> words = shell_words(line);
  std::string verb;
  std::string output;
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::string word = words[i];
    std::string value;
    // The form --preview=p.png is split here, while --preview p.png takes the next word in the
    // branch below. An option that takes a value has to be in that list, or its value would be
    // taken for the input; options without one, such as --invert, fall through and leave no trace.
    const std::size_t equals = word.find('=');
    if (word.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = word.substr(equals + 1);
      word = word.substr(0, equals);
    } else if (word == "-o" || word == "--name" || word == "--width" || word == "--height" ||
               word == "--threshold" || word == "--dither" || word == "--preview" ||
               word == "--scale" || word == "--size" || word == "--range" || word == "--default" ||
               word == "--accent") {
      value = i + 1 < words.size() ? words[++i] : "";
    } else if (word[0] != '-') {
      (verb.empty() ? verb : d.input) = word;
      continue;
    }
    if (word == "-o") output = value;
    if (word == "--preview") d.outputs.push_back(value);
  }
  // preview is the one verb that may go without -o. The name is worked out by the tool's own rule,
  // so logo.h gives logo.preview.png and the test knows which file to expect.
  if (output.empty() && verb == "preview" && !d.input.empty()) {
    output = fs::path(d.input).replace_extension(".preview.png").string();
  }
  if (!output.empty()) d.outputs.push_back(output);
  return d;
}

// The mono-convert lines of the ```sh blocks of the README and of
// docs/converter.md when there is one, in order.
std::vector<Documented> documented_commands() {
  // Walks both pages line by line and remembers whether it is inside a fenced block and whether
  // that block is marked sh. A page that is missing reads as empty text and adds nothing.
  std::vector<Documented> commands;
  const fs::path source(MONO_SOURCE_DIR);
  for (const fs::path& page : {source / "README.md", source / "docs" / "converter.md"}) {
    std::istringstream lines(read(page));
    std::string line;
    bool in_fence = false;
    bool in_sh = false;
    while (std::getline(lines, line)) {
      // A page with CRLF line ends would otherwise leave '\r' behind the sh of a fence and hide
      // the whole block.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t start = line.find_first_not_of(" \t");
      if (start != std::string::npos && line.compare(start, 3, "```") == 0) {
        // Opening and closing fences look alike, so each one flips the state. What follows the
        // backticks counts only on an opening fence: on a closing one in_fence is false, which
        // ends in_sh too.
        in_fence = !in_fence;
        std::string info = line.substr(start + 3);
        while (!info.empty() && (info.back() == ' ' || info.back() == '\t')) info.pop_back();
        in_sh = in_fence && info == "sh";
      } else if (in_sh && line.rfind("mono-convert ", 0) == 0) {
        // A command counts only when it starts at the first column, and each line stands by
        // itself.
        commands.push_back(documented(without_comment(line)));
      }
    }
  }
  return commands;
}

// A 640 x 480 colour picture: a warm-to-cool gradient with a dark disc, a
// light bar and a stripe of saturated blocks.
void write_logo(const fs::path& path) {
  constexpr int width = 640;
  constexpr int height = 480;
  std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4);
  std::uint8_t* p = rgba.data();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, p += 4) {
      // Red runs from 0 at the left edge to 255 at the right and blue the other way, while green
      // goes from 80 at the top to 200 at the bottom. The shapes below overwrite this in order, so
      // the stripe wins over the lower edge of the disc, which reaches into its first rows.
      int r = 255 * x / (width - 1);
      int g = 80 + 120 * y / (height - 1);
      int b = 255 - r;
      const double dx = x - 400.0;
      const double dy = y - 260.0;
      if (std::sqrt(dx * dx + dy * dy) < 150.0) r = 30, g = 20, b = 70;
      if (x >= 60 && x < 300 && y >= 60 && y < 120) r = 250, g = 245, b = 220;
      // Blocks of 40 columns alternate with gaps of 40, and x / 80 numbers the blocks, which turn
      // red, green and blue in rotation. The red ones (230, 30, 40) give the accent test pixels
      // that are surely near red.
      if (y >= 400 && y < 440 && (x / 40) % 2 == 0) {
        r = (x / 80) % 3 == 0 ? 230 : 20;
        g = (x / 80) % 3 == 1 ? 200 : 30;
        b = (x / 80) % 3 == 2 ? 220 : 40;
      }
      p[0] = static_cast<std::uint8_t>(r);
      p[1] = static_cast<std::uint8_t>(g);
      p[2] = static_cast<std::uint8_t>(b);
      p[3] = 255;
    }
  }
  std::string error;
  // An ASSERT needs a function that returns void and leaves only that function, so after a failure
  // here the calling test still goes on.
  ASSERT_TRUE(preview::png::write_rgb(path.string(), rgba.data(), width, height, error)) << error;
}

// A few glyphs drawn for this test: capitals, a digit, a mark and a
// descender, on a baseline one row above the bottom of the cell.
constexpr const char* tiny_bdf = R"(STARTFONT 2.1
FONT -test-Tiny-Medium-R-Normal--8-80-75-75-C-60-ISO10646-1
SIZE 8 75 75
FONTBOUNDINGBOX 6 8 0 -1
STARTPROPERTIES 2
FONT_ASCENT 7
FONT_DESCENT 1
ENDPROPERTIES
CHARS 6
STARTCHAR space
ENCODING 32
DWIDTH 6 0
BBX 0 0 0 0
BITMAP
ENDCHAR
STARTCHAR exclam
ENCODING 33
DWIDTH 6 0
BBX 1 7 2 0
BITMAP
80
80
80
80
80
00
80
ENDCHAR
STARTCHAR one
ENCODING 49
DWIDTH 6 0
BBX 3 7 1 0
BITMAP
40
C0
40
40
40
40
E0
ENDCHAR
STARTCHAR H
ENCODING 72
DWIDTH 6 0
BBX 4 7 0 0
BITMAP
90
90
90
F0
90
90
90
ENDCHAR
STARTCHAR O
ENCODING 79
DWIDTH 6 0
BBX 5 7 0 0
BITMAP
70
88
88
88
88
88
70
ENDCHAR
STARTCHAR g
ENCODING 103
DWIDTH 6 0
BBX 4 6 0 -1
BITMAP
70
90
90
70
10
E0
ENDCHAR
ENDFONT
)";

// Runs the commands in the order of the documents in one folder, so a later one may read what an
// earlier one wrote. For each it checks that the outputs it names exist and that the other files
// from before it are untouched.
TEST_F(ConvertTool, the_documented_commands_work_verbatim_from_a_folder_of_inputs) {
  const std::vector<Documented> commands = documented_commands();
  ASSERT_FALSE(commands.empty())
      << "no ```sh block of README.md or docs/converter.md has a line starting with mono-convert";
  write_logo(dir / "logo.png");
  write(dir / "tiny.bdf", tiny_bdf);
  // Kept for the last check. The check after each command passes over the files that the command
  // names as output, so only this comparison notices a command that overwrites one of the two
  // inputs on purpose.
  const std::map<std::string, std::string> inputs = contents();
  for (const Documented& c : commands) {
    SCOPED_TRACE(c.line);
    // Looked at just before the command runs, because an input may be the output of an earlier
    // command. This message tells a writer of the documents more than the tool's own complaint
    // about a missing file would.
    if (!c.input.empty() && !fs::exists(dir / c.input)) {
      FAIL() << "the command reads " << c.input
             << ", which this test cannot make (it makes logo.png and tiny.bdf) and no command "
                "before it writes";
    }
    const std::map<std::string, std::string> before = contents();
    const Outcome r = run_shell(c.line);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> written;
    for (const std::string& output : c.outputs) {
      EXPECT_TRUE(fs::is_regular_file(dir / output)) << output << " was not written";
      // contents() has plain names as its keys, so an output written as ./logo.h has to be brought
      // down to logo.h before the two can match.
      written.push_back(fs::path(output).lexically_normal().string());
    }
    // Nothing else changes.
    const std::map<std::string, std::string> after = contents();
    for (const auto& [name, content] : before) {
      if (std::find(written.begin(), written.end(), name) != written.end()) continue;
      EXPECT_TRUE(after.count(name) && after.at(name) == content) << name << " was changed";
    }
  }
  const std::map<std::string, std::string> all = contents();
  for (const auto& [name, content] : inputs) {
    EXPECT_TRUE(all.count(name) && all.at(name) == content) << name << " was changed";
  }
}

// What the headers are compiled beside: the renderer's installed headers,
// the C++ headers of the C library and the C and POSIX headers behind them.
constexpr const char* prelude = R"(#include "renderer/low_level_renderer.h"
#include "assets/fonts.h"
#include "preview/golden.h"
#include "preview/scene.h"
#include <cassert>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <csetjmp>
#include <csignal>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <string>
#include <fcntl.h>
#include <math.h>
#include <stdlib.h>
#include <unistd.h>
)";

// Compiles `files` (in `dir`) with the build's compiler in its GNU mode,
// which defines more macros (linux, unix) and keywords (typeof); the
// compiler's messages when that fails.
testing::AssertionResult compiles(const fs::path& dir, const std::vector<std::string>& files) {
  // -fsyntax-only makes no object files but still evaluates each static_assert, and -Werror turns
  // a mere warning into a failure. The cd lets the sources be named without their folder. The
  // folders are quoted and the file names are not, so the latter must be plain words.
  std::string command = std::string("cd '") + dir.string() + "' && '" + CXX_COMPILER +
                        "' -std=gnu++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror -I'" +
                        MONO_SOURCE_DIR + "'";
  for (const std::string& file : files) command += " " + file;
  command += " > compile.log 2>&1";
  if (std::system(command.c_str()) == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << command << "\n" << read(dir / "compile.log");
}

// Names that are no identifiers, or that C, C++, the C library with POSIX,
// the compiler or the renderer take, and a few ordinary ones.
// clang-format off
const char* const tricky_names[] = {
    // Ordinary, or no identifiers.
    "arrow", "My Icon-2", "4k", "x.y", "tiny", "font_big", "stdio", "exits", "\xc3\xa9t\xc3\xa9",
    "2fast", "a-b",
    // Reserved, also as NAME_width.
    "_x", "_X", "__x", "_Bool", "a__b", "a_", "x_",
    // Keywords, and what C++, compilers and builds take.
    "and", "bitand", "xor_eq", "class", "int", "restrict", "typeof", "co_await", "char8_t",
    "module", "main", "std", "linux", "unix", "NDEBUG",
    // The C library's functions, objects and types, with POSIX.
    "exit", "abort", "malloc", "random", "select", "remove", "printf", "FILE", "stdin", "index",
    "strlen", "log", "logf", "sinl", "isnan", "time", "tm", "timezone", "signal", "toupper",
    "read", "write", "open", "close", "link", "sleep", "environ", "size_t", "ptrdiff_t",
    "uint8_t", "va_list", "wcslen",
    // Its macros.
    "NULL", "EOF", "errno", "EINVAL", "assert", "INT8_MAX", "UINT64_C", "M_PI", "sigmask",
    "st_mtime",
    // The renderer's.
    "LowLevelRenderer", "5x5", "font_5x5", "mono", "mono_key_up", "MonoSceneKey"};
// clang-format on

TEST_F(ConvertTool, headers_compile_beside_the_libraries_whatever_their_names) {
  // The smallest inputs whose headers can be checked by the compiler: 2 x 2 pixels are 4 bits, so
  // 1 byte, and tiny_bdf has 6 glyphs. The generated assertions use these numbers.
  write(dir / "in.pbm", "P1\n2 2\n10\n01\n");
  write(dir / "in.bdf", tiny_bdf);
  fs::create_directory(dir / "named");
  // The headers of bitmaps, 6 x 8 fonts, proportional fonts and bitmaps with
  // an accent plane, each kind in a file of its own, each name once.
  std::string sources[4] = {prelude, prelude, prelude, prelude};
  // Indexed like sources by the kind that add works out. Different file names can lead to the same
  // name in the header, and including both in one source would define it twice, so only the first
  // is included.
  std::set<std::string> declared[4];
  int count = 0;
  // Runs the command line in this process; its status and what it printed.
  const auto convert = [](const std::vector<std::string>& args, std::string& err) {
    std::FILE* out = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    const int status = convert::run(args, out, errors);
    // The stream was just written to, so it must be put back to its start before it is read.
    // Closing a tmpfile also deletes it.
    std::rewind(errors);
    err.clear();
    // c is an int so that EOF stays distinct from the byte 0xFF, which a name that is not ASCII
    // could bring into a message.
    for (int c; (c = std::fgetc(errors)) != EOF;) err += static_cast<char>(c);
    std::fclose(out);
    std::fclose(errors);
    return status;
  };
  const auto add = [&](std::vector<std::string> args) {
    const bool accent = std::find(args.begin(), args.end(), "--accent") != args.end();
    // 0 is a bitmap, 1 a 6 x 8 font, 2 a proportional font and 3 a bitmap with an accent plane. A
    // caller must put --cell last for it to be seen here, and this has to happen before -o is
    // appended.
    const int kind = args[0] == "image" ? (accent ? 3 : 0) : args.back() == "--cell" ? 1 : 2;
    // Every call gets a new number, so a header that a source already includes is never
    // overwritten by a later one.
    const std::string header = "header" + std::to_string(count++) + ".h";
    args.insert(args.end(), {"-o", (dir / header).string()});
    std::string err;
    ASSERT_EQ(convert(args, err), 0) << err;
    convert::Header parsed;
    ASSERT_EQ(convert::parse_header(read(dir / header), parsed), "");
    const std::string& name = parsed.name;
    if (!declared[kind].insert(name).second) return;
    sources[kind] += "#include \"" + header + "\"\n";
    // The assertions show that the name is declared and means what it should: a cell font has 96
    // characters of 6 bytes, 576 in all.
    sources[kind] += kind == 1   ? "static_assert(sizeof " + name + " == 576);\n"
                     : kind == 2 ? "static_assert(" + name + ".glyph_count == 6);\n"
                                 : "static_assert(sizeof " + name + " == 1 && " + name +
                                       "_width == 2 && " + name + "_height == 2);\n";
    if (kind == 3) sources[kind] += "static_assert(sizeof " + name + "_accent == 1);\n";
  };
  for (const std::string name : tricky_names) {
    SCOPED_TRACE(name);
    // The ending is added to the text of the name, so x.y becomes x.y.pbm; replacing an extension
    // would lose the part after the dot.
    const fs::path picture = dir / "named" / (name + ".pbm");
    const fs::path font = dir / "named" / (name + ".bdf");
    fs::copy_file(dir / "in.pbm", picture);
    fs::copy_file(dir / "in.bdf", font);
    // Without --name the tool makes a name from the file's, and it must find a usable one for each
    // entry of the list, even for 4k or class. So these three have to succeed whatever
    // name_problem says.
    add({"image", picture.string()});
    add({"font", font.string(), "--cell"});
    add({"font", font.string()});
    // An empty answer means that the name can be used as it stands, and then all four kinds of
    // header are made with it. Otherwise the answer is the reason, which must appear word for word
    // in the message.
    const std::string why = convert::name_problem(name);
    if (why.empty()) {
      add({"image", (dir / "in.pbm").string(), "--name", name});
      add({"image", (dir / "in.pbm").string(), "--name", name, "--accent", "red"});
      add({"font", (dir / "in.bdf").string(), "--name", name, "--cell"});
      add({"font", (dir / "in.bdf").string(), "--name", name});
    } else {
      for (const char* verb : {"image", "font"}) {
        const std::string input = (dir / (verb[0] == 'i' ? "in.pbm" : "in.bdf")).string();
        std::string err;
        // Both verbs must refuse the name with status 2 and without creating the file. The inputs
        // are good ones, so the name is the only thing left to fail.
        EXPECT_EQ(convert({verb, input, "--name", name, "-o", (dir / "refused.h").string()}, err),
                  2);
        EXPECT_EQ(err, "mono-convert: --name: '" + name + "' is not a usable C++ name (" + why +
                           "); see mono-convert --help\n");
        EXPECT_FALSE(fs::exists(dir / "refused.h"));
      }
    }
  }
  write(dir / "bitmaps.cpp", sources[0]);
  write(dir / "fonts.cpp", sources[1]);
  write(dir / "proportional.cpp", sources[2]);
  write(dir / "accent.cpp", sources[3]);
  // The headers of one kind are compiled together in one source, so this also shows that they do
  // not clash with each other.
  EXPECT_TRUE(compiles(dir, {"bitmaps.cpp", "fonts.cpp", "proportional.cpp", "accent.cpp"}));
  // The names it refuses would not have compiled: the faults this guards against.
  for (const char* name : {"main", "exit", "read", "NULL", "uint8_t"}) {
    SCOPED_TRACE(name);
    // bitmap_header is called directly, past the check of the command line, to get a header with a
    // name that the tool would refuse. 0x90 holds the bits 1001, the diagonal of the 2 x 2
    // picture.
    write(dir / "refused.h", convert::bitmap_header(name, 2, 2, {0x90}, "refused"));
    write(dir / "refused.cpp", std::string(prelude) + "#include \"refused.h\"\n");
    EXPECT_FALSE(compiles(dir, {"refused.cpp"}));
  }
}

TEST_F(ConvertTool, font_headers_compile_whatever_the_fonts_notices_hold) {
  // Notices as a font could give them, each a way to end the comment or to
  // run it on into the next line, or a warning that -Werror stops at.
  const std::string notices =
      "Copyright \xC2\xA9 2024\n#error a line of its own\r\nint x = 1; */ int y = 2;\n"
      "a backslash joins the next line\\\nstatic_assert(false);\n"
      "a lone carriage return ends a line\rstatic_assert(false);\n\x1b[31mred\x1b[0m\n"
      "\xE2\x80\xAEreversed\xE2\x80\xAC and not UTF-8: "
      "\xFF\xFE\n\xE2\x80\xA8static_assert(false);\n"
      "*/\n\\";
  // A font without glyphs keeps the tables trivial, so the notices are the only thing that can go
  // wrong in this header.
  const mono::font_encode::Encoded empty =
      mono::font_encode::encode(std::vector<mono::font_encode::Glyph>{}, {});
  write(dir / "notices.h", convert::proportional_font_header("font_notices", empty, notices));
  // The assertion on glyph_count covers the opposite fault: a comment that ran on too far would
  // swallow the declaration, and the name would be unknown.
  write(dir / "notices.cpp", std::string(prelude) +
                                 "#include \"notices.h\"\n"
                                 "static_assert(font_notices.glyph_count == 0);\n");
  EXPECT_TRUE(compiles(dir, {"notices.cpp"})) << read(dir / "notices.h");
  // As // lines broken at '\n' only the same notices do not compile: the
  // faults this guards against.
  std::string raw = "// ";
  // Each '\n' starts a new // line, but a backslash before it still joins the two lines, which
  // -Wall reports as a comment of several lines and -Werror refuses.
  for (char c : notices) raw += c == '\n' ? std::string("\n// ") : std::string(1, c);
  write(dir / "raw.h", raw + "\n#pragma once\n");
  write(dir / "raw.cpp", std::string(prelude) + "#include \"raw.h\"\n");
  EXPECT_FALSE(compiles(dir, {"raw.cpp"}));
}

}  // namespace
