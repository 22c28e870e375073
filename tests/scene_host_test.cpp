// The scene host with real scenes in its child process, without a window;
// and headless runs of the preview with scenes that turn on it.
#include "preview/scene/scene_host.h"

#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "preview/scene/scene_process.h"
#include "tests/termios_compare.h"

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

// Sets the modification time of `path` `age` back: a file that old is
// taken at once, without waiting for it to settle.
void age_file(const std::string& path, std::chrono::seconds age = std::chrono::seconds(10)) {
  const auto now = std::chrono::system_clock::now().time_since_epoch() - age;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  const timespec times[2] = {
      {0, UTIME_OMIT}, {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// install, then age_file.
void install_old(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".new";
  { std::ofstream(temporary, std::ios::binary) << bytes; }
  age_file(temporary);
  ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
}

// What this process has read so far, in bytes (from files, pipes, ...).
std::uint64_t bytes_read() {
  std::ifstream in("/proc/self/io");
  std::string name;
  std::uint64_t value = 0;
  while (in >> name >> value) {
    if (name == "rchar:") return value;
  }
  return 0;
}

// Whether process `pid` is there and not dead (a zombie).
bool alive(pid_t pid) {
  const std::string stat = contents("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z' &&
         stat[end + 2] != 'X';
}

// The pids in `file`, one a line.
std::vector<pid_t> pids_in(const std::string& file) {
  std::istringstream in(contents(file));
  std::vector<pid_t> pids;
  int pid;
  while (in >> pid) pids.push_back(pid);
  return pids;
}

// Of `pids`, those still alive a moment later.
std::vector<pid_t> still_alive(const std::vector<pid_t>& pids) {
  std::vector<pid_t> living;
  for (int attempt = 0; attempt < 200; ++attempt) {
    living.clear();
    for (pid_t pid : pids) {
      if (alive(pid)) living.push_back(pid);
    }
    if (living.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return living;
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

TEST_F(SceneHost_, with_panel_calls_a_frame_brings_its_accent_plane_and_refresh_in_either_mode) {
  using Mode = preview::SceneHost::Mode;
  for (const Mode mode : {Mode::child, Mode::in_process}) {
    SCOPED_TRACE(mode == Mode::child ? "child" : "in process");
    const std::string at = path + (mode == Mode::child ? ".child" : ".in-process");
    install(at, contents(scene_accent_PATH));
    preview::SceneHost host(at, mode, RUNNER_PATH);
    std::string message;
    ASSERT_TRUE(host.load_now(message)) << message;
    // Not asked for: neither.
    ASSERT_TRUE(host.draw_now(1, message)) << message;
    EXPECT_FALSE(host.refresh_answer());
    EXPECT_FALSE(pixel(host.accent(), 400, 300, 20));

    bool saw_frame = false;
    bool saw_accent = false;
    host.set_panel_calls(
        {true, [&](std::span<const std::uint8_t> frame, std::span<const std::uint8_t> accent) {
           const std::vector<std::uint8_t> f(frame.begin(), frame.end());
           const std::vector<std::uint8_t> a(accent.begin(), accent.end());
           saw_frame = pixel(f, 400, 240, 120);  // tick 2's square
           saw_accent = pixel(a, 400, 300, 20);
           return MonoRefresh{mono_refresh_partial, 1, 2, 3, 4};
         }});
    ASSERT_TRUE(host.draw_now(2, message)) << message;
    EXPECT_TRUE(saw_frame);
    EXPECT_TRUE(saw_accent);
    ASSERT_TRUE(host.refresh_answer());
    EXPECT_EQ(host.refresh_answer()->kind, mono_refresh_partial) << "the offer kept";
    const MonoRefresh& what = host.refresh_answer()->what;
    EXPECT_EQ((std::vector<int>{what.x, what.y, what.w, what.h}), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(pixel(host.accent(), 400, 300, 20));
    EXPECT_TRUE(pixel(host.accent(), 400, 339, 49));
    EXPECT_FALSE(pixel(host.accent(), 400, 340, 20));
    EXPECT_FALSE(pixel(host.frame(), 400, 300, 20)) << "the planes apart";

    // Without the accent, the plane is clear.
    host.set_panel_calls({false, {}});
    ASSERT_TRUE(host.draw_now(3, message)) << message;
    EXPECT_FALSE(host.refresh_answer());
    EXPECT_FALSE(pixel(host.accent(), 400, 300, 20));
  }
}

TEST_F(SceneHost_, a_refresh_that_throws_or_a_refreshed_for_another_tick_fails_the_scene) {
  using Mode = preview::SceneHost::Mode;
  struct Case {
    const char* scene;
    Mode mode;
    int tick;
    std::string cause;
  };
  const Case cases[] = {
      {scene_refresh_throws_PATH, Mode::child, 3,
       "crashed: exception std::runtime_error in mono_scene_refresh (tick 3): no refresh today"},
      {scene_refresh_throws_PATH, Mode::in_process, 3,
       "crashed: exception std::runtime_error in mono_scene_refresh (tick 3): no refresh today"},
      {hostile_refreshed_ahead_PATH, Mode::child, 2,
       "sent \"refreshed\" for tick 7 while tick 2 was asked for; stopped it"},
  };
  int serial = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    const std::string at = path + "." + std::to_string(++serial);
    install(at, contents(c.scene));
    preview::SceneHost host(at, c.mode, RUNNER_PATH);
    host.set_panel_calls({false, [](std::span<const std::uint8_t>, std::span<const std::uint8_t>) {
                            return MonoRefresh{mono_refresh_full, 0, 0, 400, 300};
                          }});
    std::string message;
    ASSERT_TRUE(host.load_now(message)) << message;
    for (int tick = 1; tick < c.tick; ++tick) ASSERT_TRUE(host.draw_now(tick, message)) << message;
    EXPECT_FALSE(host.draw_now(c.tick, message));
    EXPECT_EQ(message, "scene " + at + ": " + c.cause);
    EXPECT_EQ(host.state(), preview::SceneHost::State::failed);
    std::remove(at.c_str());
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

// The first bytes of a library for this machine with one header field
// changed: a file of `size` bytes that is nothing but holes after that (no
// disk is taken).
void put_patched_header(const std::string& path, std::size_t offset, std::uint8_t value,
                        std::int64_t size = 0) {
  std::string bytes = contents(scene_pattern_1_PATH);
  bytes[offset] = static_cast<char>(value);
  const std::string temporary = path + ".new";
  { std::ofstream(temporary, std::ios::binary) << bytes.substr(0, size > 0 ? 4096 : bytes.size()); }
  if (size > 0) {
    ASSERT_EQ(truncate64(temporary.c_str(), size), 0);  // whole in 32-bit builds too
  }
  age_file(temporary);
  ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
}

// A machine this one is not, for an ELF header.
std::uint16_t other_machine() {
  const std::string own = contents("/proc/self/exe").substr(0, sizeof(Elf64_Ehdr));
  std::uint16_t machine = 0;
  std::memcpy(&machine, own.data() + offsetof(Elf64_Ehdr, e_machine), sizeof machine);
  return machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
}

// A scene, or a file in the scene's place, that turns on the host. Each
// fails with one line, or is kept from doing harm and draws on; either way
// the host goes on, with the size it had, and takes the next good build.
TEST_F(SceneHost_, a_hostile_scene_or_file_fails_with_its_one_line_and_the_host_goes_on) {
  namespace fs = std::filesystem;
  const auto scene = [](const char* file) {
    return [file](const std::string& at) { install_old(at, contents(file)); };
  };
  const auto other_kind = [](bool directory) {
    return [directory](const std::string& at) {
      std::remove(at.c_str());
      ASSERT_EQ(directory ? mkdir(at.c_str(), 0700) : mkfifo(at.c_str(), 0600), 0);
    };
  };
  const auto header = [](std::size_t offset, std::uint8_t value, std::int64_t size = 0) {
    return [=](const std::string& at) { put_patched_header(at, offset, value, size); };
  };
  struct Case {
    const char* name;
    std::function<void(const std::string&)> put;
    std::string cause;    // after "scene <path>: "; empty: it draws on
    bool unread = false;  // refused from its header or its kind: the host reads (nearly) nothing
  };
  const std::string in_draw = " in mono_scene_draw (tick 2); stopped it";
  const std::string malformed = "sent a malformed message (";
  const Case cases[] = {
      {"loaded in draw, 2049 x 2049", scene(hostile_loaded_in_draw_PATH),
       "sent \"loaded\" out of turn" + in_draw},
      {"loaded while loading, 100000 x 100000", scene(hostile_huge_size_PATH),
       "sent a display size of 100000 x 100000 in mono_scene_size; a display is from 1 x 1 to "
       "2048 x 2048; stopped it"},
      {"loaded while loading, -5 x -5", scene(hostile_negative_size_PATH),
       "sent a display size of -5 x -5 in mono_scene_size; a display is from 1 x 1 to 2048 x "
       "2048; stopped it"},
      {"drawn for another tick", scene(hostile_drawn_ahead_PATH),
       "sent \"drawn\" for tick 7 while tick 2 was asked for; stopped it"},
      {"7 bytes of garbage", scene(hostile_garbage_PATH),
       malformed + "7 bytes; a message is 288)" + in_draw},
      {"an empty message", scene(hostile_empty_message_PATH),
       malformed + "0 bytes; a message is 288)" + in_draw},
      {"1000 bytes", scene(hostile_oversized_message_PATH),
       malformed + "1000 bytes; a message is 288)" + in_draw},
      {"a kind of its own", scene(hostile_unknown_kind_PATH),
       "sent a message of a kind the host does not take (kind 77)" + in_draw},
      {"refreshed, not asked", scene(hostile_refreshed_unasked_PATH),
       "sent \"refreshed\" out of turn" + in_draw},
      {"a descriptor along", scene(hostile_descriptor_PATH),
       malformed + "with descriptors)" + in_draw},
      {"control characters", scene(hostile_failed_text_PATH), "two lines [2J and a bell "},
      {"kill(0, SIGTSTP)", scene(hostile_stops_its_group_PATH), ""},
      {"kill(0, SIGSTOP)", scene(hostile_sigstop_PATH),
       "hung: tick 2 was not drawn within 1 s; stopped it"},
      {"tcsetattr on 0, 1, 2 and /dev/tty", scene(hostile_terminal_PATH), ""},
      {"cuts the frame memory", scene(hostile_truncates_frames_PATH), ""},
      {"2 GiB", header(0, ELFMAG0, std::int64_t{2048} * 1024 * 1024),
       "too large (2147483648 bytes; a scene is at most 64 MiB); not read", true},
      {"another machine",
       header(offsetof(Elf64_Ehdr, e_machine), static_cast<std::uint8_t>(other_machine())),
       "a library for another machine (", true},
      {"another byte order", header(EI_DATA, ELFDATA2MSB),
       "a library for another machine (byte order)", true},
      {"another word size", header(EI_CLASS, sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64),
       "a library for another machine (word size)", true},
      {"a program", header(offsetof(Elf64_Ehdr, e_type), ET_EXEC),
       "not a shared library (an ELF file of another kind)", true},
      {"text", [](const std::string& at) { install_old(at, std::string(1 << 20, 'x')); },
       "not a shared library (no ELF header)", true},
      {"a directory", other_kind(true), "not a regular file (a directory)", true},
      {"a named pipe", other_kind(false), "not a regular file (a named pipe)", true},
  };
  const std::string good = contents(scene_pattern_1_PATH);
  preview::SceneHost host(path, RUNNER_PATH);
  std::string message;
  install_old(path, good);
  ASSERT_TRUE(host.load_now(message)) << message;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.put(path);
    const std::uint64_t read_before = bytes_read();
    bool ok = host.load_now(message);
    const std::uint64_t read_for_it = bytes_read() - read_before;
    for (int tick = 1; ok && tick <= 4; ++tick) ok = host.draw_now(tick, message);
    if (c.cause.empty()) {
      EXPECT_TRUE(ok) << message;
      EXPECT_EQ(host.frame_tick(), 4);
      EXPECT_TRUE(pixel(host.frame(), 400, 20, 10));
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(message.rfind("scene " + path + ": " + c.cause, 0), 0u) << message;
      if (c.cause.back() != '(') {
        EXPECT_EQ(message, "scene " + path + ": " + c.cause);
      }
      EXPECT_EQ(host.state(), preview::SceneHost::State::failed);
    }
    EXPECT_EQ(message.find_first_of("\n\x1b\a"), std::string::npos);
    if (c.unread) {
      EXPECT_LT(read_for_it, 256u * 1024) << "refused before it is copied";
    }
    EXPECT_EQ(host.width(), 400);
    EXPECT_EQ(host.height(), 300);

    fs::remove(path);
    install_old(path, good);
    ASSERT_TRUE(host.load_now(message)) << message;
    ASSERT_TRUE(host.draw_now(1, message)) << message;
    EXPECT_TRUE(pixel(host.frame(), 400, 20, 10));
  }
}

// The processes that the sleepers scene started, from its pid file.
class ScenePids {
 public:
  explicit ScenePids(const std::string& file) : file(file) {
    std::remove(file.c_str());
    setenv("SCENE_PID_FILE", file.c_str(), 1);
  }
  ~ScenePids() {
    unsetenv("SCENE_PID_FILE");
    for (pid_t pid : pids_in(file)) kill(pid, SIGKILL);  // whatever a failure left
    std::remove(file.c_str());
  }
  // Both of them, once started.
  std::vector<pid_t> started() const {
    std::vector<pid_t> pids;
    for (int attempt = 0; attempt < 200 && pids.size() < 2; ++attempt) {
      pids = pids_in(file);
      if (pids.size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pids;
  }
  const std::string file;
};

// A process in a group of its own and one in a session of its own whose
// parent left it, both holding the scene's socket, frame memory and
// standard streams: none of them outlives the scene, and the scene's crash
// is a crash.
TEST_F(SceneHost_, everything_a_scene_starts_ends_when_it_is_reloaded_fails_or_the_host_goes) {
  const ScenePids pids(path + ".pids");
  const std::string sleepers = contents(hostile_sleepers_PATH);
  std::string message;
  {
    preview::SceneHost host(path, RUNNER_PATH);
    install_old(path, sleepers);
    ASSERT_TRUE(host.load_now(message)) << message;
    ASSERT_TRUE(host.draw_now(1, message)) << message;
    const std::vector<pid_t> started = pids.started();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(still_alive(started), started) << "they sleep";

    // Reloaded.
    install_old(path, contents(scene_pattern_1_PATH));
    ASSERT_TRUE(host.load_now(message)) << message;
    EXPECT_TRUE(still_alive(started).empty());

    // Failed: its segmentation fault on tick 4 is named, though the
    // sleepers still hold its socket.
    std::remove(pids.file.c_str());
    install_old(path, contents(hostile_sleepers_crash_PATH));
    ASSERT_TRUE(host.load_now(message)) << message;
    bool ok = true;
    for (int tick = 1; ok && tick <= 4; ++tick) ok = host.draw_now(tick, message);
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, "scene " + path +
                           ": crashed: segmentation fault (SIGSEGV) in mono_scene_draw (tick 4)");
    const std::vector<pid_t> crashed = pids_in(pids.file);
    EXPECT_EQ(crashed.size(), 2u);
    EXPECT_TRUE(still_alive(crashed).empty());

    // The host goes.
    std::remove(pids.file.c_str());
    install_old(path, sleepers);
    ASSERT_TRUE(host.load_now(message)) << message;
    ASSERT_TRUE(host.draw_now(1, message)) << message;
    ASSERT_EQ(pids.started().size(), 2u);
  }
  EXPECT_TRUE(still_alive(pids_in(pids.file)).empty());
}

// Changes the time of `path` whenever it is opened while armed, from a
// thread of its own, as a build that writes the file again just as the
// host starts reading it would: each arming changes it once.
class RewrittenOnOpen {
 public:
  explicit RewrittenOnOpen(const std::string& path)
      : path(path), name(std::filesystem::path(path).filename().string()) {
    watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    inotify_add_watch(watch, std::filesystem::path(path).parent_path().c_str(), IN_OPEN);
    thread = std::thread([this] { run(); });
  }
  ~RewrittenOnOpen() {
    done = true;
    thread.join();
    close(watch);
  }
  void arm() { armed = true; }
  int rewrites() const { return rewritten; }
  // Whether the file has been opened again since it was last rewritten.
  bool opened_since() const { return opened_after; }

 private:
  void run() {
    alignas(inotify_event) char events[4096];
    while (!done) {
      pollfd entry{watch, POLLIN, 0};
      if (::poll(&entry, 1, 10) != 1) continue;
      const ssize_t n = read(watch, events, sizeof events);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->len > 0 && name == event->name) {
          if (armed.exchange(false)) {
            opened_after = false;
            age_file(path, std::chrono::seconds(20 + rewritten));
            ++rewritten;
          } else {
            opened_after = true;
          }
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }
  const std::string path;
  const std::string name;
  int watch = -1;
  std::atomic<bool> armed{false};
  std::atomic<bool> done{false};
  std::atomic<int> rewritten{0};
  std::atomic<bool> opened_after{false};
  std::thread thread;
};

// Polls `host` until `condition`, for at most 5 s; false if no failure came
// and the condition did not either.
template <typename Condition>
bool poll_until(preview::SceneHost& host, std::string& failure, Condition condition) {
  const auto deadline = preview::SceneHost::Clock::now() + std::chrono::seconds(5);
  while (preview::SceneHost::Clock::now() < deadline) {
    const preview::SceneHost::Update update = host.poll();
    if (update.failed) failure = update.message;
    if (update.failed || condition(update)) return !update.failed;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  failure = "timed out";
  return false;
}

// Hundreds of rebuilds, each rewritten just as the host reads it: each is
// read again once steady and loads, the scene before draws on meanwhile
// (its frame in flight comes back before the new version takes over), and
// no healthy scene is called hung.
TEST_F(SceneHost_, a_version_that_changes_while_it_is_read_is_read_again_and_nothing_is_hung) {
  // Longer than a moment to read, and than a poll() reads.
  const std::string padding(3 * 1024 * 1024, '\0');
  const std::string versions[] = {contents(scene_pattern_1_PATH) + padding,
                                  contents(scene_pattern_2_PATH) + padding};
  preview::SceneHost host(path, RUNNER_PATH);
  std::string message;
  install_old(path, versions[0]);
  ASSERT_TRUE(host.load_now(message)) << message;
  RewrittenOnOpen rewriter(path);
  int tick = 0;
  constexpr int rebuilds = 200;
  for (int rebuild = 1; rebuild <= rebuilds; ++rebuild) {
    SCOPED_TRACE("rebuild " + std::to_string(rebuild));
    rewriter.arm();
    install_old(path, versions[rebuild % 2]);
    // Loaded from a reading after the rewrite: the version as it is now.
    bool reloaded = false;
    const auto watch = [&](const preview::SceneHost::Update& update) {
      reloaded =
          reloaded || (update.loaded && rewriter.rewrites() == rebuild && rewriter.opened_since());
    };
    ASSERT_TRUE(poll_until(host, message, [&](const auto& update) {
      watch(update);
      return rewriter.rewrites() == rebuild && host.state() == preview::SceneHost::State::running;
    })) << message;
    host.request_frame(++tick);
    bool drawn = false;
    ASSERT_TRUE(poll_until(host, message, [&](const auto& update) {
      watch(update);
      drawn = drawn || (update.frame && host.frame_tick() == tick);
      return drawn || update.loaded;
    })) << message;
    EXPECT_TRUE(drawn) << "the scene draws on while the new version is read";
    ASSERT_TRUE(poll_until(host, message, [&](const auto& update) {
      watch(update);
      return reloaded;
    })) << message;
  }
  ASSERT_TRUE(host.draw_now(++tick, message)) << message;
  EXPECT_TRUE(pixel(host.frame(), 400, 20, 10)) << "pattern 1, the last version";
  EXPECT_FALSE(pixel(host.frame(), 400, 19, 10));
}

// A large version is read a slice at each poll(), so that the loop that
// polls (a window's) goes on meanwhile; then it loads.
TEST_F(SceneHost_, a_large_version_is_read_a_slice_at_each_poll) {
  install_old(path, contents(scene_pattern_2_PATH) + std::string(40 * 1024 * 1024, '\0'));
  preview::SceneHost host(path, RUNNER_PATH);
  std::uint64_t most = 0;
  int polls = 0;
  bool loaded = false;
  const auto deadline = preview::SceneHost::Clock::now() + std::chrono::seconds(10);
  while (!loaded && preview::SceneHost::Clock::now() < deadline) {
    const std::uint64_t before = bytes_read();
    const preview::SceneHost::Update update = host.poll();
    most = std::max(most, bytes_read() - before);
    ++polls;
    ASSERT_FALSE(update.failed) << update.message;
    loaded = update.loaded;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(loaded);
  EXPECT_LE(most, 3u * 1024 * 1024) << "read in one poll";
  EXPECT_GE(polls, 20);
  std::string message;
  ASSERT_TRUE(host.draw_now(1, message)) << message;
  EXPECT_TRUE(pixel(host.frame(), 400, 40, 10)) << "pattern 2";
}

#ifdef PREVIEW_PATH
// A run of mono-preview as a shell runs a job: in a process group of its
// own within the shell's session, the foreground one of the shell's
// terminal when it has one.
struct PreviewRun {
  pid_t shell = -1;    // the shell: a session of its own; ends with the preview's status
  pid_t preview = -1;  // mono-preview
  int out = -1;        // its standard output and error: a pipe, or the terminal's master side
  std::string output;
  int status = -1;  // exit status, or 128 + signal; -1 while it runs
  bool output_closed = false;

  PreviewRun() = default;
  PreviewRun(const PreviewRun&) = delete;
  PreviewRun& operator=(const PreviewRun&) = delete;
  ~PreviewRun() {
    if (shell > 0) {
      kill(preview, SIGKILL);
      kill(shell, SIGKILL);
      waitpid(shell, nullptr, 0);
    }
    if (out >= 0) close(out);
  }
};

// Starts mono-preview with `args` and `env` ("NAME=value") added, standard
// input from /dev/null and standard output and error on a pipe; or, with
// `terminal` (the name of a terminal's other side), all three on it.
void start_preview(PreviewRun& run, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, const char* terminal = nullptr) {
  int out[2] = {-1, -1};
  int pid_pipe[2];
  ASSERT_EQ(pipe(pid_pipe), 0);
  if (terminal == nullptr) {
    ASSERT_EQ(pipe(out), 0);
  }
  std::vector<char*> argv{const_cast<char*>(PREVIEW_PATH)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t shell = fork();
  if (shell == 0) {
    setsid();
    int in = -1;
    int output = out[1];
    if (terminal != nullptr) {
      in = output = open(terminal, O_RDWR);  // the session's controlling terminal
    } else {
      in = open("/dev/null", O_RDONLY);
    }
    const pid_t preview = fork();
    if (preview == 0) {
      setpgid(0, 0);
      if (terminal != nullptr) {
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(output, getpid());
        signal(SIGTTOU, SIG_DFL);
      }
      for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
      for (int signal_number : {SIGHUP, SIGINT, SIGTERM}) signal(signal_number, SIG_DFL);
      dup2(in, 0);
      dup2(output, 1);
      dup2(output, 2);
      close_range(3, ~0u, 0);
      execv(PREVIEW_PATH, argv.data());
      _exit(127);
    }
    setpgid(preview, preview);
    if (write(pid_pipe[1], &preview, sizeof preview) != sizeof preview) _exit(126);
    close_range(3, ~0u, 0);
    int status = 0;
    while (waitpid(preview, &status, 0) < 0 && errno == EINTR) {
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  close(pid_pipe[1]);
  if (out[1] >= 0) close(out[1]);
  run.shell = shell;
  ASSERT_EQ(read(pid_pipe[0], &run.preview, sizeof run.preview),
            static_cast<ssize_t>(sizeof run.preview));
  close(pid_pipe[0]);
  if (terminal == nullptr) run.out = out[0];
}

// Reads the run's output until it closes and waits for its end, for at most
// `limit` in all; then it is killed.
void finish(PreviewRun& run, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const auto left = [&] {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                deadline - std::chrono::steady_clock::now())
                                .count());
  };
  while (!run.output_closed && left() > 0) {
    pollfd entry{run.out, POLLIN, 0};
    if (::poll(&entry, 1, left()) != 1) continue;
    char chunk[4096];
    const ssize_t n = read(run.out, chunk, sizeof chunk);
    if (n > 0) {
      run.output.append(chunk, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      run.output_closed = true;  // a terminal's master side says EIO
    }
  }
  int status = 0;
  pid_t done = 0;
  while ((done = waitpid(run.shell, &status, WNOHANG)) == 0 && left() > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (done == run.shell) {
    run.shell = -1;
    run.status = WEXITSTATUS(status);
  }
}

// A terminal's master side, and the name of its other side.
struct Terminal {
  int master = -1;
  std::string name;
  Terminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) name = ptsname(master);
  }
  ~Terminal() {
    if (master >= 0) close(master);
  }
  termios mode() const {
    termios attributes{};
    const int fd = open(name.c_str(), O_RDWR | O_NOCTTY);
    tcgetattr(fd, &attributes);
    close(fd);
    return attributes;
  }
};

// Headless runs of hostile scenes, started as a shell starts a job: each
// ends on time, with its line and its status; nothing it started outlives
// it or holds its output open; its terminal is as it was. (A scene that
// sends its own "loaded" would overflow the run's frame; one that stops its
// process group would stop the run; a sleeper would hold its pipe for 61 s;
// the terminal would be left without canonical mode and echo.)
TEST(SceneHostHeadless, hostile_scenes_end_the_run_on_time_with_their_line_and_leave_nothing) {
  struct Case {
    const char* name;
    const char* scene;
    int status;
    std::string line;  // after "mono-preview: "
    bool on_a_terminal = false;
  };
  const std::string scene_at = "scene ";
  const Case cases[] = {
      {"loaded in draw", hostile_loaded_in_draw_PATH, 1,
       "tick 2: " + scene_at + hostile_loaded_in_draw_PATH +
           ": sent \"loaded\" out of turn in mono_scene_draw (tick 2); stopped it"},
      {"loaded while loading", hostile_huge_size_PATH, 1,
       "tick 1: " + scene_at + hostile_huge_size_PATH +
           ": sent a display size of 100000 x 100000 in mono_scene_size; a display is from 1 x 1 "
           "to 2048 x 2048; stopped it"},
      {"sleepers", hostile_sleepers_PATH, 0, ""},
      {"a crash while sleepers hold the socket", hostile_sleepers_crash_PATH, 1, ""},
      {"kill(0, SIGTSTP)", hostile_stops_its_group_PATH, 0, ""},
      {"the terminal's mode", hostile_terminal_PATH, 0, "", true},
  };
  const std::string dir = testing::TempDir() + "scene_host_headless_" + std::to_string(getpid());
  const std::string pid_file = dir + ".pids";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir);
    std::remove(pid_file.c_str());
    Terminal terminal;
    ASSERT_FALSE(terminal.name.empty());
    const termios before = terminal.mode();
    PreviewRun run;
    start_preview(run, {"--headless", "--scene", c.scene, "--ticks", "4", "--frames", dir},
                  {"SCENE_PID_FILE=" + pid_file, "ASAN_OPTIONS=detect_leaks=0"},
                  c.on_a_terminal ? terminal.name.c_str() : nullptr);
    if (c.on_a_terminal) run.out = dup(terminal.master);
    finish(run, std::chrono::seconds(30));
    EXPECT_TRUE(run.output_closed) << run.output;
    EXPECT_EQ(run.status, c.status) << run.output;
    if (!c.line.empty()) {
      EXPECT_NE(run.output.find("mono-preview: " + c.line + "\n"), std::string::npos) << run.output;
    }
    if (std::string(c.scene) == hostile_sleepers_crash_PATH) {
      EXPECT_NE(run.output.find(": crashed: segmentation fault (SIGSEGV) in mono_scene_draw "
                                "(tick 4)"),
                std::string::npos)
          << run.output;
    }
    EXPECT_TRUE(still_alive(pids_in(pid_file)).empty());
    EXPECT_TRUE(same_attributes(terminal.mode(), before)) << "the scene changed the terminal";
    if (c.on_a_terminal) {
      EXPECT_NE(run.output.find("the scene on standard output"), std::string::npos) << run.output;
      EXPECT_NE(run.output.find("the scene on standard error"), std::string::npos) << run.output;
    }
  }
  std::filesystem::remove_all(dir);
  std::remove(pid_file.c_str());
}

// The copy of a scene has no name, so nothing is left behind, in $TMPDIR
// or anywhere, however the preview ends while the scene loads: stopped by
// SIGINT, SIGTERM or SIGHUP, or ended at once by a second one. Nothing of
// the scene outlives it either.
TEST(SceneHostHeadless, signals_while_a_scene_loads_leave_no_file_and_no_process) {
  const std::string tmp = testing::TempDir() + "scene_host_tmp_" + std::to_string(getpid());
  const std::string dir = tmp + "_frames";
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    for (const int times : {1, 2}) {
      SCOPED_TRACE(std::string(strsignal(signal_number)) + " x " + std::to_string(times));
      std::filesystem::remove_all(tmp);
      std::filesystem::create_directories(tmp);
      PreviewRun run;
      start_preview(
          run, {"--headless", "--scene", hostile_slow_load_PATH, "--ticks", "1", "--frames", dir},
          {"TMPDIR=" + tmp, "ASAN_OPTIONS=detect_leaks=0"});
      // Its loading takes 2 s.
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
      EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "while it loads";
      const std::vector<pid_t> scene = [&] {
        std::vector<pid_t> below{run.preview};
        for (std::size_t i = 0; i < below.size(); ++i) {
          for (pid_t child : preview::children_of(below[i])) below.push_back(child);
        }
        below.erase(below.begin());
        return below;
      }();
      EXPECT_FALSE(scene.empty()) << "the scene runner";
      for (int i = 0; i < times; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));  // not merged
        kill(run.preview, signal_number);
      }
      finish(run, std::chrono::seconds(30));
      EXPECT_EQ(run.status, 128 + signal_number) << run.output;
      EXPECT_TRUE(std::filesystem::is_empty(tmp));
      EXPECT_TRUE(still_alive(scene).empty());
    }
  }
  std::filesystem::remove_all(tmp);
  std::filesystem::remove_all(dir);
}
#endif

}  // namespace
