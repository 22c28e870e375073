/*
 * Edits a line held in the caller's buffer and filters escape sequences out of its input.
 * CommandLine asks in_escape_sequence first and passes edit_line only the bytes it turns down.
 */
#include "emulator/line_editor.h"

namespace emulator {

LineEdit edit_line(char* buffer, int& index, char c) {
  const signed char value = static_cast<signed char>(c);
  if (value == 10 || value == 13) return LineEdit::line_ended;
  if (value == 8 || value == 127) {
    if (index > 0) buffer[--index] = '\0';
  } else if (value >= 32 && value <= 126) {
    // With 254 characters held, one more goes to buffer[254] and the NUL to buffer[255], the last
    // place.
    if (index < command_capacity) {
      buffer[index++] = c;
      buffer[index] = '\0';
    }
  }
  return LineEdit::kept;
}

void clear_line(char* buffer, int& index) {
  index = 0;
  buffer[0] = '\0';
}

bool in_escape_sequence(Escape& state, char c) {
  constexpr unsigned char esc = 0x1B;
  const auto byte = static_cast<unsigned char>(c);
  switch (state) {
    case Escape::escaped:
      if (byte == '[' || byte == 'O') {
        state = Escape::sequence;
        return true;
      }
      break;
    case Escape::sequence:
      if (byte >= 0x20 && byte <= 0x3F) return true;
      if (byte >= 0x40 && byte <= 0x7E) {
        state = Escape::none;
        return true;
      }
      // Leaves the switch so that a byte breaking the sequence is judged as fresh input.
      break;
    case Escape::none:
      break;
  }
  // Ordinary input, or the start of the next sequence.
  state = byte == esc ? Escape::escaped : Escape::none;
  return byte == esc;
}

}  // namespace emulator
