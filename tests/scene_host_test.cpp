// The scene host with real scenes in its child process, without a window.
#include "preview/scene_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool pixel(const std::vector<std::uint8_t>& frame, int width, int x, int y) {
  const int p = y * width + x;
  return ((frame[static_cast<std::size_t>(p / 8)] >> (7 - p % 8)) & 1) != 0;
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Puts `bytes` at `path` in one step, as a new file.
void install(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".new";
  { std::ofstream(temporary, std::ios::binary) << bytes; }
  ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
}

class SceneHost_ : public testing::Test {
 protected:
  void TearDown() override { std::remove(path.c_str()); }
  // A name of each test's own: a scene loaded in process stays loaded, and
  // glibc hands it back for the same name.
  const std::string path = testing::TempDir() + "scene_host_test_" + std::to_string(getpid()) +
                           "_" + testing::UnitTest::GetInstance()->current_test_info()->name() +
                           ".so";
};

TEST_F(SceneHost_, loads_draws_each_tick_and_survives_a_missing_file) {
  preview::SceneHost host(path, RUNNER_PATH);
  std::string message;
  EXPECT_FALSE(host.load_now(message));
  EXPECT_NE(message.find("no such file"), std::string::npos) << message;
  EXPECT_EQ(host.state(), preview::SceneHost::State::waiting);

  install(path, contents(scene_pattern_1_PATH));
  ASSERT_TRUE(host.load_now(message)) << message;
  EXPECT_EQ(message, "scene " + path + ": loaded, 400 x 300");
  EXPECT_EQ(host.width(), 400);
  EXPECT_EQ(host.height(), 300);
  ASSERT_TRUE(host.draw_now(1, message)) << message;
  EXPECT_EQ(host.frame_tick(), 1);
  EXPECT_TRUE(pixel(host.frame(), 400, 20, 10));  // pattern 1's rectangle starts at x = 20
  EXPECT_FALSE(pixel(host.frame(), 400, 19, 10));
  ASSERT_TRUE(host.draw_now(2, message)) << message;
  EXPECT_EQ(host.frame_tick(), 2);

  install(path, contents(scene_pattern_2_PATH));
  ASSERT_TRUE(host.load_now(message)) << message;
  ASSERT_TRUE(host.draw_now(3, message)) << message;
  EXPECT_FALSE(pixel(host.frame(), 400, 20, 10));  // pattern 2's starts at x = 40
  EXPECT_TRUE(pixel(host.frame(), 400, 40, 10));

  // A scene of its own size; its frame is cleared before each draw.
  install(path, contents(scene_one_pixel_PATH));
  ASSERT_TRUE(host.load_now(message)) << message;
  EXPECT_EQ(message, "scene " + path + ": loaded, 1 x 1");
  ASSERT_TRUE(host.draw_now(4, message)) << message;
  EXPECT_EQ(host.frame(), std::vector<std::uint8_t>{0x00});
}

TEST_F(SceneHost_, every_failure_is_one_line_and_the_next_good_build_loads) {
  const std::string library = contents(scene_pattern_1_PATH);
  struct Case {
    const char* name;
    std::string bytes;
    std::string cause;  // what the line says after "scene <path>: "
  };
  const Case cases[] = {
      {"segfault", contents(scene_segfault_PATH),
       "crashed: segmentation fault (SIGSEGV) in mono_scene_draw (tick 3)"},
      {"abort", contents(scene_abort_PATH), "crashed: abort (SIGABRT) in mono_scene_draw (tick 3)"},
      {"exception", contents(scene_exception_PATH),
       "crashed: exception std::runtime_error in mono_scene_draw (tick 3): the third frame"},
      {"hang", contents(scene_hang_PATH), "hung: tick 3 was not drawn within 1 s; stopped it"},
      {"no draw", contents(scene_no_draw_PATH), "has no mono_scene_draw"},
      {"too wide", contents(scene_too_wide_PATH),
       "mono_scene_size gave 2049 x 1; a display is from 1 x 1 to 2048 x 2048"},
      {"wrong version", contents(scene_wrong_version_PATH),
       "was built for scene interface version 999; this preview takes version 1 (rebuild it "
       "against this one)"},
      {"truncated", library.substr(0, library.size() / 2), "truncated ("},
      {"text", "#!/bin/sh\necho not a scene\n", "not a shared library (no ELF header)"},
      {"empty", "", "not a shared library (no ELF header)"},
  };
  preview::SceneHost host(path, RUNNER_PATH);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    install(path, c.bytes);
    std::string message;
    bool ok = host.load_now(message);
    for (int tick = 1; ok && tick <= 3; ++tick) ok = host.draw_now(tick, message);
    EXPECT_FALSE(ok);
    EXPECT_EQ(message.rfind("scene " + path + ": " + c.cause, 0), 0u) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
    EXPECT_EQ(host.state(), preview::SceneHost::State::failed);

    install(path, library);
    ASSERT_TRUE(host.load_now(message)) << message;
    ASSERT_TRUE(host.draw_now(1, message)) << message;
    EXPECT_TRUE(pixel(host.frame(), 400, 20, 10));
  }
}

TEST_F(SceneHost_, an_exception_from_input_names_the_call_and_the_tick_shown_in_either_mode) {
  install(path, contents(scene_command_throws_PATH));
  for (const auto mode : {preview::SceneHost::Mode::child, preview::SceneHost::Mode::in_process}) {
    SCOPED_TRACE(mode == preview::SceneHost::Mode::child ? "child" : "in process");
    preview::SceneHost host(path, mode, RUNNER_PATH);
    std::string message;
    ASSERT_TRUE(host.load_now(message)) << message;
    ASSERT_TRUE(host.draw_now(1, message)) << message;
    ASSERT_TRUE(host.draw_now(2, message)) << message;
    host.command("throw");
    EXPECT_FALSE(host.draw_now(2, message));
    EXPECT_EQ(message,
              "scene " + path + ": crashed: exception int in mono_scene_command (after tick 2)");
    EXPECT_EQ(host.state(), preview::SceneHost::State::failed);
  }
}

TEST_F(SceneHost_, in_process_draws_as_the_runner_and_takes_only_the_first_version_that_loads) {
  using Mode = preview::SceneHost::Mode;
  install(path, contents(scene_pattern_1_PATH));
  preview::SceneHost child(path, RUNNER_PATH);
  preview::SceneHost in_process(path, Mode::in_process);
  EXPECT_EQ(in_process.mode(), Mode::in_process);
  std::string message;
  ASSERT_TRUE(child.load_now(message)) << message;
  ASSERT_TRUE(in_process.load_now(message)) << message;
  EXPECT_EQ(message, "scene " + path + ": loaded, 400 x 300, in this process");
  for (int tick = 1; tick <= 3; ++tick) {
    ASSERT_TRUE(child.draw_now(tick, message)) << message;
    ASSERT_TRUE(in_process.draw_now(tick, message)) << message;
    EXPECT_EQ(in_process.frame_tick(), tick);
    EXPECT_EQ(in_process.frame(), child.frame()) << "tick " << tick;
  }
  in_process.command("a line");
  in_process.key('a', true);
  in_process.click(1, 2, 0);
  ASSERT_TRUE(in_process.draw_now(4, message)) << message;

  // A new version is not loaded; a line says so, once.
  install(path, contents(scene_pattern_2_PATH));
  std::string said;
  const auto deadline = preview::SceneHost::Clock::now() + std::chrono::seconds(2);
  while (said.empty() && preview::SceneHost::Clock::now() < deadline) {
    said = in_process.poll().message;
  }
  EXPECT_EQ(said.rfind("scene " + path + ": changed; not loaded again", 0), 0u) << said;
  ASSERT_TRUE(in_process.draw_now(5, message)) << message;
  EXPECT_TRUE(pixel(in_process.frame(), 400, 20, 10)) << "still pattern 1";
}

TEST_F(SceneHost_, in_process_failures_are_lines_and_the_next_version_loads_until_one_runs) {
  preview::SceneHost host(path, preview::SceneHost::Mode::in_process);
  struct Case {
    const char* name;
    std::string bytes;
    std::string cause;
  };
  const Case refused[] = {
      {"no draw", contents(scene_no_draw_PATH), "has no mono_scene_draw"},
      {"too wide", contents(scene_too_wide_PATH), "mono_scene_size gave 2049 x 1"},
      {"wrong version", contents(scene_wrong_version_PATH),
       "was built for scene interface version 999"},
      {"text", "#!/bin/sh\n", "not a shared library (no ELF header)"},
  };
  std::string message;
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    install(path, c.bytes);
    EXPECT_FALSE(host.load_now(message));
    EXPECT_EQ(message.rfind("scene " + path + ": " + c.cause, 0), 0u) << message;
    EXPECT_EQ(host.state(), preview::SceneHost::State::failed);
  }
  // The exception comes out of the third frame as a line, and the process
  // goes on.
  install(path, contents(scene_exception_PATH));
  ASSERT_TRUE(host.load_now(message)) << message;
  ASSERT_TRUE(host.draw_now(1, message)) << message;
  ASSERT_TRUE(host.draw_now(2, message)) << message;
  EXPECT_FALSE(host.draw_now(3, message));
  EXPECT_EQ(message, "scene " + path +
                         ": crashed: exception std::runtime_error in mono_scene_draw (tick 3): "
                         "the third frame");
  EXPECT_EQ(host.state(), preview::SceneHost::State::failed);
  EXPECT_EQ(host.frame_tick(), 2) << "the last good frame stays";
}

}  // namespace
