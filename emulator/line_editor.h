// The command line's editing rules, one input byte at a time.
#pragma once

namespace emulator {

inline constexpr int command_capacity = 255;  // characters; the buffer holds one more for the NUL

enum class LineEdit {
  kept,       // the byte edited the line or was ignored
  line_ended  // the byte ends the line: print it, then clear it
};

// Applies byte `c` to the NUL-terminated line `buffer` (command_capacity + 1
// chars) holding `index` characters:
//   line feed or carriage return   ends the line (the line itself is left as it is);
//   backspace or delete            removes the last character, if any;
//   printable ASCII (32 to 126)    is appended while fewer than 255 characters are held;
//   anything else                  is ignored (other control codes, bytes 128 to 255).
LineEdit edit_line(char* buffer, int& index, char c);

// Empties the line.
void clear_line(char* buffer, int& index);

}  // namespace emulator
