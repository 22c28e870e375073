// The pictures in docs/ are what the tools make from the real code now.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
