/*
 * Runs a scene, either in a child process or in this one, and keeps its last good frame. poll()
 * drives it: it looks at the file, starts a version that has settled, takes in the child's answers
 * and enforces the time limits. Requests and input go out between polls, and their results come
 * back in the Update of a later poll(). One draw is in flight at a time: drawing_tick is the one
 * being drawn, pending_tick the one to draw next, and 0 means none in both. Failures go through
 * fail(), which leaves the last frame as it was.
 */
#include "preview/scene_host.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "preview/helper_files.h"
#include "renderer/low_level_renderer.h"

namespace preview {

namespace {

using namespace std::chrono_literals;

std::string signal_name(int signal_number) {
  switch (signal_number) {
    case SIGSEGV:
      return "segmentation fault (SIGSEGV)";
    case SIGBUS:
      return "bus error (SIGBUS)";
    case SIGFPE:
      return "arithmetic fault (SIGFPE)";
    case SIGILL:
      return "illegal instruction (SIGILL)";
    case SIGABRT:
      return "abort (SIGABRT)";
    case SIGTRAP:
      return "trap (SIGTRAP)";
    case SIGSYS:
      return "bad system call (SIGSYS)";
    case SIGKILL:
      return "killed (SIGKILL)";
    case SIGTERM:
      return "terminated (SIGTERM)";
    default:
      return "signal " + std::to_string(signal_number);
  }
}

bool read_whole_file(const std::string& path, std::vector<std::uint8_t>& out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.clear();
  std::uint8_t buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) out.insert(out.end(), buffer, buffer + n);
  close(fd);
  // Only end of file gives 0, so an error after some bytes is a failure too. An empty file
  // succeeds with no bytes.
  return n == 0;
}

// Writes `bytes` to a new private file in the temporary directory; its path,
// or empty.
std::string write_private_copy(const std::vector<std::uint8_t>& bytes) {
  const char* dir = std::getenv("TMPDIR");
  std::string name =
      std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/mono-scene-XXXXXX.so";
  // mkstemps fills in the X's in `name` itself; 3 is the length of the ".so" that follows them.
  const int fd = mkstemps(name.data(), 3);
  if (fd < 0) return {};
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  if (done != bytes.size()) {
    unlink(name.c_str());
    return {};
  }
  return name;
}

}  // namespace

SceneHost::SceneHost(std::string scene_path, std::string runner_path)
    : SceneHost(std::move(scene_path), Mode::child, std::move(runner_path)) {}

SceneHost::SceneHost(std::string scene_path, Mode mode, std::string runner_path)
    : path(std::move(scene_path)),
      run_mode(mode),
      runner(runner_path.empty() ? default_runner_path() : std::move(runner_path)),
      last_frame(packed_frame_bytes(frame_width, frame_height)) {
  if (run_mode == Mode::in_process) return;
  // The frame memory is made once and shared with each child in turn. If making it fails,
  // frame_memory stays null and spawn() reports it.
  frame_fd = memfd_create("mono-scene-frame", MFD_CLOEXEC);
  if (frame_fd >= 0 && ftruncate(frame_fd, protocol::frame_memory_size) == 0) {
    void* memory =
        mmap(nullptr, protocol::frame_memory_size, PROT_READ | PROT_WRITE, MAP_SHARED, frame_fd, 0);
    if (memory != MAP_FAILED) frame_memory = static_cast<std::uint8_t*>(memory);
  }
}

// In process, the scene stays loaded to the end: threads it may have
// started would run on in code that was gone.
SceneHost::~SceneHost() {
  stop_child();
  if (frame_memory != nullptr) munmap(frame_memory, protocol::frame_memory_size);
  if (frame_fd >= 0) close(frame_fd);
}

std::string SceneHost::default_runner_path() { return helper_path(scene_runner_name); }

SceneHost::Update SceneHost::poll(Clock::time_point now) {
  Update update;
  if (now - last_look >= look_interval) {
    last_look = now;
    const FileSignature signature = file_signature(path);
    if (watch.observe(signature, now, file_age(signature))) start_version(update, signature);
  }
  if (run_mode == Mode::in_process) {
    poll_in_process(update);
    return update;
  }
  // A child waiting for its next request has nothing to say; the others are
  // listened to on every call.
  const bool expecting = current_state == State::loading || drawing_tick != 0;
  // A child that owes no answer is still heard once in quiet_poll_interval polls, which is how its
  // unexpected end is noticed.
  if (child.socket >= 0 && (expecting || ++quiet_polls >= quiet_poll_interval)) {
    quiet_polls = 0;
    receive(update, now);
  }
  // Checked after receive(), so an answer that is already waiting counts as in time. If receive()
  // has just failed the scene, the state is neither loading nor running and no second failure is
  // reported.
  if (current_state == State::loading && now - loading_since > load_limit) {
    fail(update, "hung: loading took more than " + std::to_string(load_limit.count() / 1000) +
                     " s; stopped it");
  } else if (current_state == State::running && drawing_tick != 0 &&
             now - drawing_since > draw_limit) {
    fail(update, "hung: tick " + std::to_string(drawing_tick) + " was not drawn within " +
                     std::to_string(draw_limit.count() / 1000) + " s; stopped it");
  }
  return update;
}

void SceneHost::start_version(Update& update, const FileSignature& signature) {
  // Only loading in process sets the handle. A version refused for its size has its handle cleared
  // again, so a later one can still be tried.
  if (library.handle != nullptr) {
    update.message = "scene " + path +
                     ": changed; not loaded again (--in-process uses the first version "
                     "that loads: start mono-preview again for this one)";
    return;
  }
  stop_child();
  std::vector<std::uint8_t> bytes;
  // The signature is taken again after the read: a write in between shows in the size or the time,
  // and a mixture of two versions is not loaded.
  if (!read_whole_file(path, bytes) || file_signature(path) != signature) {
    watch.retry();  // changed while it was read: wait for it to settle again
    return;
  }
  const std::string problem = shared_library_problem(bytes);
  if (!problem.empty()) {
    fail(update, problem);
    return;
  }
  if (run_mode == Mode::in_process) {
    load_in_process(update);
    return;
  }
  // A build may rewrite `path` in place at any moment; the copy keeps the bytes that were just
  // checked.
  const std::string copy = write_private_copy(bytes);
  if (copy.empty()) {
    fail(update, std::string("cannot make a private copy: ") + std::strerror(errno));
    return;
  }
  spawn(copy, update);
}

// Takes over the file `copy`: it is removed here on failure, and otherwise belongs to `child`,
// whose end or successful load removes it. The sockets are SOCK_SEQPACKET, so each recv() gives
// one message and never parts of two.
void SceneHost::spawn(const std::string& copy, Update& update) {
  int sockets[2];
  if (frame_memory == nullptr ||
      socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) {
    unlink(copy.c_str());
    fail(update, "cannot set up the scene runner's shared memory or socket");
    return;
  }
  // Cleared before the fork, so that describe_end() does not blame the new child's end on a call
  // the previous one was in.
  auto* header = reinterpret_cast<protocol::FrameHeader*>(frame_memory);
  header->call = protocol::Call::none;
  header->tick = 0;
  const char* argv[] = {runner.c_str(), copy.c_str(), path.c_str(), nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    const int socket_copy = fcntl(sockets[1], F_DUPFD, 10);
    const int frame_copy = fcntl(frame_fd, F_DUPFD, 10);
    // Both copies are at 10 or above, so the first dup2 cannot overwrite the source of the second,
    // as it could if frame_fd had the number of runner_socket_fd. Descriptors made by F_DUPFD and
    // dup2 also lack close-on-exec, so the targets outlive execv.
    dup2(socket_copy, protocol::runner_socket_fd);
    dup2(frame_copy, protocol::runner_frame_fd);
    const int null = open("/dev/null", O_RDONLY);  // typed input is the window's, not the scene's
    // 0 means that standard input was closed and /dev/null has already taken its place.
    if (null > 0) dup2(null, 0);
    close_range(protocol::runner_frame_fd + 1, ~0u, 0);
    execv(argv[0], const_cast<char* const*>(argv));
    // describe_end() reads 127 with no call noted as a runner that could not be started. _exit
    // leaves the host's exit handlers and buffered output alone.
    _exit(127);
  }
  // While the host held this end open, the child's death would not close the connection, and
  // receive() would not learn of it.
  close(sockets[1]);
  if (pid < 0) {
    close(sockets[0]);
    unlink(copy.c_str());
    fail(update, "cannot start the scene runner");
    return;
  }
  child = {pid, sockets[0], copy};
  current_state = State::loading;
  loading_since = Clock::now();
  drawing_tick = 0;
  pending_tick = 0;
}

// The pid must be positive: receive() sets it to -1 once the child is reaped, and kill(-1) would
// signal every process the host may signal. Waiting after SIGKILL leaves no zombie. A second call
// finds nothing to do.
void SceneHost::stop_child() {
  if (child.pid > 0) {
    kill(child.pid, SIGKILL);
    while (waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (child.socket >= 0) close(child.socket);
  if (!child.copy.empty()) unlink(child.copy.c_str());
  child = {};
}

// The file's signature stays taken, so a version that failed is not tried again until the file
// changes.
void SceneHost::fail(Update& update, const std::string& cause) {
  stop_child();
  current_state = State::failed;
  drawing_tick = 0;
  pending_tick = 0;
  update.failed = true;
  update.message = "scene " + path + ": " + cause;
}

// The frame memory outlives the child, so its header still holds the call and tick noted before
// the end. That also tells a scene that exits with 127 while drawing from a runner that did not
// start: only the latter has no call noted.
std::string SceneHost::describe_end(int status) const {
  const auto& header = *reinterpret_cast<const protocol::FrameHeader*>(frame_memory);
  const std::string where = describe_call(header.call, header.tick);
  if (WIFSIGNALED(status)) return "crashed: " + signal_name(WTERMSIG(status)) + " " + where;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && header.call == protocol::Call::none) {
    return "the scene runner " + runner + " could not be started";
  }
  if (WIFEXITED(status)) {
    return "ended with exit status " + std::to_string(WEXITSTATUS(status)) + " " + where;
  }
  return "ended " + where;
}

// MSG_DONTWAIT drops a message when the socket is full instead of blocking the window, and
// MSG_NOSIGNAL keeps a child that has ended from killing the host with SIGPIPE.
void SceneHost::send(const protocol::Message& message) {
  if (child.socket < 0) return;
  // A child that does not read any more is caught by the draw limit.
  ::send(child.socket, &message, sizeof message, MSG_DONTWAIT | MSG_NOSIGNAL);
}

void SceneHost::send_draw(int tick, Clock::time_point now) {
  protocol::Message message;
  message.kind = protocol::Kind::draw;
  message.a = tick;
  send(message);
  // Set even if the message was not delivered, so that the draw limit runs for it as well.
  drawing_tick = tick;
  drawing_since = now;
}

void SceneHost::receive(Update& update, Clock::time_point now) {
  for (;;) {
    protocol::Message message;
    const ssize_t n = recv(child.socket, &message, sizeof message, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    // A child that ends with a request of ours unread resets the connection:
    // that is said once, ahead of what it sent before it ended.
    if (n < 0 && errno == ECONNRESET) continue;
    if (n <= 0) {
      // The child has gone: find out how.
      int status = 0;
      // The connection can close a little before the process can be reaped, so its status is
      // awaited for up to a second; without it the message can only say that the connection
      // closed.
      const auto deadline = Clock::now() + 1s;
      pid_t done;
      while ((done = waitpid(child.pid, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
      }
      const auto& header = *reinterpret_cast<const protocol::FrameHeader*>(frame_memory);
      std::string cause = done == child.pid
                              ? describe_end(status)
                              : "closed its connection " + describe_call(header.call, header.tick);
      // Already reaped, so its number may belong to another process by now; stop_child() must not
      // signal it.
      if (done == child.pid) child.pid = -1;
      fail(update, cause);
      return;
    }
    if (n != sizeof message) continue;
    message.text[sizeof message.text - 1] = '\0';
    switch (message.kind) {
      case protocol::Kind::loaded: {
        current_state = State::running;
        // The scene is loaded, so the copy's name is no longer needed. Removing it now leaves
        // nothing behind if the host is killed later.
        unlink(child.copy.c_str());
        child.copy.clear();
        // A new version of the same size keeps the old picture until its first frame comes;
        // another size starts from a blank frame.
        if (message.a != frame_width || message.b != frame_height) {
          frame_width = message.a;
          frame_height = message.b;
          last_frame.assign(packed_frame_bytes(frame_width, frame_height), 0);
        }
        update.loaded = true;
        update.message = "scene " + path + ": loaded, " + std::to_string(frame_width) + " x " +
                         std::to_string(frame_height);
        break;
      }
      case protocol::Kind::drawn:
        if (message.a == drawing_tick) {
          // Copied before the next draw is sent, because the child clears and redraws this same
          // memory as soon as it gets one.
          std::memcpy(last_frame.data(), frame_memory + protocol::frame_offset, last_frame.size());
          last_frame_tick = drawing_tick;
          update.frame = true;
          drawing_tick = 0;
          if (pending_tick != 0) {
            const int tick = pending_tick;
            pending_tick = 0;
            send_draw(tick, now);
          }
        }
        break;
      case protocol::Kind::failed:
        // fail() has closed the socket, so the loop must not go round again.
        fail(update, message.text);
        return;
      default:
        break;
    }
  }
}

// `tick` must not be 0, which stands for no request. Requests made during a draw replace each
// other: with 4 being drawn, asking for 5, 6 and 7 draws only 7 next.
void SceneHost::request_frame(int tick) {
  if (current_state != State::running) return;
  last_requested_tick = tick;
  if (run_mode == Mode::in_process) {
    pending_tick = tick;  // drawn by the next poll()
  } else if (drawing_tick != 0) {
    pending_tick = tick;
  } else {
    send_draw(tick, Clock::now());
  }
}

// Draws the last requested tick again, so that the effect of the input shows even while time
// stands still. Before any request that is tick 1, since 0 means none.
void SceneHost::after_input() { request_frame(last_requested_tick > 0 ? last_requested_tick : 1); }

void SceneHost::command(const char* line) {
  if (current_state != State::running) return;
  if (run_mode == Mode::in_process) {
    if (library.command != nullptr) {
      call_in_process(protocol::Call::command, [&] { library.command(line); });
    }
    after_input();
    return;
  }
  protocol::Message message;
  message.kind = protocol::Kind::command;
  // A longer line is cut to fit; the runner puts a terminator in the last byte again when it
  // receives the message.
  std::strncpy(message.text, line, sizeof message.text - 1);
  send(message);
  // Sent after the command on the same ordered socket, so the scene handles the command before it
  // draws, unless a draw is still in flight; then the new one waits in pending_tick.
  after_input();
}

void SceneHost::key(int key, bool pressed) {
  if (current_state != State::running) return;
  if (run_mode == Mode::in_process) {
    if (library.key != nullptr) {
      call_in_process(protocol::Call::key, [&] { library.key(key, pressed); });
    }
    // A frame is asked for even if the scene takes no keys, and for a release as well as a press.
    after_input();
    return;
  }
  protocol::Message message;
  message.kind = protocol::Kind::key;
  message.a = key;
  message.b = pressed ? 1 : 0;
  send(message);
  after_input();
}

void SceneHost::click(int x, int y, int button) {
  if (current_state != State::running) return;
  if (run_mode == Mode::in_process) {
    if (library.click != nullptr) {
      call_in_process(protocol::Call::click, [&] { library.click(x, y, button); });
    }
    after_input();
    return;
  }
  // The position goes out as given; it is not compared with the frame's size here.
  protocol::Message message;
  message.kind = protocol::Kind::click;
  message.a = x;
  message.b = y;
  message.c = button;
  send(message);
  after_input();
}

void SceneHost::load_in_process(Update& update) {
  std::string cause;
  if (!open_scene_library(path, library, cause)) {
    fail(update, cause);
    return;
  }
  // The size of a scene that has no size function, the same as in the runner.
  int width = 400;
  int height = 300;
  if (library.size != nullptr) {
    cause = call_scene(protocol::Call::size, 0, [&] { library.size(&width, &height); });
    if (cause.empty()) cause = display_size_problem(width, height);
  }
  if (!cause.empty()) {
    // The handle is cleared with the rest, or start_version() would take this refused version for
    // a loaded one.
    dlclose(library.handle);
    library = {};
    fail(update, cause);
    return;
  }
  current_state = State::running;
  if (width != frame_width || height != frame_height) {
    frame_width = width;
    frame_height = height;
    last_frame.assign(packed_frame_bytes(frame_width, frame_height), 0);
  }
  drawing_tick = 0;
  pending_tick = 0;
  update.loaded = true;
  update.message = "scene " + path + ": loaded, " + std::to_string(frame_width) + " x " +
                   std::to_string(frame_height) + ", in this process";
}

void SceneHost::call_in_process(protocol::Call call, const std::function<void()>& function) {
  // After a failure nothing more is asked of the scene; the next poll()
  // reports it.
  if (input_failure.empty()) input_failure = call_scene(call, last_frame_tick, function);
}

void SceneHost::poll_in_process(Update& update) {
  // Comes before drawing, so a scene that failed on input is not called once more for the pending
  // tick.
  if (!input_failure.empty()) {
    fail(update, input_failure);
    input_failure.clear();
    return;
  }
  if (current_state != State::running || pending_tick == 0) return;
  const int tick = pending_tick;
  pending_tick = 0;
  // Drawn aside, so that a frame that fails leaves the last good one.
  std::vector<std::uint8_t> bits(last_frame.size(), 0);
  LowLevelRenderer renderer(bits.data(), frame_width, frame_height);
  const std::string failure =
      call_scene(protocol::Call::draw, tick, [&] { library.draw(renderer, tick); });
  if (!failure.empty()) {
    fail(update, failure);
    return;
  }
  last_frame.swap(bits);
  last_frame_tick = tick;
  update.frame = true;
}

// Blocks until the scene is loaded or has failed, calling poll() every 5 ms.
bool SceneHost::load_now(std::string& message) {
  if (!file_signature(path).exists) {
    message = "scene " + path + ": no such file yet; it is shown once it is there";
    return false;
  }
  // Time to settle, then to load, and a second more, so that poll() reaches its own load limit
  // first and its message names the cause.
  const auto deadline = Clock::now() + SettledFile::default_settle + load_limit + 1s;
  while (Clock::now() < deadline) {
    Update update = poll();
    if (update.failed) {
      message = update.message;
      return false;
    }
    if (update.loaded) {
      message = update.message;
      return true;
    }
    std::this_thread::sleep_for(5ms);
  }
  message = "scene " + path + ": did not load";
  return false;
}

bool SceneHost::draw_now(int tick, std::string& message) {
  request_frame(tick);
  if (current_state != State::running) {
    message = "scene " + path + ": not loaded";
    return false;
  }
  const auto deadline = Clock::now() + draw_limit + 1s;
  while (Clock::now() < deadline) {
    Update update = poll();
    if (update.failed) {
      message = update.message;
      return false;
    }
    // The tick alone is not enough. If tick 7 is being drawn when a key comes, 7 is pending as
    // well; the first answer may predate the key, and poll() has by then sent the second request.
    // Waiting until both ticks are 0 returns the later frame.
    if (update.frame && last_frame_tick == tick && drawing_tick == 0 && pending_tick == 0) {
      return true;
    }
    std::this_thread::sleep_for(1ms);
  }
  message = "scene " + path + ": tick " + std::to_string(tick) + " was not drawn";
  return false;
}

}  // namespace preview
