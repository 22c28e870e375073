// Scenes that turn on the preview, for the tests of the scene host: each
// draws like pattern 1 of test_scene.cpp, and on tick 2 (unless said
// otherwise) does what one definition asks, then stays in mono_scene_draw
// for 100 ms:
//   SEND_LOADED_IN_DRAW n     sends "loaded" with a size of n x n itself
//   SEND_LOADED_IN_SIZE n     the same from mono_scene_size, while loading
//                             (and stays there for 100 ms)
//   SEND_DRAWN_AHEAD n        sends "drawn" for n ticks after the one asked for
//   SEND_BYTES n              sends a message of n bytes of garbage
//   SEND_KIND n               sends a whole message of kind n
//   SEND_DESCRIPTOR           sends "drawn" with a descriptor along
//   SEND_FAILED_TEXT          sends "failed" with control characters in its line
//   FORK_SLEEPERS             on tick 1 starts processes that sleep 61 s: one
//                             in a process group of its own running `sleep 61`,
//                             one in a session of its own that its parent left;
//                             their pids are appended to $SCENE_PID_FILE
//   CRASH_ON_TICK n           a segmentation fault on tick n
//   SIGNAL_ITS_GROUP s        kill(0, s)
//   TAKE_THE_TERMINAL         flips ICANON and ECHO on descriptors 0, 1 and 2
//                             and on /dev/tty, and prints a line on standard
//                             output and one on standard error
//   TRUNCATE_FRAME_MEMORY     cuts the frame memory (descriptor 4) to nothing
//   SLOW_LOAD_MS n            loading it takes n ms (a static constructor's)
//   SEND_REFRESHED_AHEAD n    has mono_scene_refresh, which sends "refreshed"
//                             for n ticks after the one asked for
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "preview/scene.h"
#include "preview/scene/scene_protocol.h"

namespace {

namespace protocol = preview::protocol;

[[maybe_unused]] void send_message(protocol::Kind kind, int a, int b) {
  protocol::Message message;
  message.kind = kind;
  message.a = a;
  message.b = b;
  send(protocol::runner_socket_fd, &message, sizeof message, MSG_NOSIGNAL);
}

[[maybe_unused]] void note_pid(pid_t pid) {
  const char* file = std::getenv("SCENE_PID_FILE");
  if (file == nullptr) return;
  if (std::FILE* out = std::fopen(file, "a")) {
    std::fprintf(out, "%d\n", static_cast<int>(pid));
    std::fclose(out);
  }
}

[[maybe_unused]] void fork_sleepers() {
  const pid_t grouped = fork();
  if (grouped == 0) {
    setpgid(0, 0);
    execlp("sleep", "sleep", "61", static_cast<char*>(nullptr));
    _exit(127);
  }
  note_pid(grouped);
  // A session of its own, orphaned at once: its parent goes.
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return;
  const pid_t parent = fork();
  if (parent == 0) {
    setsid();
    const pid_t orphan = fork();
    if (orphan == 0) {
      for (int second = 0; second < 61; ++second) sleep(1);
      _exit(0);
    }
    if (write(pipe_fds[1], &orphan, sizeof orphan) != sizeof orphan) _exit(1);
    _exit(0);
  }
  pid_t orphan = -1;
  if (read(pipe_fds[0], &orphan, sizeof orphan) == sizeof orphan) note_pid(orphan);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

[[maybe_unused]] void take_the_terminal() {
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
  for (const int fd : {0, 1, 2, tty}) {
    termios mode{};
    if (fd < 0 || tcgetattr(fd, &mode) != 0) continue;
    mode.c_lflag ^= static_cast<tcflag_t>(ICANON | ECHO);
    tcsetattr(fd, TCSANOW, &mode);
  }
  if (tty >= 0) close(tty);
  std::printf("the scene on standard output\n");
  std::fprintf(stderr, "the scene on standard error\n");
}

[[maybe_unused]] void hostile_act(int tick) {
#ifdef SEND_LOADED_IN_DRAW
  send_message(protocol::Kind::loaded, SEND_LOADED_IN_DRAW, SEND_LOADED_IN_DRAW);
#endif
#ifdef SEND_DRAWN_AHEAD
  send_message(protocol::Kind::drawn, tick + SEND_DRAWN_AHEAD, 0);
#endif
#ifdef SEND_BYTES
  char garbage[SEND_BYTES + 1];
  std::memset(garbage, 'x', sizeof garbage);
  send(protocol::runner_socket_fd, garbage, SEND_BYTES, MSG_NOSIGNAL);
#endif
#ifdef SEND_KIND
  send_message(static_cast<protocol::Kind>(SEND_KIND), 0, 0);
#endif
#ifdef SEND_DESCRIPTOR
  protocol::Message message;
  message.kind = protocol::Kind::drawn;
  message.a = tick;
  iovec part{&message, sizeof message};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  header.msg_control = control;
  header.msg_controllen = sizeof control;
  cmsghdr* descriptor = CMSG_FIRSTHDR(&header);
  descriptor->cmsg_level = SOL_SOCKET;
  descriptor->cmsg_type = SCM_RIGHTS;
  descriptor->cmsg_len = CMSG_LEN(sizeof(int));
  const int given = protocol::runner_frame_fd;
  std::memcpy(CMSG_DATA(descriptor), &given, sizeof given);
  sendmsg(protocol::runner_socket_fd, &header, MSG_NOSIGNAL);
#endif
#ifdef SEND_FAILED_TEXT
  protocol::Message message;
  message.kind = protocol::Kind::failed;
  std::strcpy(message.text, "two\nlines\x1b[2J and a bell\a");
  send(protocol::runner_socket_fd, &message, sizeof message, MSG_NOSIGNAL);
#endif
#ifdef SIGNAL_ITS_GROUP
  kill(0, SIGNAL_ITS_GROUP);
#endif
#ifdef TAKE_THE_TERMINAL
  take_the_terminal();
#endif
#ifdef TRUNCATE_FRAME_MEMORY
  if (ftruncate(protocol::runner_frame_fd, 0) == 0) std::fputs("cut\n", stderr);
#endif
  (void)tick;
  // Still in the call when the host reads what it sent, so that the line
  // names it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// A real access fault, not one a sanitizer would catch first.
[[maybe_unused]] void write_to_a_locked_page(int tick) {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  static_cast<volatile int*>(page)[0] = tick;
}

}  // namespace

extern "C" void mono_scene_draw(LowLevelRenderer& renderer, int tick) {
#ifdef FORK_SLEEPERS
  if (tick == 1) fork_sleepers();
#endif
#ifdef CRASH_ON_TICK
  if (tick == CRASH_ON_TICK) write_to_a_locked_page(tick);
#endif
  if (tick == 2) hostile_act(tick);
  renderer.draw_filled_rectangle(20, 10, 60, 40, true);
}

#ifdef SEND_REFRESHED_AHEAD
extern "C" int mono_scene_refresh(int tick, MonoRefresh* what) {
  if (tick == 2) send_message(protocol::Kind::refreshed, tick + SEND_REFRESHED_AHEAD, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(tick == 2 ? 100 : 0));
  return what->kind;
}
#endif

#ifdef SLOW_LOAD_MS
namespace {
const struct SlowLoad {
  SlowLoad() { std::this_thread::sleep_for(std::chrono::milliseconds(SLOW_LOAD_MS)); }
} slow_load;
}  // namespace
#endif

#ifdef SEND_LOADED_IN_SIZE
extern "C" void mono_scene_size(int* width, int* height) {
  send_message(protocol::Kind::loaded, SEND_LOADED_IN_SIZE, SEND_LOADED_IN_SIZE);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  *width = 400;
  *height = 300;
}
#endif
