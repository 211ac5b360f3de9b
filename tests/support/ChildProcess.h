#pragma once

#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs `program` in a forked copy of the test process, which ends with its result as exit code
// and runs no destructors or exit handlers. A parent holding a SQLite lock must not fork: the
// child inherits SQLite's record of that lock and would wait for it forever.
inline pid_t startChild(const std::function<int()>& program) {
  const pid_t child = fork();
  if (child == 0) _exit(program());
  return child;
}

// The exit code of the child once it has ended, or -1 when it did not exit normally.
inline int exitCodeOf(pid_t child) {
  int status = 0;
  if (child <= 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
