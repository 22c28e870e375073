#include "tools/convert/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace convert {

OutputFile::~OutputFile() {
  if (fd_ >= 0) close(fd_);
  if (!temp_.empty()) std::remove(temp_.c_str());
}

std::string OutputFile::open() {
  std::string pattern = path_ + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = mkstemp(name.data());
  if (fd_ < 0) return std::string("cannot write (") + std::strerror(errno) + ")";
  temp_ = name.data();
  // mkstemp makes the file private; give it the mode a new file would get.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd_, 0666 & ~mask);
  return "";
}

std::string OutputFile::write(std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd_, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::string("cannot write (") + std::strerror(errno) + ")";
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return "";
}

std::string OutputFile::commit() {
  if (fd_ >= 0 && close(fd_) != 0) {
    fd_ = -1;
    return std::string("cannot write (") + std::strerror(errno) + ")";
  }
  fd_ = -1;
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
    return std::string("cannot write (") + std::strerror(errno) + ")";
  }
  temp_.clear();
  return "";
}

}  // namespace convert
