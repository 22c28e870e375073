// Whether two paths name the same file, so that no output replaces an input.
#pragma once

#include <string>

namespace convert {

// Whether two paths name one file: the same device and inode when both
// exist (through symbolic and hard links alike), otherwise the same
// canonical directory and name. A path whose directory does not exist names
// no file yet and matches nothing.
bool same_file(const std::string& a, const std::string& b);

}  // namespace convert
