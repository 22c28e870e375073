// The scene runner: the child process in which the scene host loads a scene
// and calls it. The host starts it in a session of its own, with the
// scene's path as its argument (for the lines it writes), the scene's
// bytes on descriptor 5 (a copy that has no name), its socket on 3, the
// frame memory on 4, standard input from /dev/null and standard output and
// error on pipes that the host copies to its own.
//
// It is two processes. The first, the keeper, runs none of the scene's
// code: it is the child subreaper of everything below it, so that no
// process the scene starts can get away, whatever its process group or
// session. When the scene's process ends, the keeper ends everything that
// is left and then itself in the same way (the exit status, or the signal)
// for the host to name; when the host ends, or asks it to stop, it ends
// everything too. The second, the scene's process, in a session of its own
// again, loads the scene and calls it. Whatever the scene does there
// (crash, abort, hang, fork) ends only these processes; a crash prints its
// backtrace on standard error first.
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "preview/scene.h"
#include "preview/scene/crash_backtrace.h"
#include "preview/scene/scene_library.h"
#include "preview/scene/scene_process.h"
#include "preview/scene/scene_protocol.h"
#include "preview/scene/theme.h"

namespace {

namespace protocol = preview::protocol;

void reply(const protocol::Message& message) {
  send(protocol::runner_socket_fd, &message, sizeof message, MSG_NOSIGNAL);
}

[[noreturn]] void refuse(const std::string& cause) {
  protocol::Message message;
  message.kind = protocol::Kind::failed;
  std::snprintf(message.text, sizeof message.text, "%s", cause.c_str());
  reply(message);
  _exit(1);
}

// Runs one call into the scene, noted in the frame memory's header for the
// host; an exception it lets out ends the runner with a line naming the call
// and the tick.
template <typename Call>
void guarded(protocol::FrameHeader& header, protocol::Call call, Call&& function) {
  header.call = call;
  const std::string failure = preview::call_scene(call, header.tick, function);
  if (!failure.empty()) refuse(failure);
  std::fflush(nullptr);  // what the scene printed, before anything can end this process
}

// The host has gone already (its end of the socket is closed).
bool host_gone() {
  pollfd socket{protocol::runner_socket_fd, 0, 0};
  return poll(&socket, 1, 0) == 1 && (socket.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Ends every process below this one, and waits for them.
void end_descendants() {
  preview::end_descendants(getpid());
  for (;;) {
    const pid_t done = waitpid(-1, nullptr, 0);
    if (done > 0 || (done < 0 && errno == EINTR)) continue;
    break;
  }
}

// Ends this process as the scene's process ended (`status` from waitpid).
[[noreturn]] void end_as(int status) {
  if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
  const int signal_number = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);  // the scene's process has left one, if any is left
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(signal_number, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  kill(getpid(), signal_number);
  _exit(128 + signal_number);
}

// The keeper's loop: reaps what comes back to it until the scene's process
// `scene` ends, or a stop signal in `signals` comes.
[[noreturn]] void keep(pid_t scene, const sigset_t& signals) {
  for (;;) {
    const int signal_number = sigwaitinfo(&signals, nullptr);
    if (signal_number < 0) continue;
    if (signal_number != SIGCHLD) {
      end_descendants();
      _exit(0);
    }
    int status = 0;
    bool ended = false;
    pid_t done;
    int done_status = 0;
    while ((done = waitpid(-1, &done_status, WNOHANG)) > 0) {
      if (done == scene) {
        ended = true;
        status = done_status;
      }
    }
    if (ended) {
      end_descendants();
      end_as(status);
    }
  }
}

// The scene's process: loads the scene and answers the host's requests
// until the host lets it go. `shown_name` is the scene's path.
[[noreturn]] void run_scene(pid_t keeper, const char* shown_name) {
  setsid();  // a session of its own: its signals to its group reach nothing else
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != keeper) _exit(1);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  for (int signal_number : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD}) {
    sigaction(signal_number, &action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // A crash prints its backtrace, then ends this process with its signal, so
  // that the host can name it (this replaces a sanitizer's handler, which
  // would turn it into an exit status).
  preview::install_crash_backtrace();

  void* memory = mmap(nullptr, protocol::frame_memory_size, PROT_READ | PROT_WRITE, MAP_SHARED,
                      protocol::runner_frame_fd, 0);
  if (memory == MAP_FAILED) refuse("the scene runner cannot map the frame memory");
  auto& header = *static_cast<protocol::FrameHeader*>(memory);
  auto* frame = static_cast<std::uint8_t*>(memory) + protocol::frame_offset;
  auto* accent = static_cast<std::uint8_t*>(memory) + protocol::accent_offset;

  header.call = protocol::Call::load;
  preview::SceneLibrary scene;
  std::string cause;
  // The copy is loaded through its descriptor, which stays open: the
  // backtrace reads the scene's debug information from it.
  const std::string copy = "/proc/self/fd/" + std::to_string(protocol::runner_scene_fd);
  if (!preview::open_scene_library(copy, scene, cause)) refuse(cause);
  preview::prepare_crash_backtrace(reinterpret_cast<const void*>(scene.draw), shown_name);

  int width = 400;
  int height = 300;
  if (scene.size != nullptr) {
    guarded(header, protocol::Call::size, [&] { scene.size(&width, &height); });
    const std::string problem = preview::display_size_problem(width, height);
    if (!problem.empty()) refuse(problem);
  }
  const std::size_t frame_bytes = preview::packed_frame_bytes(width, height);
  header.call = protocol::Call::none;
  protocol::Message loaded;
  loaded.kind = protocol::Kind::loaded;
  loaded.a = width;
  loaded.b = height;
  loaded.c = (scene.refresh != nullptr ? protocol::scene_has_refresh : 0) |
             (scene.draw_accent != nullptr ? protocol::scene_has_draw_accent : 0);
  reply(loaded);

  protocol::Message message;
  while (recv(protocol::runner_socket_fd, &message, sizeof message, 0) == sizeof message) {
    message.text[sizeof message.text - 1] = '\0';
    switch (message.kind) {
      case protocol::Kind::draw: {
        header.tick = message.a;
        std::memset(frame, 0, frame_bytes);
        LowLevelRenderer renderer(frame, width, height);
        guarded(header, protocol::Call::draw, [&] { scene.draw(renderer, message.a); });
        if ((message.b & protocol::draw_accent_plane) != 0) {
          std::memset(accent, 0, frame_bytes);
          if (scene.draw_accent != nullptr) {
            LowLevelRenderer accent_renderer(accent, width, height);
            guarded(header, protocol::Call::draw_accent,
                    [&] { scene.draw_accent(accent_renderer, message.a); });
          }
        }
        protocol::Message drawn;
        drawn.kind = protocol::Kind::drawn;
        drawn.a = message.a;
        header.call = protocol::Call::none;
        reply(drawn);
        break;
      }
      case protocol::Kind::refresh:
        if (scene.refresh != nullptr) {
          MonoRefresh what{message.b, message.rect[0], message.rect[1], message.rect[2],
                           message.rect[3]};
          int kind = 0;
          guarded(header, protocol::Call::refresh, [&] { kind = scene.refresh(message.a, &what); });
          protocol::Message refreshed;
          refreshed.kind = protocol::Kind::refreshed;
          refreshed.a = message.a;
          refreshed.b = kind;
          refreshed.rect[0] = what.x;
          refreshed.rect[1] = what.y;
          refreshed.rect[2] = what.w;
          refreshed.rect[3] = what.h;
          header.call = protocol::Call::none;
          reply(refreshed);
        }
        break;
      case protocol::Kind::command:
        if (scene.command != nullptr) {
          guarded(header, protocol::Call::command, [&] { scene.command(message.text); });
        }
        break;
      case protocol::Kind::key:
        if (scene.key != nullptr) {
          guarded(header, protocol::Call::key, [&] { scene.key(message.a, message.b != 0); });
        }
        break;
      case protocol::Kind::click:
        if (scene.click != nullptr) {
          guarded(header, protocol::Call::click,
                  [&] { scene.click(message.a, message.b, message.c); });
        }
        break;
      default:
        break;
    }
    header.call = protocol::Call::none;
  }
  // The host has gone or let this runner go.
  _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("mono-scene-runner: started by mono-preview only\n", stderr);
    return 2;
  }
  // The keeper: everything the scene starts comes back to it when orphaned.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal_number : {SIGCHLD, SIGTERM, SIGHUP, SIGINT}) sigaddset(&signals, signal_number);
  sigprocmask(SIG_SETMASK, &signals, nullptr);  // taken by sigwaitinfo; the rest unblocked
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(SIGCHLD, &action, nullptr);  // not ignored: the ended are reaped here
  action.sa_handler = SIG_IGN;
  for (int signal_number : {SIGTSTP, SIGTTIN, SIGTTOU}) sigaction(signal_number, &action, nullptr);
  // The host's end is this process's end, and everything's below it.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (host_gone()) return 0;

  const pid_t keeper = getpid();
  const pid_t scene = fork();
  if (scene < 0) refuse("the scene runner cannot start the scene's process");
  if (scene == 0) run_scene(keeper, argv[1]);
  close(protocol::runner_socket_fd);
  close(protocol::runner_frame_fd);
  close(protocol::runner_scene_fd);
  keep(scene, signals);
}
