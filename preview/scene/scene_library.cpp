/*
 * Turns a scene file into a table of callable functions and puts failures into one-line texts.
 * Opening fills a SceneLibrary only once the interface version and the draw function are found;
 * the other functions may stay null, so callers test them before a call. The describing functions
 * work from a protocol::Call and a tick. describe_exception builds on describe_call and trims the
 * exception's own message to what a protocol line can hold.
 */
#include "preview/scene/scene_library.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdlib>
#include <typeinfo>

#include "preview/scene.h"

namespace preview {

namespace {

// dlsym checks no signature: the type comes from the SceneLibrary field alone, and a missing name
// gives null.
template <typename Function>
Function find(void* library, const char* name) {
  return reinterpret_cast<Function>(dlsym(library, name));
}

std::string demangled(const char* name) {
  int status = 0;
  char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string out = status == 0 && readable != nullptr ? readable : name;
  // The demangled name is malloc'ed and already copied into `out`; free accepts the null of a
  // failed demangling.
  std::free(readable);
  return out;
}

// The message of an exception on one line, at most `limit` bytes.
std::string one_line(const char* text, std::size_t limit) {
  std::string out;
  for (const char* c = text; *c != '\0' && out.size() < limit; ++c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 text
    // would turn into spaces.
    out += static_cast<unsigned char>(*c) < ' ' || *c == '\x7f' ? ' ' : *c;
  }
  // Each byte read added one byte, so out.size() is also the index of the first byte not taken.
  if (text[out.size()] != '\0') out += "...";
  return out;
}

}  // namespace

bool open_scene_library(const std::string& file, SceneLibrary& scene, std::string& cause) {
  scene = {};
  // RTLD_NOW makes an unresolved function fail here, with a cause, instead of at its first call in
  // the middle of a draw.
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::string error = dlerror();
    // dlerror names the file first; the caller names it in its own way.
    const std::string prefix = file + ": ";
    if (error.compare(0, prefix.size(), prefix) == 0) error.erase(0, prefix.size());
    cause = "cannot be loaded: " + error;
    return false;
  }
  const auto* version = static_cast<const int*>(dlsym(library, "mono_scene_abi_version"));
  if (version == nullptr) {
    cause = "has no mono_scene_abi_version (build it with mono_add_scene)";
  } else if (*version != MONO_SCENE_ABI_VERSION) {
    cause = "was built for scene interface version " + std::to_string(*version) +
            "; this preview takes version " + std::to_string(MONO_SCENE_ABI_VERSION) +
            " (rebuild it against this one)";
  } else {
    scene.draw = find<decltype(scene.draw)>(library, "mono_scene_draw");
    if (scene.draw == nullptr) cause = "has no mono_scene_draw";
  }
  // Draw is still null after a missing or different version too, so this one test covers all three
  // refusals.
  if (scene.draw == nullptr) {
    dlclose(library);
    scene = {};
    return false;
  }
  scene.handle = library;
  scene.command = find<decltype(scene.command)>(library, "mono_scene_command");
  scene.key = find<decltype(scene.key)>(library, "mono_scene_key");
  scene.click = find<decltype(scene.click)>(library, "mono_scene_click");
  scene.size = find<decltype(scene.size)>(library, "mono_scene_size");
  scene.refresh = find<decltype(scene.refresh)>(library, "mono_scene_refresh");
  scene.draw_accent = find<decltype(scene.draw_accent)>(library, "mono_scene_draw_accent");
  return true;
}

std::string display_size_problem(int width, int height) {
  // These bounds keep a packed frame within max_frame_bytes: 2048 x 2048 takes 524288 bytes.
  if (width >= 1 && height >= 1 && width <= protocol::max_side && height <= protocol::max_side) {
    return {};
  }
  return "mono_scene_size gave " + std::to_string(width) + " x " + std::to_string(height) +
         "; a display is from 1 x 1 to 2048 x 2048";
}

std::string describe_call(protocol::Call call, int tick) {
  const std::string after = tick > 0 ? " (after tick " + std::to_string(tick) + ")" : "";
  switch (call) {
    case protocol::Call::load:
      return "while loading";
    case protocol::Call::size:
      return "in mono_scene_size";
    case protocol::Call::draw:
      return "in mono_scene_draw (tick " + std::to_string(tick) + ")";
    case protocol::Call::draw_accent:
      return "in mono_scene_draw_accent (tick " + std::to_string(tick) + ")";
    case protocol::Call::refresh:
      return "in mono_scene_refresh (tick " + std::to_string(tick) + ")";
    case protocol::Call::command:
      return "in mono_scene_command" + after;
    case protocol::Call::key:
      return "in mono_scene_key" + after;
    case protocol::Call::click:
      return "in mono_scene_click" + after;
    case protocol::Call::none:
      break;
  }
  // A value that matches no enumerator ends up here as well.
  return "between calls" + after;
}

std::string describe_exception(const std::exception* error, const char* text, protocol::Call call,
                               int tick) {
  std::string type;
  if (error != nullptr) {
    // typeid of the reference's target gives the thrown type, such as std::runtime_error, not the
    // base it was caught as.
    type = demangled(typeid(*error).name());
    text = error->what();
  } else if (text != nullptr) {
    type = "const char*";
  } else {
    const std::type_info* thrown = abi::__cxa_current_exception_type();
    type = thrown != nullptr ? demangled(thrown->name()) : "of unknown type";
  }
  std::string line = "crashed: exception " + type + " " + describe_call(call, tick);
  // What fits of the message in a protocol line.
  if (text != nullptr && *text != '\0') {
    // The 5 are ": " and a possible "..."; a line of 60 leaves 190, and 60 + 2 + 190 + 3 = 255.
    // Comparing first keeps the unsigned subtraction from wrapping.
    const std::size_t room = protocol::line_capacity - 1 > line.size() + 5
                                 ? protocol::line_capacity - 1 - line.size() - 5
                                 : 0;
    line += ": " + one_line(text, room);
  }
  return line;
}

}  // namespace preview
