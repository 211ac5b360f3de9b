#pragma once

#include <QObject>

class QSocketNotifier;

// The signals by which the system ends a program (SIGTERM as the session ends or a service
// manager stops it, SIGHUP as its terminal or login goes), handed to the event loop as
// `received`: a signal handler itself may do next to nothing. One object at a time; the default
// handling returns when it goes.
class TerminationSignals : public QObject {
  Q_OBJECT
public:
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

signals:
  void received(int signalNumber);

private:
  void readSignal();

  QSocketNotifier* mNotifier = nullptr;
};
