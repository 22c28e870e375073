// The command line's byte-by-byte editing rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/line_editor.h"

namespace {

struct Result {
  std::vector<std::string> printed;  // the lines that Enter printed
  std::string pending;               // what is left in the buffer
};

// Runs the bytes through edit_line alone, with no escape filtering, and plays the caller's part:
// on line_ended it saves the text and then clears the buffer for the next line.
Result feed(const std::string& bytes) {
  // The extra byte holds the NUL of a full line, and zero-filling makes the buffer a valid empty
  // string before the first byte arrives.
  char buffer[emulator::command_capacity + 1] = {};
  int index = 0;
  Result result;
  for (char c : bytes) {
    if (emulator::edit_line(buffer, index, c) == emulator::LineEdit::line_ended) {
      // The text is copied into a std::string here, so this has to come before clear_line empties
      // the buffer.
      result.printed.push_back(buffer);
      emulator::clear_line(buffer, index);
    }
    // Checked after every byte, so an edit that moves index without moving the NUL fails at once,
    // even if a later byte would hide it.
    EXPECT_EQ(index, static_cast<int>(std::string(buffer).size())) << "index and NUL disagree";
  }
  result.pending = buffer;
  return result;
}

struct Case {
  const char* what;
  std::string bytes;
  std::vector<std::string> printed;
  std::string pending;
};

TEST(LineEditor, applies_each_byte_by_the_rules) {
  const std::string full(255, 'x');
  // Some literals are split because a hex escape takes in every hex digit after it: "\x7fd" would
  // be read as one escape. The control character row gives its length, 7, since the embedded NUL
  // would otherwise cut the string short. In the last full-line row, y is dropped, the backspace
  // removes the 255th x and z takes its place, leaving 254 x's and z.
  const Case cases[] = {
      {"a line and its end", "hello\n", {"hello"}, ""},
      {"carriage return ends a line too", "hi\r", {"hi"}, ""},
      {"enter on an empty line", "\n", {""}, ""},
      {"CR LF gives two line ends", "ab\r\n", {"ab", ""}, ""},
      {"backspace and delete remove the last character",
       "abc\b\x7f"
       "d\n",
       {"ad"},
       ""},
      {"backspace on an empty line does nothing", "\b\x7f\b", {}, ""},
      {"control characters are ignored",
       std::string("a\tb\x1b\x01\x00"
                   "c",
                   7),
       {},
       "abc"},
      {"non-ASCII bytes are ignored", "caf\xc3\xa9 \x80\xff", {}, "caf "},
      {"a partial line stays pending", "abc", {}, "abc"},
      {"the 256th character is dropped", full + "yz\n", {full}, ""},
      {"backspace on a full line removes the 255th", full + "y\bz", {}, full.substr(0, 254) + "z"},
      {"printable range ends", " ~\n", {" ~"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result r = feed(c.bytes);
    EXPECT_EQ(r.printed, c.printed);
    EXPECT_EQ(r.pending, c.pending);
  }
}

// What the command line makes of `bytes`, escape sequences dropped.
Result feed_command_line(const std::string& bytes) {
  char buffer[emulator::command_capacity + 1] = {};
  int index = 0;
  // One object serves the whole loop because an escape sequence spans several take calls, and its
  // progress must survive from one byte to the next.
  emulator::CommandLine line{buffer, index};
  Result result;
  for (char c : bytes) {
    if (line.take(c) == emulator::LineEdit::line_ended) {
      result.printed.push_back(buffer);
      emulator::clear_line(buffer, index);
    }
  }
  result.pending = buffer;
  return result;
}

TEST(LineEditor, arrow_keys_and_other_escape_sequences_insert_text) {
  // For "\x1b[3~", ESC and [ open the sequence, 3 continues it and ~ ends it, all without reaching
  // the buffer. In "\x1b[\x01k", the \x01 breaks off the sequence and is then ignored as a control
  // character, so only k remains.
  const Case cases[] = {
      {"up and left arrows", "x\x1b[A\x1b[D\n", {"x"}, ""},
      {"application-mode arrows and F1 to F4 (SS3)", "a\x1bOA\x1bOP\x1bOSb", {}, "ab"},
      {"editing keys with a parameter", "\x1b[3~\x1b[2~\x1b[15~ok", {}, "ok"},
      {"modified keys with several parameters", "\x1b[1;5C\x1b[1;2Dz", {}, "z"},
      {"a lone ESC is dropped, the next byte kept", "\x1bx\x1b y", {}, "x y"},
      {"ESC ESC then a sequence", "\x1b\x1b[Aq", {}, "q"},
      {"ESC at the end stays pending", "ab\x1b", {}, "ab"},
      {"Enter inside a sequence ends it and the line", "ab\x1b[1\ncd", {"ab"}, "cd"},
      {"a byte outside the ranges ends a sequence", "\x1b[\x01k", {}, "k"},
      {"a sequence split anywhere is still dropped whole", "\x1b[", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result r = feed_command_line(c.bytes);
    EXPECT_EQ(r.printed, c.printed);
    EXPECT_EQ(r.pending, c.pending);
  }
}

TEST(LineEditor, escape_state_runs_through_a_table_of_bytes) {
  using emulator::Escape;
  struct Step {
    Escape from;
    char byte;
    // True when the byte belongs to an escape sequence and must not reach the line editing.
    bool dropped;
    Escape to;
  };
  // Within a sequence, space, digits and semicolons continue it, while @ and ~, the ends of the
  // final-byte range, finish it and are still dropped. DEL and newline also finish it but are
  // passed on, so Enter keeps working. ESC starts afresh from any state.
  const Step steps[] = {
      {Escape::none, '\x1b', true, Escape::escaped},
      {Escape::none, 'a', false, Escape::none},
      {Escape::escaped, '[', true, Escape::sequence},
      {Escape::escaped, 'O', true, Escape::sequence},
      {Escape::escaped, 'x', false, Escape::none},
      {Escape::escaped, '\x1b', true, Escape::escaped},
      {Escape::sequence, '1', true, Escape::sequence},
      {Escape::sequence, ';', true, Escape::sequence},
      {Escape::sequence, ' ', true, Escape::sequence},
      {Escape::sequence, '@', true, Escape::none},
      {Escape::sequence, '~', true, Escape::none},
      {Escape::sequence, '\x7f', false, Escape::none},
      {Escape::sequence, '\n', false, Escape::none},
      {Escape::sequence, '\x1b', true, Escape::escaped},
  };
  for (const Step& step : steps) {
    // A mutable copy, since the call below updates the state in place and the table row is const.
    Escape state = step.from;
    SCOPED_TRACE(static_cast<int>(step.byte));
    EXPECT_EQ(emulator::in_escape_sequence(state, step.byte), step.dropped);
    EXPECT_EQ(state, step.to);
  }
}

}  // namespace
