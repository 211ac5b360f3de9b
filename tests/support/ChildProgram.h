#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

// Programs of a test binary that run in a child process of their own: the same binary started
// again, running only the named program, so that a test can kill it mid-way, start it again on
// the same home, or run two at once, while the stand-ins it talks to live on in the parent.

using ChildProgramBody = std::function<int()>;

// Registers a program under its name; ORVEL_CHILD_PROGRAM does it at load time.
bool registerChildProgram(const char* name, ChildProgramBody body);
// In a child: runs the program the command line names and answers its exit code; -1 in the
// parent, whose command line names none.
int runChildProgramIfAsked(int argc, char** argv);
// The extra arguments the parent gave the child program.
QStringList childArguments();
// Prints a line the parent can wait for, at once (the parent may kill the child right after).
void childSays(const QString& line);
// Calls `command` on the event loop with each line the parent tells the child (ChildProgramRun::tell).
void onParentCommand(std::function<void(const QString& line)> command);

// This run's environment for a copy of the test binary that runs tests of its own (with a
// --gtest_filter): without this run's shard, which would leave the copy's tests to other shards.
QProcessEnvironment testCopyEnvironment();

#define ORVEL_CHILD_PROGRAM(Name)                                                              \
  static int childProgram_##Name();                                                           \
  [[maybe_unused]] static const bool childProgramRegistered_##Name =                          \
      registerChildProgram(#Name, childProgram_##Name);                                       \
  static int childProgram_##Name()

// The parent's handle on one child. The child's folder root (what Folders::setOverrideRoot
// gets) is `root`, so that the children of one test share a home; its output is kept and shown
// when a wait fails. Waits turn the parent's event loop, so stand-ins on its thread answer.
class ChildProgramRun {
public:
  ChildProgramRun(const QString& program, const QString& root, const QStringList& arguments = {});
  ~ChildProgramRun();
  ChildProgramRun(const ChildProgramRun&) = delete;
  ChildProgramRun& operator=(const ChildProgramRun&) = delete;

  // True once the child said the line; false when it ended first or the time ran out.
  bool waitFor(const QString& line, int timeoutMs = 60000);
  // The lines said so far no longer count for waitFor: the next wait is for a line said anew.
  void forgetSaid();
  // Hands the child a line, which its onParentCommand handler receives.
  void tell(const QString& line);
  // Ends the child at once, as a crash or the system killing it would.
  void kill();
  // Stops the child as SIGSTOP does (a hung or swapped-out server): connections to it are still
  // taken by the system, and their requests wait unread until resume().
  void stop();
  void resume();
  // Waits for the child's end: its exit code, or -1 when it did not exit by itself in time.
  int exitCode(int timeoutMs = 60000);
  // Everything the child wrote so far.
  QString output();

private:
  bool said(const QString& line);

  QProcess mProcess;
  QString mOutput;
  qsizetype mForgotten = 0;  // the length of the output forgetSaid left behind
};
