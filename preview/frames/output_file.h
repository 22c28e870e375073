// Files that are whole or absent: each output is written under a temporary
// name in its own folder and gets its name only once it is complete, so that
// an interrupted write (a full disk, a kill) never leaves a half-written file
// under the name, nor spoils the file that had it.
//
// The temporary name is ".NAME.<pid>.mono-tmp", NAME being the file's name
// (cut short when the whole would be too long) and <pid> the writer's
// process; while another writer of the process has that name (two threads
// writing one file), ".NAME.<pid>-<n>.mono-tmp" with the first n that none
// has. Each writer creates its own, never one that exists. A writer that was
// killed leaves it behind; remove_stale_temporaries removes such names once
// their process is gone, and nothing else.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace preview {

// What becomes of a file that already has the name when the output is put in
// place.
enum class Existing {
  replace,  // the output takes its place
  keep      // it stays; the output is not put in place
};

// The temporary name that process `pid` writes `path` under: the same
// folder, ".NAME.<pid>.mono-tmp", or ".NAME.<pid>-<serial>.mono-tmp" for a
// serial above 0.
std::string temporary_name(const std::string& path, pid_t pid, unsigned serial = 0);

// The writer's pid in a file name made by temporary_name (a name alone, no
// folder); 0 when the name is not one of those.
pid_t temporary_owner(const std::string& file_name);

// Removes the temporary files in `dir` whose writer is no longer running.
// Returns how many it removed.
int remove_stale_temporaries(const std::string& dir);

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // what was not put in place is removed

  // Starts writing `path` under its temporary name. False, with `error`
  // naming `path` and the cause, when that cannot be created or `path` is a
  // folder.
  bool open(const std::string& path, std::string& error);
  bool is_open() const { return stream_ != nullptr; }
  // Where to write; buffered.
  std::FILE* stream() const { return stream_; }
  const std::string& path() const { return path_; }
  // The cause (an errno value) of the first write to the file that failed;
  // 0 while none has.
  int write_errno() const { return write_errno_; }

  // Writes out what is buffered, closes the file and gives it its name. False,
  // with `error` naming the path and the cause, when a write failed or the
  // name cannot be given (with Existing::keep: a file has it); the temporary
  // file is then removed.
  bool commit(std::string& error, Existing existing = Existing::replace);

  // Removes the temporary file; nothing is put in place.
  void discard();

 private:
  static ssize_t write_to_file(void* self, const char* bytes, std::size_t size);
  static int close_file(void* self);

  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  std::FILE* stream_ = nullptr;
  int write_errno_ = 0;
};

}  // namespace preview
