// Compiled into every scene by mono_add_scene: the version of the scene
// interface the scene was built against, checked when it is loaded.
#include "preview/scene.h"

extern "C" const int mono_scene_abi_version = MONO_SCENE_ABI_VERSION;
