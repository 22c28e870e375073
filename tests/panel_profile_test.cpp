// Panel profiles: the built-in ones, the listing and profile files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "preview/panel/profile.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using preview::panel::Colours;
using preview::panel::Profile;

// Each case looks its panel up by name, compares the fields, then takes the next line of the
// listing and searches it for the same figures. One table thus checks the lookup, the order of the
// listing and its wording.
TEST(PanelProfile, builtin_profiles_have_the_figures_of_their_panels) {
  struct Case {
    const char* name;
    int width, height;
    Colours colours;
    // Times in ms; a partial of 0 stands for a panel with no partial refresh, as for epd-2.9-bwr.
    long long full, partial, on, off;
  };
  const Case cases[] = {
      {"epd-4.2", 400, 300, Colours::bw, 1200, 400, 100, 300},
      {"epd-4.2-bwr", 400, 300, Colours::bwr, 25000, 1500, 100, 250},
      {"epd-2.9", 128, 296, Colours::bw, 1750, 400, 100, 150},
      {"epd-2.9-bwr", 128, 296, Colours::bwr, 27000, 0, 100, 150},
      {"epd-2.13", 128, 250, Colours::bw, 1700, 500, 100, 150},
      {"epd-1.54", 200, 200, Colours::bw, 2000, 500, 100, 150},
      {"epd-7.5", 800, 480, Colours::bw, 4200, 1600, 140, 42},
  };
  // The loop visits only the table's names, so a built-in added without a row here would not be
  // compared. The count makes that fail, and stops the test before the listing is walked.
  ASSERT_EQ(preview::panel::builtin_profiles().size(), std::size(cases));
  const std::string listing = preview::panel::profile_listing();
  // Start of the listing's next unread line. Each case consumes one line, so the rows must stand
  // in the listing's order.
  std::size_t line_start = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Profile* p = preview::panel::find_profile(c.name);
    // p is dereferenced below, so an unknown name has to end the test here rather than only record
    // a failure.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name, c.name);
    EXPECT_EQ(p->width, c.width);
    EXPECT_EQ(p->height, c.height);
    EXPECT_EQ(p->colours, c.colours);
    EXPECT_EQ(p->full_ms, c.full);
    EXPECT_EQ(p->partial_ms, c.partial);
    EXPECT_EQ(p->has_partial(), c.partial > 0);
    EXPECT_EQ(p->power_on_ms, c.on);
    EXPECT_EQ(p->power_off_ms, c.off);
    // One line of the listing each, in the table's order, with its figures.
    const std::size_t line_end = listing.find('\n', line_start);
    // With npos the next start, line_end + 1, would wrap round to 0 and the following case would
    // read the first line again.
    ASSERT_NE(line_end, std::string::npos);
    const std::string line = listing.substr(line_start, line_end - line_start);
    line_start = line_end + 1;
    EXPECT_EQ(line, preview::panel::describe(*p));
    // rfind from position 0 can match only at the start of the line. The added space keeps epd-4.2
    // from matching the line of epd-4.2-bwr.
    EXPECT_EQ(line.rfind(std::string(c.name) + " ", 0), 0u) << line;
    const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
    EXPECT_NE(line.find(size), std::string::npos) << line;
    EXPECT_NE(line.find("full " + std::to_string(c.full) + " ms"), std::string::npos) << line;
    const std::string partial =
        c.partial > 0 ? "partial " + std::to_string(c.partial) + " ms" : "partial none";
    EXPECT_NE(line.find(partial), std::string::npos) << line;
    const std::string power =
        "power " + std::to_string(c.on) + " / " + std::to_string(c.off) + " ms";
    EXPECT_NE(line.find(power), std::string::npos) << line;
  }
  // After the last case the start has moved past the final line break, so equality means the
  // listing has no further text and its last line is ended too.
  EXPECT_EQ(line_start, listing.size());
  EXPECT_EQ(preview::panel::find_profile("epd-9"), nullptr);
  EXPECT_EQ(preview::panel::find_profile(""), nullptr);
}

TEST(PanelProfile, a_file_starts_from_its_base_or_the_defaults_and_sets_the_keys_it_gives) {
  struct Case {
    const char* what;
    const char* text;
    Profile expected;
  };
  // A copy of the built-in with only the changes the file makes: 128 x 296 and the 1750 ms full
  // refresh must come through from the base, while partial_ms goes from 400 to 0, the stored form
  // of none.
  Profile shelf = *preview::panel::find_profile("epd-2.9");
  shelf.name = "shelf";
  shelf.partial_ms = 0;
  shelf.full_every = 3;
  // Several values sit on the ends of their ranges, such as width 2048, height 1, full_ms 3600000
  // and partial_ms 1, so this also shows that the limits themselves are accepted.
  Profile every_key;
  every_key.name = "my.panel_2";
  every_key.width = 2048;
  every_key.height = 1;
  every_key.colours = Colours::bwy;
  every_key.full_ms = 3600000;
  every_key.partial_ms = 1;
  every_key.fast_partial = false;
  every_key.power_on_ms = 7;
  every_key.power_off_ms = 8;
  every_key.full_every = 1000000;
  every_key.ghost_erase = 1;
  every_key.ghost_draw = 0;
  every_key.ghost_cap = 0.5;
  Profile defaults;
  defaults.name = "shelf";
  // The texts also vary the layout: tabs and spaces round the equals sign, a comment after a
  // value, a line ending in CR LF, a last line with no ending, and a fraction written as .5.
  const Case cases[] = {
      {"empty: the defaults, named after the file", "", defaults},
      {"only comments and blank lines", "# nothing\n\n   \t\n  # more\n", defaults},
      {"a base and two keys, with comments and spaces",
       "# the shelf label\nbase = epd-2.9\n\n  partial_ms\t=  none   # full only\n"
       "full_every=3\r\n",
       shelf},
      {"every key, no line end at the end",
       "name = my.panel_2\nwidth = 2048\nheight = 1\ncolours = bwy\nfull_ms = 3600000\n"
       "partial_ms = 1\nfast_partial = no\npower_on_ms = 7\npower_off_ms = 8\n"
       "full_every = 1000000\nghost_erase = 1\nghost_draw = 0.0\nghost_cap = .5",
       every_key},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Profile p;
    std::string error;
    // The test creates no file at this path; it supplies the default name, shelf, without folder
    // or extension. The last case shows that a name key overrides it.
    ASSERT_TRUE(preview::panel::parse_profile(c.text, "panels/shelf.txt", p, error)) << error;
    const Profile& e = c.expected;
    EXPECT_EQ(p.name, e.name);
    EXPECT_EQ(p.width, e.width);
    EXPECT_EQ(p.height, e.height);
    EXPECT_EQ(p.colours, e.colours);
    EXPECT_EQ(p.full_ms, e.full_ms);
    EXPECT_EQ(p.partial_ms, e.partial_ms);
    EXPECT_EQ(p.fast_partial, e.fast_partial);
    EXPECT_EQ(p.power_on_ms, e.power_on_ms);
    EXPECT_EQ(p.power_off_ms, e.power_off_ms);
    EXPECT_EQ(p.full_every, e.full_every);
    EXPECT_DOUBLE_EQ(p.ghost_erase, e.ghost_erase);
    EXPECT_DOUBLE_EQ(p.ghost_draw, e.ghost_draw);
    EXPECT_DOUBLE_EQ(p.ghost_cap, e.ghost_cap);
  }
}

TEST(PanelProfile, each_bad_file_is_one_line_naming_file_line_and_key) {
  struct Case {
    // A std::string because the last text holds a zero byte: as a plain C string it would end
    // after "wid" and the rest would never reach the parser.
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"width = 400\ndepth = 3\n", "p.txt:2: unknown key 'depth'"},
      {"width = 400\n\nwidth = 300\n", "p.txt:3: width: given again (first on line 1)"},
      {"full_ms = 0\n", "p.txt:1: full_ms: '0' is not a time in ms from 1 to 3600000"},
      {"full_ms = -5\n", "p.txt:1: full_ms: '-5' is not a time in ms from 1 to 3600000"},
      {"power_on_ms = 3600001",
       "p.txt:1: power_on_ms: '3600001' is not a time in ms from 1 to 3600000"},
      {"power_off_ms = 99999999999999999999",
       "p.txt:1: power_off_ms: '99999999999999999999' is not a time in ms from 1 to 3600000"},
      {"partial_ms = 0",
       "p.txt:1: partial_ms: '0' is not a time in ms from 1 to 3600000, nor none"},
      {"partial_ms = 1.5",
       "p.txt:1: partial_ms: '1.5' is not a time in ms from 1 to 3600000, nor none"},
      {"width = 0", "p.txt:1: width: '0' is not a size in pixels from 1 to 2048"},
      {"height = 2049", "p.txt:1: height: '2049' is not a size in pixels from 1 to 2048"},
      {"width = +400", "p.txt:1: width: '+400' is not a size in pixels from 1 to 2048"},
      {"width = 4 00", "p.txt:1: width: '4 00' is not a size in pixels from 1 to 2048"},
      {"colours = bwg", "p.txt:1: colours: 'bwg' is not bw, bwr or bwy"},
      {"colours = BW", "p.txt:1: colours: 'BW' is not bw, bwr or bwy"},
      {"fast_partial = maybe", "p.txt:1: fast_partial: 'maybe' is not yes or no"},
      {"full_every = 0", "p.txt:1: full_every: '0' is not a count from 1 to 1000000"},
      {"ghost_erase = 1.5", "p.txt:1: ghost_erase: '1.5' is not a number from 0 to 1"},
      {"ghost_draw = -0.1", "p.txt:1: ghost_draw: '-0.1' is not a number from 0 to 1"},
      {"ghost_cap = nan", "p.txt:1: ghost_cap: 'nan' is not a number from 0 to 1"},
      {"ghost_cap = 1e-1", "p.txt:1: ghost_cap: '1e-1' is not a number from 0 to 1"},
      {"ghost_cap = 0.1.2", "p.txt:1: ghost_cap: '0.1.2' is not a number from 0 to 1"},
      {"name = two words",
       "p.txt:1: name: 'two words' is not a name of letters, digits, '.', '-' and '_' (1 to 64)"},
      {"base = epd-9",
       "p.txt:1: base: 'epd-9' is not a built-in panel (epd-4.2, epd-4.2-bwr, epd-2.9, "
       "epd-2.9-bwr, epd-2.13, epd-1.54, epd-7.5)"},
      {"width = 200\nbase = epd-4.2", "p.txt:2: base: must be the first key"},
      {"width =\n", "p.txt:1: width: no value"},
      {"width = # none\n", "p.txt:1: width: no value"},
      {"= 400\n", "p.txt:1: a value without a key"},
      {"# header\nwidth 400\n", "p.txt:2: 'width 400' is not a line of key = value"},
      {"\x01\x02\x7f binary\n", "p.txt:1: '??? binary' is not a line of key = value"},
      {"wid\0th = 3"s, "p.txt:1: unknown key 'wid?th'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Profile p;
    // A marker for the caller's profile: a failed parse must not put a name from the file or its
    // path in its place.
    p.name = "untouched";
    std::string error;
    EXPECT_FALSE(preview::panel::parse_profile(c.text, "p.txt", p, error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(p.name, "untouched");
  }
}

class PanelProfileFile : public testing::Test {
 protected:
  // The folder is emptied first because a FIFO left by an earlier run would make mkfifo fail.
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / "panel_profiles";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // Binary mode keeps the bytes as given. The temporary stream closes at the end of its statement,
  // so the file is complete before its path is returned.
  std::string write(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  fs::path dir_;
};

TEST_F(PanelProfileFile, files_and_names_load_or_fail_with_one_line) {
  const std::string good = write("label.panel", "base = epd-2.13\nfull_ms = 900\n");
  const std::string bad = write("bad.panel", "\nwidth = 4096\n");
  // One long comment line, harmless as content, so only its length of 70000 bytes, over the limit
  // of 65536, can make it fail.
  const std::string large = write("large.panel", std::string(70000, '#'));
  const std::string fifo = (dir_ / "fifo.panel").string();
  // A FIFO with no writer would block a plain open for reading, so the loader has to reject it by
  // its type; otherwise this test would hang.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string missing = (dir_ / "missing.panel").string();
  struct Case {
    std::string argument;
    std::string error;  // empty: loads
    // Compared only when the profile loads; the failing cases leave it empty.
    const char* name;
  };
  const Case cases[] = {
      {"epd-7.5", "", "epd-7.5"},
      {good, "", "label"},
      {bad, bad + ":2: width: '4096' is not a size in pixels from 1 to 2048", ""},
      {large, large + ": longer than 65536 bytes, so not a panel profile", ""},
      {fifo, fifo + ": not a file, so not a panel profile", ""},
      {dir_.string(), dir_.string() + ": not a file, so not a panel profile", ""},
      {missing,
       "panel '" + missing +
           "' is neither a built-in panel (epd-4.2, epd-4.2-bwr, epd-2.9, epd-2.9-bwr, epd-2.13, "
           "epd-1.54, epd-7.5) nor a profile file",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    Profile p;
    std::string error;
    // The result and the message must agree: success leaves the fresh error string empty, failure
    // fills it.
    EXPECT_EQ(preview::panel::load_profile(c.argument, p, error), c.error.empty());
    EXPECT_EQ(error, c.error);
    if (c.error.empty()) {
      EXPECT_EQ(p.name, c.name);
    }
  }
  Profile p;
  std::string error;
  ASSERT_TRUE(preview::panel::read_profile(good, p, error)) << error;
  // The width comes from the base epd-2.13, while the file's 900 replaces the base's full refresh
  // of 1700 ms.
  EXPECT_EQ(p.width, 128);
  EXPECT_EQ(p.full_ms, 900);
  // read_profile takes its argument as a path only, so a missing file gives the system's reason
  // instead of load_profile's list of built-in panels.
  EXPECT_FALSE(preview::panel::read_profile(missing, p, error));
  EXPECT_EQ(error, missing + ": cannot be read: No such file or directory");
}

}  // namespace
