#include "platform/UserActivity.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <limits>

#include "platform/ProcessState.h"

namespace {

constexpr qint64 kNever = std::numeric_limits<qint64>::min() / 2;
// How often a wait looks again whether the user has gone quiet or the work is to stop: short
// beside the quiet time, so that a quit is never held up by it.
constexpr int kLookAgainMs = 50;

std::atomic<qint64> gLastInputMs{kNever};

const ProcessState::OnReset kForgetInput([] { gLastInputMs = kNever; });

qint64 nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool isInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      return true;
    default:
      return false;
  }
}

// Only looks: every event goes on to its receiver as before.
class InputWatcher : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (isInput(event->type())) UserActivity::noteInput();
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

namespace UserActivity {

void watch(QCoreApplication& application) {
  const QString name = QStringLiteral("UserActivity.InputWatcher");
  if (application.findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
  auto* watcher = new InputWatcher(&application);
  watcher->setObjectName(name);
  application.installEventFilter(watcher);
}

void noteInput() { gLastInputMs = nowMs(); }

bool actedWithin(qint64 withinMs) { return nowMs() - gLastInputMs.load() < withinMs; }

bool waitUntilIdle(const std::function<bool()>& stopped, qint64 quietMs) {
  while (!stopped()) {
    if (!actedWithin(quietMs)) return false;
    QThread::msleep(kLookAgainMs);
  }
  return true;
}

}  // namespace UserActivity
