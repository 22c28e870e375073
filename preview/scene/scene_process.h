// The processes of a scene: the scene runner and everything the scene
// starts, ended together whatever their process group or session.
#pragma once

#include <sys/types.h>

#include <vector>

namespace preview {

// The children of `pid`, from /proc/<pid>/task/<tid>/children; none when
// it has gone.
std::vector<pid_t> children_of(pid_t pid);

// Sends SIGKILL to every process below `root` (its children, theirs, and
// on), each before its own children are looked up, and looks again until
// no process below `root` is left alive (a few looks at most, each one
// level deeper; bounded for a scene that forks without end). `root` itself
// is left alone. Nothing escapes when `root` is a child subreaper
// (PR_SET_CHILD_SUBREAPER) that does not reap meanwhile: orphans come back
// to it, and the dead keep their pids until it reaps them.
void end_descendants(pid_t root);

}  // namespace preview
