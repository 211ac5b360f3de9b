#include "platform/PendingFiles.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMap>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include "platform/ProcessState.h"
#include "platform/SafeFile.h"

namespace PendingFiles {

namespace {

constexpr int kDefaultRetryMs = 10000;

struct Waiting {
  QByteArray bytes;
  Writer writer;
};

struct State {
  QMap<QString, Waiting> files;
  int retryMs = kDefaultRetryMs;
  QPointer<QTimer> retry;
  std::function<void(const QString&)> written;
};

State& state() {
  static State s;
  return s;
}

// Every caller's content (the preferences, the tolerance set, the lock, the bookmarks, the
// secrets) is the user-interface thread's as well; no worker saves through here.
bool onUserInterfaceThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return !application || QThread::currentThread() == application->thread();
}

bool writeNow(const QString& path, const QByteArray& bytes, const Writer& writer) {
  return writer ? writer(path, bytes) : SafeFile::write(path, bytes);
}

// The disk is asked again while something waits; without an event loop only the quit writes.
void scheduleRetry() {
  auto& s = state();
  if (s.files.isEmpty()) {
    if (s.retry) s.retry->stop();
    return;
  }
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return;
  if (!s.retry) {
    s.retry = new QTimer(application);
    s.retry->setSingleShot(true);
    QObject::connect(s.retry, &QTimer::timeout, [] { writeAll(); });
  }
  if (!s.retry->isActive()) s.retry->start(s.retryMs);
}

const ProcessState::OnReset kResetWithTheProcess([] {
  auto& s = state();
  s.files.clear();
  s.retryMs = kDefaultRetryMs;
  s.written = nullptr;
  delete s.retry.data();
});

}  // namespace

bool write(const QString& path, const QByteArray& bytes, const Writer& writer) {
  Q_ASSERT_X(onUserInterfaceThread(), "PendingFiles", "a settings file saved from a worker thread");
  auto& s = state();
  if (writeNow(path, bytes, writer)) {
    s.files.remove(path);
  } else {
    if (!s.files.contains(path))
      qWarning().noquote() << QStringLiteral("\"%1\" could not be written; it is written once the disk takes it.").arg(path);
    s.files.insert(path, {bytes, writer});
  }
  scheduleRetry();
  return !s.files.contains(path);
}

void forget(const QString& path) {
  Q_ASSERT_X(onUserInterfaceThread(), "PendingFiles", "a settings file saved from a worker thread");
  state().files.remove(path);
  scheduleRetry();
}

QStringList pending() { return state().files.keys(); }

bool writeAll() {
  Q_ASSERT_X(onUserInterfaceThread(), "PendingFiles", "a settings file saved from a worker thread");
  auto& s = state();
  QStringList written;
  for (auto file = s.files.begin(); file != s.files.end();) {
    if (writeNow(file.key(), file->bytes, file->writer)) {
      written << file.key();
      file = s.files.erase(file);
    } else {
      ++file;
    }
  }
  scheduleRetry();
  if (s.written) {
    for (const QString& path : written) s.written(path);
  }
  return s.files.isEmpty();
}

void setWrittenListener(std::function<void(const QString& path)> listener) { state().written = std::move(listener); }

void setRetryInterval(int milliseconds) { state().retryMs = milliseconds; }

}  // namespace PendingFiles
