// Window keys as the scene sees them (see MonoSceneKey in preview/scene.h).
#pragma once

#include <SFML/Window/Keyboard.hpp>

#include "preview/scene/layout.h"

namespace preview {

// The scene's code for `key`; 0 for keys without a code. The window keeps
// the keys that close it, take a screenshot or change the scale (see
// below) and passes on the others that have a code.
int scene_key_code(sf::Keyboard::Key key);

// Whether the key closes the window: Escape, or Q with Control held.
bool closes_window(sf::Keyboard::Key key, bool control);

// Whether the key takes a screenshot: F12, or S with Control held.
bool takes_screenshot(sf::Keyboard::Key key, bool control);

// The change of scale a key asks for, whatever modifiers are held: + (and
// =, and the keypad's +) larger, - (and the keypad's -) smaller, 0 (of the
// main keys) back to the opening scale; none for any other key.
ScaleStep scale_step(sf::Keyboard::Key key);

}  // namespace preview
