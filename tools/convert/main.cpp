// mono-convert: pictures and BDF fonts into headers for LowLevelRenderer.
// See `mono-convert --help`; the work is done in command_line.cpp.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/convert/command_line.h"

int main(int argc, char** argv) {
  return convert::run(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}
