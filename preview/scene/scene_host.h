// Runs a scene (see preview/scene.h) for a window or any other host: watches
// the scene file, loads a private copy of each complete version of it in a
// child process of its own (the scene runner), asks it for frames and passes
// it input. The child draws into memory shared with this process, so
// whatever the scene does (crash, abort, throw, hang) this process goes on
// with the last good frame, and the next good build is loaded as usual.
//
// The scene is not trusted. Before a version is copied it must be a regular
// file of at most max_scene_bytes that starts with the ELF header of a
// shared object for this machine; it is copied into memory that has no name
// (nothing is left behind, however this process ends), a slice at each
// poll(), and read again once steady if it changed meanwhile. Every message
// from the runner is checked against what was asked (a display size only
// while loading, and from 1 x 1 to 2048 x 2048; a frame only for the tick
// asked for); anything else fails the scene with one line. The runner runs
// in a session of its own, with no terminal: standard input is /dev/null,
// and its standard output and error come through pipes that poll() copies
// to this process's own. Every process the scene starts is ended with it
// when it is stopped, reloaded or fails, and when this host goes (see
// preview/scene/scene_runner.cpp): nothing of it outlives the host.
//
// Everything is driven by poll(), which never blocks for long: call it
// often (the emulator calls it on every pass of its loop). draw_now() and
// load_now() wait, for hosts without a loop.
//
// In process (Mode::in_process), for a debugger, the scene is loaded into
// this process instead and called directly from poll(): a crash is this
// process's own, a hang stops it, and an exception is reported as usual. It
// is loaded from its own file, so that a debugger finds its debug
// information under its name (a build that writes a new file, as linkers
// do, leaves the loaded one alone; copying over it in place would not). Only
// the first version that loads is used: a changed file after that is not
// loaded again (a library cannot be swapped safely under a debugger's feet,
// and glibc may hand back the one already loaded); each new version brings
// a line saying so instead. Versions that fail to load are closed, and the
// next one is tried.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "preview/panel/refresh.h"
#include "preview/scene/scene_file.h"
#include "preview/scene/scene_library.h"
#include "preview/scene/scene_protocol.h"
#include "preview/scene/theme.h"

namespace preview {

class SceneHost {
 public:
  using Clock = std::chrono::steady_clock;
  // A draw, or a load, that takes longer is a hang: the child is stopped.
  static constexpr std::chrono::milliseconds draw_limit{1000};
  static constexpr std::chrono::milliseconds load_limit{3000};
  // A scene file larger than this is refused without being read.
  static constexpr std::int64_t max_scene_bytes = 64 * 1024 * 1024;

  enum class State {
    waiting,  // no version of the file loaded yet
    loading,  // a child is loading a version
    running,  // the scene is loaded and draws
    failed    // the last version failed; waiting for the next one
  };

  // What one poll() brought.
  struct Update {
    bool loaded = false;  // a version loaded: size() may have changed; ask for a frame
    bool frame = false;   // a new frame is in frame()
    bool failed = false;  // the scene failed; `message` says how
    std::string message;  // one line without its line end, for the terminal
  };

  enum class Mode {
    child,      // in a scene runner process of its own
    in_process  // in this process
  };

  // With an e-paper panel, what each frame brings besides its bits.
  struct PanelCalls {
    // The accent plane too, drawn by mono_scene_draw_accent when the scene
    // has it (else all clear).
    bool accent = false;
    // The refresh the host offers mono_scene_refresh for a frame just
    // drawn (its bits and accent plane); empty: the scene is not asked.
    std::function<MonoRefresh(std::span<const std::uint8_t> frame,
                              std::span<const std::uint8_t> accent)>
        offer;
  };

  // What mono_scene_refresh returned and left in *what.
  struct RefreshAnswer {
    int kind = mono_refresh_none;
    MonoRefresh what{};
  };

  // `scene_path` is watched; `runner_path` is the scene runner executable
  // (default_runner_path() when empty).
  explicit SceneHost(std::string scene_path, std::string runner_path = {});
  SceneHost(std::string scene_path, Mode mode, std::string runner_path = {});
  SceneHost(const SceneHost&) = delete;
  SceneHost& operator=(const SceneHost&) = delete;
  ~SceneHost();

  Update poll(Clock::time_point now = Clock::now());

  // From the next frame asked for on.
  void set_panel_calls(PanelCalls calls) { panel = std::move(calls); }

  // Asks for frame `tick`. While a frame is being drawn, the latest request
  // waits and is sent when it is done. Ignored unless running.
  void request_frame(int tick);
  // Input for the scene; each is followed by a new frame of the last tick
  // asked for. Ignored unless running.
  void command(const char* line);
  void key(int key, bool pressed);
  void click(int x, int y, int button);

  // Loads the file as it is now and waits for the result (up to load_limit).
  // True when it is running.
  bool load_now(std::string& message);
  // Draws `tick` and waits for it (up to draw_limit). True with the frame in
  // frame(); false with the reason in `message`.
  bool draw_now(int tick, std::string& message);

  State state() const { return current_state; }
  Mode mode() const { return run_mode; }
  const std::string& scene_path() const { return path; }
  // The display size of the loaded scene (400 x 300 until one has loaded).
  int width() const { return frame_width; }
  int height() const { return frame_height; }
  // The last good frame, packed (width() * height() + 7) / 8 bytes; all
  // clear before the first. Its tick, 0 before the first.
  const std::vector<std::uint8_t>& frame() const { return last_frame; }
  int frame_tick() const { return last_frame_tick; }
  // The last good frame's accent plane, packed as frame() is; all clear
  // unless the panel calls ask for it and the scene draws one.
  const std::vector<std::uint8_t>& accent() const { return last_accent; }
  // The scene's answer for the last good frame; none when it was not asked
  // (no offer, or no mono_scene_refresh in the scene).
  const std::optional<RefreshAnswer>& refresh_answer() const { return last_answer; }

  // The scene runner that comes with the running program (see helper_files.h).
  static std::string default_runner_path();

 private:
  struct Child {
    pid_t pid = -1;   // the scene runner; -1 once it has been waited for
    int socket = -1;  // -1: no child
    int out = -1;     // its standard output and error, to copy to this process's
    int err = -1;
    bool ended = false;  // it ended by itself, as `status` says
    int status = 0;
  };
  // A version of the scene file being read into a copy of its own.
  struct Reading {
    int source = -1;  // -1: none
    int copy = -1;
    FileSignature signature;
    std::int64_t done = 0;
    int ready = -1;  // a whole copy, checked, to load once the frame being drawn is done
  };

  void look(Update& update, Clock::time_point now);
  void start_version(Update& update, const FileSignature& signature);
  void continue_reading(Update& update);
  void abandon_reading();
  void take_copy(Update& update, int copy);
  void spawn(int copy, Update& update);
  void stop_child();
  void fail(Update& update, const std::string& cause);
  // The scene has loaded with a display of width x height (checked).
  void start_running(int width, int height);
  void send(const protocol::Message& message);
  void send_draw(int tick, Clock::time_point now);
  void poll_child(Update& update, Clock::time_point now);
  void receive(Update& update, Clock::time_point now);
  void take_message(Update& update, const protocol::Message& message, Clock::time_point now);
  void take_drawn(Update& update, Clock::time_point now);
  // The frame being drawn is complete: it becomes the last good one.
  void frame_done(Update& update, Clock::time_point now);
  void check_runner(Update& update, Clock::time_point now);
  void runner_gone(Update& update);
  void copy_output(std::size_t limit);
  std::string where() const;
  void after_input();
  std::string describe_end(int wait_status) const;
  // In process.
  void load_in_process(Update& update);
  void poll_in_process(Update& update);
  void call_in_process(protocol::Call call, const std::function<void()>& function);

  std::string path;
  Mode run_mode;
  std::string runner;
  SettledFile watch;
  // How often the file is looked at (a stat).
  static constexpr std::chrono::milliseconds look_interval{20};
  static constexpr int quiet_poll_interval = 10;
  // How much of a version one poll() reads at most.
  static constexpr std::int64_t read_slice_bytes = 2 * 1024 * 1024;
  static constexpr std::chrono::milliseconds read_slice_time{4};
  int quiet_polls = 0;
  Clock::time_point last_look{};
  // The path is there but is no regular file, and that has been said.
  bool said_not_a_file = false;
  State current_state = State::waiting;
  Child child;
  Reading reading;
  std::vector<std::uint8_t> buffer;
  int frame_fd = -1;
  std::uint8_t* frame_memory = nullptr;
  int frame_width = 400;
  int frame_height = 300;
  std::vector<std::uint8_t> last_frame;
  std::vector<std::uint8_t> last_accent;
  std::optional<RefreshAnswer> last_answer;
  int last_frame_tick = 0;
  PanelCalls panel;
  // What the loaded scene has of the panel's functions (protocol's
  // scene_has_refresh, scene_has_draw_accent).
  std::int32_t scene_functions = 0;
  // What the draw under way asked for besides the frame, and whether its
  // frame waits for the scene's refresh (in drawn_frame, drawn_accent).
  std::int32_t drawing_asks = 0;
  bool awaiting_refresh = false;
  std::vector<std::uint8_t> drawn_frame;
  std::vector<std::uint8_t> drawn_accent;
  // The frame being drawn (0: none) and since when; the one to draw next.
  int drawing_tick = 0;
  Clock::time_point drawing_since{};
  Clock::time_point loading_since{};
  int pending_tick = 0;
  int last_requested_tick = 0;
  // In process: the scene, and a failure of an input call to report.
  SceneLibrary library;
  std::string input_failure;
};

}  // namespace preview
