// The scene runner: the child process in which the scene host loads a scene
// and calls it. Started by the host with the private copy of the scene as
// its one argument, its socket on descriptor 3 and the frame memory on 4.
// Whatever the scene does here (crash, abort, hang) ends only this process.
#include <dlfcn.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "preview/scene.h"
#include "preview/scene_protocol.h"
#include "preview/theme.h"

namespace {

namespace protocol = preview::protocol;

using DrawFunction = void (*)(LowLevelRenderer&, int);
using CommandFunction = void (*)(const char*);
using KeyFunction = void (*)(int, bool);
using ClickFunction = void (*)(int, int, int);
using SizeFunction = void (*)(int*, int*);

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

template <typename Function>
Function find(void* library, const char* name) {
  return reinterpret_cast<Function>(dlsym(library, name));
}

// Runs one call into the scene; an exception it lets out ends the runner
// with a message naming the call.
template <typename Call>
void guarded(const char* name, Call&& call) {
  try {
    call();
  } catch (const std::exception& error) {
    refuse(std::string("threw an exception in ") + name + ": " + error.what());
  } catch (...) {
    refuse(std::string("threw an exception in ") + name);
  }
  std::fflush(nullptr);  // what the scene printed, before anything can end this process
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("mono-scene-runner: started by mono-preview only\n", stderr);
    return 2;
  }
  // A crash ends this process with its signal, so that the host can name it
  // (a sanitizer's handler would turn it into an exit status).
  for (int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
    signal(signal_number, SIG_DFL);
  }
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
  auto* header = static_cast<protocol::FrameHeader*>(memory);
  auto* frame = static_cast<std::uint8_t*>(memory) + protocol::frame_offset;

  header->call = protocol::Call::load;
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  unlink(argv[1]);  // the private copy is not needed once it is mapped
  if (library == nullptr) {
    std::string error = dlerror();
    // dlerror names the private copy first; the host names the file.
    const std::string prefix = std::string(argv[1]) + ": ";
    if (error.compare(0, prefix.size(), prefix) == 0) error.erase(0, prefix.size());
    refuse("cannot be loaded: " + error);
  }
  const auto* version = static_cast<const int*>(dlsym(library, "mono_scene_abi_version"));
  if (version == nullptr) {
    refuse("has no mono_scene_abi_version (build it with mono_add_scene)");
  }
  if (*version != MONO_SCENE_ABI_VERSION) {
    refuse("was built for scene interface version " + std::to_string(*version) +
           "; this preview takes version " + std::to_string(MONO_SCENE_ABI_VERSION) +
           " (rebuild it against this one)");
  }
  const auto draw = find<DrawFunction>(library, "mono_scene_draw");
  if (draw == nullptr) refuse("has no mono_scene_draw");
  const auto command = find<CommandFunction>(library, "mono_scene_command");
  const auto key = find<KeyFunction>(library, "mono_scene_key");
  const auto click = find<ClickFunction>(library, "mono_scene_click");
  const auto size = find<SizeFunction>(library, "mono_scene_size");

  int width = 400;
  int height = 300;
  if (size != nullptr) {
    header->call = protocol::Call::size;
    guarded("mono_scene_size", [&] { size(&width, &height); });
    if (width < 1 || height < 1 || width > protocol::max_side || height > protocol::max_side) {
      refuse("mono_scene_size gave " + std::to_string(width) + " x " + std::to_string(height) +
             "; a display is from 1 x 1 to 2048 x 2048");
    }
  }
  const std::size_t frame_bytes = preview::packed_frame_bytes(width, height);
  header->call = protocol::Call::none;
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
        header->tick = message.a;
        header->call = protocol::Call::draw;
        std::memset(frame, 0, frame_bytes);
        LowLevelRenderer renderer(frame, width, height);
        guarded("mono_scene_draw", [&] { draw(renderer, message.a); });
        protocol::Message drawn;
        drawn.kind = protocol::Kind::drawn;
        drawn.a = message.a;
        header->call = protocol::Call::none;
        reply(drawn);
        break;
      }
      case protocol::Kind::command:
        header->call = protocol::Call::command;
        if (command != nullptr) guarded("mono_scene_command", [&] { command(message.text); });
        break;
      case protocol::Kind::key:
        header->call = protocol::Call::key;
        if (key != nullptr) guarded("mono_scene_key", [&] { key(message.a, message.b != 0); });
        break;
      case protocol::Kind::click:
        header->call = protocol::Call::click;
        if (click != nullptr) {
          guarded("mono_scene_click", [&] { click(message.a, message.b, message.c); });
        }
        break;
      default:
        break;
    }
    header->call = protocol::Call::none;
  }
  // The host has gone or let this runner go.
  _exit(0);
}
