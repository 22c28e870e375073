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

Result feed(const std::string& bytes) {
  char buffer[emulator::command_capacity + 1] = {};
  int index = 0;
  Result result;
  for (char c : bytes) {
    if (emulator::edit_line(buffer, index, c) == emulator::LineEdit::line_ended) {
      result.printed.push_back(buffer);
      emulator::clear_line(buffer, index);
    }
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

}  // namespace
