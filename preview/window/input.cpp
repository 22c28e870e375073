/*
 * Translates the window library's keys into the scene's codes and tells which keys the window acts
 * on itself. The functions keep no state and do not consult each other: scene_key_code has codes
 * even for keys the window keeps, such as = and F12, so a caller must ask the other three first.
 */
#include "preview/window/input.h"

#include "preview/scene.h"

namespace preview {

int scene_key_code(sf::Keyboard::Key key) {
  using K = sf::Keyboard;
  // The ranges rely on the library numbering these keys in order without gaps: K::C is two after
  // K::A and gives 'c'. Letters are lower case whether or not Shift is held.
  if (key >= K::A && key <= K::Z) return 'a' + (key - K::A);
  if (key >= K::Num0 && key <= K::Num9) return '0' + (key - K::Num0);
  // The keypad's digits share the main row's codes, so the scene cannot tell them apart.
  if (key >= K::Numpad0 && key <= K::Numpad9) return '0' + (key - K::Numpad0);
  if (key >= K::F1 && key <= K::F15) return mono_key_f1 + (key - K::F1);
  switch (key) {
    case K::Space:
      return ' ';
    case K::LBracket:
      return '[';
    case K::RBracket:
      return ']';
    case K::Semicolon:
      return ';';
    case K::Comma:
      return ',';
    case K::Period:
      return '.';
    case K::Quote:
      return '\'';
    case K::Slash:
      return '/';
    case K::Backslash:
      return '\\';
    // As with the other punctuation, the code is the key's unshifted character.
    case K::Tilde:
      return '`';
    case K::Equal:
      return '=';
    case K::Hyphen:
      return '-';
    case K::Add:
      return '+';
    case K::Subtract:
      return '-';
    case K::Multiply:
      return '*';
    case K::Divide:
      return '/';
    case K::Enter:
      return mono_key_enter;
    case K::Backspace:
      return mono_key_backspace;
    case K::Tab:
      return mono_key_tab;
    case K::Delete:
      return mono_key_delete;
    case K::Left:
      return mono_key_left;
    case K::Right:
      return mono_key_right;
    case K::Up:
      return mono_key_up;
    case K::Down:
      return mono_key_down;
    case K::Home:
      return mono_key_home;
    case K::End:
      return mono_key_end;
    case K::PageUp:
      return mono_key_page_up;
    case K::PageDown:
      return mono_key_page_down;
    case K::Insert:
      return mono_key_insert;
    case K::LShift:
    case K::RShift:
      return mono_key_shift;
    case K::LControl:
    case K::RControl:
      return mono_key_control;
    case K::LAlt:
    case K::RAlt:
      return mono_key_alt;
    default:
      // Escape ends here, as does the library's Unknown (-1), which lies below every range above.
      return 0;
  }
}

bool closes_window(sf::Keyboard::Key key, bool control) {
  return key == sf::Keyboard::Escape || (control && key == sf::Keyboard::Q);
}

bool takes_screenshot(sf::Keyboard::Key key, bool control) {
  return key == sf::Keyboard::F12 || (control && key == sf::Keyboard::S);
}

ScaleStep scale_step(sf::Keyboard::Key key) {
  switch (key) {
    case sf::Keyboard::Equal:  // + is Shift and = on many keyboards
    case sf::Keyboard::Add:
      return ScaleStep::larger;
    case sf::Keyboard::Hyphen:
    case sf::Keyboard::Subtract:
      return ScaleStep::smaller;
    case sf::Keyboard::Num0:
      return ScaleStep::back;
    default:
      return ScaleStep::none;
  }
}

}  // namespace preview
