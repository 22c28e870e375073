// The pictures in docs/ are what the tools make from the real code now.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/gif_decode.h"
#include "tools/convert/test_picture.h"
#include "tools/doc_pictures.h"
#include "tools/picture_frames.h"
#include "tools/png_io.h"

namespace {

const std::string docs = DOCS_DIR;

TEST(DocsPictures, window_screenshots_show_the_current_frames) {
  for (bool inverted : {false, true}) {
    std::string path = docs + (inverted ? "/emulator-inverted.png" : "/emulator-normal.png");
    SCOPED_TRACE(path + " is stale: run `make docs`");
    png_io::GreyImage image;
    ASSERT_TRUE(png_io::read_grey(path, image));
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
  ASSERT_EQ(animation.frames.size(), 3u);
  for (std::size_t i = 0; i < animation.frames.size(); ++i) {
    std::vector<std::uint8_t> want;
    for (std::uint8_t grey : picture_frames::expected_window(i == 1))
      want.insert(want.end(), {grey, grey, grey, 255});
    EXPECT_TRUE(animation.frames[i] == want) << "frame " << i;
  }
}

TEST(DocsPictures, drawn_pictures_are_what_the_renderer_draws_now) {
  for (const doc_pictures::Picture& picture : doc_pictures::pictures) {
    const std::string path = docs + "/" + picture.file;
    SCOPED_TRACE(path + " is stale: run `make docs`");
    const png_io::GreyImage want = doc_pictures::render(picture);
    png_io::GreyImage image;
    ASSERT_TRUE(png_io::read_grey(path, image));
    EXPECT_EQ(image.width, want.width);
    EXPECT_EQ(image.height, want.height);
    EXPECT_TRUE(image.pixels == want.pixels);
  }
}

TEST(DocsPictures, dithering_sheet_is_what_the_converter_makes_now) {
  const std::string path = docs + "/dithering.png";
  SCOPED_TRACE(path + " is stale: run `make docs`");
  const png_io::GreyImage want = convert::dithering_sheet();
  png_io::GreyImage image;
  ASSERT_TRUE(png_io::read_grey(path, image));
  EXPECT_EQ(image.width, want.width);
  EXPECT_EQ(image.height, want.height);
  EXPECT_TRUE(image.pixels == want.pixels);
}

// The pictures that tools other than doc_pictures make: the window's
// screenshots, the recording and the converter's sheet, checked above.
const std::set<std::string> other_tool_pictures = {"emulator-normal.png", "emulator-inverted.png",
                                                   "emulator-cycle.gif", "dithering.png"};

TEST(DocsPictures, every_picture_in_docs_is_made_by_a_tool_and_checked_here) {
  std::set<std::string> made = other_tool_pictures;
  for (const doc_pictures::Picture& picture : doc_pictures::pictures) made.insert(picture.file);
  for (const auto& entry : std::filesystem::directory_iterator(docs)) {
    const std::string name = entry.path().filename().string();
    const std::string extension = entry.path().extension().string();
    if (extension != ".png" && extension != ".gif") continue;
    EXPECT_EQ(made.count(name), 1u) << "docs/" << name << " is made by no tool in tools/";
  }
}

// Each relative link target of a Markdown page: [text](target), without
// any #anchor; web addresses and anchors within the page are left out.
std::vector<std::string> relative_links(const std::string& page) {
  std::ifstream in(page);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> links;
  for (std::size_t at = text.find("]("); at != std::string::npos; at = text.find("](", at + 2)) {
    const std::size_t end = text.find(')', at + 2);
    if (end == std::string::npos) break;
    std::string target = text.substr(at + 2, end - at - 2);
    target = target.substr(0, target.find('#'));
    if (target.empty() || target.find("://") != std::string::npos) continue;
    if (target.find(' ') != std::string::npos) continue;  // not a link: code such as f(a](b)
    links.push_back(target);
  }
  return links;
}

TEST(DocsPages, every_picture_and_page_they_link_to_is_there) {
  const std::filesystem::path root = std::filesystem::path(docs).parent_path();
  std::vector<std::filesystem::path> pages = {root / "README.md", root / "CONTRIBUTING.md",
                                              root / "CHANGELOG.md"};
  for (const auto& entry : std::filesystem::directory_iterator(docs)) {
    if (entry.path().extension() == ".md") pages.push_back(entry.path());
  }
  for (const std::filesystem::path& page : pages) {
    SCOPED_TRACE(page.string());
    ASSERT_TRUE(std::filesystem::exists(page));
    for (const std::string& link : relative_links(page.string())) {
      EXPECT_TRUE(std::filesystem::exists(page.parent_path() / link)) << "links to " << link;
    }
  }
}

}  // namespace
