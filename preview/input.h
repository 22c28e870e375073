// Window keys as the scene sees them (see MonoSceneKey in preview/scene.h).
#pragma once

#include <SFML/Window/Keyboard.hpp>

namespace preview {

// The scene's code for `key`; 0 for keys that are not passed on (Escape,
// which closes the window, and keys without a code).
int scene_key_code(sf::Keyboard::Key key);

// Whether the key closes the window: Escape, or Q with Control held.
bool closes_window(sf::Keyboard::Key key, bool control);

}  // namespace preview
