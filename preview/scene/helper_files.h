// Where the preview finds the programs and modules that come with it: beside
// the running program in a build tree, or in the installation's own folder
// for them (found from the program's place, so a relocated prefix works).
#pragma once

#include <string>

namespace preview {

// The scene runner and the window module, by file name.
inline constexpr const char* scene_runner_name = "mono-scene-runner";
inline constexpr const char* window_module_name = "mono-preview-window.so";

// The folder of the running program, without a trailing '/'; "." when it
// cannot be found.
std::string program_dir();

// `name` beside the running program when it is there, else in the
// installed helpers' folder relative to it (<bin>/../<libexec>/mono-preview).
std::string helper_path(const std::string& name);

}  // namespace preview
