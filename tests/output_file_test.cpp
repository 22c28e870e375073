// Outputs are whole or absent: written under a temporary name, given their
// own once complete, and the temporary files of killed writers recognised
// and removed once their process is gone, and nothing else.
#include "preview/frames/output_file.h"
#include "tests/recorded_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using preview::Existing;
using preview::OutputFile;

fs::path fresh_dir(const std::string& name) {
  const fs::path dir = fs::path(testing::TempDir()) / ("output-file-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

using recorded_files::contents;
using recorded_files::names_in;

// A pid that no process has: a child's, once it has ended and been reaped.
pid_t gone_pid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST(OutputFile, temporary_names_are_recognised_exactly) {
  EXPECT_EQ(preview::temporary_name("out/c.gif", 4321), "out/.c.gif.4321.mono-tmp");
  EXPECT_EQ(preview::temporary_name("c.gif", 7), ".c.gif.7.mono-tmp");
  EXPECT_EQ(preview::temporary_name("out/c.gif", 4321, 2), "out/.c.gif.4321-2.mono-tmp");
  struct Case {
    const char* name;
    pid_t owner;
  };
  const Case cases[] = {
      {".c.gif.4321.mono-tmp", 4321},
      {".a.b.c.12.mono-tmp", 12},  // dots in the name
      {".x.2147483647.mono-tmp", 2147483647},
      {".c.gif.4321-2.mono-tmp", 4321},  // a second writer's in that process
      {".c.gif.4321-0.mono-tmp", 0},
      {".c.gif.4321-.mono-tmp", 0},
      {".c.gif.-2.mono-tmp", 0},
      {".c.gif.4321-2-3.mono-tmp", 0},
      {".c.gif.4321-x.mono-tmp", 0},
      {"c.gif.4321.mono-tmp", 0},  // no leading dot
      {"..mono-tmp", 0},
      {".4321.mono-tmp", 0},  // no name
      {".c.gif..mono-tmp", 0},
      {".c.gif.0.mono-tmp", 0},
      {".c.gif.0123.mono-tmp", 0},  // never written with a leading zero
      {".c.gif.-5.mono-tmp", 0},
      {".c.gif.12a.mono-tmp", 0},
      {".c.gif.2147483648.mono-tmp", 0},  // beyond any pid
      {".c.gif.99999999999.mono-tmp", 0},
      {".c.gif.4321.mono-tmp~", 0},
      {".c.gif.4321.mono-tmpx", 0},
      {".c.gif.4321.tmp", 0},
      {".c.gif.4321", 0},
      {"sub/.c.gif.4321.mono-tmp", 0},  // a name, not a path
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(preview::temporary_owner(c.name), c.owner) << c.name;
}

TEST(OutputFile, a_long_name_is_cut_so_that_its_temporary_name_fits) {
  const std::string name(250, 'n');
  const std::string temporary = preview::temporary_name("dir/" + name, 123456);
  ASSERT_EQ(temporary.rfind("dir/.", 0), 0u);
  const std::string file = temporary.substr(4);
  EXPECT_EQ(file.size(), 255u);
  EXPECT_EQ(preview::temporary_owner(file), 123456);

  const fs::path dir = fresh_dir("long");
  OutputFile out;
  std::string error;
  ASSERT_TRUE(out.open((dir / name).string(), error)) << error;
  std::fputs("long", out.stream());
  ASSERT_TRUE(out.commit(error)) << error;
  EXPECT_EQ(contents(dir / name), "long");
}

TEST(OutputFile, the_name_is_given_only_when_complete_and_kept_files_stay) {
  struct Case {
    const char* what;
    bool file_there;
    Existing existing;
    bool put_in_place;
  };
  const Case cases[] = {
      {"new name", false, Existing::replace, true},
      {"replaced", true, Existing::replace, true},
      {"new name, kept", false, Existing::keep, true},
      {"name taken, kept", true, Existing::keep, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = fresh_dir("commit");
    const fs::path path = dir / "frame.png";
    if (c.file_there) std::ofstream(path) << "before";
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.open(path.string(), error)) << error;
    std::fputs("after", out.stream());
    std::fflush(out.stream());
    // While it is written, only the temporary file has the new bytes.
    const std::string temporary = preview::temporary_name(path.string(), getpid());
    EXPECT_EQ(contents(temporary), "after");
    EXPECT_EQ(fs::exists(path), c.file_there);
    if (c.file_there) {
      EXPECT_EQ(contents(path), "before");
    }

    EXPECT_EQ(out.commit(error, c.existing), c.put_in_place);
    EXPECT_EQ(contents(path), c.put_in_place ? "after" : "before");
    EXPECT_EQ(names_in(dir), std::set<std::string>{"frame.png"}) << "temporary file left";
    if (!c.put_in_place) {
      EXPECT_NE(error.find(path.string()), std::string::npos) << error;
      EXPECT_NE(error.find("exists"), std::string::npos) << error;
    }
  }
}

// Two writers of one name in one process (two threads, say) each write
// their own temporary file: each output is put in place whole when it is
// committed, and neither is told of a failure.
TEST(OutputFile, writers_of_one_name_at_once_each_have_their_own_temporary_file) {
  const fs::path dir = fresh_dir("two-writers");
  const fs::path path = dir / "frame.png";
  // Left by an earlier process that had this pid: not taken over.
  const std::string left = preview::temporary_name(path.string(), getpid());
  std::ofstream(left) << "left";
  OutputFile first;
  OutputFile second;
  std::string error;
  ASSERT_TRUE(first.open(path.string(), error)) << error;
  ASSERT_TRUE(second.open(path.string(), error)) << error;
  std::fputs("the first", first.stream());
  std::fputs("the second", second.stream());
  std::fflush(first.stream());
  EXPECT_EQ(contents(left), "left");
  EXPECT_TRUE(first.commit(error)) << error;
  EXPECT_EQ(contents(path), "the first");
  EXPECT_TRUE(second.commit(error)) << error;
  EXPECT_EQ(contents(path), "the second");
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"frame.png", fs::path(left).filename()}));
}

TEST(OutputFile, an_output_not_committed_leaves_nothing_and_spoils_nothing) {
  const fs::path dir = fresh_dir("discard");
  const fs::path path = dir / "c.gif";
  std::ofstream(path) << "before";
  for (bool by_destructor : {false, true}) {
    SCOPED_TRACE(by_destructor ? "destroyed" : "discarded");
    {
      OutputFile out;
      std::string error;
      ASSERT_TRUE(out.open(path.string(), error)) << error;
      std::fputs("half", out.stream());
      if (!by_destructor) out.discard();
    }
    EXPECT_EQ(contents(path), "before");
    EXPECT_EQ(names_in(dir), std::set<std::string>{"c.gif"});
  }
}

TEST(OutputFile, folders_missing_folders_and_special_files_are_refused_at_open) {
  const fs::path dir = fresh_dir("refused");
  fs::create_directories(dir / "taken");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
  fs::create_symlink("/dev/null", dir / "null-link");
  // A rename would put the output in the place of the FIFO or the device
  // (as root, of /dev/null itself) instead of writing to it.
  for (const fs::path& path :
       {dir / "taken", dir / "missing" / "c.gif", fs::path(dir.string() + "/"), dir / "pipe",
        dir / "null-link", fs::path("/dev/null")}) {
    SCOPED_TRACE(path.string());
    OutputFile out;
    std::string error;
    EXPECT_FALSE(out.open(path.string(), error));
    EXPECT_EQ(error.rfind("cannot write " + path.string() + ": ", 0), 0u) << error;
  }
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"taken", "pipe", "null-link"}));
  EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
  EXPECT_TRUE(fs::is_symlink(dir / "null-link"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// In a child limited to `limit` bytes a file, SIGXFSZ ignored: writes beyond
// the limit fail with EFBIG.
TEST(OutputFile, a_failed_write_leaves_no_file_and_names_the_cause) {
  const fs::path dir = fresh_dir("too-large");
  const fs::path path = dir / "big.gif";
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    OutputFile out;
    std::string error;
    if (!out.open(path.string(), error)) _exit(2);
    const std::vector<char> bytes(10000, 'x');
    std::fwrite(bytes.data(), 1, bytes.size(), out.stream());
    if (out.commit(error)) _exit(3);
    if (write(report[1], error.data(), error.size()) < 0) _exit(4);
    _exit(0);
  }
  close(report[1]);
  std::string error;
  char buffer[512];
  ssize_t n;
  while ((n = read(report[0], buffer, sizeof buffer)) > 0)
    error.append(buffer, static_cast<std::size_t>(n));
  close(report[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "raw status " << status;
  EXPECT_EQ(error, "cannot write " + path.string() + ": File too large");
  EXPECT_TRUE(names_in(dir).empty());
}

TEST(OutputFile, only_temporary_files_of_writers_that_are_gone_are_removed) {
  const fs::path dir = fresh_dir("stale");
  const std::string dead = std::to_string(gone_pid());
  const std::string alive = std::to_string(getpid());
  const std::vector<std::string> removed = {
      ".c.gif." + dead + ".mono-tmp",
      ".tick-0001.png." + dead + ".mono-tmp",
  };
  const std::set<std::string> kept = {
      ".c.gif." + alive + ".mono-tmp",  // its writer is running
      ".c.gif.1.mono-tmp",              // init's, always running
      "c.gif." + dead + ".mono-tmp",
      ".c.gif." + dead + ".mono-tmp.bak",
      ".c.gif." + dead + ".tmp",
      "." + dead + ".mono-tmp",
      "c.gif",
      "notes.mono-tmp",
  };
  for (const std::string& name : removed) std::ofstream(dir / name) << "x";
  for (const std::string& name : kept) std::ofstream(dir / name) << "x";
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "sub" / removed[0]) << "x";  // only the folder itself is looked at

  EXPECT_EQ(preview::remove_stale_temporaries(dir.string()), 2);
  std::set<std::string> want = kept;
  want.insert("sub");
  EXPECT_EQ(names_in(dir), want);
  EXPECT_TRUE(fs::exists(dir / "sub" / removed[0]));
  EXPECT_EQ(preview::remove_stale_temporaries((dir / "missing").string()), 0);
}

}  // namespace
