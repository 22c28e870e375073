// Window keys as the scene sees them.
#include "preview/window/input.h"

#include <gtest/gtest.h>

#include "preview/scene.h"

namespace {

using K = sf::Keyboard;

// The lookup takes only the key, with no Shift state, so letters are expected in lower case.
// Number pad digits and Subtract share the codes of their main-row twins, and a key without a code
// gives 0.
TEST(SceneKeys, printable_keys_are_their_characters_and_the_others_named_codes) {
  struct Case {
    sf::Keyboard::Key key;
    int code;
  };
  // F15 is expected at mono_key_f1 + 14, because function key codes must run consecutively: the
  // fifteenth lies 15 - 1 = 14 past the first.
  const Case cases[] = {
      {K::A, 'a'},
      {K::Z, 'z'},
      {K::Num0, '0'},
      {K::Num9, '9'},
      {K::Numpad0, '0'},
      {K::Numpad9, '9'},
      {K::Space, ' '},
      {K::Comma, ','},
      {K::Hyphen, '-'},
      {K::Subtract, '-'},
      {K::Enter, mono_key_enter},
      {K::Backspace, mono_key_backspace},
      {K::Tab, mono_key_tab},
      {K::Delete, mono_key_delete},
      {K::Left, mono_key_left},
      {K::Down, mono_key_down},
      {K::PageDown, mono_key_page_down},
      {K::RShift, mono_key_shift},
      {K::LControl, mono_key_control},
      {K::F1, mono_key_f1},
      {K::F15, mono_key_f1 + 14},
      {K::Escape, 0},
      {K::Unknown, 0},
      {K::Pause, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(preview::scene_key_code(c.key), c.code) << "key " << static_cast<int>(c.key);
  }
}

// The second argument says whether Ctrl is held. Escape closes the window either way, Q only with
// Ctrl.
TEST(SceneKeys, escape_and_ctrl_q_close_the_window) {
  EXPECT_TRUE(preview::closes_window(K::Escape, false));
  EXPECT_TRUE(preview::closes_window(K::Escape, true));
  EXPECT_TRUE(preview::closes_window(K::Q, true));
  EXPECT_FALSE(preview::closes_window(K::Q, false));
  EXPECT_FALSE(preview::closes_window(K::W, true));
}

// The two zero keys differ here, unlike in the key codes: Num0 resets the scale, Numpad0 leaves it
// alone, though Subtract acts just like Hyphen.
TEST(SceneKeys, plus_minus_and_0_change_the_scale_and_nothing_else_does) {
  using Step = preview::ScaleStep;
  struct Case {
    sf::Keyboard::Key key;
    Step step;
  };
  const Case cases[] = {
      {K::Equal, Step::larger},     {K::Add, Step::larger}, {K::Hyphen, Step::smaller},
      {K::Subtract, Step::smaller}, {K::Num0, Step::back},  {K::Numpad0, Step::none},
      {K::Num1, Step::none},        {K::A, Step::none},     {K::Escape, Step::none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(preview::scale_step(c.key), c.step) << "key " << static_cast<int>(c.key);
  }
}

}  // namespace
