// The pictures in docs/ are what the tools make from the real code now.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "preview/frames/png_file.h"
#include "preview/panel/panel.h"
#include "preview/panel/profile.h"
#include "tests/gif_decode.h"
#include "tools/convert/test_picture.h"
#include "tools/doc_pictures.h"
#include "tools/epaper_pictures.h"
#include "tools/picture_frames.h"

namespace {

// Holds the docs folder to the code: stored pictures are decoded and compared in size and pixels
// with images built in memory, and Markdown pages are read for their links and figures. Picture
// comparisons run inside a trace that names the file, so a mismatch says which one to make again.
// A picture that can't be read ends its check at once, as there is nothing to compare. A walk over
// the folder catches pictures that no list names. The page tests pass text from read_file to small
// parsers.
const std::string docs = DOCS_DIR;

TEST(DocsPictures, window_screenshots_show_the_current_frames) {
  for (bool inverted : {false, true}) {
    std::string path = docs + (inverted ? "/emulator-inverted.png" : "/emulator-normal.png");
    SCOPED_TRACE(path + " is stale: run `make docs`");
    preview::png::GreyImage image;
    ASSERT_TRUE(preview::png::read_grey(path, image));
    EXPECT_EQ(image.width, picture_frames::width);
    EXPECT_EQ(image.height, picture_frames::height);
    EXPECT_TRUE(image.pixels == picture_frames::expected_window(inverted));
  }
}

TEST(DocsPictures, cycle_recording_shows_the_current_frames_for_their_ticks) {
  const std::string path = docs + "/emulator-cycle.gif";
  SCOPED_TRACE(path + " is stale: run `make docs`");
  const gif_decode::Animation animation = gif_decode::decode(path);
  ASSERT_EQ(animation.error, "");
  EXPECT_TRUE(animation.loops);
  EXPECT_EQ(animation.width, picture_frames::width);
  EXPECT_EQ(animation.height, picture_frames::height);
  // Ticks 1-7 normal, 8-15 inverted, 16 normal, 500 ms each.
  EXPECT_EQ(animation.delays, (std::vector<int>{350, 400, 50}));
  // The delays above are in hundredths of a second: 7, 8 and 1 ticks of 500 ms give 350, 400 and
  // 50. A wrong frame count stops the test here, before the loop compares frames by position.
  ASSERT_EQ(animation.frames.size(), 3u);
  for (std::size_t i = 0; i < animation.frames.size(); ++i) {
    std::vector<std::uint8_t> want;
    // Only the middle frame is inverted. Each grey value becomes an opaque RGBA pixel, because the
    // decoded frames hold four bytes a pixel.
    for (std::uint8_t grey : picture_frames::expected_window(i == 1))
      want.insert(want.end(), {grey, grey, grey, 255});
    EXPECT_TRUE(animation.frames[i] == want) << "frame " << i;
  }
}

// A failed ASSERT returns from this helper only, so the caller's loop still goes on to the next
// picture.
void expect_drawn_now(const doc_pictures::Picture& picture) {
  const std::string path = docs + "/" + picture.file;
  SCOPED_TRACE(path + " is stale: run `make docs`");
  const preview::png::GreyImage want = doc_pictures::render(picture);
  preview::png::GreyImage image;
  ASSERT_TRUE(preview::png::read_grey(path, image));
  EXPECT_EQ(image.width, want.width);
  EXPECT_EQ(image.height, want.height);
  EXPECT_TRUE(image.pixels == want.pixels);
}

TEST(DocsPictures, drawn_pictures_are_what_the_renderer_draws_now) {
  for (const doc_pictures::Picture& picture : doc_pictures::pictures) {
    if (picture.needs == nullptr) expect_drawn_now(picture);
  }
}

// Pictures drawn from an installed font, which the build converts where it
// finds it: checked there, skipped by name elsewhere.
TEST(DocsPictures, pictures_of_installed_fonts_are_what_the_renderer_draws_now) {
  // Collects the pictures this build can't draw and reports them after the loop. GTEST_SKIP
  // returns from the test, so using it inside the loop would leave later pictures unchecked.
  std::string missing;
  for (const doc_pictures::Picture& picture : doc_pictures::pictures) {
    if (picture.needs == nullptr) continue;
    // A picture that needs a font has no draw function when the build did not find that font, so
    // it must not reach expect_drawn_now.
    if (picture.draw == nullptr) {
      missing += std::string(missing.empty() ? "" : "; ") + "docs/" + picture.file +
                 " not checked: this build did not find " + picture.needs +
                 "; install it and configure again to check it";
      continue;
    }
    expect_drawn_now(picture);
  }
  if (!missing.empty()) GTEST_SKIP() << missing;
}

TEST(DocsPictures, dithering_sheet_is_what_the_converter_makes_now) {
  const std::string path = docs + "/dithering.png";
  SCOPED_TRACE(path + " is stale: run `make docs`");
  const preview::png::GreyImage want = convert::dithering_sheet();
  preview::png::GreyImage image;
  ASSERT_TRUE(preview::png::read_grey(path, image));
  EXPECT_EQ(image.width, want.width);
  EXPECT_EQ(image.height, want.height);
  EXPECT_TRUE(image.pixels == want.pixels);
}

TEST(DocsPictures, epaper_animations_are_what_the_panel_model_makes_now) {
  for (const epaper_pictures::Animation& want : epaper_pictures::animations()) {
    const std::string path = docs + "/" + want.file;
    SCOPED_TRACE(path + " is stale: run `make docs`");
    const gif_decode::Animation animation = gif_decode::decode(path);
    ASSERT_EQ(animation.error, "");
    EXPECT_TRUE(animation.loops);
    EXPECT_EQ(animation.width, want.width);
    EXPECT_EQ(animation.height, want.height);
    ASSERT_EQ(animation.frames.size(), want.frames.size());
    for (std::size_t i = 0; i < want.frames.size(); ++i) {
      // The GIF counts in hundredths of a second and the model in milliseconds: a delay of 50
      // matches 500 ms.
      EXPECT_EQ(animation.delays[i] * 10, want.frames[i].duration_ms) << "frame " << i;
      EXPECT_TRUE(animation.frames[i] == want.frames[i].rgba) << "frame " << i;
    }
  }
}

// The pictures that tools other than doc_pictures make: the window's
// screenshots, the recording, the converter's sheet and the panel's
// animations, checked above.
const std::set<std::string> other_tool_pictures = {"emulator-normal.png", "emulator-inverted.png",
                                                   "emulator-cycle.gif", "dithering.png"};

TEST(DocsPictures, every_picture_in_docs_is_made_by_a_tool_and_checked_here) {
  std::set<std::string> made = other_tool_pictures;
  for (const doc_pictures::Picture& picture : doc_pictures::pictures) made.insert(picture.file);
  for (const char* file : epaper_pictures::files) made.insert(file);
  // Looks at the folder itself, not at subfolders. This direction finds files that no tool lists;
  // a listed file that is absent fails in the test that reads it.
  for (const auto& entry : std::filesystem::directory_iterator(docs)) {
    const std::string name = entry.path().filename().string();
    const std::string extension = entry.path().extension().string();
    if (extension != ".png" && extension != ".gif") continue;
    EXPECT_EQ(made.count(name), 1u) << "docs/" << name << " is made by no tool in tools/";
  }
}

// A file that can't be opened gives an empty string, not an error, so callers check that the file
// exists or that the text holds what they look for.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One link split at its first '#': "scenes.md#x" gives "scenes.md" and "x", and "#x" gives an
// empty file and "x".
struct Link {
  std::string file;    // relative to the page; empty: the page itself
  std::string anchor;  // after '#'; empty: none
};

// Each relative link of a Markdown page, [text](file#anchor); web addresses
// are left out.
std::vector<Link> relative_links(const std::string& text) {
  std::vector<Link> links;
  // Going on just after the "](" rather than after the link lets a picture inside a link give both
  // targets: [![a](b.png)](c.md) yields b.png, then c.md.
  for (std::size_t at = text.find("]("); at != std::string::npos; at = text.find("](", at + 2)) {
    const std::size_t end = text.find(')', at + 2);
    // With no ')' left in the text, no later link can be closed either.
    if (end == std::string::npos) break;
    const std::string target = text.substr(at + 2, end - at - 2);
    if (target.empty() || target.find("://") != std::string::npos) continue;
    // This also passes over a link with a title after its target, since a space parts the two.
    if (target.find(' ') != std::string::npos) continue;  // not a link: code such as f(a](b)
    const std::size_t hash = target.find('#');
    if (hash == std::string::npos) {
      links.push_back({target, ""});
    } else {
      links.push_back({target.substr(0, hash), target.substr(hash + 1)});
    }
  }
  return links;
}

// The anchors of a page's headings, as the hosting site makes them: lower
// case, spaces as hyphens, other punctuation dropped.
std::set<std::string> heading_anchors(const std::string& text) {
  std::set<std::string> anchors;
  std::istringstream lines(text);
  std::string line;
  bool in_code = false;
  while (std::getline(lines, line)) {
    // A fence line flips the state, so that a shell comment starting with '#' inside a code block
    // is not taken for a heading.
    if (line.rfind("```", 0) == 0) in_code = !in_code;
    if (in_code || line.empty() || line[0] != '#') continue;
    // Skips the '#' run and the one character after it: for "## My page", start is 2 and the text
    // begins at 3. A line of '#' alone gives an empty anchor.
    const std::size_t start = line.find_first_not_of('#');
    std::string anchor;
    for (char c : line.substr(start == std::string::npos ? line.size() : start + 1)) {
      // The casts matter: passing a negative char to isalnum or tolower is undefined, and UTF-8
      // bytes may be negative.
      if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
        anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      } else if (c == ' ' || c == '-') {
        // Hyphens are not merged, so "Frames & tests" becomes "frames--tests": the '&' goes but
        // both spaces stay.
        anchor += '-';
      } else if (c == '_') {
        anchor += '_';
      }
    }
    anchors.insert(anchor);
  }
  return anchors;
}

TEST(DocsPages, every_picture_page_and_heading_they_link_to_is_there) {
  // The parent is the project's root only while the docs path has no slash at its end; with one,
  // parent_path would give the docs folder again.
  const std::filesystem::path root = std::filesystem::path(docs).parent_path();
  std::vector<std::filesystem::path> pages = {root / "README.md", root / "CONTRIBUTING.md",
                                              root / "CHANGELOG.md"};
  for (const auto& entry : std::filesystem::directory_iterator(docs)) {
    if (entry.path().extension() == ".md") pages.push_back(entry.path());
  }
  for (const std::filesystem::path& page : pages) {
    SCOPED_TRACE(page.string());
    ASSERT_TRUE(std::filesystem::exists(page));
    for (const Link& link : relative_links(read_file(page))) {
      // Links are resolved from the folder of the page that holds them, not from the root.
      const std::filesystem::path target =
          link.file.empty() ? page : page.parent_path() / link.file;
      // Stops at the first missing target, because its headings could not be read; a missing
      // heading below lets the loop go on.
      ASSERT_TRUE(std::filesystem::exists(target)) << "links to " << link.file;
      if (link.anchor.empty()) continue;
      EXPECT_EQ(heading_anchors(read_file(target)).count(link.anchor), 1u)
          << "links to " << link.file << "#" << link.anchor << ", a heading it does not have";
    }
  }
}

// The lines of a page from the one that starts with `first` to the next
// blank line.
std::vector<std::string> block_from(const std::string& text, const std::string& first) {
  std::vector<std::string> block;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Lines are passed over until the first match; after that the prefix no longer matters. No
    // match gives an empty block.
    if (block.empty() && line.rfind(first, 0) != 0) continue;
    // The blank line is not kept. One inside a fenced example would also end the block, before its
    // closing fence.
    if (line.empty()) break;
    block.push_back(line);
  }
  return block;
}

TEST(DocsPages, epaper_page_gives_the_panel_models_own_figures) {
  namespace panel = preview::panel;
  const std::string page = read_file(std::filesystem::path(docs) / "epaper.md");
  // The table of built-in panels, a row for each in the model's order.
  const std::vector<std::string> table = block_from(page, "| name | size |");
  std::vector<std::string> want;
  for (const panel::Profile& p : panel::builtin_profiles()) {
    std::string partial = "none";
    if (p.has_partial())
      partial = std::to_string(p.partial_ms) + (p.fast_partial ? " ms, fast" : " ms");
    // Builds the row exactly as the page must write it, spaces included; the two escaped bytes are
    // the UTF-8 multiplication sign. A partial refresh of 300 ms reads "300 ms", or "300 ms, fast"
    // when the profile marks it so.
    want.push_back("| `" + p.name + "` | " + std::to_string(p.width) + " \xC3\x97 " +
                   std::to_string(p.height) + " | " + panel::colours_name(p.colours) + " | " +
                   std::to_string(p.full_ms) + " ms | " + partial + " | " +
                   std::to_string(p.power_on_ms) + " / " + std::to_string(p.power_off_ms) +
                   " ms |");
    // The figures the page gives for every built-in panel.
    EXPECT_EQ(p.full_every, 5) << p.name;
    EXPECT_EQ(p.ghost_erase, 0.06) << p.name;
    EXPECT_EQ(p.ghost_draw, 0.03) << p.name;
    EXPECT_EQ(p.ghost_cap, 0.3) << p.name;
  }
  ASSERT_GE(table.size(), 2u) << "docs/epaper.md has no table of built-in panels";
  // Leaves out the heading row and the rule under it, which the size check above makes sure are
  // there. Comparing whole vectors also catches missing, extra or reordered rows.
  EXPECT_EQ(std::vector<std::string>(table.begin() + 2, table.end()), want);
  // The example profile file reads, under the file name the page gives it.
  const std::vector<std::string> example = block_from(page, "```ini");
  ASSERT_GE(example.size(), 2u) << "docs/epaper.md has no ```ini example";
  std::string text;
  // Runs from 1 to the last line but one, dropping the opening and closing fences so that only the
  // profile's text is parsed.
  for (std::size_t i = 1; i + 1 < example.size(); ++i) text += example[i] + "\n";
  panel::Profile profile;
  std::string error;
  EXPECT_TRUE(panel::parse_profile(text, "epd-2.66.ini", profile, error)) << error;
  // The expected name is the file name without its ".ini".
  EXPECT_EQ(profile.name, "epd-2.66");
  // The log's columns.
  EXPECT_NE(page.find("`" + panel::log_header() + "`"), std::string::npos);
}

}  // namespace
