// The scene runner: the child process in which the scene host loads a scene
// and calls it. Started by the host with the private copy of the scene and
// the scene's own path as its arguments, its socket on descriptor 3 and the
// frame memory on 4. Whatever the scene does here (crash, abort, hang) ends
// only this process; a crash prints its backtrace on standard error (the
// host's) first.
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "preview/crash_backtrace.h"
#include "preview/scene.h"
#include "preview/scene_library.h"
#include "preview/scene_protocol.h"
#include "preview/theme.h"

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("mono-scene-runner: started by mono-preview only\n", stderr);
    return 2;
  }
  // A crash prints its backtrace, then ends this process with its signal, so
  // that the host can name it (this replaces a sanitizer's handler, which
  // would turn it into an exit status).
  preview::install_crash_backtrace();
  // Ctrl-C on the terminal is for the window's process; its end ends this one.
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);  // whatever the host had blocked

  void* memory = mmap(nullptr, protocol::frame_memory_size, PROT_READ | PROT_WRITE, MAP_SHARED,
                      protocol::runner_frame_fd, 0);
  if (memory == MAP_FAILED) refuse("the scene runner cannot map the frame memory");
  auto& header = *static_cast<protocol::FrameHeader*>(memory);
  auto* frame = static_cast<std::uint8_t*>(memory) + protocol::frame_offset;

  header.call = protocol::Call::load;
  preview::SceneLibrary scene;
  std::string cause;
  const bool opened = preview::open_scene_library(argv[1], scene, cause);
  // The backtrace reads the scene's debug information from its file, so
  // before the private copy goes.
  if (opened) preview::prepare_crash_backtrace(reinterpret_cast<const void*>(scene.draw), argv[2]);
  unlink(argv[1]);  // the private copy is not needed once it is mapped
  if (!opened) refuse(cause);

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
        protocol::Message drawn;
        drawn.kind = protocol::Kind::drawn;
        drawn.a = message.a;
        header.call = protocol::Call::none;
        reply(drawn);
        break;
      }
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
