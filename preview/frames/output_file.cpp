#include "preview/frames/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace preview {

namespace {

constexpr const char* temporary_suffix = ".mono-tmp";
constexpr std::size_t longest_name = NAME_MAX;
// Writers of one name in one process at once, beyond which open fails.
constexpr unsigned max_serials = 10000;

std::string failed(const std::string& path, int cause) {
  return "cannot write " + path + ": " + std::strerror(cause);
}

// Whether process `pid` is there (ours to signal or not).
bool running(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// Gives `from` the name `to` unless something has it already: atomically
// where the file system can, else by a second link, which fails the same way.
int place_new(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (link(from, to) != 0) return errno;
  unlink(from);
  return 0;
}

// A number of at most ten digits with no sign or leading zero; -1 for
// anything else.
long long decimal(const std::string& digits) {
  if (digits.empty() || digits.size() > 10 || digits[0] == '0') return -1;
  long long n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Why the file at `path` is one that an output must never take the place
// of (a FIFO, a device, a socket: the rename would replace it rather than
// write to it); empty when there is none or it is a regular file or folder.
std::string special_file_problem(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) return {};
  const char* kind = S_ISFIFO(info.st_mode)   ? "a FIFO"
                     : S_ISCHR(info.st_mode)  ? "a character device"
                     : S_ISBLK(info.st_mode)  ? "a block device"
                     : S_ISSOCK(info.st_mode) ? "a socket"
                                              : "no regular file";
  return std::string("it is ") + kind + ", not a regular file";
}

}  // namespace

std::string temporary_name(const std::string& path, pid_t pid, unsigned serial) {
  const std::size_t slash = path.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::string suffix = "." + std::to_string(pid) +
                             (serial > 0 ? "-" + std::to_string(serial) : std::string()) +
                             temporary_suffix;
  std::string name = path.substr(start);
  if (1 + name.size() + suffix.size() > longest_name) name.resize(longest_name - 1 - suffix.size());
  return path.substr(0, start) + "." + name + suffix;
}

pid_t temporary_owner(const std::string& file_name) {
  const std::size_t suffix_size = std::strlen(temporary_suffix);
  if (file_name.size() <= suffix_size || file_name.find('/') != std::string::npos ||
      file_name.compare(file_name.size() - suffix_size, suffix_size, temporary_suffix) != 0) {
    return 0;
  }
  const std::string rest = file_name.substr(0, file_name.size() - suffix_size);
  const std::size_t dot = rest.rfind('.');
  // ".NAME.<pid>" or ".NAME.<pid>-<serial>": a leading dot, a name of at
  // least one character, the numbers as temporary_name writes them (no
  // sign, no leading zero).
  if (dot == std::string::npos || dot < 2 || rest[0] != '.') return 0;
  const std::string numbers = rest.substr(dot + 1);
  const std::size_t dash = numbers.find('-');
  const std::string digits = numbers.substr(0, dash);
  if (dash != std::string::npos && decimal(numbers.substr(dash + 1)) <= 0) return 0;
  const long long pid = decimal(digits);
  return pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

int remove_stale_temporaries(const std::string& dir) {
  DIR* folder = opendir(dir.empty() ? "." : dir.c_str());
  if (folder == nullptr) return 0;
  int removed = 0;
  while (const dirent* entry = readdir(folder)) {
    const pid_t owner = temporary_owner(entry->d_name);
    if (owner > 0 && !running(owner) && unlinkat(dirfd(folder), entry->d_name, 0) == 0) ++removed;
  }
  closedir(folder);
  return removed;
}

OutputFile::~OutputFile() { discard(); }

// The stream's writes: as many as it takes, the first failure's cause kept.
ssize_t OutputFile::write_to_file(void* self, const char* bytes, std::size_t size) {
  auto& file = *static_cast<OutputFile*>(self);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(file.fd_, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (file.write_errno_ == 0) file.write_errno_ = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);  // short: the stream fails
}

int OutputFile::close_file(void* self) {
  auto& file = *static_cast<OutputFile*>(self);
  const int result = ::close(file.fd_);
  if (result != 0 && file.write_errno_ == 0) file.write_errno_ = errno;
  file.fd_ = -1;
  return result;
}

bool OutputFile::open(const std::string& path, std::string& error) {
  discard();
  struct stat existing {};
  if (path.empty() || path.back() == '/' ||
      (stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))) {
    error = failed(path, EISDIR);
    return false;
  }
  if (!special_file_problem(path).empty()) {
    error = "cannot write " + path + ": " + special_file_problem(path);
    return false;
  }
  // A name that exists is another writer's: another thread's of this
  // process, or one left by an earlier process that had our pid, which
  // remove_stale_temporaries removes once this one is gone. It is never
  // taken over; the next serial is tried.
  const pid_t pid = getpid();
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
  std::string temporary;
  int fd = -1;
  for (unsigned serial = 0; fd < 0 && serial < max_serials; ++serial) {
    temporary = temporary_name(path, pid, serial);
    fd = ::open(temporary.c_str(), flags, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = failed(path, errno);
    return false;
  }
  fd_ = fd;
  write_errno_ = 0;
  stream_ = fopencookie(this, "wb", {nullptr, write_to_file, nullptr, close_file});
  if (stream_ == nullptr) {
    error = failed(path, errno);
    close(fd);
    fd_ = -1;
    unlink(temporary.c_str());
    return false;
  }
  path_ = path;
  temporary_ = temporary;
  return true;
}

bool OutputFile::commit(std::string& error, Existing existing) {
  if (stream_ == nullptr) {
    error = failed(path_, EBADF);
    return false;
  }
  const bool failed_before = std::ferror(stream_) != 0;
  const bool flushed = std::fflush(stream_) == 0;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  int cause = 0;
  if (failed_before || !flushed || !closed) cause = write_errno_ != 0 ? write_errno_ : EIO;
  if (cause == 0 && !special_file_problem(path_).empty()) {
    error = "cannot write " + path_ + ": " + special_file_problem(path_);
    discard();
    return false;
  }
  if (cause == 0) {
    if (existing == Existing::replace) {
      if (rename(temporary_.c_str(), path_.c_str()) != 0) cause = errno;
    } else {
      cause = place_new(temporary_.c_str(), path_.c_str());
    }
  }
  if (cause != 0) {
    error = failed(path_, cause);
    discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void OutputFile::discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace preview
