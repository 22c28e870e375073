#include "tools/convert/same_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace convert {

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
  return !x.canonical.empty() && x.canonical == y.canonical;
}

}  // namespace convert
