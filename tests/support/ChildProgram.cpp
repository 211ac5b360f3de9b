/*
 * Runs a named function in a second process of the same test executable and lets the two talk in
 * lines of text. The parent's ChildProgramRun starts the executable with the program's name and
 * root as options, and runChildProgramIfAsked picks them up in the child and calls the registered
 * body. The child speaks through its standard output and hears commands on its standard input.
 */
#include "support/ChildProgram.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMap>
#include <QSocketNotifier>
#include <csignal>
#include <unistd.h>
#include <cstdio>
#include <memory>

#include "platform/Folders.h"

namespace {

constexpr auto kProgramOption = "--child-program=";
constexpr auto kRootOption = "--child-root=";

// Created on first use, so a registration made while another source file's statics are initialised
// already finds the map.
QMap<QString, ChildProgramBody>& programs() {
  static QMap<QString, ChildProgramBody> registered;
  return registered;
}

QStringList& arguments() {
  static QStringList given;
  return given;
}

}  // namespace

// A second registration under the same name replaces the first. The constant result lets a static
// variable's initialiser make the call.
bool registerChildProgram(const char* name, ChildProgramBody body) {
  programs().insert(QString::fromLatin1(name), std::move(body));
  return true;
}

// Returns -1 when no program was named, 2 for an unknown name, and otherwise the body's own
// result. The root is set while the options are read, so it is in place before the body runs.
int runChildProgramIfAsked(int argc, char** argv) {
  QString program;
  for (int i = 1; i < argc; ++i) {
    const QString argument = QString::fromLocal8Bit(argv[i]);
    if (argument.startsWith(QLatin1String(kProgramOption))) {
      program = argument.mid(qsizetype(qstrlen(kProgramOption)));
    } else if (argument.startsWith(QLatin1String(kRootOption))) {
      Folders::setOverrideRoot(argument.mid(qsizetype(qstrlen(kRootOption))));
    } else {
      arguments() << argument;
    }
  }
  if (program.isEmpty()) return -1;
  const auto body = programs().value(program);
  if (!body) {
    std::fprintf(stderr, "No child program is called \"%s\".\n", qPrintable(program));
    return 2;
  }
  return body();
}

QStringList childArguments() { return arguments(); }

void childSays(const QString& line) {
  std::fprintf(stdout, "%s\n", qPrintable(line));
  // Output to a pipe is buffered in blocks; without the flush the parent could wait for a line
  // that has not left the child.
  std::fflush(stdout);
}

// Needs an existing QCoreApplication and a running event loop. A read may end inside a line, so
// the rest is kept: "sto" followed by "p\ngo\n" gives the commands "stop" and "go".
void onParentCommand(std::function<void(const QString& line)> command) {
  auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
  auto pending = std::make_shared<QByteArray>();
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, pending, command] {
    char buffer[256];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
      // At end of input the descriptor stays readable, so the notifier would otherwise fire again
      // and again.
      notifier->setEnabled(false);  // the parent closed its end
      return;
    }
    pending->append(buffer, qsizetype(got));
    for (qsizetype end = pending->indexOf('\n'); end >= 0; end = pending->indexOf('\n')) {
      const QString line = QString::fromUtf8(pending->left(end));
      pending->remove(0, end + 1);
      command(line);
    }
  });
}

ChildProgramRun::ChildProgramRun(const QString& program, const QString& root, const QStringList& arguments) {
  mProcess.setProcessChannelMode(QProcess::MergedChannels);
  // A child that is killed removes none of the temporary folders it made: they go in the root
  // the parent gave it, which the parent's test removes. A test that keeps its own temporary
  // folder there already gives the child that one.
  const QString rootPath = QDir(root).absolutePath() + QLatin1Char('/');
  // The closing slashes keep a root of /tmp/a from matching /tmp/ab.
  if (!(QDir::tempPath() + QLatin1Char('/')).startsWith(rootPath)) {
    const QString temporary = rootPath + QStringLiteral("temporary");
    QDir().mkpath(temporary);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    mProcess.setProcessEnvironment(environment);
  }
  mProcess.start(QCoreApplication::applicationFilePath(),
                 QStringList{QLatin1String(kProgramOption) + program, QLatin1String(kRootOption) + root} + arguments);
}

ChildProgramRun::~ChildProgramRun() {
  if (mProcess.state() == QProcess::NotRunning) return;
  mProcess.kill();
  mProcess.waitForFinished();
}

// Reading empties the process's buffer, so the text is gathered in mOutput for later calls.
QString ChildProgramRun::output() {
  mOutput += QString::fromLocal8Bit(mProcess.readAll());
  return mOutput;
}

bool ChildProgramRun::said(const QString& line) {
  return output().mid(mForgotten).split(QLatin1Char('\n')).contains(line);
}

bool ChildProgramRun::waitFor(const QString& line, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    if (said(line)) return true;
    // The child may have written its last lines after the check above, so look once more.
    if (mProcess.state() == QProcess::NotRunning) return said(line);
    // Keeps the parent's own timers and notifiers working during the wait.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    mProcess.waitForReadyRead(10);
  }
  return false;
}

void ChildProgramRun::forgetSaid() {
  // Up to the end of the last whole line: a line still arriving counts once it is whole.
  const qsizetype lastLineEnd = output().lastIndexOf(QLatin1Char('\n'));
  // With no line end yet, -1 + 1 forgets nothing. For "a\nb\nc" the mark is 4, leaving "c" to be
  // completed; output() still returns everything.
  mForgotten = lastLineEnd + 1;
}

void ChildProgramRun::tell(const QString& line) {
  mProcess.write((line + QLatin1Char('\n')).toUtf8());
  mProcess.waitForBytesWritten(1000);
}

void ChildProgramRun::kill() {
  mProcess.kill();
  mProcess.waitForFinished();
  output();
}

// A stopped child still counts as running, so waiting for a new line from it lasts until the
// timeout.
void ChildProgramRun::stop() { ::kill(pid_t(mProcess.processId()), SIGSTOP); }
void ChildProgramRun::resume() { ::kill(pid_t(mProcess.processId()), SIGCONT); }

// Gives -1 both for a child still running at the deadline and for one that crashed or was killed.
int ChildProgramRun::exitCode(int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  while (mProcess.state() != QProcess::NotRunning && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    mProcess.waitForFinished(10);
  }
  output();
  if (mProcess.state() != QProcess::NotRunning) return -1;
  return mProcess.exitStatus() == QProcess::NormalExit ? mProcess.exitCode() : -1;
}

// With these variables inherited, a copy of the test program would run only its shard's part of
// the tests it was asked for.
QProcessEnvironment testCopyEnvironment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
  environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
  return environment;
}
