// The golden-image library: comparing frames with reference PNGs, the files
// it leaves on a mismatch, the update mode, and the GoogleTest helper.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "preview/frames/png_file.h"
#include "preview/frames/shown_frame.h"
#include "preview/golden.h"
#include "preview/golden_gtest.h"
#include "preview/scene/theme.h"
#include "tests/recorded_files.h"

namespace {

namespace fs = std::filesystem;
constexpr int width = 13;  // rows that do not end on a byte boundary
constexpr int height = 7;

// A small frame: a diagonal and a bar.
std::vector<std::uint8_t> frame() {
  // The 91 pixels take 12 bytes, packed from the high bit down with no padding between rows. Pixel
  // (0, 1) is number 13, so it is bit 0x04 of byte 1. The last 5 bits of the buffer are spare and
  // stay 0.
  std::vector<std::uint8_t> bits((width * height + 7) / 8);
  auto set = [&bits](int x, int y) {
    const int p = y * width + x;
    bits[static_cast<std::size_t>(p / 8)] |= static_cast<std::uint8_t>(0x80 >> (p % 8));
  };
  for (int i = 0; i < height; ++i) set(i, i);
  for (int x = 8; x < width; ++x) set(x, 2);
  return bits;
}

// Toggles a pixel, so on the test frame it adds ink on a clear pixel and removes it on the
// diagonal or the bar. Tests choose the coordinates according to which of the two they need.
void flip(std::vector<std::uint8_t>& bits, int x, int y) {
  const int p = y * width + x;
  bits[static_cast<std::size_t>(p / 8)] ^= static_cast<std::uint8_t>(0x80 >> (p % 8));
}

// Takes the running pixel number, not coordinates: for 13 it shifts byte 1 right by 2.
bool bit(const std::vector<std::uint8_t>& bits, int p) {
  return (bits[static_cast<std::size_t>(p / 8)] >> (7 - p % 8)) & 1;
}

// Works on its own copy and flips the 91 pixels one by one, which leaves the spare bits at the end
// as they were.
std::vector<std::uint8_t> inverted(std::vector<std::uint8_t> bits) {
  for (int p = 0; p < width * height; ++p) flip(bits, p % width, p / width);
  return bits;
}

// A picture's pixels as RGB, read by libpng.
std::vector<std::uint8_t> rgb_of(const std::string& path) {
  // libpng's simplified interface wants the structure zeroed and the version set before the first
  // call. An empty result means the file could not be read, so callers that need the pixels check
  // the size.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
  // The format is set after the header is read and before the size is computed, since
  // PNG_IMAGE_SIZE depends on it. libpng then converts whatever the file holds to RGB.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return {};
  return rgb;
}

preview::Rgb colour_at(const std::vector<std::uint8_t>& rgb, int p) {
  const std::size_t i = static_cast<std::size_t>(p) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

// An 8-bit RGB PNG of width x height pixels with no text chunks.
std::string rgb_png(const std::vector<std::uint8_t>& rgb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB;
  // The first call has no buffer and only reports the size needed; the second writes into a string
  // of that size.
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr) == 0) return {};
  std::string bytes(size, '\0');
  if (png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr) == 0)
    return {};
  bytes.resize(size);
  return bytes;
}

// The checksum PNG puts at the end of a chunk, worked out bit by bit. Without a right one, libpng
// would not accept the chunk that with_text adds.
std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char c : bytes) {
    // The cast stops a negative char from being sign-extended, which would disturb the upper 24
    // bits.
    crc ^= static_cast<unsigned char>(c);
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

// Most significant byte first, the order PNG uses for its lengths and checksums.
std::string big_endian(std::uint32_t n) {
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
          static_cast<char>(n)};
}

// `png` with a tEXt chunk put in after the header, or before the end.
std::string with_text(std::string png, const std::string& keyword, const std::string& text,
                      bool after_the_image) {
  // A zero byte separates keyword and text. The checksum covers the type and the data, but the
  // length counts the data alone, hence the 4 taken off: "Ink" with "#ffffff on #000000" is 3 + 1
  // + 18 = 22.
  const std::string body = "tEXt" + keyword + std::string(1, '\0') + text;
  const std::string chunk =
      big_endian(static_cast<std::uint32_t>(body.size() - 4)) + body + big_endian(crc32(body));
  // The signature takes 8 bytes and the IHDR chunk 25: length 4, type 4, data 13, checksum 4. The
  // closing IEND chunk has no data and takes 12.
  const std::size_t at = after_the_image ? png.size() - 12 : 8 + 25;  // IEND, or after IHDR
  return png.insert(at, chunk);
}

using recorded_files::contents;
using recorded_files::names_in;

// What a forked child wrote to its pipe, and how it ended.
struct ChildRun {
  std::string out;
  int status = 0;
  // True for an exit code of 0 alone; a child that could not write its whole output ends with 1.
  bool exited() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
  bool timed_out() const { return WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM; }
};

// Runs `body` in a forked child that is ended by SIGALRM after `seconds`;
// what `body` gives back is the child's output.
ChildRun in_child(const std::function<std::string()>& body, unsigned seconds = 10) {
  ChildRun run;
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    // The child keeps just the writing end. The alarm is set before the body runs, and since its
    // default action ends the process, a body that hangs is seen by timed_out.
    close(pipe_ends[0]);
    alarm(seconds);
    const std::string out = body();
    const bool written =
        write(pipe_ends[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
    // _exit leaves without running exit handlers or flushing stdio buffers copied from the parent,
    // which could otherwise print the parent's pending output twice.
    _exit(written ? 0 : 1);
  }
  // The parent has to drop its copy of the writing end, or the read loop below would never see the
  // end of the data.
  close(pipe_ends[1]);
  char buffer[4096];
  ssize_t n;
  // The pipe is emptied before the wait: a child with more output than the pipe holds would block
  // in write and never end.
  while ((n = read(pipe_ends[0], buffer, sizeof buffer)) > 0)
    run.out.append(buffer, static_cast<std::size_t>(n));
  close(pipe_ends[0]);
  waitpid(pid, &run.status, 0);
  return run;
}

// The pixels that read_ink finds ink in the file, as a packed frame; empty
// when it cannot read the file.
std::vector<std::uint8_t> frame_in(const std::string& path, std::string& error) {
  preview::png::Size size;
  std::vector<std::uint8_t> ink;
  if (!preview::png::read_ink(path, {width, height}, size, ink, error)) return {};
  // A successful read does not by itself mean the expected size, so the number of pixels is
  // checked before they are packed; otherwise the loop could run past the 12 bytes.
  if (ink.size() != static_cast<std::size_t>(width * height)) {
    error = "size " + std::to_string(size.width) + " x " + std::to_string(size.height);
    return {};
  }
  std::vector<std::uint8_t> bits((width * height + 7) / 8);
  for (std::size_t p = 0; p < ink.size(); ++p)
    if (ink[p] != 0) bits[p / 8] |= static_cast<std::uint8_t>(0x80 >> (p % 8));
  return bits;
}

// Gives each test an empty folder named after it and a path for its reference. It also keeps
// MONO_UPDATE_GOLDEN out of the tests that do not set it, before and after, because that variable
// turns a comparison into a write.
class Golden : public testing::Test {
 protected:
  void SetUp() override {
    // A variable left set in the caller's shell would make the mismatch tests update their
    // references and match.
    unsetenv("MONO_UPDATE_GOLDEN");
    dir = fs::path(testing::TempDir()) /
          ("golden-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Files left by an earlier run would upset the checks on which files exist.
    fs::remove_all(dir);
    fs::create_directories(dir);
    reference = (dir / "screen.png").string();
  }
  void TearDown() override { unsetenv("MONO_UPDATE_GOLDEN"); }

  // The assertion ends this helper but not the test that called it, which goes on to its own
  // checks.
  void write_reference(const std::vector<std::uint8_t>& bits) {
    std::string error;
    ASSERT_TRUE(preview::png::write_bits(reference, bits.data(), width, height, false, error))
        << error;
  }
  bool exists(const std::string& name) const { return fs::exists(dir / name); }

  fs::path dir;
  std::string reference;
};

// A match also clears away the diff of an earlier failure, planted here by hand. With nothing
// differing, the box edges checked are -1.
TEST_F(Golden, equal_frame_matches_and_leaves_no_files) {
  write_reference(frame());
  std::ofstream(dir / "screen.diff.png") << "left over from an earlier failure";
  const mono::golden::Result r = mono::golden::compare(frame().data(), width, height, reference);
  EXPECT_TRUE(r.matches) << r.message;
  EXPECT_EQ(r.differing, 0);
  EXPECT_EQ(r.left, -1);
  EXPECT_EQ(r.bottom, -1);
  EXPECT_FALSE(exists("screen.actual.png"));
  EXPECT_FALSE(exists("screen.diff.png"));
}

TEST_F(Golden, one_pixel_mismatch_is_counted_boxed_and_written_out) {
  write_reference(frame());
  std::vector<std::uint8_t> changed = frame();
  // Pixel (11, 5) is off both the diagonal and the bar, so this adds ink that the reference lacks.
  flip(changed, 11, 5);  // only in the frame
  const mono::golden::Result r = mono::golden::compare(changed.data(), width, height, reference);
  EXPECT_FALSE(r.matches);
  EXPECT_EQ(r.differing, 1);
  // The box includes both its corners, so for a single pixel they are the same point.
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{11, 5, 11, 5}));
  EXPECT_NE(r.message.find(reference + ": 1 pixel differs in the box (11, 5) to (11, 5)"),
            std::string::npos)
      << r.message;
  // The message stays on one line although it names both files.
  EXPECT_EQ(r.message.find('\n'), std::string::npos);
  EXPECT_NE(r.message.find("screen.actual.png"), std::string::npos);
  EXPECT_NE(r.message.find("screen.diff.png"), std::string::npos);

  // The actual picture is the frame written as a reference: in the paper look.
  const std::string actual = (dir / "screen.actual.png").string();
  preview::png::Size size;
  std::vector<std::uint8_t> ink;
  std::string error;
  ASSERT_TRUE(preview::png::read_ink(actual, {width, height}, size, ink, error)) << error;
  ASSERT_EQ(ink.size(), static_cast<std::size_t>(width * height));
  const preview::Theme& paper = *preview::find_theme("paper");
  const std::vector<std::uint8_t> actual_rgb = rgb_of(actual);
  ASSERT_EQ(actual_rgb.size(), ink.size() * 3);
  // Checked twice over: read_ink finds the right pixels as ink, and the colours themselves are
  // those of the paper theme, not just some dark and light pair.
  for (int p = 0; p < width * height; ++p) {
    EXPECT_EQ(ink[static_cast<std::size_t>(p)], bit(changed, p)) << p;
    EXPECT_EQ(colour_at(actual_rgb, p), bit(changed, p) ? paper.set : paper.clear) << p;
  }

  // The diff: the extra pixel in a strong colour, agreeing pixels faded.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, (dir / "screen.diff.png").c_str()), 0);
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
  auto pixel = [&rgb](int x, int y) {
    const std::size_t i = static_cast<std::size_t>(y * width + x) * 3;
    return std::vector<int>{rgb[i], rgb[i + 1], rgb[i + 2]};
  };
  // Three kinds of pixel: ink only in the frame is red, ink in both is light grey, and ground in
  // both is white.
  EXPECT_EQ(pixel(11, 5), (std::vector<int>{230, 0, 0}));
  EXPECT_EQ(pixel(0, 0), (std::vector<int>{200, 200, 200}));
  EXPECT_EQ(pixel(1, 0), (std::vector<int>{255, 255, 255}));

  // A pixel only in the reference has the other colour.
  std::vector<std::uint8_t> missing = frame();
  // (3, 3) lies on the diagonal, so here the flip takes ink away.
  flip(missing, 3, 3);
  EXPECT_FALSE(mono::golden::compare(missing.data(), width, height, reference).matches);
  // The second comparison has to replace the first diff, and the same image structure and pixel
  // buffer are used to read it, as the size has not changed.
  ASSERT_NE(png_image_begin_read_from_file(&image, (dir / "screen.diff.png").c_str()), 0);
  image.format = PNG_FORMAT_RGB;
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
  EXPECT_EQ(pixel(3, 3), (std::vector<int>{0, 80, 255}));
}

// No changed pixel lies on the corner (2, 1): the left edge comes from (2, 4) and the top from (9,
// 1), so the edges have to be tracked separately.
TEST_F(Golden, box_spans_every_difference) {
  write_reference(frame());
  std::vector<std::uint8_t> changed = frame();
  for (auto [x, y] : {std::pair{9, 1}, {2, 4}, {12, 6}, {5, 6}}) flip(changed, x, y);
  const mono::golden::Result r = mono::golden::compare(changed.data(), width, height, reference);
  EXPECT_EQ(r.differing, 4);
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{2, 1, 12, 6}));
  EXPECT_NE(r.message.find("4 pixels differ"), std::string::npos) << r.message;
}

// A full inversion is still a failure with all 91 pixels counted; the message just adds the likely
// cause.
TEST_F(Golden, inverted_match_is_named) {
  write_reference(inverted(frame()));
  const mono::golden::Result r = mono::golden::compare(frame().data(), width, height, reference);
  EXPECT_FALSE(r.matches);
  EXPECT_EQ(r.differing, width * height);
  EXPECT_NE(r.message.find("matches the frame inverted (ink and ground are swapped)"),
            std::string::npos)
      << r.message;
  EXPECT_EQ(r.message.find("theme"), std::string::npos) << r.message;
}

TEST_F(Golden, other_size_fails_naming_both_sizes) {
  // One column more makes 14 * 7 = 98 pixels in 13 bytes, left blank, as only the size matters
  // here.
  std::vector<std::uint8_t> wide(((width + 1) * height + 7) / 8);
  std::string error;
  ASSERT_TRUE(preview::png::write_bits(reference, wide.data(), width + 1, height, false, error));
  const mono::golden::Result r = mono::golden::compare(frame().data(), width, height, reference);
  EXPECT_FALSE(r.matches);
  EXPECT_NE(r.message.find("the reference is 14 x 7, the frame 13 x 7"), std::string::npos)
      << r.message;
  // The frame is kept even when the sizes rule out a comparison pixel by pixel.
  EXPECT_TRUE(exists("screen.actual.png"));
}

TEST_F(Golden, missing_or_unreadable_reference_fails_naming_it) {
  struct Case {
    const char* what;
    std::string contents;  // empty: no file at all
    const char* says;
  };
  std::string png_start;
  {
    write_reference(frame());
    std::ifstream in(reference, std::ios::binary);
    png_start.assign(std::istreambuf_iterator<char>(in), {});
    // The signature and header survive, so the reader gets past the opening checks and fails on
    // the data.
    png_start.resize(png_start.size() / 2);  // cut in the middle of the image data
  }
  const Case cases[] = {
      {"missing", "", "cannot open"},
      {"not a PNG", "just some text\n", "cannot read"},
      {"truncated PNG", png_start, "cannot read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(reference);
    // Opened in binary, since the truncated case holds raw PNG bytes.
    if (!c.contents.empty()) std::ofstream(reference, std::ios::binary) << c.contents;
    const mono::golden::Result r = mono::golden::compare(frame().data(), width, height, reference);
    EXPECT_FALSE(r.matches);
    EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    EXPECT_NE(r.message.find(reference), std::string::npos) << r.message;
    // Whatever the cause, the message tells how to make the reference.
    EXPECT_NE(r.message.find("MONO_UPDATE_GOLDEN=1"), std::string::npos) << r.message;
  }
  // A null frame is reported as a failure instead of being read.
  const mono::golden::Result none = mono::golden::compare(nullptr, width, height, reference);
  EXPECT_FALSE(none.matches);
}

TEST_F(Golden, update_mode_writes_a_one_bit_reference_in_the_paper_look) {
  setenv("MONO_UPDATE_GOLDEN", "1", 1);
  // The folder does not exist yet, so the update has to make it.
  const std::string nested = (dir / "new" / "screen.png").string();
  const mono::golden::Result r = mono::golden::compare(frame().data(), width, height, nested);
  EXPECT_TRUE(r.matches);
  EXPECT_EQ(r.message, "updated " + nested + " (MONO_UPDATE_GOLDEN=1)");
  // Bit depth and colour type from the header: 1-bit palette.
  std::ifstream in(nested, std::ios::binary);
  // Before the bit depth come the signature (8), the chunk's length and type (4 each), the width
  // and the height (4 each), 24 bytes in all. Depth is therefore byte 24 and colour type byte 25,
  // where 3 means palette.
  std::string head(26, '\0');
  in.read(head.data(), 26);
  EXPECT_EQ(head[24], 1);
  EXPECT_EQ(head[25], 3);
  const preview::Theme& paper = *preview::find_theme("paper");
  const std::vector<std::uint8_t> rgb = rgb_of(nested);
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(width * height * 3));
  for (int p = 0; p < width * height; ++p)
    EXPECT_EQ(colour_at(rgb, p), bit(frame(), p) ? paper.set : paper.clear) << p;

  // The changed frame must fail here: had "0" counted as an update, it would have been written and
  // matched. The last check shows that the reference was not touched.
  setenv("MONO_UPDATE_GOLDEN", "0", 1);  // only 1 updates
  std::vector<std::uint8_t> changed = frame();
  flip(changed, 0, 0);
  EXPECT_FALSE(mono::golden::compare(changed.data(), width, height, nested).matches);
  unsetenv("MONO_UPDATE_GOLDEN");
  EXPECT_TRUE(mono::golden::compare(frame().data(), width, height, nested).matches);
}

// What the preview writes with --headless --frames (a ShownFrame at scale 1)
// is a reference as it stands in every theme, by its ink record; without
// the record, by its theme's two colours, but for mono's white on black,
// which is read as black ink on white paper.
TEST_F(Golden, a_headless_frame_in_every_theme_is_its_own_reference) {
  // The second field is false for mono alone, whose colours without the record are read the other
  // way round.
  struct Case {
    const char* theme;
    bool known_without_the_record;
  };
  const Case cases[] = {{"mono", false},     {"paper", true},       {"oled-white", true},
                        {"oled-blue", true}, {"oled-yellow", true}, {"lcd-green", true}};
  // A theme added to the list makes this fail until it has a case here.
  ASSERT_EQ(std::size(cases), preview::themes().size());
  const std::vector<std::uint8_t> bits = frame();
  const std::vector<std::uint8_t> negative = inverted(bits);
  std::vector<std::uint8_t> changed = bits;
  // (6, 0) is clear in the test frame, so the changed one has a single extra pixel, and a theme
  // read wrongly would give 90 differences in place of 1.
  flip(changed, 6, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theme);
    const preview::Theme* theme = preview::find_theme(c.theme);
    ASSERT_NE(theme, nullptr);
    preview::ShownFrame shown(width, height, {theme, 1, false});
    std::string error;
    auto compare = [&](const std::vector<std::uint8_t>& bits) {
      return mono::golden::compare(bits.data(), width, height, reference);
    };

    shown.set(bits.data());
    ASSERT_TRUE(shown.write_png(reference, error)) << error;
    mono::golden::Result r = compare(bits);
    EXPECT_TRUE(r.matches) << r.message;
    r = compare(changed);
    EXPECT_EQ(r.differing, 1) << r.message;

    // A real inversion is still named as one.
    shown.set(negative.data());
    ASSERT_TRUE(shown.write_png(reference, error)) << error;
    r = compare(bits);
    EXPECT_NE(r.message.find("matches the frame inverted"), std::string::npos) << r.message;

    // The same pixels without the record.
    shown.set(bits.data());
    std::vector<std::uint8_t> rgb;
    for (int p = 0; p < width * height; ++p)
      rgb.insert(rgb.end(), shown.rgba() + 4 * p, shown.rgba() + 4 * p + 3);
    std::ofstream(reference, std::ios::binary) << rgb_png(rgb);
    r = compare(bits);
    EXPECT_EQ(r.differing, c.known_without_the_record ? 0 : width * height) << r.message;
  }
}

// How the reader tells ink from ground: by the ink record, then by a theme's
// exact two colours, then by darkness.
TEST_F(Golden, ink_is_told_by_the_record_then_a_themes_colours_then_darkness) {
  // A plain local type, so that the table can list colours that belong to no theme.
  struct Rgb {
    std::uint8_t r, g, b;
  };
  struct Case {
    const char* what;
    Rgb set, clear;       // the colours of the frame's set and clear pixels
    const char* keyword;  // a text chunk's, or nullptr for none
    const char* text;
    bool after_the_image;  // the chunk after the image data
    bool stray;            // pixel (0, 0) of a third colour, and not checked
    bool set_is_ink;       // otherwise every pixel is read the other way
  };
  const Rgb white{255, 255, 255}, black{0, 0, 0};
  const Rgb blue{80, 170, 255}, blue_ground{4, 8, 20};  // oled-blue's
  // The cases run from no record, through records that are used, to records that are passed over.
  // White on black is the telling pair, since darkness alone reads it the wrong way: set_is_ink is
  // true there only when the record was believed.
  const Case cases[] = {
      {"black on white", black, white, nullptr, nullptr, false, false, true},
      {"white on black", white, black, nullptr, nullptr, false, false, false},
      {"white on black, recorded", white, black, "Ink", "#ffffff on #000000", false, false, true},
      {"recorded after the image", white, black, "Ink", "#ffffff on #000000", true, false, true},
      {"recorded in capitals", white, black, "Ink", "#FFFFFF on #000000", false, false, true},
      {"near the recorded colours",
       {200, 210, 190},
       {50, 30, 40},
       "Ink",
       "#ffffff on #000000",
       false,
       false,
       true},
      {"black recorded as ground", black, white, "Ink", "#ffffff on #000000", false, false, false},
      {"record with one colour twice", white, black, "Ink", "#ffffff on #ffffff", false, false,
       false},
      {"record that is no colour", white, black, "Ink", "white", false, false, false},
      {"other keyword", white, black, "Comment", "#ffffff on #000000", false, false, false},
      {"a theme's colours", blue, blue_ground, nullptr, nullptr, false, false, true},
      {"a theme's colours but one", blue, blue_ground, nullptr, nullptr, false, true, false},
      {"a theme's dark ink", {36, 48, 30}, {156, 176, 120}, nullptr, nullptr, false, false, true},
  };
  const std::vector<std::uint8_t> bits = frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> rgb;
    for (int p = 0; p < width * height; ++p) {
      // The stray grey pixel replaces pixel 0. One colour beyond the theme's two is enough to end
      // the exact match, so oled-blue falls back to darkness and its bright ink is read as ground.
      const Rgb colour = p == 0 && c.stray ? Rgb{128, 128, 128} : bit(bits, p) ? c.set : c.clear;
      rgb.insert(rgb.end(), {colour.r, colour.g, colour.b});
    }
    std::string png = rgb_png(rgb);
    ASSERT_FALSE(png.empty());
    // The chunk is added to finished bytes, which lets a case put it before or after the image
    // data.
    if (c.keyword != nullptr) png = with_text(png, c.keyword, c.text, c.after_the_image);
    std::ofstream(reference, std::ios::binary) << png;
    preview::png::Size size;
    std::vector<std::uint8_t> ink;
    std::string error;
    // read_ink must succeed in every case, even with a record it cannot use; what varies is which
    // pixels come back as ink.
    ASSERT_TRUE(preview::png::read_ink(reference, {width, height}, size, ink, error)) << error;
    ASSERT_EQ(ink.size(), static_cast<std::size_t>(width * height));
    // Starts at pixel 1 when pixel 0 is the stray, whose reading the case leaves open.
    for (int p = c.stray ? 1 : 0; p < width * height; ++p)
      ASSERT_EQ(ink[static_cast<std::size_t>(p)] != 0, bit(bits, p) == c.set_is_ink) << p;
  }
}

// The .actual and .diff files go into the reference's folder, made if need
// be; a message names a file as written only when it was, and says why not.
TEST_F(Golden, files_that_cannot_be_written_are_named_with_the_cause) {
  // A case lays out the folder so that some write must fail, then lists what the message has to
  // say, which files have to exist and which claims may not appear.
  struct Case {
    const char* what;
    const char* reference;  // in the test's folder
    std::function<void(const fs::path&)> prepare;
    bool update;
    std::vector<std::string> says;           // with "@" for the test's folder
    std::vector<std::string> written;        // files that must be there
    std::vector<std::string> not_mentioned;  // phrases that must not be in the message
  };
  std::vector<std::uint8_t> changed = frame();
  // The extra pixel makes the comparison fail in the cases that have a reference, so both files
  // are wanted.
  flip(changed, 1, 0);
  auto reference_there = [](const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::string error;
    ASSERT_TRUE(
        preview::png::write_bits(path.string(), frame().data(), width, height, false, error));
  };
  // A plain file where a folder is needed cannot be opened up by any permission, so this fails for
  // root as well.
  auto a_file = [](const fs::path& path) { std::ofstream(path) << "a file, not a folder"; };
  // Returns a setup step that writes the reference and then puts a folder at the name of an output
  // file, which blocks that file.
  auto folder = [reference_there](const char* name) {
    return [reference_there, name](const fs::path& path) {
      reference_there(path);
      fs::create_directories(path.parent_path() / name);
    };
  };
  const Case cases[] = {
      {"missing folder",
       "new/deeper/screen.png",
       nullptr,
       false,
       {"no reference: cannot open @/new/deeper/screen.png",
        "(frame in @/new/deeper/screen.actual.png)"},
       {"new/deeper/screen.actual.png"},
       {"cannot write"}},
      {"folder that cannot be made",
       "file/screen.png",
       [a_file](const fs::path& path) { a_file(path.parent_path()); },
       false,
       {"(frame not kept: cannot write @/file/screen.actual.png: cannot create @/file: "},
       {},
       {"frame in"}},
      {"actual blocked",
       "screen.png",
       folder("screen.actual.png"),
       false,
       {"see @/screen.diff.png; frame not kept: cannot write @/screen.actual.png: "},
       {"screen.diff.png"},
       {"see @/screen.actual.png"}},
      {"diff blocked",
       "screen.png",
       folder("screen.diff.png"),
       false,
       {"see @/screen.actual.png; diff not kept: cannot write @/screen.diff.png: "},
       {"screen.actual.png"},
       {"and @/screen.diff.png"}},
      {"both blocked",
       "screen.png",
       [folder](const fs::path& path) {
         folder("screen.actual.png")(path);
         folder("screen.diff.png")(path);
       },
       false,
       {"frame and diff not kept: cannot write @/screen.actual.png: ",
        "; cannot write @/screen.diff.png: "},
       {},
       {"see "}},
      {"update into a folder that cannot be made",
       "file/screen.png",
       [a_file](const fs::path& path) { a_file(path.parent_path()); },
       true,
       {"MONO_UPDATE_GOLDEN=1: cannot write @/file/screen.png: cannot create @/file: "},
       {},
       {"updated"}},
  };
  // The expected texts are written with "@" because the test's folder is known only at run time.
  auto place = [this](std::string text) {
    for (std::size_t at; (at = text.find('@')) != std::string::npos;)
      text.replace(at, 1, dir.string());
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases share the folder, so what one blocks has to be gone before the next.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path path = dir / c.reference;
    // The missing-folder case has no setup step, and an empty function must not be called.
    if (c.prepare) c.prepare(path);
    if (c.update) setenv("MONO_UPDATE_GOLDEN", "1", 1);
    const mono::golden::Result r =
        mono::golden::compare(changed.data(), width, height, path.string());
    // Cleared straight after the call, so that an update case does not turn the next one into an
    // update.
    unsetenv("MONO_UPDATE_GOLDEN");
    EXPECT_FALSE(r.matches);
    for (const std::string& part : c.says)
      EXPECT_NE(r.message.find(place(part)), std::string::npos) << place(part) << "\n" << r.message;
    for (const std::string& part : c.not_mentioned)
      EXPECT_EQ(r.message.find(place(part)), std::string::npos) << place(part) << "\n" << r.message;
    for (const std::string& name : c.written) EXPECT_TRUE(fs::is_regular_file(dir / name)) << name;
  }
}

// A limit on the size of a file stands for a full disk: writes beyond it
// fail (EFBIG, SIGXFSZ ignored), for root too.
TEST_F(Golden, an_update_that_cannot_be_written_keeps_the_old_reference) {
  std::vector<std::uint8_t> changed = frame();
  flip(changed, 5, 1);
  for (bool reference_there : {true, false}) {
    SCOPED_TRACE(reference_there ? "over a reference" : "no reference");
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (reference_there) write_reference(frame());
    // Kept as bytes, so that even a rewrite with the same pixels would be noticed.
    const std::string before = reference_there ? contents(reference) : "";
    // In a child because the limit, the signal setting and the variable apply to the whole
    // process, and a lowered hard limit cannot be raised again without privilege.
    const ChildRun run = in_child([&] {
      // By default SIGXFSZ ends the process; ignored, it lets the write return EFBIG, which
      // becomes "File too large" in the message. The limit is for files, so the child's pipe still
      // works.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{40, 40};  // less than any PNG
      setrlimit(RLIMIT_FSIZE, &limit);
      setenv("MONO_UPDATE_GOLDEN", "1", 1);
      const mono::golden::Result r =
          mono::golden::compare(changed.data(), width, height, reference);
      return std::string(r.matches ? "matches: " : "fails: ") + r.message;
    });
    ASSERT_TRUE(run.exited()) << "raw status " << run.status;
    // rfind with position 0 finds the text at the very start or not at all.
    EXPECT_EQ(run.out.rfind("fails: MONO_UPDATE_GOLDEN=1: cannot write " + reference +
                                ": File too large; the update failed, ",
                            0),
              0u)
        << run.out;
    EXPECT_NE(run.out.find(reference_there ? "the reference is as it was" : "no reference written"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find('\n'), std::string::npos) << run.out;
    if (reference_there) {
      EXPECT_EQ(contents(reference), before);
      // The picture that failed must leave no temporary file in the folder either.
      EXPECT_EQ(names_in(dir), std::set<std::string>{"screen.png"});
    } else {
      EXPECT_TRUE(names_in(dir).empty());
    }
  }
}

// Updaters of one reference at once, as threads of one process, as
// processes and as both, round after round: each says it updated the
// reference, and what is left is whole, one of their frames, with no
// temporary file beside it.
TEST_F(Golden, concurrent_updates_leave_one_whole_reference) {
  struct Case {
    const char* what;
    int processes;  // 0: the threads run in this process
    int threads;    // in each process
  };
  const Case cases[] = {{"threads", 0, 6}, {"processes", 6, 1}, {"processes of threads", 3, 3}};
  constexpr int rounds = 40;
  // Updater k's frame: the test frame with pixel (k, 6) flipped.
  auto frame_of = [](int k) {
    std::vector<std::uint8_t> bits = frame();
    // Updater 0 changes (1, 6) and updater 8, the highest used, (9, 6), so no two frames are equal
    // and the one left behind can be told.
    flip(bits, k + 1, 6);
    return bits;
  };
  // Runs `count` updaters k0 .. k0 + count - 1 in threads released at once;
  // their messages, one a line, each "k matches|fails: message".
  auto updaters = [&](int k0, int count) {
    // Each thread writes its own slot, sized beforehand, so no lock is needed; a slot is read
    // after its thread has been joined.
    std::vector<std::string> said(static_cast<std::size_t>(count));
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
      threads.emplace_back([&, i] {
        // The frame is built before waiting for the flag, so that the threads reach compare as
        // close together as possible.
        const std::vector<std::uint8_t> bits = frame_of(k0 + i);
        while (!go.load()) std::this_thread::yield();
        const mono::golden::Result r = mono::golden::compare(bits.data(), width, height, reference);
        said[static_cast<std::size_t>(i)] =
            std::to_string(k0 + i) + (r.matches ? " matches: " : " fails: ") + r.message + "\n";
      });
    }
    go = true;
    std::string out;
    for (std::size_t i = 0; i < threads.size(); ++i) {
      threads[i].join();
      out += said[i];
    }
    return out;
  };
  // Set before any thread starts, since changing the environment while other threads read it is a
  // data race. The children inherit it.
  setenv("MONO_UPDATE_GOLDEN", "1", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int total = (c.processes == 0 ? 1 : c.processes) * c.threads;
    for (int round = 0; round < rounds; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      fs::remove_all(dir);
      fs::create_directories(dir);
      // The starting picture is none of the updaters' frames, so a round in which nothing was
      // written would be caught below.
      write_reference(inverted(frame()));
      std::string said;
      if (c.processes == 0) {
        said = updaters(0, c.threads);
      } else {
        // Each child waits until the pipe is closed, so that all start at once.
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        std::vector<int> outputs;
        std::vector<pid_t> children;
        for (int p = 0; p < c.processes; ++p) {
          int out[2];
          ASSERT_EQ(pipe(out), 0);
          const pid_t pid = fork();
          if (pid == 0) {
            // The child drops its own copy of the writing end; while it held one, its read below
            // would never end.
            close(start[1]);
            close(out[0]);
            // Ends a child that is stuck, so that the parent's read and wait cannot hang with it.
            alarm(20);
            char byte;
            // Nothing is ever written to this pipe, so read blocks until the last writing end is
            // closed and then returns 0.
            while (read(start[0], &byte, 1) > 0) {
            }
            // Child p runs the updaters p * threads onwards: with three of three, child 2 has 6, 7
            // and 8, so the numbers do not overlap.
            const std::string text = updaters(p * c.threads, c.threads);
            _exit(write(out[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0
                                                                                               : 1);
          }
          // Closed before the next fork, so that a later child does not inherit it and hold this
          // output open.
          close(out[1]);
          outputs.push_back(out[0]);
          children.push_back(pid);
        }
        close(start[0]);
        // This is the start signal: the parent's is the last writing end once the children have
        // closed theirs.
        close(start[1]);
        for (std::size_t p = 0; p < children.size(); ++p) {
          char buffer[4096];
          ssize_t n;
          // Outputs are read child by child; those of the others wait in their pipes meanwhile.
          while ((n = read(outputs[p], buffer, sizeof buffer)) > 0)
            said.append(buffer, static_cast<std::size_t>(n));
          close(outputs[p]);
          int status = 0;
          waitpid(children[p], &status, 0);
          ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "raw status " << status;
        }
      }
      std::istringstream lines(said);
      std::string line;
      int updated = 0;
      while (std::getline(lines, line)) {
        const std::string k = line.substr(0, line.find(' '));
        // The whole line is compared, so a failure, a partial message or two mixed lines would
        // show. Together with the count below, every updater must have reported success.
        EXPECT_EQ(line, k + " matches: updated " + reference + " (MONO_UPDATE_GOLDEN=1)");
        ++updated;
      }
      EXPECT_EQ(updated, total);
      std::string error;
      // Reading it back proves the picture whole: a cut or mixed file would not decode, or would
      // match none of the frames.
      const std::vector<std::uint8_t> left = frame_in(reference, error);
      ASSERT_FALSE(left.empty()) << error;
      bool one_of_them = false;
      for (int k = 0; k < total; ++k) one_of_them = one_of_them || left == frame_of(k);
      EXPECT_TRUE(one_of_them);
      ASSERT_EQ(names_in(dir), std::set<std::string>{"screen.png"});
      // The checks above mostly let the test go on, so this stops at the first bad round and
      // avoids repeating the same failure.
      if (HasFailure()) return;
    }
  }
}

// A comparison while another writer replaces the reference over and over
// reads the old picture or the new one whole, never a part.
TEST_F(Golden, a_reference_being_replaced_is_read_old_or_new) {
  std::vector<std::uint8_t> other = frame();
  // The three pixels are clear in the test frame, where row 3 has ink at x = 3 alone. A reading of
  // the other picture therefore differs in exactly 3 pixels, and any other number means a mixture.
  for (int x : {0, 4, 12}) flip(other, x, 3);
  write_reference(frame());
  const preview::Theme& paper = *preview::find_theme("paper");
  std::atomic<bool> done{false};
  std::atomic<int> rewrites{0};
  // A plain string: the thread writes it, and the test reads it only after the join.
  std::string rewrite_error;
  std::thread rewriter([&] {
    for (int i = 0; !done.load(); ++i) {
      // One branch is a temporary, so the expression makes a new vector, which the reference keeps
      // alive for this turn of the loop.
      const std::vector<std::uint8_t>& bits = i % 2 == 0 ? other : frame();
      std::string error;
      // Written directly and not through the update mode, because that variable would hold for the
      // comparing thread too and turn it into a writer.
      if (!preview::png::write_palette(reference, bits.data(), width, height, paper.set,
                                       paper.clear, error)) {
        rewrite_error = error;
        return;
      }
      ++rewrites;
    }
  });
  int old_ones = 0;
  int new_ones = 0;
  const std::vector<std::uint8_t> bits = frame();
  for (int round = 0; round < 400; ++round) {
    const mono::golden::Result r = mono::golden::compare(bits.data(), width, height, reference);
    if (r.matches) {
      ++old_ones;
    } else {
      ++new_ones;
      // A failed open or a broken picture also lands here, since its count would not be 3.
      ASSERT_EQ(r.differing, 3) << "round " << round << ": " << r.message;
    }
  }
  done = true;
  rewriter.join();
  EXPECT_EQ(rewrite_error, "");
  // Without a single rewrite, the readings would have proved nothing. How they split between old
  // and new depends on timing, so that is printed and not checked.
  EXPECT_GT(rewrites.load(), 0);
  std::cout << old_ones << " read as the frame, " << new_ones << " as the other, over "
            << rewrites.load() << " rewrites\n";
}

// Anything at the reference's name but a file is refused at once, naming
// it; nothing is read from it, nor written for it. A comparison that hung
// would be ended by the alarm.
TEST_F(Golden, a_reference_that_is_no_file_is_refused_at_once) {
  // Each case makes something other than a file at the reference's name, and its ending in the
  // message says what was found there.
  struct Case {
    const char* what;
    std::function<std::string(const fs::path& dir)> make;  // gives the reference's path
    const char* says;
  };
  const Case cases[] = {
      {"FIFO",
       [](const fs::path& dir) {
         const fs::path path = dir / "screen.png";
         EXPECT_EQ(mkfifo(path.c_str(), 0644), 0);
         return path.string();
       },
       "a FIFO"},
      {"folder",
       [](const fs::path& dir) {
         fs::create_directories(dir / "screen.png");
         return (dir / "screen.png").string();
       },
       "a folder"},
      {"device", [](const fs::path&) { return std::string("/dev/null"); }, "a device"},
      {"link to a FIFO",
       [](const fs::path& dir) {
         // The link itself may be followed, but what it leads to is still a FIFO.
         EXPECT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
         fs::create_symlink(dir / "pipe", dir / "screen.png");
         return (dir / "screen.png").string();
       },
       "a FIFO"},
  };
  for (bool update : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (update ? ", updating" : ""));
      // Nothing is to be written into /dev, even when it is broken.
      if (update && std::string(c.what) == "device") continue;
      fs::remove_all(dir);
      fs::create_directories(dir);
      const std::string path = c.make(dir);
      // Taken after the setup, so that comparing it afterwards shows any file added or removed by
      // the refusal.
      const std::set<std::string> before = names_in(dir);
      // Opening a FIFO that has no other end blocks, and a blocked call cannot be given up from
      // within. In a child, the alarm ends it after 5 seconds and timed_out tells that apart from
      // a wrong answer.
      const ChildRun run = in_child(
          [&] {
            if (update) setenv("MONO_UPDATE_GOLDEN", "1", 1);
            const mono::golden::Result r =
                mono::golden::compare(frame().data(), width, height, path);
            return std::string(r.matches ? "matches: " : "fails: ") + r.message;
          },
          5);
      ASSERT_FALSE(run.timed_out()) << "the comparison did not return";
      ASSERT_TRUE(run.exited()) << "raw status " << run.status;
      // The whole message is compared, so it names the path it was given, even for a link, and
      // adds the variable's name when updating.
      EXPECT_EQ(run.out, std::string("fails: ") + (update ? "MONO_UPDATE_GOLDEN=1: " : "") + path +
                             " is " + c.says + ", not a file: refused")
          << run.out;
      EXPECT_EQ(names_in(dir), before);
    }
  }
}

// A link to a reference is followed.
TEST_F(Golden, a_link_to_a_reference_is_read_through) {
  write_reference(frame());
  fs::create_symlink(reference, dir / "link.png");
  const mono::golden::Result r =
      mono::golden::compare(frame().data(), width, height, (dir / "link.png").string());
  EXPECT_TRUE(r.matches) << r.message;
}

// The same frame is stored in five pixel formats with no ink record and colours of no special
// meaning, so the darker pixels have to be taken as set.
TEST_F(Golden, any_png_format_is_read_dark_as_set) {
  struct Format {
    const char* name;
    png_uint_32 format;
  };
  const Format formats[] = {{"grey", PNG_FORMAT_GRAY},
                            {"grey and alpha", PNG_FORMAT_GA},
                            {"RGB", PNG_FORMAT_RGB},
                            {"RGBA", PNG_FORMAT_RGBA},
                            {"palette", PNG_FORMAT_RGB_COLORMAP}};
  const std::vector<std::uint8_t> bits = frame();
  for (const Format& f : formats) {
    SCOPED_TRACE(f.name);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = f.format;
    const int channels = static_cast<int>(PNG_IMAGE_PIXEL_CHANNELS(f.format));
    const bool has_alpha = (f.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    const bool palette = (f.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    std::vector<std::uint8_t> pixels;
    // Two entries of three bytes: index 0 is the dark colour and 1 the light one, the indices
    // pushed below.
    std::vector<std::uint8_t> colours = {40, 30, 20, 250, 240, 230};  // dark ink, light paper
    if (palette) image.colormap_entries = 2;
    for (int p = 0; p < width * height; ++p) {
      const bool set = bit(bits, p);
      if (palette) {
        pixels.push_back(set ? 0 : 1);
      } else if (has_alpha && !set) {
        // Fully transparent pixels are stored as black, so a reader that ignored alpha would take
        // them for ink.
        for (int c = 0; c < channels; ++c) pixels.push_back(0);  // transparent: paper
      } else {
        // The grey level goes into every channel first, then the last one is overwritten with full
        // opacity when the format has alpha.
        for (int c = 0; c < channels; ++c) pixels.push_back(set ? 30 : 240);
        if (has_alpha) pixels.back() = 255;
      }
    }
    // The palette is passed for the colour-mapped format alone. A row stride of 0 means the rows
    // follow each other without gaps.
    ASSERT_NE(png_image_write_to_file(&image, reference.c_str(), 0, pixels.data(), 0,
                                      palette ? colours.data() : nullptr),
              0)
        << image.message;
    const mono::golden::Result r = mono::golden::compare(bits.data(), width, height, reference);
    EXPECT_TRUE(r.matches) << r.message;
  }
}

// The GoogleTest helpers are tested on their own failures: the macros from gtest-spi catch a
// failure, check that its text contains the given words and keep it from failing this test.
TEST_F(Golden, gtest_helper_passes_and_fails_with_the_message) {
  write_reference(frame());
  EXPECT_FRAME_MATCHES(frame().data(), width, height, reference);
  std::vector<std::uint8_t> changed = frame();
  flip(changed, 4, 0);
  EXPECT_NONFATAL_FAILURE(EXPECT_FRAME_MATCHES(changed.data(), width, height, reference),
                          "1 pixel differs in the box (4, 0) to (4, 0)");
  // The statement in EXPECT_FATAL_FAILURE runs inside a static function and cannot use local
  // variables or members, so the arguments are literals. The null frame is reported before the
  // missing path matters.
  EXPECT_FATAL_FAILURE(ASSERT_FRAME_MATCHES(nullptr, 1, 1, "/nonexistent/x.png"), "no frame");
}

}  // namespace
