/*
 * Carries termination signals from the handler into the event loop. The handler writes the signal
 * number as one byte to a socket pair, SIGTERM as 15, and a notifier on the other end wakes
 * readSignal(), which emits it.
 */
#include "app/TerminationSignals.h"

#include <QDebug>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};

// The handler's end and the event loop's end of one socket pair; -1 while no object listens.
int gWriteEnd = -1;
int gReadEnd = -1;

void onSignal(int signalNumber) {
  const unsigned char number = static_cast<unsigned char>(signalNumber);
  if (gWriteEnd < 0) return;
  // Only async-signal-safe calls here; a full socket already carries a signal to handle.
  const ssize_t written = ::write(gWriteEnd, &number, 1);
  static_cast<void>(written);
}

void handleWith(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // System calls interrupted by a signal resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (const int number : kSignals) sigaction(number, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  int ends[2];
  // A second object made while one listens stops here without a notifier and leaves the first one
  // working.
  if (gWriteEnd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
    qWarning() << "The system's termination signals cannot be handled; they end the program at once.";
    return;
  }
  gWriteEnd = ends[0];
  gReadEnd = ends[1];
  mNotifier = new QSocketNotifier(gReadEnd, QSocketNotifier::Read, this);
  connect(mNotifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
  // Installed last, once both ends and the notifier are ready.
  handleWith(onSignal);
}

TerminationSignals::~TerminationSignals() {
  // Without a notifier this object never took over the signals, so it must not reset them.
  if (!mNotifier) return;
  // Comes before the closing, so that no handler writes to a closed descriptor.
  handleWith(SIG_DFL);
  delete mNotifier;
  ::close(gWriteEnd);
  ::close(gReadEnd);
  gWriteEnd = gReadEnd = -1;
}

void TerminationSignals::readSignal() {
  unsigned char number = 0;
  while (::read(gReadEnd, &number, 1) == 1) emit received(number);
}
