// A scene's shared library opened and called: the same steps, and the same
// words for what goes wrong, in the scene runner and in a host that runs the
// scene in its own process.
#pragma once

#include <exception>
#include <string>

#include "preview/panel/refresh.h"
#include "preview/scene/scene_protocol.h"

class LowLevelRenderer;

namespace preview {

struct SceneLibrary {
  void* handle = nullptr;
  void (*draw)(LowLevelRenderer&, int) = nullptr;
  void (*command)(const char*) = nullptr;
  void (*key)(int, bool) = nullptr;
  void (*click)(int, int, int) = nullptr;
  void (*size)(int*, int*) = nullptr;  // null when the scene keeps the default size
  // The panel's, null when the scene leaves them to the preview.
  int (*refresh)(int, MonoRefresh*) = nullptr;
  void (*draw_accent)(LowLevelRenderer&, int) = nullptr;
};

// Opens `file`, checks the interface version it was built for and finds its
// functions. False, with `cause` set (e.g. "has no mono_scene_draw") and
// nothing left open, when it cannot be used.
bool open_scene_library(const std::string& file, SceneLibrary& scene, std::string& cause);

// Empty when `width` x `height`, from mono_scene_size, is a display size;
// else why not.
std::string display_size_problem(int width, int height);

// Where a call into the scene was, for a failure line: "in mono_scene_draw
// (tick 3)", "in mono_scene_refresh (tick 3)", "in mono_scene_key (after
// tick 3)", "while loading". `tick` is the tick drawn last (0: none yet).
std::string describe_call(protocol::Call call, int tick);

// A failure line for the exception being handled (to be called in a catch
// block only): "crashed: exception std::runtime_error in mono_scene_draw
// (tick 3): its message", the message on one line.
std::string describe_exception(const std::exception* error, const char* text, protocol::Call call,
                               int tick);

// Runs `call` into the scene; empty, or the failure line for an exception
// that escaped it.
template <typename Call>
std::string call_scene(protocol::Call where, int tick, Call&& call) {
  try {
    call();
  } catch (const std::exception& error) {
    return describe_exception(&error, nullptr, where, tick);
  } catch (const char* text) {
    return describe_exception(nullptr, text, where, tick);
  } catch (...) {
    return describe_exception(nullptr, nullptr, where, tick);
  }
  return {};
}

}  // namespace preview
