/*
 * Runs a scene library that may be rebuilt at any time, in a separate runner process or in this
 * one, and collects the frames it draws. Work advances through poll(): it looks at the file, reads
 * a settled version into a private memory file slice by slice, starts a runner on that copy in
 * place of the old one, and handles the runner's messages. Requests and answers travel over a
 * socket, pixels through shared frame memory. One draw is outstanding at a time, marked by a
 * nonzero drawing_tick; the latest further request waits in pending_tick. A scene that fails ends
 * in fail(), which stops the runner and words the update.
 */
#include "preview/scene/scene_host.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "preview/scene/helper_files.h"
#include "preview/scene/scene_process.h"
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

// Writes all of `bytes`; false with errno set when it cannot.
bool write_all(int fd, const std::uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    // A write may take fewer bytes than it was given; the loop then goes on from the first byte
    // not yet written.
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A result of 0 sets no errno, and the caller prints strerror(errno), so it is given a cause
      // here.
      if (n == 0) errno = EIO;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void close_if_open(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Whether the other end of `socket` has closed (and so a read of 0 bytes
// was its end, not an empty message).
bool peer_closed(int socket) {
  // POLLHUP and POLLERR are reported unasked, while POLLRDHUP has to be requested. The timeout of
  // 0 makes this a look and not a wait.
  pollfd entry{socket, POLLRDHUP, 0};
  return poll(&entry, 1, 0) == 1 && (entry.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
}

// A line from the scene for the terminal: no control characters.
std::string printable(const char* text) {
  std::string out;
  for (const char* c = text; *c != '\0'; ++c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and the parts
    // of a UTF-8 character would turn into spaces. "a\nb" becomes "a b".
    out += static_cast<unsigned char>(*c) < ' ' || *c == '\x7f' ? ' ' : *c;
  }
  return out;
}

// The value comes from another process and need not be one of the enumerators, so anything but the
// runner's regular answers is given as a number.
std::string kind_name(protocol::Kind kind) {
  switch (kind) {
    case protocol::Kind::loaded:
      return "\"loaded\"";
    case protocol::Kind::drawn:
      return "\"drawn\"";
    case protocol::Kind::refreshed:
      return "\"refreshed\"";
    default:
      return "kind " + std::to_string(static_cast<std::int32_t>(kind));
  }
}

}  // namespace

SceneHost::SceneHost(std::string scene_path, std::string runner_path)
    : SceneHost(std::move(scene_path), Mode::child, std::move(runner_path)) {}

// Members are initialised in the order the class declares them, so last_frame has to be declared
// before last_accent, which takes its size, and after frame_width and frame_height.
SceneHost::SceneHost(std::string scene_path, Mode mode, std::string runner_path)
    : path(std::move(scene_path)),
      run_mode(mode),
      runner(runner_path.empty() ? default_runner_path() : std::move(runner_path)),
      last_frame(packed_frame_bytes(frame_width, frame_height)),
      last_accent(last_frame.size()) {
  if (run_mode == Mode::in_process) return;
  // Sealed at its size: the runner cannot shrink it under this process's
  // reads.
  frame_fd = memfd_create("mono-scene-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  // F_SEAL_SEAL closes the set of seals, so the runner, which gets this same descriptor, cannot
  // add one either. If any step fails, frame_memory stays null, and spawn() reports that when a
  // scene is to be started.
  if (frame_fd >= 0 && ftruncate(frame_fd, protocol::frame_memory_size) == 0 &&
      fcntl(frame_fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) == 0) {
    void* memory =
        mmap(nullptr, protocol::frame_memory_size, PROT_READ | PROT_WRITE, MAP_SHARED, frame_fd, 0);
    if (memory != MAP_FAILED) frame_memory = static_cast<std::uint8_t*>(memory);
  }
}

// In process, the scene stays loaded to the end: threads it may have
// started would run on in code that was gone.
SceneHost::~SceneHost() {
  stop_child();
  abandon_reading();
  if (frame_memory != nullptr) munmap(frame_memory, protocol::frame_memory_size);
  if (frame_fd >= 0) close(frame_fd);
}

std::string SceneHost::default_runner_path() { return helper_path(scene_runner_name); }

// Does one round without waiting for the scene's file or a draw in the runner. The order matters:
// look() may drop a half-read version before continue_reading() would go on with it, and messages
// are taken before a ready version replaces the runner, so a frame that has just arrived is not
// lost. Once a step has failed, the reading and listening steps are left for the next call.
SceneHost::Update SceneHost::poll(Clock::time_point now) {
  Update update;
  if (now - last_look >= look_interval) {
    last_look = now;
    look(update, now);
  }
  if (reading.source >= 0 && !update.failed) continue_reading(update);
  if (run_mode == Mode::in_process) {
    if (!update.failed) poll_in_process(update);
    return update;
  }
  if (child.socket >= 0 && !update.failed) poll_child(update, now);
  // A new version replaces the scene once the frame it draws is done.
  if (reading.ready >= 0 && (current_state != State::running || drawing_tick == 0)) {
    // Cleared before spawn() takes the descriptor over: spawn() closes it on each of its paths,
    // and abandon_reading() must not close it a second time. A runner that is still loading, or
    // none at all, is replaced without waiting.
    const int copy = reading.ready;
    reading.ready = -1;
    stop_child();
    spawn(copy, update);
  }
  return update;
}

void SceneHost::poll_child(Update& update, Clock::time_point now) {
  copy_output(64 * 1024);
  // A child waiting for its next request has nothing to say; the others are
  // listened to on every call.
  const bool expecting = current_state == State::loading || drawing_tick != 0;
  // While the runner is idle its socket and its end are looked at only on each
  // quiet_poll_interval-th call; its output is copied on every call.
  if (expecting || ++quiet_polls >= quiet_poll_interval) {
    quiet_polls = 0;
    receive(update, now);
    if (child.socket >= 0 && !update.failed) check_runner(update, now);
  }
  if (child.socket < 0 || update.failed) return;
  // The limits are tested after receive(), so an answer that was already waiting in the socket
  // still counts, even if this poll() comes late.
  if (current_state == State::loading && now - loading_since > load_limit) {
    fail(update, "hung: loading took more than " + std::to_string(load_limit.count() / 1000) +
                     " s; stopped it");
  } else if (current_state == State::running && drawing_tick != 0 &&
             now - drawing_since > draw_limit) {
    fail(update, "hung: tick " + std::to_string(drawing_tick) + " was not drawn within " +
                     std::to_string(draw_limit.count() / 1000) + " s; stopped it");
  }
}

// Looks at the path once and passes its signature to the watch, which decides whether a version is
// due. A missing file is no failure: the scene that is running goes on, and the next version is
// picked up when it appears.
void SceneHost::look(Update& update, Clock::time_point now) {
  const FileSignature signature = file_signature(path);
  if (signature.exists) {
    said_not_a_file = false;
  } else {
    // A directory, a pipe, ... in its place: said once, and never opened.
    const std::string kind = other_kind_of_file(path);
    if (kind.empty()) {
      said_not_a_file = false;
    } else if (!said_not_a_file) {
      said_not_a_file = true;
      abandon_reading();
      if (library.handle != nullptr) {
        update.message =
            "scene " + path + ": changed; not loaded again (it is now not a regular file)";
      } else {
        fail(update, "not a regular file (" + kind + ")");
      }
    }
  }
  if (watch.observe(signature, now, file_age(signature))) start_version(update, signature);
}

// Opens a settled version, checks its first bytes and sets up the copy that continue_reading()
// fills. A version that is refused here ends the running scene through fail(), while one that is
// found changing goes back to the watch and leaves the scene running.
void SceneHost::start_version(Update& update, const FileSignature& signature) {
  if (library.handle != nullptr) {
    update.message = "scene " + path +
                     ": changed; not loaded again (--in-process uses the first version "
                     "that loads: start mono-preview again for this one)";
    return;
  }
  abandon_reading();
  if (signature.size > max_scene_bytes) {
    fail(update, "too large (" + std::to_string(signature.size) + " bytes; a scene is at most " +
                     std::to_string(max_scene_bytes / (1024 * 1024)) + " MiB); not read");
    return;
  }
  // Not blocking: whatever took the file's place meanwhile (a pipe) is
  // found by its signature, unread.
  const int source = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (source < 0) {
    if (errno == ENOENT) {
      // The file went away between the look and the open, as happens while a build replaces it, so
      // this is no failure.
      watch.retry();
    } else {
      fail(update, std::string("cannot be read: ") + std::strerror(errno));
    }
    return;
  }
  std::uint8_t head[elf_header_size];
  // A file shorter than the header buffer is read whole: one of 20 bytes gives wanted = 20, and
  // elf_header_problem() words what is missing.
  const std::size_t wanted =
      std::min<std::size_t>(sizeof head, static_cast<std::size_t>(signature.size));
  // The signature of the open descriptor must equal the one that settled, or another file has come
  // to the path. pread leaves the file offset at 0, where continue_reading() starts.
  const ssize_t got = file_signature(source) == signature ? pread(source, head, wanted, 0) : -1;
  if (got != static_cast<ssize_t>(wanted)) {
    close(source);
    watch.retry();  // changed meanwhile: once it is steady again
    return;
  }
  const std::string problem = elf_header_problem({head, wanted});
  if (!problem.empty()) {
    close(source);
    fail(update, problem);
    return;
  }
  const int copy = memfd_create("mono-scene", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (copy < 0) {
    close(source);
    fail(update, std::string("cannot make a private copy: ") + std::strerror(errno));
    return;
  }
  // From here reading owns both descriptors; abandon_reading() closes them.
  reading = {source, copy, signature, 0};
}

void SceneHost::continue_reading(Update& update) {
  if (buffer.empty()) buffer.resize(256 * 1024);
  const auto start = Clock::now();
  std::int64_t budget = read_slice_bytes;
  while (reading.done < reading.signature.size && budget > 0 &&
         Clock::now() - start < read_slice_time) {
    const std::size_t want = static_cast<std::size_t>(std::min(
        {static_cast<std::int64_t>(buffer.size()), reading.signature.size - reading.done, budget}));
    const ssize_t n = read(reading.source, buffer.data(), want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Shorter than it was: being rewritten.
      abandon_reading();
      watch.retry();
      return;
    }
    if (!write_all(reading.copy, buffer.data(), static_cast<std::size_t>(n))) {
      const std::string cause = std::strerror(errno);
      abandon_reading();
      fail(update, "cannot make a private copy: " + cause);
      return;
    }
    reading.done += n;
    budget -= n;
  }
  if (reading.done < reading.signature.size) return;
  // The whole version, if it is still the one at the path, unchanged.
  std::uint8_t more;
  // Three things can have gone wrong since the start: the file grew (a further byte can be read),
  // it was written in place (the descriptor's signature differs), or another file was put at the
  // path (the path's signature differs). Any of them sends the version back to the watch.
  const bool steady = read(reading.source, &more, 1) == 0 &&
                      file_signature(reading.source) == reading.signature &&
                      file_signature(path) == reading.signature;
  if (!steady) {
    abandon_reading();
    watch.retry();
    return;
  }
  const int copy = reading.copy;
  // Taken out of reading first, so that abandon_reading() closes the source and leaves the copy
  // open for take_copy().
  reading.copy = -1;
  abandon_reading();
  take_copy(update, copy);
}

void SceneHost::abandon_reading() {
  close_if_open(reading.source);
  close_if_open(reading.copy);
  close_if_open(reading.ready);
  reading = {};
}

void SceneHost::take_copy(Update& update, int copy) {
  // Sealed, it is what was checked for good.
  std::string problem;
  const auto size = static_cast<std::size_t>(lseek(copy, 0, SEEK_END));
  // The seals go on before the check. In the other order the bytes could still change between
  // being checked and being loaded.
  if (fcntl(copy, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
    problem = std::string("cannot make a private copy: ") + std::strerror(errno);
  } else if (size == 0) {
    problem = shared_library_problem({});
  } else {
    void* bytes = mmap(nullptr, size, PROT_READ, MAP_SHARED, copy, 0);
    if (bytes == MAP_FAILED) {
      problem = std::string("cannot make a private copy: ") + std::strerror(errno);
    } else {
      problem = shared_library_problem({static_cast<const std::uint8_t*>(bytes), size});
      munmap(bytes, size);
    }
  }
  if (!problem.empty()) {
    close(copy);
    fail(update, problem);
    return;
  }
  if (run_mode == Mode::in_process) {
    close(copy);  // it is loaded from its own file, for a debugger
    load_in_process(update);
    return;
  }
  // Only marked as ready: poll() starts it, once the frame being drawn is done.
  reading.ready = copy;
}

// Takes ownership of copy and starts a runner on it. The runner finds its descriptors by number: 0
// to 2 are its standard streams, 3 the socket, 4 the frame memory and 5 the library copy. It
// counts as loading until its "loaded" message arrives.
void SceneHost::spawn(int copy, Update& update) {
  int sockets[2] = {-1, -1};
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  // The && chain stops at the first failure; descriptors not yet made are still -1, which is how
  // the clean-up below tells them from open ones.
  const bool ready = frame_memory != nullptr && null >= 0 &&
                     socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) == 0 &&
                     pipe2(out, O_CLOEXEC) == 0 && pipe2(err, O_CLOEXEC) == 0;
  if (!ready) {
    for (int fd : {copy, null, sockets[0], sockets[1], out[0], out[1], err[0], err[1]}) {
      if (fd >= 0) close(fd);
    }
    fail(update, "cannot set up the scene runner's shared memory, socket or pipes");
    return;
  }
  auto* header = reinterpret_cast<protocol::FrameHeader*>(frame_memory);
  // Reset before the fork, so that describe_end() can tell a runner that never started from one
  // that ended during a call, and so that no call of the previous scene is blamed.
  header->call = protocol::Call::none;
  header->tick = 0;
  // Built before the fork, since the child may not allocate memory.
  const char* argv[] = {runner.c_str(), path.c_str(), nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec. A session of its own:
    // no controlling terminal, and no signal of this process's group.
    setsid();
    // Each descriptor to its place, by way of a copy above them all.
    const int given[] = {null, out[1], err[1], sockets[1], frame_fd, copy};
    // Copied to 10 and above first, because a given descriptor may already have a number from 0 to
    // 5: if the socket were 1, putting the output pipe at 1 would close it before its turn. The
    // dup2 calls below then also leave the targets without close-on-exec, so they survive execv.
    int moved[6];
    for (int i = 0; i < 6; ++i) {
      moved[i] = fcntl(given[i], F_DUPFD, 10);
      if (moved[i] < 0) _exit(127);
    }
    for (int i = 0; i < 6; ++i) {
      if (dup2(moved[i], i) != i) _exit(127);
    }
    // Closes the high copies and whatever else was inherited from 6 up, so the runner starts with
    // its six descriptors alone.
    close_range(6, ~0u, 0);
    execv(argv[0], const_cast<char* const*>(argv));
    _exit(127);
  }
  // The runner's ends must not stay open here: as long as this process held sockets[1], the socket
  // would never show the runner's end as closed.
  for (int fd : {copy, null, sockets[1], out[1], err[1]}) close(fd);
  if (pid < 0) {
    for (int fd : {sockets[0], out[0], err[0]}) close(fd);
    fail(update, "cannot start the scene runner");
    return;
  }
  // copy_output() reads until nothing is left, which would block on an open but empty pipe.
  for (int fd : {out[0], err[0]}) fcntl(fd, F_SETFL, O_NONBLOCK);
  child = {};
  child.pid = pid;
  child.socket = sockets[0];
  child.out = out[0];
  child.err = err[0];
  current_state = State::loading;
  loading_since = Clock::now();
  drawing_tick = 0;
  pending_tick = 0;
  awaiting_refresh = false;
  scene_functions = 0;
}

// Ends the runner with its descendants, passes on its last output and resets child. Calling it
// without a runner does nothing of note, which fail() and poll() rely on. A runner that was
// already reaped has pid -1, so no signal goes to a pid the system may have given to another
// process.
void SceneHost::stop_child() {
  if (child.pid > 0) {
    // Stopped, it reaps nothing while everything below it is ended: the
    // dead keep their pids, the orphans come back to it.
    kill(child.pid, SIGSTOP);
    end_descendants(child.pid);
    kill(child.pid, SIGKILL);
    while (waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  // What it wrote before it went, before the line that says so.
  copy_output(16 * 1024 * 1024);
  close_if_open(child.socket);
  close_if_open(child.out);
  close_if_open(child.err);
  child = {};
}

// The limit is tested before each read, so the last chunk may pass it: with 65000 of 65536 bytes
// copied, one more read of up to 16384 is made. It keeps a scene that prints without end from
// holding poll() here.
void SceneHost::copy_output(std::size_t limit) {
  const std::pair<int, std::FILE*> streams[] = {{child.out, stdout}, {child.err, stderr}};
  for (const auto& [fd, stream] : streams) {
    if (fd < 0) continue;
    char chunk[16384];
    std::size_t copied = 0;
    ssize_t n;
    while (copied < limit && (n = read(fd, chunk, sizeof chunk)) > 0) {
      std::fwrite(chunk, 1, static_cast<std::size_t>(n), stream);
      copied += static_cast<std::size_t>(n);
    }
    if (copied > 0) std::fflush(stream);
  }
}

void SceneHost::start_running(int width, int height) {
  current_state = State::running;
  // With an unchanged size the old picture stays until the new scene has drawn its first frame;
  // with a new size the buffers must be cleared, as their length and row layout no longer fit.
  if (width != frame_width || height != frame_height) {
    frame_width = width;
    frame_height = height;
    last_frame.assign(packed_frame_bytes(frame_width, frame_height), 0);
    last_accent.assign(last_frame.size(), 0);
  }
}

// The cause is put together by the caller, often with where(), before the runner is stopped here.
// last_frame and last_accent are not touched, so the last good picture remains. Neither is
// reading: a newer version on its way in is still started.
void SceneHost::fail(Update& update, const std::string& cause) {
  stop_child();
  current_state = State::failed;
  drawing_tick = 0;
  pending_tick = 0;
  awaiting_refresh = false;
  update.failed = true;
  update.message = "scene " + path + ": " + cause;
}

// The frame memory is mapped in this process too, so the call and tick noted there can still be
// read after the runner has died.
std::string SceneHost::where() const {
  const auto& header = *reinterpret_cast<const protocol::FrameHeader*>(frame_memory);
  return describe_call(header.call, header.tick);
}

std::string SceneHost::describe_end(int status) const {
  const auto& header = *reinterpret_cast<const protocol::FrameHeader*>(frame_memory);
  if (WIFSIGNALED(status)) return "crashed: " + signal_name(WTERMSIG(status)) + " " + where();
  // 127 is the status spawn()'s child exits with when it cannot start the runner. A scene may exit
  // with 127 as well, but then the header already names a call.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && header.call == protocol::Call::none) {
    return "the scene runner " + runner + " could not be started";
  }
  if (WIFEXITED(status)) {
    return "ended with exit status " + std::to_string(WEXITSTATUS(status)) + " " + where();
  }
  return "ended " + where();
}

void SceneHost::send(const protocol::Message& message) {
  if (child.socket < 0) return;
  // A child that does not read any more is caught by the draw limit.
  ::send(child.socket, &message, sizeof message, MSG_DONTWAIT | MSG_NOSIGNAL);
}

void SceneHost::send_draw(int tick, Clock::time_point now) {
  protocol::Message message;
  message.kind = protocol::Kind::draw;
  message.a = tick;
  // What this draw asks for is remembered, since panel may change before the answer comes;
  // take_drawn() must know what the runner was really told to draw.
  drawing_asks = 0;
  if (panel.accent) drawing_asks |= protocol::draw_accent_plane;
  if (panel.offer && (scene_functions & protocol::scene_has_refresh) != 0) {
    drawing_asks |= protocol::ask_refresh;
  }
  message.b = drawing_asks;
  awaiting_refresh = false;
  send(message);
  drawing_tick = tick;
  drawing_since = now;
}

// Takes messages until the socket is empty, the runner is gone or one of them fails. The socket
// keeps message boundaries, so each recvmsg gives one whole message, and any other length than
// sizeof message is an error and not a partial read.
void SceneHost::receive(Update& update, Clock::time_point now) {
  while (child.socket >= 0 && !update.failed) {
    protocol::Message message;
    iovec part{&message, sizeof message};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    // MSG_TRUNC: the whole length of a longer message. Descriptors sent
    // along are closed by the system (and mark it MSG_CTRUNC).
    const ssize_t n = recvmsg(child.socket, &header, MSG_DONTWAIT | MSG_TRUNC | MSG_CMSG_CLOEXEC);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    // A child that ends with a request of ours unread resets the connection:
    // that is said once, ahead of what it sent before it ended.
    if (n < 0 && errno == ECONNRESET) continue;
    if (n < 0 || (n == 0 && peer_closed(child.socket))) {
      runner_gone(update);
      return;
    }
    if ((header.msg_flags & MSG_CTRUNC) != 0) {
      fail(update, "sent a malformed message (with descriptors) " + where() + "; stopped it");
    } else if (n != sizeof message) {
      fail(update, "sent a malformed message (" + std::to_string(n) + " bytes; a message is " +
                       std::to_string(sizeof message) + ") " + where() + "; stopped it");
    } else {
      take_message(update, message, now);
    }
  }
}

void SceneHost::take_message(Update& update, const protocol::Message& message,
                             Clock::time_point now) {
  // A message that does not fit the present state breaks out of the switch to the "out of turn"
  // failure at the end; the other paths return. Nothing the runner sends is used before its state,
  // tick or size has been checked.
  switch (message.kind) {
    case protocol::Kind::loaded: {
      if (current_state != State::loading) break;
      const int width = message.a;
      const int height = message.b;
      if (width < 1 || height < 1 || width > protocol::max_side || height > protocol::max_side) {
        fail(update, "sent a display size of " + std::to_string(width) + " x " +
                         std::to_string(height) + " " + where() +
                         "; a display is from 1 x 1 to 2048 x 2048; stopped it");
        return;
      }
      start_running(width, height);
      // Bits other than these two are dropped.
      scene_functions = message.c & (protocol::scene_has_refresh | protocol::scene_has_draw_accent);
      update.loaded = true;
      update.message = "scene " + path + ": loaded, " + std::to_string(frame_width) + " x " +
                       std::to_string(frame_height);
      return;
    }
    case protocol::Kind::drawn:
      if (current_state != State::running || drawing_tick == 0 || awaiting_refresh) break;
      if (message.a != drawing_tick) {
        fail(update, "sent \"drawn\" for tick " + std::to_string(message.a) + " while tick " +
                         std::to_string(drawing_tick) + " was asked for; stopped it");
        return;
      }
      take_drawn(update, now);
      return;
    case protocol::Kind::refreshed:
      if (current_state != State::running || drawing_tick == 0 || !awaiting_refresh) break;
      if (message.a != drawing_tick) {
        fail(update, "sent \"refreshed\" for tick " + std::to_string(message.a) + " while tick " +
                         std::to_string(drawing_tick) + " was asked for; stopped it");
        return;
      }
      last_answer = RefreshAnswer{
          message.b,
          {message.b, message.rect[0], message.rect[1], message.rect[2], message.rect[3]}};
      awaiting_refresh = false;
      // Only now does the frame put aside by take_drawn() become the last one, so a picture is
      // never shown with the refresh answer of another. The swap also keeps both buffers for the
      // next frame.
      last_frame.swap(drawn_frame);
      last_accent.swap(drawn_accent);
      frame_done(update, now);
      return;
    case protocol::Kind::failed: {
      char text[sizeof message.text];
      std::memcpy(text, message.text, sizeof text);
      // The sender need not have ended the text with a zero byte, and printable() reads up to one.
      text[sizeof text - 1] = '\0';
      const std::string cause = printable(text);
      fail(update, cause.empty() ? "failed without saying why " + where() : cause);
      return;
    }
    default:
      fail(update, "sent a message of a kind the host does not take (" + kind_name(message.kind) +
                       ") " + where() + "; stopped it");
      return;
  }
  fail(update, "sent " + kind_name(message.kind) + " out of turn " + where() + "; stopped it");
}

// Ends the frame at once when no refresh question is due. Otherwise it puts the frame aside,
// offers the panel's own choice to the scene and waits for "refreshed"; drawing_tick stays set
// meanwhile, so the draw limit covers the question as well.
void SceneHost::take_drawn(Update& update, Clock::time_point now) {
  // Copied at once: the frame memory is the runner's to write again.
  const std::uint8_t* frame = frame_memory + protocol::frame_offset;
  const std::uint8_t* accent = frame_memory + protocol::accent_offset;
  const std::size_t bytes = last_frame.size();
  // Calls changed while it drew: then the scene is not asked.
  if ((drawing_asks & protocol::ask_refresh) == 0 || !panel.offer) {
    std::memcpy(last_frame.data(), frame, bytes);
    if ((drawing_asks & protocol::draw_accent_plane) != 0) {
      std::memcpy(last_accent.data(), accent, bytes);
    } else {
      // Without an accent plane the old one must be cleared, or it would be shown over the new
      // frame.
      std::fill(last_accent.begin(), last_accent.end(), 0);
    }
    last_answer.reset();
    frame_done(update, now);
    return;
  }
  drawn_frame.assign(frame, frame + bytes);
  if ((drawing_asks & protocol::draw_accent_plane) != 0) {
    drawn_accent.assign(accent, accent + bytes);
  } else {
    drawn_accent.assign(bytes, 0);
  }
  const MonoRefresh offered = panel.offer(drawn_frame, drawn_accent);
  protocol::Message message;
  message.kind = protocol::Kind::refresh;
  message.a = drawing_tick;
  message.b = offered.kind;
  message.rect[0] = offered.x;
  message.rect[1] = offered.y;
  message.rect[2] = offered.w;
  message.rect[3] = offered.h;
  awaiting_refresh = true;
  send(message);
}

void SceneHost::frame_done(Update& update, Clock::time_point now) {
  last_frame_tick = drawing_tick;
  update.frame = true;
  drawing_tick = 0;
  // With a new version ready, the waiting request is not sent: drawing_tick stays 0, which lets
  // poll() replace the runner now. spawn() then drops the request.
  if (pending_tick != 0 && reading.ready < 0) {
    const int tick = pending_tick;
    pending_tick = 0;
    send_draw(tick, now);
  }
}

// Finds a runner that has ended although its socket may still be open, for instance in a process
// it started.
void SceneHost::check_runner(Update& update, Clock::time_point now) {
  int status = 0;
  if (child.pid <= 0 || waitpid(child.pid, &status, WNOHANG) != child.pid) return;
  // Ended by itself: what it said before that comes first (a failure it
  // sent), then how it ended, even while something it started still holds
  // the socket.
  child.pid = -1;
  // Set before receive(), which may itself reach runner_gone(): that then words the failure from
  // this status and does not wait for a child already reaped.
  child.ended = true;
  child.status = status;
  receive(update, now);
  if (!update.failed) runner_gone(update);
}

// Gives a runner that has closed its socket up to a second to end, so that the message can name
// its signal or exit status. If it is still there after that, the message says only that the
// connection was closed, and fail() kills it.
void SceneHost::runner_gone(Update& update) {
  if (!child.ended && child.pid > 0) {
    // Its end of the socket closed: the runner ends next.
    const auto deadline = Clock::now() + 1s;
    int status = 0;
    pid_t done;
    while ((done = waitpid(child.pid, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    if (done == child.pid) {
      child.pid = -1;
      child.ended = true;
      child.status = status;
    }
  }
  fail(update, child.ended ? describe_end(child.status) : "closed its connection " + where());
}

// Requests do not queue up: if 6 and then 7 are asked for while tick 5 is being drawn, 7 replaces
// 6 and is drawn next. Tick 0 cannot be asked for, since 0 in drawing_tick and pending_tick means
// none.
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

// Draws the last requested tick again, as input may change the picture without time going on.
// Before any request this is tick 1, because 0 means none.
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
  std::strncpy(message.text, line, sizeof message.text - 1);
  // Sent ahead of the draw request, and the socket keeps the order, so the next draw that is asked
  // for comes after the command. If a draw is already under way, after_input() leaves another one
  // pending.
  send(message);
  after_input();
}

void SceneHost::key(int key, bool pressed) {
  if (current_state != State::running) return;
  if (run_mode == Mode::in_process) {
    if (library.key != nullptr) {
      call_in_process(protocol::Call::key, [&] { library.key(key, pressed); });
    }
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
  protocol::Message message;
  message.kind = protocol::Kind::click;
  message.a = x;
  message.b = y;
  message.c = button;
  send(message);
  after_input();
}

// Opens the library from its own path and asks it for a size. It does the runner's part directly,
// so the result must be set up as the "loaded" message would: size, functions on offer and no
// frame under way.
void SceneHost::load_in_process(Update& update) {
  std::string cause;
  if (!open_scene_library(path, library, cause)) {
    fail(update, cause);
    return;
  }
  // The size used when the library has no size function, or has one that leaves these values
  // alone.
  int width = 400;
  int height = 300;
  if (library.size != nullptr) {
    cause = call_scene(protocol::Call::size, 0, [&] { library.size(&width, &height); });
    if (cause.empty()) cause = display_size_problem(width, height);
  }
  if (!cause.empty()) {
    // A library that is refused is closed and its handle cleared, since start_version() takes a
    // set handle to mean that a scene is already loaded and would refuse each later version.
    dlclose(library.handle);
    library = {};
    fail(update, cause);
    return;
  }
  start_running(width, height);
  scene_functions = (library.refresh != nullptr ? protocol::scene_has_refresh : 0) |
                    (library.draw_accent != nullptr ? protocol::scene_has_draw_accent : 0);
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

// Reports a failure left by an input call, or draws the one waiting request. Draw, accent and
// refresh follow one another here within a single call, each only if the one before did not fail,
// so drawing_tick is not used in this mode.
void SceneHost::poll_in_process(Update& update) {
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
  std::vector<std::uint8_t> accent(last_frame.size(), 0);
  LowLevelRenderer renderer(bits.data(), frame_width, frame_height);
  std::string failure =
      call_scene(protocol::Call::draw, tick, [&] { library.draw(renderer, tick); });
  if (failure.empty() && panel.accent && library.draw_accent != nullptr) {
    LowLevelRenderer accent_renderer(accent.data(), frame_width, frame_height);
    failure = call_scene(protocol::Call::draw_accent, tick,
                         [&] { library.draw_accent(accent_renderer, tick); });
  }
  std::optional<RefreshAnswer> answer;
  if (failure.empty() && panel.offer && library.refresh != nullptr) {
    // The scene gets a pointer to the offer and may change it; the answer holds what it returned
    // along with the offer as it left it.
    MonoRefresh what = panel.offer(bits, accent);
    int kind = 0;
    failure =
        call_scene(protocol::Call::refresh, tick, [&] { kind = library.refresh(tick, &what); });
    answer = RefreshAnswer{kind, what};
  }
  if (!failure.empty()) {
    fail(update, failure);
    return;
  }
  last_frame.swap(bits);
  last_accent.swap(accent);
  last_answer = answer;
  last_frame_tick = tick;
  update.frame = true;
}

// Polls until the scene has loaded or failed. False with "no such file yet" is not final: later
// calls of poll() still find the file when it appears.
bool SceneHost::load_now(std::string& message) {
  if (!file_signature(path).exists && other_kind_of_file(path).empty()) {
    message = "scene " + path + ": no such file yet; it is shown once it is there";
    return false;
  }
  // The time to settle and the load limit, with a second to spare, so that a hung load is normally
  // reported by poll() in its own words before this deadline.
  const auto deadline = Clock::now() + SettledFile::default_settle + load_limit + 1s;
  while (Clock::now() < deadline) {
    Update update = poll();
    // Tested before loaded, because one poll() can set both: a runner may send "loaded" and end
    // right after it.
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

// Asks for a tick and polls until that very frame is there. request_frame() ignores the request
// unless a scene is running, which is why the state is looked at next.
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
    // The first frame to arrive may belong to an earlier request. If tick 3 was being drawn when 4
    // was asked for, 3 arrives first and 4 is then sent; the wait ends only when the last frame is
    // 4 and nothing is under way or pending.
    if (update.frame && last_frame_tick == tick && drawing_tick == 0 && pending_tick == 0) {
      return true;
    }
    std::this_thread::sleep_for(1ms);
  }
  message = "scene " + path + ": tick " + std::to_string(tick) + " was not drawn";
  return false;
}

}  // namespace preview
