#include "emulator/line_editor.h"

namespace emulator {

LineEdit edit_line(char* buffer, int& index, char c) {
  const signed char value = static_cast<signed char>(c);
  if (value == 10 || value == 13) return LineEdit::line_ended;
  if (value == 8 || value == 127) {
    if (index > 0) buffer[--index] = '\0';
  } else if (value >= 32 && value <= 126) {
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

}  // namespace emulator
