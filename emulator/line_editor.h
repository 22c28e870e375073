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

// Where the input stands in an escape sequence, from one byte to the next.
enum class Escape {
  none,     // ordinary input
  escaped,  // after ESC
  sequence  // inside ESC [ ... (CSI) or ESC O ... (SS3), before its final byte
};

// Whether byte `c` belongs to an escape sequence, as the arrow, function and
// editing keys send them, and so is dropped; advances `state`. A sequence is
// ESC, then '[' or 'O', then any parameter and intermediate bytes (0x20 to
// 0x3F), then one final byte (0x40 to 0x7E). ESC followed by anything else
// is a lone ESC: the ESC is dropped (edit_line ignores it too) and the next
// byte is ordinary input. A byte that cannot continue a sequence ends it and
// is ordinary input itself.
bool in_escape_sequence(Escape& state, char c);

// The command line with its escape state: drops escape sequences, then
// applies edit_line.
struct CommandLine {
  char* buffer;
  int& index;
  Escape escape = Escape::none;

  LineEdit take(char c) {
    if (in_escape_sequence(escape, c)) return LineEdit::kept;
    return edit_line(buffer, index, c);
  }
};

}  // namespace emulator
