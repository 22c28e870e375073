/*
 * Streams content into a temporary file and moves it over the final path as the last step. The
 * calls go open(), write() as often as needed, then commit(); each returns an empty string or the
 * cause of failure. Two fields carry the state to the destructor: fd_ is -1 once nothing is open,
 * and temp_ is empty once nothing is left to remove.
 */
#include "tools/convert/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace convert {

OutputFile::~OutputFile() {
  if (fd_ >= 0) close(fd_);
  if (!temp_.empty()) std::remove(temp_.c_str());
}

std::string OutputFile::open() {
  // The temporary shares the final path's directory, so the rename in commit() stays within one
  // directory. mkstemp overwrites the six X's, hence the writable copy.
  std::string pattern = path_ + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = mkstemp(name.data());
  if (fd_ < 0) return std::string("cannot write (") + std::strerror(errno) + ")";
  temp_ = name.data();
  // mkstemp makes the file private; give it the mode a new file would get.
  const mode_t mask = umask(0);
  // umask can only be read by setting it, so the old value goes straight back. A mask of 022 gives
  // mode 0644.
  umask(mask);
  fchmod(fd_, 0666 & ~mask);
  return "";
}

std::string OutputFile::write(std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd_, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::string("cannot write (") + std::strerror(errno) + ")";
    // A write may take only part of the content; the loop goes on with the rest.
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return "";
}

std::string OutputFile::commit() {
  if (fd_ >= 0 && close(fd_) != 0) {
    // The descriptor is given up even when close fails, so the destructor does not close it twice;
    // temp_ stays set and the file is removed there.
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

namespace {

struct FileId {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::filesystem::path canonical;  // empty when the directory is missing
};

FileId file_id(const std::string& path) {
  namespace fs = std::filesystem;
  FileId id;
  std::error_code code;
  struct stat info;
  if (!path.empty() && stat(path.c_str(), &info) == 0) {
    id.exists = true;
    id.device = info.st_dev;
    id.inode = info.st_ino;
    id.canonical = fs::canonical(path, code);
    if (code) id.canonical.clear();
    return id;
  }
  // Not there yet (or a link to nothing, which a rename replaces): its
  // directory with every link resolved, and its own name.
  const fs::path given(path);
  const fs::path name = given.filename();
  if (name.empty() || name == "." || name == "..") return id;
  const fs::path parent = given.has_parent_path() ? given.parent_path() : fs::path(".");
  const fs::path directory = fs::canonical(parent, code);
  if (!code) id.canonical = directory / name;
  return id;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  const FileId x = file_id(a);
  const FileId y = file_id(b);
  if (x.exists && y.exists) return x.device == y.device && x.inode == y.inode;
  // Two empty canonical paths would compare equal, so an unresolved path is ruled out first.
  return !x.canonical.empty() && x.canonical == y.canonical;
}

}  // namespace convert
