// The emulator in a real window: each test runs it under a private X server.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

#include "tools/picture_frames.h"
#include "tools/x11_session.h"

namespace {

using namespace std::chrono_literals;

const std::string emulator_path = EMULATOR_PATH;
const std::string title = "0.5Hz Update Emulator";

// Captures the window until it shows `want`; on time-out returns the last
// capture's number of differing pixels (or -1 when nothing was captured).
int wait_for_frame(Display* display, Window window, const std::vector<std::uint8_t>& want,
                   std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  int differing = -1;
  while (std::chrono::steady_clock::now() < deadline) {
    x11_session::Capture shot;
    if (x11_session::capture(display, window, shot) && shot.grey.size() == want.size()) {
      differing = 0;
      for (std::size_t i = 0; i < want.size(); ++i) differing += shot.grey[i] != want[i];
      if (differing == 0) return 0;
    }
    std::this_thread::sleep_for(40ms);
  }
  return differing;
}

class Window_ : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    display = XOpenDisplay(server.display_name().c_str());
    ASSERT_NE(display, nullptr);
  }
  void TearDown() override {
    if (child > 0 && x11_session::wait_for_exit(child, 0ms) == -1) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    if (display != nullptr) XCloseDisplay(display);
  }

  x11_session::VirtualServer server;
  Display* display = nullptr;
  pid_t child = -1;
};

TEST_F(Window_, shows_the_picture_normal_then_inverted_and_closes_cleanly) {
  child = x11_session::spawn(emulator_path, server.display_name());
  ASSERT_GT(child, 0);
  Window window = x11_session::find_window(display, title, 30s);
  ASSERT_NE(window, 0u) << "no window titled \"" << title << "\"";

  XWindowAttributes attributes;
  ASSERT_NE(XGetWindowAttributes(display, window, &attributes), 0);
  EXPECT_EQ(attributes.width, 400);
  EXPECT_EQ(attributes.height, 300);

  // Ticks 1-7 show the normal frame, 8-15 the inverted one.
  EXPECT_EQ(wait_for_frame(display, window, picture_frames::expected_window(false), 20s), 0)
      << "pixels differing from the normal frame";
  EXPECT_EQ(wait_for_frame(display, window, picture_frames::expected_window(true), 20s), 0)
      << "pixels differing from the inverted frame";

  x11_session::request_close(display, window);
  int status = x11_session::wait_for_exit(child, 10s);
  child = -1;
  ASSERT_NE(status, -1) << "the emulator did not exit after the close request";
  ASSERT_TRUE(WIFEXITED(status)) << "raw status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Runs the emulator with `display` as DISPLAY and returns its exit status and
// what it wrote to standard error.
std::pair<int, std::string> run_without_window(const std::string& display) {
  int err[2];
  if (pipe(err) != 0) return {-1, ""};
  pid_t child = x11_session::spawn(emulator_path, display, {}, -1, -1, err[1]);
  close(err[1]);
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = read(err[0], buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  close(err[0]);
  int status = x11_session::wait_for_exit(child, 10s);
  if (status == -1) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return {-1, text};
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), text};
}

TEST(NoWindowSystem, exits_with_status_1_and_one_line) {
  for (const std::string display : {"", ":4095"}) {
    SCOPED_TRACE("DISPLAY=" + display);
    auto [status, err] = run_without_window(display);
    EXPECT_EQ(status, 1);
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_NE(err.find("window system"), std::string::npos) << err;
  }
}

}  // namespace
