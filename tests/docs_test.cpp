// The pictures in docs/ are what the tools make from the real code now.
#include <gtest/gtest.h>

#include <string>

#include "tools/demo_scene.h"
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

TEST(DocsPictures, demo_scene_is_what_the_renderer_draws_now) {
  std::vector<std::uint8_t> frame(demo_scene::width * demo_scene::height / 8);
  LowLevelRenderer renderer(frame.data(), demo_scene::width, demo_scene::height);
  demo_scene::draw(renderer);
  const std::string path = docs + "/demo-scene.png";
  SCOPED_TRACE(path + " is stale: run `make docs`");
  png_io::GreyImage image;
  ASSERT_TRUE(png_io::read_grey(path, image));
  EXPECT_EQ(image.width, demo_scene::width);
  EXPECT_EQ(image.height, demo_scene::height);
  EXPECT_TRUE(image.pixels ==
              png_io::grey_from_bits(frame.data(), demo_scene::width, demo_scene::height));
}

}  // namespace
